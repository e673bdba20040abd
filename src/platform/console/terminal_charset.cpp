/*
 * Decides what each character becomes when sent to the terminal in the locale's character set.
 * takeLocale records whether LC_CTYPE is UTF-8 and, if not, sizes a cache for the BMP. holds asks
 * wcrtomb whether the locale encodes a character into printable bytes only, and caches the answer.
 * shown and append use it to pass a character through or replace it with asciiStandIn's ASCII.
 * Under UTF-8 no test is made, and append writes UTF-8 directly.
 */
#include "platform/console/terminal_charset.h"

#include <langinfo.h>

#include <climits>
#include <cstring>
#include <cwchar>
#include <iterator>

#include "platform/text/codepages.h"

namespace {

// The bytes of `c` in the locale's set; 0 when the set lacks it.
size_t encodeInLocale(char32_t c, char* bytes) {
    // A fresh conversion state each call, so no shift state carries over from one character to the
    // next.
    std::mbstate_t state{};
    size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(c), &state);
    // wcrtomb returns (size_t)-1 for a character the locale cannot encode; that becomes 0, meaning
    // not held.
    return length == static_cast<size_t>(-1) ? 0 : length;
}

bool inBoxSet(char32_t c, const char32_t* set, size_t count) {
    for (size_t k = 0; k < count; ++k) {
        if (set[k] == c) {
            return true;
        }
    }
    return false;
}

}  // namespace

char32_t asciiStandIn(char32_t c) {
    static const char32_t kHorizontal[] = {0x2500, 0x2501, 0x2504, 0x2505, 0x2508, 0x2509, 0x254C,
                                           0x254D, 0x2574, 0x2576, 0x2578, 0x257A, 0x257C, 0x257E};
    static const char32_t kVertical[] = {0x2502, 0x2503, 0x2506, 0x2507, 0x250A,
                                         0x250B, 0x254E, 0x254F, 0x2551, 0x2575,
                                         0x2577, 0x2579, 0x257B, 0x257D, 0x257F};
    if (c == 0x2550) {
        return '=';  // double lines stay apart from single ones (the scroll thumb)
    }
    if (inBoxSet(c, kHorizontal, std::size(kHorizontal))) {
        return '-';
    }
    if (inBoxSet(c, kVertical, std::size(kVertical))) {
        return '|';
    }
    // Reached only after both lists, so the remaining box-drawing characters, such as corners and
    // junctions, become '+'.
    if (c >= 0x2500 && c <= 0x257F) {
        return '+';
    }
    if (c >= 0x2580 && c <= 0x259F) {
        return '#';
    }
    switch (c) {
        case 0xA0:
            return ' ';
        case 0x2190:
        case 0x25C0:
        case 0x25C2:
        case 0x25C4:
            return '<';
        case 0x2191:
        case 0x25B2:
        case 0x25B4:
            return '^';
        case 0x2192:
        case 0x25B6:
        case 0x25B8:
        case 0x25BA:
            return '>';
        case 0x2193:
        case 0x25BC:
        case 0x25BE:
            return 'v';
        default:
            return '?';
    }
}

void TerminalCharset::takeLocale() {
    utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    // Under UTF-8 the cache stays empty, since shown returns before asking holds. Otherwise there
    // are 65536 entries at 0, so each BMP character is encoded at most once.
    held_.assign(utf8_ ? 0 : 0x10000, 0);
}

bool TerminalCharset::holds(char32_t c) {
    if (c < 0x80) {
        // ASCII is decided without the locale: only 0x20-0x7E is held; controls and DEL are not.
        return c >= 0x20 && c < 0x7F;
    }
    if (c < held_.size() && held_[c] != 0) {
        return held_[c] == 1;
    }
    char bytes[MB_LEN_MAX];
    size_t length = encodeInLocale(c, bytes);
    bool held = length > 0;
    for (size_t k = 0; k < length; ++k) {
        uint8_t b = static_cast<uint8_t>(bytes[k]);
        // Every byte must be printable ASCII or at least 0xA0, so an encoding that contains 0x9B
        // counts as not held.
        held = held && (b >= 0xA0 || (b >= 0x20 && b < 0x7F));
    }
    if (c < held_.size()) {
        // Characters beyond the BMP are not cached and are encoded on every call.
        held_[c] = held ? 1 : 2;
    }
    return held;
}

char32_t TerminalCharset::shown(char32_t c) {
    if (utf8_ || holds(c)) {
        return c;
    }
    return asciiStandIn(c);
}

void TerminalCharset::append(std::string& out, char32_t c) {
    if (utf8_) {
        appendUtf8(out, c);
        return;
    }
    char bytes[MB_LEN_MAX];
    size_t length = encodeInLocale(shown(c), bytes);
    if (length == 0) {
        out += '?';
        return;
    }
    out.append(bytes, length);
}
