/*
 * Decodes one key at a time from the front of a byte buffer, keeping no state between calls.
 * decode looks at the first byte: Esc leads to decodeCsi or decodeSs3, or, once, to an Alt prefix
 * on the key after it; an ASCII byte goes to keyForCharacter; anything else is read as UTF-8. The
 * sequence scanners find the final byte, parseParameters splits the numbers, and interpretCsi maps
 * the final through tildeKey, letterKey or rxvtArrowKey, with modifierFlags for the modifiers.
 * Each result says how many bytes to consume; an incomplete one consumes none, and the caller
 * retries with more bytes or settles it with decodeAfterPause.
 */
#include "platform/console/key_decoder.h"

#include <algorithm>
#include <cstring>

#include "platform/text/codepages.h"
#include "platform/text/utf16.h"

namespace {

constexpr uint8_t kEsc = 0x1B;
// Decoded modifiers are always reported with the left-hand Alt and Ctrl flags.
constexpr uint32_t kAlt = leftAltPressed;
constexpr uint32_t kCtrl = leftCtrlPressed;
constexpr uint32_t kShift = shiftPressed;

// Virtual-key codes of the US keyboard's punctuation keys.
constexpr uint16_t kVkOem1 = 0xBA;       // ; :
constexpr uint16_t kVkOemPlus = 0xBB;    // = +
constexpr uint16_t kVkOemComma = 0xBC;   // , <
constexpr uint16_t kVkOemMinus = 0xBD;   // - _
constexpr uint16_t kVkOemPeriod = 0xBE;  // . >
constexpr uint16_t kVkOem2 = 0xBF;       // / ?
constexpr uint16_t kVkOem3 = 0xC0;       // ` ~
constexpr uint16_t kVkOem4 = 0xDB;       // [ {
constexpr uint16_t kVkOem5 = 0xDC;       // \ |
constexpr uint16_t kVkOem6 = 0xDD;       // ] }
constexpr uint16_t kVkOem7 = 0xDE;       // ' "

// Longest parameter list of a sequence that is still read as one.
constexpr int kMaxParameters = 4;
// The largest Unicode code point; parameters above it are clamped to one past it, so they stay out
// of range without overflowing.
constexpr long kParameterLimit = 0x10FFFF;

// A virtual-key code and whether Shift is needed to type the character on it.
struct KeyOfCharacter {
    uint16_t virtualKey;
    bool shifted;
};

// The keys of a US keyboard other than the letters, each with the character
// it types alone and with Shift (0: none).
struct UsKey {
    uint16_t virtualKey;
    char plain;
    char shifted;
};

// Searched in order by usKeyOf; 0 in the shifted column means the key types nothing else with
// Shift, as for space.
constexpr UsKey kUsKeys[] = {
    {kVkSpace, ' ', 0},       {'1', '1', '!'},         {'2', '2', '@'},
    {'3', '3', '#'},          {'4', '4', '$'},         {'5', '5', '%'},
    {'6', '6', '^'},          {'7', '7', '&'},         {'8', '8', '*'},
    {'9', '9', '('},          {'0', '0', ')'},         {kVkOem1, ';', ':'},
    {kVkOemPlus, '=', '+'},   {kVkOemComma, ',', '<'}, {kVkOemMinus, '-', '_'},
    {kVkOemPeriod, '.', '>'}, {kVkOem2, '/', '?'},     {kVkOem3, '`', '~'},
    {kVkOem4, '[', '{'},      {kVkOem5, '\\', '|'},    {kVkOem6, ']', '}'},
    {kVkOem7, '\'', '"'},
};

// The key of a printable ASCII character on a US keyboard.
KeyOfCharacter usKeyOf(char32_t c) {
    // Letter keys' virtual-key codes equal the capital's ASCII code, so 'q' (113) gives 81 without
    // Shift and 'Q' gives 81 with it.
    if (c >= 'a' && c <= 'z') {
        return {static_cast<uint16_t>(c - 32), false};
    }
    if (c >= 'A' && c <= 'Z') {
        return {static_cast<uint16_t>(c), true};
    }
    for (const UsKey& key : kUsKeys) {
        if (c == static_cast<char32_t>(key.plain)) {
            return {key.virtualKey, false};
        }
        if (key.shifted != 0 && c == static_cast<char32_t>(key.shifted)) {
            return {key.virtualKey, true};
        }
    }
    // A character on no US key gets virtual key 0, as non-ASCII characters do.
    return {0, false};
}

// Under KEZ_NARROW, ASCII passes through and anything else becomes its code page byte, or '?' when
// unicodeToOem has none or the character lies beyond 16 bits; otherwise surrogate values and
// characters beyond the BMP become U+FFFD, since one 16-bit unit cannot hold them.
char16_t recordCharacter(char32_t c) {
#ifdef KEZ_NARROW
    if (c < 0x80) {
        return static_cast<char16_t>(c);
    }
    int oem = c <= 0xFFFF ? unicodeToOem(static_cast<char16_t>(c)) : -1;
    return static_cast<char16_t>(oem < 0 ? '?' : oem);
#else
    if (c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0xFFFD;
    }
    return static_cast<char16_t>(c);
#endif
}

KeyEvent makeKey(uint16_t virtualKey, char16_t character, uint32_t state) {
    // Value-initialised so that scanCode and unicode start at 0; every decoded key is a key-down.
    KeyEvent key{};
    key.keyDown = true;
    key.virtualKey = virtualKey;
    key.character = character;
    key.controlKeyState = state;
    return key;
}

DecodeResult keyResult(const KeyEvent& key, size_t length) {
    return {DecodeStatus::key, length, key};
}

DecodeResult dropResult(size_t length) {
    return {DecodeStatus::drop, length, KeyEvent{}};
}

// Length 0 consumes nothing, so the caller keeps the bytes until more arrive or a pause decides
// them.
DecodeResult incompleteResult() {
    return {DecodeStatus::incomplete, 0, KeyEvent{}};
}

// The xterm modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
uint32_t modifierFlags(long parameter) {
    // A missing parameter is read as 1 by the callers, so 1 and below mean no modifier.
    if (parameter < 2) {
        return 0;
    }
    // Only the low four bits count, and Meta (8) is folded into Alt; for example 6 gives bits 5,
    // Shift and Ctrl, and 3 gives bits 2, Alt.
    long bits = (parameter - 1) & 0x0F;
    uint32_t flags = 0;
    if (bits & 1) {
        flags |= kShift;
    }
    if (bits & (2 | 8)) {
        flags |= kAlt;
    }
    if (bits & 4) {
        flags |= kCtrl;
    }
    return flags;
}

// A character key with modifiers as the CSI forms of modified characters
// report it: Ctrl with a letter gives the control character, Shift with a
// letter the capital.
KeyEvent modifiedCharacterKey(long code, uint32_t flags) {
    // Code 0 or beyond Unicode yields a record whose virtual key and character are both 0, which
    // the callers turn into a drop.
    if (code <= 0 || code > kParameterLimit) {
        return makeKey(0, 0, 0);
    }
    char32_t c = static_cast<char32_t>(code);
    // Example: CSI 97;6u (6 - 1 = 5, Shift and Ctrl) turns 'a' into 'A', then 'A' & 0x1F gives 1,
    // Ctrl-A.
    if ((flags & kShift) && c >= 'a' && c <= 'z') {
        c -= 32;
    }
    if ((flags & kCtrl) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
        c &= 0x1F;
    }
    // keyForCharacter supplies the US key and any Shift or Ctrl it implies; the reported flags are
    // ORed in after it.
    KeyEvent key = keyForCharacter(c, 0);
    key.controlKeyState |= flags;
    return key;
}

// The key of a CSI n ~ sequence (and of the rxvt forms with ^ @ $).
uint16_t tildeKey(long n) {
    // Numbers 16 and 22, and any past 24, map to no key, which functionKeyResult turns into a
    // drop.
    switch (n) {
        case 1:
        case 7:
            return kVkHome;
        case 2:
            return kVkInsert;
        case 3:
            return kVkDelete;
        case 4:
        case 8:
            return kVkEnd;
        case 5:
            return kVkPrior;
        case 6:
            return kVkNext;
        case 11:
            return kVkF1;
        case 12:
            return kVkF1 + 1;
        case 13:
            return kVkF1 + 2;
        case 14:
            return kVkF1 + 3;
        case 15:
            return kVkF1 + 4;
        case 17:
            return kVkF1 + 5;
        case 18:
            return kVkF1 + 6;
        case 19:
            return kVkF1 + 7;
        case 20:
            return kVkF1 + 8;
        case 21:
            return kVkF1 + 9;
        case 23:
            return kVkF1 + 10;
        case 24:
            return kVkF1 + 11;
        default:
            return 0;
    }
}

// The key of a letter that ends a CSI or SS3 sequence.
uint16_t letterKey(uint8_t final) {
    // P to S are F1 to F4; 0 marks a final that is no key.
    switch (final) {
        case 'A':
            return kVkUp;
        case 'B':
            return kVkDown;
        case 'C':
            return kVkRight;
        case 'D':
            return kVkLeft;
        case 'H':
            return kVkHome;
        case 'F':
            return kVkEnd;
        case 'P':
            return kVkF1;
        case 'Q':
            return kVkF1 + 1;
        case 'R':
            return kVkF1 + 2;
        case 'S':
            return kVkF1 + 3;
        default:
            return 0;
    }
}

// rxvt: a b c d after CSI are Shift, after SS3 Ctrl with the cursor keys.
uint16_t rxvtArrowKey(uint8_t final) {
    // Also used by decodeSs3 as a test: 0 means the final is not a to d.
    switch (final) {
        case 'a':
            return kVkUp;
        case 'b':
            return kVkDown;
        case 'c':
            return kVkRight;
        case 'd':
            return kVkLeft;
        default:
            return 0;
    }
}

// Holds at most kMaxParameters numbers; count is 0 for an empty parameter string, and an empty
// field reads 0.
struct Parameters {
    long values[kMaxParameters];
    int count;
    bool valid;  // only digits, ';' and ':' sub-parameters
};

// Example: "1;5" gives {1, 5} with count 2; "5:3" keeps 5, since digits after ':' are skipped
// until the next ';'; a fifth field or any other byte, such as '?' or '>', marks the list invalid
// and stops.
Parameters parseParameters(const uint8_t* bytes, size_t count) {
    Parameters p{{0, 0, 0, 0}, 0, true};
    if (count == 0) {
        return p;
    }
    p.count = 1;
    bool subParameter = false;
    for (size_t i = 0; i < count; ++i) {
        uint8_t b = bytes[i];
        if (b >= '0' && b <= '9') {
            if (!subParameter) {
                long& v = p.values[p.count - 1];
                v = v * 10 + (b - '0');
                // Clamping after each digit keeps v from overflowing however many digits come.
                if (v > kParameterLimit) {
                    v = kParameterLimit + 1;
                }
            }
        } else if (b == ';') {
            if (p.count == kMaxParameters) {
                p.valid = false;
                return p;
            }
            ++p.count;
            subParameter = false;
        } else if (b == ':') {
            subParameter = true;
        } else {
            p.valid = false;
            return p;
        }
    }
    return p;
}

long parameter(const Parameters& p, int index, long fallback) {
    // A missing or zero field takes the fallback, so CSI ;5A and CSI 1;5A read alike.
    if (index >= p.count || p.values[index] == 0) {
        return fallback;
    }
    return p.values[index];
}

// Virtual key 0 means the sequence named no key; its bytes are consumed and nothing is reported.
DecodeResult functionKeyResult(uint16_t virtualKey, uint32_t flags, size_t length) {
    if (virtualKey == 0) {
        return dropResult(length);
    }
    return keyResult(keyForVirtualKey(virtualKey, flags), length);
}

// A cursor or F1-F4 key ending in a letter: no parameter, "1", "1;m" or "m".
DecodeResult letterSequence(const Parameters& p, uint8_t final, size_t length) {
    // With two parameters the first must be 1 or empty, as in CSI 1;5C for Ctrl+Right; with one,
    // that one is the modifier, as in CSI 5C.
    if (!p.valid || p.count > 2) {
        return dropResult(length);
    }
    long modifier = p.count == 2 ? parameter(p, 1, 1) : parameter(p, 0, 1);
    if (p.count == 2 && parameter(p, 0, 1) != 1) {
        return dropResult(length);
    }
    return functionKeyResult(letterKey(final), modifierFlags(modifier), length);
}

DecodeResult interpretCsi(const Parameters& p, uint8_t final, size_t length) {
    if (!p.valid) {
        return dropResult(length);
    }
    switch (final) {
        case 'A':
        case 'B':
        case 'C':
        case 'D':
        case 'H':
        case 'F':
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return letterSequence(p, final, length);
        // Back-tab always carries Shift; a second parameter adds more, so CSI 1;5Z is
        // Shift+Ctrl+Tab.
        case 'Z':
            if (p.count > 2) {
                return dropResult(length);
            }
            return keyResult(keyForVirtualKey(kVkTab, kShift | modifierFlags(parameter(p, 1, 1))),
                             length);
        case 'a':
        case 'b':
        case 'c':
        case 'd':
            // rxvt's Shift+arrow forms take no parameters; CSI 1a is dropped.
            if (p.count != 0) {
                return dropResult(length);
            }
            return functionKeyResult(rxvtArrowKey(final), kShift, length);
        case '~': {
            long n = parameter(p, 0, 0);
            // Only the bare form opens a paste; CSI 200;5~ falls through to tildeKey, names no key
            // and is dropped.
            if (n == 200 && p.count == 1) {
                return {DecodeStatus::pasteStart, length, KeyEvent{}};
            }
            if (n == 27) {
                // modifyOtherKeys: CSI 27 ; m ; c ~
                if (p.count != 3) {
                    return dropResult(length);
                }
                // The raw values are used, so an empty code field reads 0 and is dropped; CSI
                // 27;5;9~ gives Tab with Ctrl.
                KeyEvent key = modifiedCharacterKey(p.values[2], modifierFlags(p.values[1]));
                return key.virtualKey == 0 && key.character == 0 ? dropResult(length)
                                                                 : keyResult(key, length);
            }
            if (p.count > 2) {
                return dropResult(length);
            }
            // Example: CSI 3;2~ is Shift+Delete, and CSI 15~ is F5 (kVkF1 + 4).
            return functionKeyResult(tildeKey(n), modifierFlags(parameter(p, 1, 1)), length);
        }
        case '^':
        case '@':
        case '$': {
            if (p.count != 1) {
                return dropResult(length);
            }
            // rxvt puts the modifier in the final: ^ Ctrl, @ Ctrl and Shift, $ Shift; CSI 2^ is
            // Ctrl+Insert.
            uint32_t flags = final == '^' ? kCtrl : final == '@' ? (kCtrl | kShift) : kShift;
            return functionKeyResult(tildeKey(p.values[0]), flags, length);
        }
        case 'u': {
            if (p.count < 1 || p.count > 2) {
                return dropResult(length);
            }
            // The character code comes first and the modifier second, defaulting to none: CSI
            // 97;5u is Ctrl-A.
            KeyEvent key = modifiedCharacterKey(p.values[0], modifierFlags(parameter(p, 1, 1)));
            return key.virtualKey == 0 && key.character == 0 ? dropResult(length)
                                                             : keyResult(key, length);
        }
        default:
            return dropResult(length);
    }
}

// Esc with "[" or "O" and nothing that continues a sequence after it: Alt
// with that key.
DecodeResult altBracketOrO(uint8_t second) {
    // keyForCharacter gives '[' its US key and 'O' the letter key with Shift; length 2 consumes
    // just Esc and that byte.
    KeyEvent key = keyForCharacter(second, 0);
    key.controlKeyState |= kAlt;
    return keyResult(key, 2);
}

DecodeResult decodeCsi(const uint8_t* bytes, size_t count) {
    // The Linux console's F1-F5: Esc [ [ A ... Esc [ [ E.
    if (count >= 3 && bytes[2] == '[') {
        if (count == 3) {
            return incompleteResult();
        }
        uint8_t f = bytes[3];
        if (f >= 'A' && f <= 'E') {
            return functionKeyResult(static_cast<uint16_t>(kVkF1 + (f - 'A')), 0, 4);
        }
        // An unknown printable fourth byte is dropped with the rest; a control or non-ASCII one is
        // left to start the next key.
        return f >= 0x20 && f < 0x7F ? dropResult(4) : dropResult(3);
    }
    // Parameter bytes are 0x30-0x3F, intermediates 0x20-0x2F and the final 0x40-0x7E; the scan
    // starts after Esc and '['.
    size_t i = 2;
    bool intermediates = false;  // a sequence with intermediates is no key
    while (i < count) {
        uint8_t b = bytes[i];
        if (b >= 0x30 && b <= 0x3F) {
            ++i;
            continue;
        }
        // '$' would be an intermediate; after at least one parameter byte and before any other
        // intermediate it is taken as the final, so Esc [ 2 $ is Shift+Insert at once.
        if (b == '$' && !intermediates && i > 2) {
            // rxvt's Shift forms end in '$'.
            return interpretCsi(parseParameters(bytes + 2, i - 2), b, i + 1);
        }
        if (b >= 0x20 && b <= 0x2F) {
            intermediates = true;
            ++i;
            continue;
        }
        if (b >= 0x40 && b <= 0x7E) {
            if (intermediates) {
                return dropResult(i + 1);
            }
            return interpretCsi(parseParameters(bytes + 2, i - 2), b, i + 1);
        }
        // A control byte, Esc, Delete or a non-ASCII byte inside: the
        // sequence was cut off; drop it and go on at this byte.
        if (i == 2) {
            // Nothing followed '[', so it was Alt+[, and the byte found here starts the next key.
            return altBracketOrO('[');
        }
        // Length i leaves the interrupting byte: Esc [ 1 Esc drops three bytes and the second Esc
        // is decoded next.
        return dropResult(i);
    }
    // Ran out of bytes before a final: the caller waits for more or for a pause.
    return incompleteResult();
}

// Unlike CSI, no intermediates are taken: such a byte ends the scan as a cut-off sequence.
DecodeResult decodeSs3(const uint8_t* bytes, size_t count) {
    size_t i = 2;
    while (i < count) {
        uint8_t b = bytes[i];
        if (b >= 0x30 && b <= 0x3F) {
            ++i;
            continue;
        }
        if (b >= 0x40 && b <= 0x7E) {
            Parameters p = parseParameters(bytes + 2, i - 2);
            size_t length = i + 1;
            // SS3 M is keypad Enter, and SS3 with a to d and no parameters is rxvt's Ctrl+arrow.
            if (b == 'M' && p.count == 0) {
                return keyResult(keyForVirtualKey(kVkReturn, 0), length);
            }
            if (rxvtArrowKey(b) != 0 && p.count == 0) {
                return functionKeyResult(rxvtArrowKey(b), kCtrl, length);
            }
            if (letterKey(b) != 0) {
                return letterSequence(p, b, length);
            }
            return dropResult(length);
        }
        if (i == 2) {
            return altBracketOrO('O');
        }
        return dropResult(i);
    }
    return incompleteResult();
}

// A UTF-8 character: its length, 0 when incomplete, -1 when malformed.
int utf8Length(const uint8_t* bytes, size_t count, char32_t& character) {
    // Leads 0x80-0xC1 and above 0xF4 are rejected: continuation bytes, overlong two-byte leads and
    // leads past U+10FFFF.
    uint8_t lead = bytes[0];
    int length;
    char32_t c;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    } else {
        return -1;
    }
    for (int k = 1; k < length; ++k) {
        // Incomplete only when every byte so far fits; an earlier bad continuation has already
        // returned -1.
        if (static_cast<size_t>(k) >= count) {
            return 0;
        }
        uint8_t b = bytes[k];
        uint8_t low = 0x80;
        uint8_t high = 0xBF;
        // The second byte's range excludes overlong forms (E0, F0), surrogates (ED) and values
        // past U+10FFFF (F4); ED A0 80, which would be U+D800, fails since A0 is above 9F.
        if (k == 1) {
            if (lead == 0xE0) {
                low = 0xA0;
            } else if (lead == 0xED) {
                high = 0x9F;
            } else if (lead == 0xF0) {
                low = 0x90;
            } else if (lead == 0xF4) {
                high = 0x8F;
            }
        }
        if (b < low || b > high) {
            return -1;
        }
        c = (c << 6) | (b & 0x3F);
    }
    character = c;
    return length;
}

