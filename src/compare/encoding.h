// Loading the two files and deciding how their bytes become text: UTF-16
// files are used in place, UTF-8 files (with the signature, or valid UTF-8
// with a multi-byte character) are converted to UTF-16, and an 8-bit file
// compared with either is widened to UTF-16 through the legacy code page of
// the character set (OEM 437, ANSI Windows-1252). Two 8-bit files stay
// bytes. kez8 never decodes; it only notes which files are UTF-8.
#pragma once

#include <cstdint>

#include "platform/system/files.h"
#include "platform/system/memory.h"
#include "platform/text/chars.h"
#include "platform/text/codepages.h"

// How each file was decoded; at most one bit per side. Stays 0 in kez8.
enum EncodingFlag : unsigned {
    leftUtf16 = 0x01,
    leftUtf8 = 0x02,
    leftWidened = 0x04,
    rightUtf16 = 0x10,
    rightUtf8 = 0x20,
    rightWidened = 0x40,
};
inline constexpr unsigned kLeftEncodingBits = 0x07;
inline constexpr unsigned kRightEncodingBits = 0x70;

// Both files are UTF-16 files (not converted ones): their hex dumps show units.
inline bool bothUtf16(unsigned flags) {
    return (flags & leftUtf16) && (flags & rightUtf16);
}

// One file of the run: its bytes as read, and the text that is split into
// lines (the raw bytes, the bytes after a UTF-16 mark, or a converted buffer).
struct FileText {
    Table<uint8_t> raw;
    uint32_t rawSize = 0;
    const uint8_t* decoded = nullptr;
    uint32_t decodedSize = 0;
    Table<char16_t> converted;
    int loadError = 0;  // the system's error number when loading failed
    // The file is UTF-8 text: it has the signature, or it is valid UTF-8 with
    // a multi-byte character (kez converts it; kez8 shows its characters and
    // folds them whole).
    bool utf8 = false;
    // What the load found of the raw bytes as they came in (a text made
    // otherwise has rawScanned false): classifyUtf8 of them, and countLines
    // of them as 8-bit text.
    bool rawScanned = false;
    Utf8Text rawUtf8 = Utf8Text::invalid;
    uint64_t rawLines = 0;
};

// Loads the file whole, of the kinds asked for; false (with loadError set)
// when it cannot be loaded.
bool loadFile(const Char* name, FileText& file, FileKinds kinds = FileKinds::any);

// The two questions of the UTF-16 test: starts with FF FE; consists only of
// zero-extended ASCII (even size, every unit 0x0001-0x007F).
bool startsWithUtf16Mark(const uint8_t* bytes, uint32_t size);
bool isZeroExtendedAscii(const uint8_t* bytes, uint32_t size);

// Sets both decoded texts and `flags` to the EncodingFlag bits of the two.
// False when a converted buffer cannot be allocated.
bool decodeTexts(FileText& left, FileText& right, int ansiCharset, unsigned& flags);

// decodeTexts in two steps for one file each (side 0 left, 1 right), so that
// the two files can be decoded at the same time; the bits found are added to
// `bits`. First each file's own encoding (UTF-16, or
// UTF-8 converted); then, with the flags of both files known, the widening of
// an 8-bit file beside a UTF-16 or UTF-8 one. False when a converted buffer
// cannot be allocated.
bool decodeOwnEncoding(FileText& file, int side, int ansiCharset, unsigned& bits);
// The widened bits that the flags of the two files' own encodings call for.
unsigned widenedBits(unsigned flags);
bool widenBesideOther(FileText& file, int side, unsigned flags, int ansiCharset, unsigned& bits);

// Widens 8-bit bytes to UTF-16 with the ANSI (1252) or OEM (437) code page;
// in OEM mode control bytes other than tab, LF and CR show as glyphs.
uint32_t widenText(const uint8_t* bytes, uint32_t count, char16_t* destination, int ansiCharset);

// Whether switching the character set changes how a side reads from what
// `flags` says: a widened file reads as other characters, and a side would
// be read otherwise (UTF-8 or 8-bit text). The files must then be decoded,
// split and aligned again.
bool decodingChanges(const FileText& left, const FileText& right, unsigned flags);
// Decodes both files anew (`flags` and the converted buffers replaced).
// False when a converted buffer cannot be allocated.
bool redecodeTexts(FileText& left, FileText& right, int ansiCharset, unsigned& flags);

// Where the character at `text` of the decoded text lies in the file as
// stored: its byte offset in the raw text (a UTF-16 mark and a UTF-8
// signature counted, every character of converted UTF-8 as its bytes).
uint64_t storedOffset(const FileText& file, const uint8_t* text);

// After the character-set toggle: widens the widened files (as `flags` says)
// again in place.
void rewidenTexts(FileText& left, FileText& right, unsigned flags, int ansiCharset);
