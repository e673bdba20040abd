#include "platform/text/codepages.h"

#include <locale.h>

#include <clocale>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <mutex>
#include <vector>

#include "platform/text/utf16.h"

namespace {

const char16_t kAnsiHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

const char16_t kOemHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

const char16_t kOemGlyphs[32] = {0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

const char16_t kOemGlyphDelete = 0x2302;

// Character tables of the C library under C.UTF-8, built once.
struct UnitTables {
    std::vector<char16_t> lower;
    std::vector<uint8_t> space;
    UnitTables() : lower(65536), space(65536) {
        locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        for (unsigned u = 0; u < 65536; ++u) {
            if (u >= 0xD800 && u <= 0xDFFF) {
                lower[u] = static_cast<char16_t>(u);
                continue;
            }
            wint_t l = utf8 ? towlower_l(u, utf8) : std::towlower(u);
            lower[u] = l <= 0xFFFF ? static_cast<char16_t>(l) : static_cast<char16_t>(u);
            space[u] = (utf8 ? iswspace_l(u, utf8) : std::iswspace(u)) ? 1 : 0;
        }
        if (utf8) {
            freelocale(utf8);
        }
    }
};

// wcwidth() under C.UTF-8, whatever the program's own locale is.
int utf8Wcwidth(char32_t c) {
    static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    locale_t previous = utf8 ? uselocale(utf8) : static_cast<locale_t>(0);
    int width = wcwidth(static_cast<wchar_t>(c));
    if (utf8) {
        uselocale(previous);
    }
    return width;
}

// Columns of every BMP character, built once.
struct WidthTable {
    int8_t columns[65536];
    WidthTable() {
        for (unsigned u = 0; u < 65536; ++u) {
            bool surrogate = u >= 0xD800 && u <= 0xDFFF;
            columns[u] = static_cast<int8_t>(surrogate ? -1 : utf8Wcwidth(u));
        }
        columns[0] = -1;  // NUL is no zero-width character
    }
};

const UnitTables& unitTables() {
    static const UnitTables tables;
    return tables;
}

// Decodes one UTF-8 sequence at bytes[i]; returns its length, or 0 when the
// bytes there are not a valid, complete, shortest-form sequence.
size_t decodeUtf8(const uint8_t* bytes, size_t count, size_t i, uint32_t& cp) {
    uint8_t lead = bytes[i];
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    size_t length;
    uint32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (count - i < length) {
        return 0;
    }
    for (size_t k = 1; k < length; ++k) {
        uint8_t b = bytes[i + k];
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// The UTF-8 validity check is a state machine with one 64-bit row per byte
// value: the row holds, at the bit offset of each state, the offset of the
// state that byte leads to. Every step is then one table load (which does
// not wait for the state) and one shift, which keeps the check at memory
// speed on text that is not ASCII. A state is its offset, 6 bits apart.
namespace utf8_states {
constexpr unsigned kAccept = 0;
constexpr unsigned kOneMore = 1;    // one continuation byte to come
constexpr unsigned kTwoMore = 2;    // two to come
constexpr unsigned kThreeMore = 3;  // three to come
constexpr unsigned kAfterE0 = 4;    // A0-BF next, else the form is overlong
constexpr unsigned kAfterED = 5;    // 80-9F next, else a surrogate
constexpr unsigned kAfterF0 = 6;    // 90-BF next, else the form is overlong
constexpr unsigned kAfterF4 = 7;    // 80-8F next, else beyond U+10FFFF
constexpr unsigned kError = 8;      // stays
constexpr unsigned kBits = 6;
}  // namespace utf8_states

struct Utf8Rows {
    uint64_t row[256];
};

constexpr Utf8Rows makeUtf8Rows() {
    using namespace utf8_states;
    Utf8Rows rows{};
    auto go = [&rows](unsigned from, unsigned first, unsigned last, unsigned to) {
        for (unsigned b = first; b <= last; ++b) {
            rows.row[b] &= ~(uint64_t{63} << (from * kBits));
            rows.row[b] |= uint64_t{to * kBits} << (from * kBits);
        }
    };
    for (unsigned s = kAccept; s <= kError; ++s) {
        go(s, 0x00, 0xFF, kError);
    }
    go(kAccept, 0x00, 0x7F, kAccept);
    go(kAccept, 0xC2, 0xDF, kOneMore);
    go(kAccept, 0xE0, 0xE0, kAfterE0);
    go(kAccept, 0xE1, 0xEC, kTwoMore);
    go(kAccept, 0xED, 0xED, kAfterED);
    go(kAccept, 0xEE, 0xEF, kTwoMore);
    go(kAccept, 0xF0, 0xF0, kAfterF0);
    go(kAccept, 0xF1, 0xF3, kThreeMore);
    go(kAccept, 0xF4, 0xF4, kAfterF4);
    go(kOneMore, 0x80, 0xBF, kAccept);
    go(kTwoMore, 0x80, 0xBF, kOneMore);
    go(kThreeMore, 0x80, 0xBF, kTwoMore);
    go(kAfterE0, 0xA0, 0xBF, kOneMore);
    go(kAfterED, 0x80, 0x9F, kOneMore);
    go(kAfterF0, 0x90, 0xBF, kTwoMore);
    go(kAfterF4, 0x80, 0x8F, kTwoMore);
    return rows;
}

constexpr Utf8Rows kUtf8Rows = makeUtf8Rows();

// Steps the state machine over `count` bytes; the state is in the low six
// bits of the result.
inline uint64_t utf8Steps(uint64_t state, const uint8_t* bytes, size_t count) {
#pragma GCC unroll 8
    for (size_t k = 0; k < count; ++k) {
        state = kUtf8Rows.row[bytes[k]] >> (state & 63);
    }
    return state;
}

constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Whether the eight bytes at `p` are all ASCII.
inline bool asciiWord(const uint8_t* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & kHighBits) == 0;
}

// Whether the 32 bytes at `p` are all ASCII.
inline bool asciiBlock(const uint8_t* p) {
    uint64_t words[4];
    std::memcpy(words, p, sizeof words);
    return ((words[0] | words[1] | words[2] | words[3]) & kHighBits) == 0;
}

}  // namespace

char16_t ansiToUnicode(uint8_t byte) {
    if (byte >= 0x80 && byte < 0xA0) {
        return kAnsiHigh[byte - 0x80];
    }
    return byte;
}

char16_t oemToUnicode(uint8_t byte, bool glyphs) {
    if (byte >= 0x80) {
        return kOemHigh[byte - 0x80];
    }
    if (glyphs && byte < 0x20) {
        return kOemGlyphs[byte];
    }
    if (glyphs && byte == 0x7F) {
        return kOemGlyphDelete;
    }
    return byte;
}

char32_t legacyByteShown(uint8_t byte, int ansiCharset) {
    uint8_t oem = ansiCharset ? ansiByteToOem(byte) : byte;
    return oem == 0 ? U' ' : oemToUnicode(oem, true);
}

int unicodeToAnsi(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
        return unit;
    }
    for (int k = 0; k < 32; ++k) {
        if (kAnsiHigh[k] == unit) {
            return 0x80 + k;
        }
    }
    return -1;
}

int unicodeToOem(char16_t unit) {
    if (unit < 0x80) {
        return unit;
    }
    for (int k = 0; k < 128; ++k) {
        if (kOemHigh[k] == unit) {
            return 0x80 + k;
        }
    }
    return -1;
}

uint8_t ansiByteToOem(uint8_t byte) {
    int oem = unicodeToOem(ansiToUnicode(byte));
    return oem < 0 ? '?' : static_cast<uint8_t>(oem);
}

uint8_t oemByteToAnsi(uint8_t byte) {
    int ansi = unicodeToAnsi(oemToUnicode(byte, false));
    return ansi < 0 ? '?' : static_cast<uint8_t>(ansi);
}

char16_t lowerUnit(char16_t unit) {
    return unitTables().lower[unit];
}

int characterColumns(char32_t c) {
    if (c < 0x10000) {
        static const WidthTable table;
        return table.columns[c];
    }
    if (c > 0x10FFFF) {
        return -1;
    }
    return utf8Wcwidth(c);
}

char32_t directionControlStandIn(char32_t c) {
    switch (c) {
        case 0x061C:
            return 0x21DC;  // arabic letter mark: leftwards squiggle arrow
        case 0x200E:
            return 0x21E2;  // left-to-right mark: rightwards dashed arrow
        case 0x200F:
            return 0x21E0;  // right-to-left mark: leftwards dashed arrow
        case 0x202A:
            return 0x21E5;  // left-to-right embedding: rightwards arrow to bar
        case 0x202B:
            return 0x21E4;  // right-to-left embedding: leftwards arrow to bar
        case 0x202C:
            return 0x21A5;  // pop directional formatting: upwards arrow from bar
        case 0x202D:
            return 0x21C9;  // left-to-right override: rightwards paired arrows
        case 0x202E:
            return 0x21C7;  // right-to-left override: leftwards paired arrows
        case 0x2066:
            return 0x21A6;  // left-to-right isolate: rightwards arrow from bar
        case 0x2067:
            return 0x21A4;  // right-to-left isolate: leftwards arrow from bar
        case 0x2068:
            return 0x21F9;  // first strong isolate: left right arrow with stroke
        case 0x2069:
            return 0x21A7;  // pop directional isolate: downwards arrow from bar
        default:
            return 0;
    }
}

bool neverSentToTerminal(char32_t c) {
    return c == 0x200D || c == 0xFE0E || c == 0xFE0F;
}

int cellColumns(char32_t c) {
    return directionControlStandIn(c) != 0 ? 1 : characterColumns(c);
}

bool isSpaceUnit(char16_t unit) {
    return unitTables().space[unit] != 0;
}

uint8_t lowerAnsiByte(uint8_t byte) {
    int lowered = unicodeToAnsi(lowerUnit(ansiToUnicode(byte)));
    return lowered < 0 ? byte : static_cast<uint8_t>(lowered);
}

char32_t lowerCharacter(char32_t c) {
    return c < 0x10000 ? lowerUnit(static_cast<char16_t>(c)) : c;
}

size_t utf8SequenceAt(const uint8_t* bytes, size_t count, size_t i, char32_t& c) {
    uint32_t cp = 0;
    size_t length = decodeUtf8(bytes, count, i, cp);
    c = cp;
    return length;
}

Utf8Text classifyUtf8(const uint8_t* bytes, size_t count) {
    Utf8Classifier classifier;
    classifier.add(bytes, count);
    return classifier.result();
}

void Utf8Classifier::add(const uint8_t* bytes, size_t count) {
    constexpr uint64_t kErrorState = utf8_states::kError * utf8_states::kBits;
    if (invalid_) {
        return;
    }
    // Only a byte above 127 leaves the accepting state, and in valid text it
    // starts a multi-byte character; the machine steps no word without one
    // but the rest of a character begun before.
    size_t i = 0;
    while (i + 8 <= count) {
        // The word test comes first: on text that is not ASCII it fails
        // every time, where the state would be a guess.
        if (asciiWord(bytes + i) && (state_ & 63) == 0) {
            i += 8;
            while (i + 32 <= count && asciiBlock(bytes + i)) {
                i += 32;
            }
            continue;
        }
        multiByte_ = true;
        state_ = utf8Steps(state_, bytes + i, 8);
        i += 8;
        if ((state_ & 63) == kErrorState) {
            invalid_ = true;
            return;
        }
    }
    for (; i < count; ++i) {
        multiByte_ = multiByte_ || bytes[i] >= 0x80;
        state_ = utf8Steps(state_, bytes + i, 1);
    }
    invalid_ = (state_ & 63) == kErrorState;
}

Utf8Text Utf8Classifier::result() const {
    if (invalid_ || (state_ & 63) != 0) {
        return Utf8Text::invalid;
    }
    return multiByte_ ? Utf8Text::multiByte : Utf8Text::asciiOnly;
}

size_t utf8ToUtf16(const uint8_t* bytes, size_t count, char16_t* destination) {
    size_t units = 0;
    size_t i = 0;
    while (i < count) {
        uint32_t cp;
        size_t length = decodeUtf8(bytes, count, i, cp);
        if (length == 0) {
            cp = 0xFFFD;
            length = 1;
        }
        if (cp >= 0x10000) {
            if (destination) {
                destination[units] = highSurrogateOf(cp);
                destination[units + 1] = lowSurrogateOf(cp);
            }
            units += 2;
        } else {
            if (destination) {
                destination[units] = static_cast<char16_t>(cp);
            }
            units += 1;
        }
        i += length;
    }
    return units;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::u16string bytesToName(const char* text, size_t count) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    std::u16string name;
    size_t i = 0;
    while (i < count) {
        uint32_t cp;
        size_t length = decodeUtf8(bytes, count, i, cp);
        if (length == 0) {
            name += static_cast<char16_t>(0xDC00 + bytes[i]);
            i += 1;
            continue;
        }
        if (cp >= 0x10000) {
            name += highSurrogateOf(cp);
            name += lowSurrogateOf(cp);
        } else {
            name += static_cast<char16_t>(cp);
        }
        i += length;
    }
    return name;
}

std::string nameToBytes(const char16_t* name, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        char16_t u = name[i];
        if (isHighSurrogate(u) && i + 1 < count && isLowSurrogate(name[i + 1])) {
            appendUtf8(out, joinSurrogates(u, name[i + 1]));
            ++i;
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out += static_cast<char>(u - 0xDC00);  // a byte that was not UTF-8
        } else if (isSurrogate(u)) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

char32_t printableCharacter(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
        return '?';
    }
    char32_t standIn = directionControlStandIn(c);
    return standIn != 0 ? standIn : c;
}

std::string printableName(const char16_t* name, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        char32_t c = name[i];
        if (isHighSurrogate(name[i]) && i + 1 < count && isLowSurrogate(name[i + 1])) {
            c = joinSurrogates(name[i], name[i + 1]);
            ++i;
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            // A byte that was not UTF-8.
            uint8_t byte = static_cast<uint8_t>(c - 0xDC00);
            out += byte < 0xA0 ? '?' : static_cast<char>(byte);
            continue;
        } else if (isSurrogate(c)) {
            c = 0xFFFD;
        }
        appendUtf8(out, printableCharacter(c));
    }
    return out;
}