// altPrefixAllowed is false in the recursive call, so at most one Esc becomes Alt.
DecodeResult decode(const uint8_t* bytes, size_t count, bool altPrefixAllowed) {
    uint8_t b = bytes[0];
    if (b == kEsc) {
        if (count == 1) {
            return incompleteResult();
        }
        if (bytes[1] == '[') {
            return decodeCsi(bytes, count);
        }
        if (bytes[1] == 'O') {
            return decodeSs3(bytes, count);
        }
        // Within an Alt prefix an Esc that starts no sequence is the Esc key: Esc Esc x gives
        // Alt+Esc of length 2 and then x.
        if (!altPrefixAllowed) {
            return keyResult(keyForVirtualKey(kVkEscape, 0), 1);
        }
        // Esc x decodes x alone and adds Alt; Esc Esc [ A reaches decodeCsi here and becomes
        // Alt+Up of length 4.
        DecodeResult rest = decode(bytes + 1, count - 1, false);
        if (rest.status == DecodeStatus::key) {
            rest.key.controlKeyState |= kAlt;
        }
        // An incomplete result keeps length 0 so nothing is consumed; a drop also takes the Esc.
        if (rest.status != DecodeStatus::incomplete) {
            rest.length += 1;
        }
        return rest;
    }
    // ASCII control bytes go to keyForCharacter as well, which reads them as Ctrl keys.
    if (b < 0x80) {
        return keyResult(keyForCharacter(b, 0), 1);
    }
    char32_t c = 0;
    int length = utf8Length(bytes, count, c);
    if (length == 0) {
        return incompleteResult();
    }
    if (length < 0) {
        return dropResult(1);
    }
    // C2 80 to C2 9F encode the C1 controls; all their bytes are dropped.
    if (c < 0xA0) {
        return dropResult(static_cast<size_t>(length));  // a C1 control is no key
    }
    DecodeResult result = keyResult(keyForCharacter(c, 0), static_cast<size_t>(length));
    // keyForCharacter gave U+FFFD here; U+1F600 instead becomes D83D in the key and DE00 in
    // trailing.
    if (kWideBuild && c > 0xFFFF) {
        result.key.character = highSurrogateOf(c);
        result.trailing = lowSurrogateOf(c);
    }
    return result;
}

}  // namespace

