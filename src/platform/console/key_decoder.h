// Turns the bytes a terminal sends for its keys into console key records:
// a Windows virtual-key code, the character the key produces and the
// modifier flags. Understands what xterm, tmux, the Linux console and rxvt
// send: plain characters (UTF-8), control characters for Ctrl with a letter,
// Esc before a key for Alt, CSI and SS3 sequences for cursor, editing and
// function keys with the xterm modifier parameter, and the CSI forms of
// modified characters (CSI 27;m;c~ and CSI c;m u).
//
// Anything else that starts like a sequence (unknown, malformed, cut off) is
// dropped whole and never becomes keys.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/console/console.h"

// Virtual-key codes.
inline constexpr uint16_t kVkBack = 8;
inline constexpr uint16_t kVkTab = 9;
inline constexpr uint16_t kVkReturn = 13;
inline constexpr uint16_t kVkEscape = 27;
inline constexpr uint16_t kVkSpace = 32;
inline constexpr uint16_t kVkPrior = 33;
inline constexpr uint16_t kVkNext = 34;
inline constexpr uint16_t kVkEnd = 35;
inline constexpr uint16_t kVkHome = 36;
inline constexpr uint16_t kVkLeft = 37;
inline constexpr uint16_t kVkUp = 38;
inline constexpr uint16_t kVkRight = 39;
inline constexpr uint16_t kVkDown = 40;
inline constexpr uint16_t kVkInsert = 45;
inline constexpr uint16_t kVkDelete = 46;
inline constexpr uint16_t kVkF1 = 112;

enum class DecodeStatus {
    key,         // `key` holds the record; `length` bytes were used
    drop,        // the first `length` bytes mean nothing and are skipped
    incomplete,  // more bytes are needed (or a pause, see decodeAfterPause)
    pasteStart,  // CSI 200 ~: the bytes up to CSI 201 ~ were pasted (decodePasted)
    pasteEnd,    // CSI 201 ~ (from decodePasted)
};

struct DecodeResult {
    DecodeStatus status;
    size_t length;
    KeyEvent key;
    // kez: a character beyond the 16-bit range comes as two records, as
    // UTF-16 holds it: `key` with its high surrogate, then a record like it
    // with this low surrogate. 0 for every other key.
    char16_t trailing = 0;
};

// Decodes the key at the start of `bytes` (count > 0).
DecodeResult decodeKey(const uint8_t* bytes, size_t count);

// Decodes the start of bytes pasted under bracketed paste (count > 0): a
// character (the key record of a typed character, whose virtual key is
// kVkReturn for a line break, CR or LF), the end of the paste, or
// bytes that are no text (other control characters, escape sequences,
// invalid UTF-8), which are dropped.
DecodeResult decodePasted(const uint8_t* bytes, size_t count);

// What bytes that decodeKey found incomplete mean when nothing more came
// within the pause: a lone Esc is the Esc key, Esc with "[" or "O" (or a
// second Esc) is Alt with that key, everything else is a cut-off sequence and
// is dropped.
DecodeResult decodeAfterPause(const uint8_t* bytes, size_t count);

// Whether incomplete bytes wait only for the short Esc pause (a lone Esc)
// rather than the longer one of a sequence or character under way.
bool waitsForEscapePause(const uint8_t* bytes, size_t count);

// The key record of a typed Unicode character as a US keyboard reports it
// (virtual key, Shift for capitals and shifted symbols), plus `controlState`.
// In kez8 the record's character is the code page 437 byte ('?' when there
// is none) and its `unicode` the character itself; in kez characters beyond
// the BMP become U+FFFD.
KeyEvent keyForCharacter(char32_t character, uint32_t controlState);

// The key record of a key given by its virtual-key code. Enter, Esc, Tab,
// Backspace and space carry their character; other keys none.
KeyEvent keyForVirtualKey(uint16_t virtualKey, uint32_t controlState);