DecodeResult decodeKey(const uint8_t* bytes, size_t count) {
    if (count == 0) {
        return incompleteResult();
    }
    return decode(bytes, count, true);
}

DecodeResult decodePasted(const uint8_t* bytes, size_t count) {
    // Only these exact bytes end a paste; any other escape drops just its Esc byte, and the bytes
    // after it are read as text.
    static const char kEnd[] = "\x1b[201~";
    constexpr size_t kEndLength = sizeof kEnd - 1;
    uint8_t b = bytes[0];
    if (b == kEsc) {
        size_t n = std::min(count, kEndLength);
        if (std::memcmp(bytes, kEnd, n) != 0) {
            return dropResult(1);  // an escape sequence pasted: no text
        }
        // A prefix of the end marker at the end of the buffer waits for more, as with Esc [ 2 0.
        if (n < kEndLength) {
            return incompleteResult();
        }
        return {DecodeStatus::pasteEnd, kEndLength, KeyEvent{}};
    }
    // CR and LF each give Return, so CR LF yields two.
    if (b == '\r' || b == '\n') {
        return keyResult(keyForVirtualKey(kVkReturn, 0), 1);
    }
    if (b == '\t') {
        return keyResult(keyForCharacter(b, 0), 1);
    }
    // Other control characters and Delete are dropped, so a paste cannot produce Ctrl keys.
    if (b < 0x20 || b == 0x7F) {
        return dropResult(1);
    }
    // b is no Esc here, so only the ASCII and UTF-8 paths of decode are taken, with the same
    // checks as typed text.
    return decode(bytes, count, false);
}

DecodeResult decodeAfterPause(const uint8_t* bytes, size_t count) {
    // Given the whole incomplete buffer, so it consumes all count bytes in every case.
    if (count >= 1 && bytes[0] == kEsc) {
        if (count == 1) {
            return keyResult(keyForVirtualKey(kVkEscape, 0), 1);
        }
        if (count == 2 && (bytes[1] == '[' || bytes[1] == 'O')) {
            return altBracketOrO(bytes[1]);
        }
        // Two Escs with nothing after are Alt with the Esc key.
        if (count == 2 && bytes[1] == kEsc) {
            return keyResult(keyForVirtualKey(kVkEscape, kAlt), 2);
        }
    }
    return dropResult(count);
}

// Only these two cases become keys from Esc bytes alone; Esc [ and Esc O also become keys after a
// pause but wait the longer one.
bool waitsForEscapePause(const uint8_t* bytes, size_t count) {
    return (count == 1 && bytes[0] == kEsc) || (count == 2 && bytes[0] == kEsc && bytes[1] == kEsc);
}

KeyEvent keyForCharacter(char32_t c, uint32_t controlState) {
    switch (c) {
        case 0:
            return makeKey(kVkSpace, ' ', controlState | kCtrl);
        case 9:
            return makeKey(kVkTab, 9, controlState);
        case 13:
            return makeKey(kVkReturn, 13, controlState);
        case 27:
            return makeKey(kVkEscape, 27, controlState);
        // The record of 0x7F is Backspace, carrying character 8 as keyForVirtualKey gives it.
        case 0x7F:
            return makeKey(kVkBack, 8, controlState);
        // 0x1C to 0x1F are Ctrl with the \, ], 6 and - keys.
        case 0x1C:
            return makeKey(kVkOem5, 0x1C, controlState | kCtrl);
        case 0x1D:
            return makeKey(kVkOem6, 0x1D, controlState | kCtrl);
        case 0x1E:
            return makeKey('6', 0x1E, controlState | kCtrl);
        case 0x1F:
            return makeKey(kVkOemMinus, 0x1F, controlState | kCtrl);
        default:
            break;
    }
    // Example: 0x01 gives virtual key 'A' (65) with Ctrl and character 1; tab, CR and Esc were
    // taken above.
    if (c < 0x20) {
        // Ctrl with a letter.
        return makeKey(static_cast<uint16_t>('@' + c), static_cast<char16_t>(c),
                       controlState | kCtrl);
    }
    if (c < 0x7F) {
        KeyOfCharacter k = usKeyOf(c);
        KeyEvent key = makeKey(k.virtualKey, static_cast<char16_t>(c),
                               controlState | (k.shifted ? kShift : 0));
#ifdef KEZ_NARROW
        key.unicode = c;
#endif
        return key;
    }
    // C1 controls get no virtual key and U+FFFD's record character.
    if (c >= 0x80 && c < 0xA0) {
        // C1 controls are not keys.
        return makeKey(0, recordCharacter(0xFFFD), controlState);
    }
    // Non-ASCII characters get virtual key 0, with the character recordCharacter gives.
    KeyEvent key = makeKey(0, recordCharacter(c), controlState);
#ifdef KEZ_NARROW
    key.unicode = c;
#endif
    return key;
}

// Keys other than these five carry character 0, so a caller tells them from typed characters by
// that.
KeyEvent keyForVirtualKey(uint16_t virtualKey, uint32_t controlState) {
    switch (virtualKey) {
        case kVkBack:
            return makeKey(virtualKey, 8, controlState);
        case kVkTab:
            return makeKey(virtualKey, 9, controlState);
        case kVkReturn:
            return makeKey(virtualKey, 13, controlState);
        case kVkEscape:
            return makeKey(virtualKey, 27, controlState);
        case kVkSpace:
            return makeKey(virtualKey, ' ', controlState);
        default:
            return makeKey(virtualKey, 0, controlState);
    }
}
