#include "compare/equality.h"

#include <bit>
#include <cstring>

#include "compare/same_bytes.h"
#include "compare/word_hash.h"
#include "platform/text/chars.h"
#include "platform/text/codepages.h"
#include "platform/text/utf16.h"

namespace {

// kez8 folds a byte as a Windows-1252 character, kez as U+0000-U+00FF.
char16_t foldByte(uint8_t byte) {
    return kWideBuild ? lowerUnit(byte) : lowerAnsiByte(byte);
}

char16_t foldAsciiByte(uint8_t byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<char16_t>(byte + ('a' - 'A')) : byte;
}

// The folding of the 8-bit variant as a table, so that folding a byte costs
// one lookup.
struct ByteFolding {
    char16_t units[256];
    explicit ByteFolding(char16_t (*fold)(uint8_t)) {
        for (unsigned b = 0; b < 256; ++b) {
            units[b] = fold(static_cast<uint8_t>(b));
        }
    }
};

const char16_t* byteFolding(ByteFold kind) {
    static const ByteFolding eachByte(foldByte);
    static const ByteFolding asciiLetters(foldAsciiByte);
    return kind == ByteFold::asciiLetters ? asciiLetters.units : eachByte.units;
}

// Character access for the variants: 8-bit bytes, little-endian UTF-16
// units, and UTF-8 characters (kez8). Each compares the character at one
// position with the other line's (`sameAt`, which steps over both).
struct Text8 {
    const uint8_t* p;
    const char16_t* folding;
    char16_t at(uint32_t i) const { return p[i]; }
    static bool space(char16_t c) { return isSpaceByte(static_cast<uint8_t>(c)); }
    char16_t lower(char16_t c) const { return folding[c & 0xFF]; }
    static constexpr bool skipsLeadingSpace = true;
    bool sameAt(uint32_t& i, uint32_t, const Text8& b, uint32_t& j, uint32_t, bool fold) const {
        char16_t x = at(i++);
        char16_t y = b.at(j++);
        return x == y || (fold && lower(x) == b.lower(y));
    }
};

struct Text16 {
    const uint8_t* p;
    char16_t at(uint32_t i) const { return utf16UnitAt(p, i); }
    static bool space(char16_t c) { return isSpaceUnit(c); }
    static char16_t lower(char16_t c) { return lowerUnit(c); }
    static constexpr bool skipsLeadingSpace = false;
    bool sameAt(uint32_t& i, uint32_t, const Text16& b, uint32_t& j, uint32_t, bool fold) const {
        char16_t x = at(i++);
        char16_t y = b.at(j++);
        return x == y || (fold && lower(x) == lower(y));
    }
};

// Bytes of UTF-8 text under folding: a valid sequence is one character,
// lowered whole; a byte outside one stands for itself, beyond every
// character, so that it equals nothing but the same byte.
struct TextUtf8 {
    const uint8_t* p;
    char16_t at(uint32_t i) const { return p[i]; }
    static bool space(char16_t c) { return isSpaceByte(static_cast<uint8_t>(c)); }
    static constexpr bool skipsLeadingSpace = true;
    char32_t next(uint32_t& i, uint32_t m, bool fold) const {
        if (p[i] < 0x80) {
            uint8_t byte = p[i++];
            return fold ? foldAsciiByte(byte) : byte;
        }
        char32_t c;
        size_t length = utf8SequenceAt(p, m, i, c);
        if (length == 0) {
            return 0x110000 + p[i++];
        }
        i += static_cast<uint32_t>(length);
        return fold ? lowerCharacter(c) : c;
    }
    bool sameAt(uint32_t& i, uint32_t m, const TextUtf8& b, uint32_t& j, uint32_t n,
                bool fold) const {
        return next(i, m, fold) == b.next(j, n, fold);
    }
};

// The plain test of 8-bit lines, the common case of large files: whole
// blocks of bytes at a time, and one table lookup per differing byte.
bool equalBytes(const uint8_t* a, uint32_t m, const uint8_t* b, uint32_t n, bool fold,
                const char16_t* lower) {
    if (m != n) {
        return false;
    }
    if (!fold) {
        return sameBytes(a, b, m);
    }
    for (uint32_t k = 0; k < m; ++k) {
        if (a[k] != b[k] && lower[a[k]] != lower[b[k]]) {
            return false;
        }
    }
    return true;
}

template <typename T>
bool equalPlain(T a, uint32_t m, T b, uint32_t n, bool fold) {
    if (m != n) {
        return false;
    }
    for (uint32_t i = 0, j = 0; i < m;) {
        if (!a.sameAt(i, m, b, j, n, fold)) {
            return false;
        }
    }
    return true;
}

// Whole UTF-8 characters folded: the lines may differ in length.
bool equalUtf8(TextUtf8 a, uint32_t m, TextUtf8 b, uint32_t n) {
    uint32_t i = 0;
    uint32_t j = 0;
    while (i < m && j < n) {
        if (!a.sameAt(i, m, b, j, n, true)) {
            return false;
        }
    }
    return i == m && j == n;
}

// Leading white space of the 8-bit variant: i ends on the first character
// that is not white space, or on the last character of an all-blank line.
template <typename T>
uint32_t skipLeading(T a, uint32_t m) {
    uint32_t i = 0;
    if (m > 0 && T::space(a.at(0))) {
        while (i != m - 1) {
            ++i;
            if (!T::space(a.at(i))) {
                break;
            }
        }
    }
    return i;
}

template <typename T>
bool equalCompressed(T a, uint32_t m, T b, uint32_t n, bool fold) {
    uint32_t i = 0;
    uint32_t j = 0;
    if (T::skipsLeadingSpace) {
        i = skipLeading(a, m);
        j = skipLeading(b, n);
    }
    while (i < m && j < n) {
        bool spaceA = T::space(a.at(i));
        bool spaceB = T::space(b.at(j));
        if (spaceA) {
            while (i < m - 1 && T::space(a.at(i + 1))) {
                ++i;
            }
        }
        if (spaceB) {
            while (j < n - 1 && T::space(b.at(j + 1))) {
                ++j;
            }
        }
        if (spaceA && spaceB) {
            ++i;
            ++j;
        } else if (!a.sameAt(i, m, b, j, n, fold)) {
            return false;
        }
    }
    while (i < m && T::space(a.at(i))) {
        ++i;
    }
    while (j < n && T::space(b.at(j))) {
        ++j;
    }
    return i == m && j == n;
}

// The word hash of a stream of bytes given a byte or eight at a time: the
// value hashBytes gives the whole stream, so that a canonical form that is
// the line's own bytes hashes as the plain line test's key does.
struct StreamHash {
    uint64_t h = kHashSeed;
    uint64_t pending = 0;  // the low `filled` bytes
    unsigned filled = 0;   // 0 to 7
    uint64_t size = 0;

    void addWord(uint64_t word) {
        size += 8;
        if (filled == 0) {
            h = mixWord(h, word);
            return;
        }
        h = mixWord(h, pending | word << (8 * filled));
        pending = word >> (64 - 8 * filled);
    }
    void addByte(uint8_t byte) {
        pending |= uint64_t{byte} << (8 * filled);
        ++size;
        if (++filled == 8) {
            h = mixWord(h, pending);
            pending = 0;
            filled = 0;
        }
    }
    void addUnit(char16_t unit) {
        addByte(static_cast<uint8_t>(unit & 0xFF));
        addByte(static_cast<uint8_t>(unit >> 8));
    }
    uint64_t finish() {
        if (filled != 0) {
            h = mixWord(h, pending);
        }
        return finishHash(h, size);
    }
};

// The canonical form of UTF-8 text under folding, as the other variants
// make theirs: lowered characters (two 16-bit halves beyond the BMP), white
// space compressed as the 8-bit variant does.
uint64_t hashUtf8Line(TextUtf8 a, uint32_t m, bool compress) {
    StreamHash hasher;
    uint32_t i = 0;
    if (compress) {
        while (i < m && TextUtf8::space(a.at(i))) {
            ++i;
        }
    }
    bool pendingBlank = false;
    while (i < m) {
        if (compress && TextUtf8::space(a.at(i))) {
            pendingBlank = true;
            ++i;
            continue;
        }
        if (pendingBlank) {
            hasher.addUnit(u' ');
            pendingBlank = false;
        }
        char32_t c = a.next(i, m, true);
        hasher.addUnit(static_cast<char16_t>(c));
        if (c > 0xFFFF) {
            hasher.addUnit(static_cast<char16_t>(c >> 16));
        }
    }
    return hasher.finish();
}

// Lanes of a word: eight bytes, or four UTF-16 units.
template <unsigned Width>
struct Lanes {
    static constexpr uint64_t ones = Width == 1 ? 0x0101010101010101ull : 0x0001000100010001ull;
    static constexpr uint64_t highs = Width == 1 ? 0x8080808080808080ull : 0x8000800080008000ull;
    static constexpr uint64_t lows = ~highs;
    static constexpr unsigned bits = 8 * Width;
    // Characters above ASCII.
    static constexpr uint64_t aboveAscii =
        Width == 1 ? 0x8080808080808080ull : 0xFF80FF80FF80FF80ull;

    // Whether any lane holds a value below n (at most 128): never misses
    // one, and may answer yes for a lane above one that does.
    static bool anyBelow(uint64_t word, uint64_t n) {
        return ((word - ones * n) & ~word & highs) != 0;
    }
    // The top bit of exactly the lanes that hold c.
    static uint64_t lanesOf(uint64_t word, uint64_t c) {
        uint64_t x = word ^ (ones * c);
        return ~(((x & lows) + lows) | x | lows);
    }
    // A-Z to a-z in lanes of ASCII.
    static uint64_t foldAscii(uint64_t word) {
        uint64_t aboveA = word + ones * (highs / ones - 'A');
        uint64_t aboveZ = word + ones * (highs / ones - 'Z' - 1);
        return word | ((aboveA & ~aboveZ & highs) >> (bits - 6));  // the top bit to 0x20
    }
    // The word goes into the canonical form as it is (folded): nothing above
    // ASCII when folding, and under compression no control character, no
    // blank at its end (it may start a run or end the line) and no two blanks
    // together; a blank at its start only where none is pending before it.
    static bool wholeWord(uint64_t word, bool fold, bool compress, bool pendingBlank) {
        if (fold && (word & aboveAscii) != 0) {
            return false;
        }
        if (!compress) {
            return true;
        }
        // White space other than the blank is a control character; above
        // ASCII only UTF-16 has any.
        if ((Width == 2 && (word & aboveAscii) != 0) || anyBelow(word, 0x20)) {
            return false;
        }
        uint64_t blanks = lanesOf(word, ' ');
        uint64_t lastLane = highs & ~(highs >> bits);
        return (blanks & (blanks << bits)) == 0 && (blanks & lastLane) == 0 &&
               !(pendingBlank && (blanks & (highs & ((uint64_t{1} << bits) - 1))) != 0);
    }
};

// Whether the line test's own folding and white space agree with plain
// ASCII on ASCII characters (A-Z folded to a-z and nothing else folded;
// blank, tab, LF, VT, FF and CR the only white space), so that words of
// ASCII can go into a canonical form at once; and, for 8-bit text, whether
// every byte folds to a byte.
struct AsciiAgreement {
    bool bytes = true;
    bool units = true;
    bool foldedBytesFit = true;
    uint8_t folded[256];
    explicit AsciiAgreement(const char16_t* table) {
        for (unsigned c = 0; c < 256; ++c) {
            folded[c] = static_cast<uint8_t>(table[c]);
            foldedBytesFit = foldedBytesFit && table[c] <= 0xFF;
            if (c >= 0x80) {
                continue;
            }
            char16_t lower = c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 32) : c;
            bool space = c == ' ' || (c >= 0x09 && c <= 0x0D);
            bytes = bytes && table[c] == lower && isSpaceByte(static_cast<uint8_t>(c)) == space;
            units = units && Text16::lower(static_cast<char16_t>(c)) == lower &&
                    Text16::space(static_cast<char16_t>(c)) == space;
        }
        bytes = bytes && foldedBytesFit;
    }
};

// For the byte folding of each kind (the UTF-16 answer is the same for all).
// One guarded initialisation for both: the 8-bit hash asks for every line.
const AsciiAgreement& asciiAgreement(ByteFold kind = ByteFold::eachByte) {
    static const AsciiAgreement agreements[2] = {
        AsciiAgreement(byteFolding(ByteFold::eachByte)),
        AsciiAgreement(byteFolding(ByteFold::asciiLetters))};
    return agreements[kind == ByteFold::asciiLetters ? 1 : 0];
}

// A line of ASCII characters whose canonical form is the line itself
// (folded where `fold` says): under compression it holds no control character
// (tab and the other white space are all below the blank), no two blanks
// together, no blank at its end and, in the 8-bit variant, none at its start.
// Most lines of text are such lines. They are hashed a word at a time with
// the checks gathered in one value instead of a branch per word, which lets
// the hashes of consecutive lines overlap; `ownForm` says whether the line
// was one (the hash is the canonical form's only then). Only for texts whose
// line test agrees with plain ASCII (`asciiAgreement`) on a little-endian
// processor.
template <unsigned Width>
uint64_t hashAsciiOwnForm(const uint8_t* p, uint32_t m, bool fold, bool compress, bool& ownForm) {
    using L = Lanes<Width>;
    const size_t size = size_t{m} * Width;
    uint64_t h = kHashSeed;
    uint64_t faults = 0;
    uint64_t blanksBefore = 0;  // the blank lanes of the word before
    auto check = [&](uint64_t word) {
        faults |= word & L::aboveAscii;
        if (compress) {
            uint64_t blanks = L::lanesOf(word, ' ');
            faults |= (word - L::ones * 0x20) & ~word & L::highs;  // a lane below the blank
            faults |= blanks & ((blanks << L::bits) | (blanksBefore >> (64 - L::bits)));
            blanksBefore = blanks;
        }
    };
    size_t k = 0;
    for (; k + 8 <= size; k += 8) {
        uint64_t word;
        std::memcpy(&word, p + k, 8);
        check(word);
        h = mixWord(h, fold ? L::foldAscii(word) : word);
    }
    if (k < size) {
        size_t rest = size - k;
        uint64_t word = tailWord(p + k, rest);
        // The lanes after the line are checked as letters; zero lanes fold
        // to themselves.
        check(word | ((~uint64_t{0} << (8 * rest)) & (L::ones * 'a')));
        h = mixWord(h, fold ? L::foldAscii(word) : word);
    }
    if (compress && m != 0) {
        bool blankAtEnd = p[size - Width] == ' ' && (Width == 1 || p[size - 1] == 0);
        bool blankAtStart = Width == 1 && p[0] == ' ';
        faults |= static_cast<uint64_t>(blankAtEnd || blankAtStart);
    }
    ownForm = faults == 0;
    return finishHash(h, size);
}

// The canonical form of a line as the line test sees it (folded characters;
// under compression every run of white space as one blank, trailing white
// space dropped and, in the 8-bit variant, leading white space dropped),
// hashed as the bytes of the form: lines equal by the line test have equal
// forms and so equal hashes. Where a word of the line is its own canonical
// form (folded), it goes in whole.
uint64_t hashForm8(const uint8_t* p, uint32_t m, bool fold, bool compress, ByteFold byteFold) {
    const AsciiAgreement& ascii = asciiAgreement(byteFold);
    const bool words = std::endian::native == std::endian::little && ascii.bytes;
    if (words) {
        bool ownForm = false;
        uint64_t hash = hashAsciiOwnForm<1>(p, m, fold, compress, ownForm);
        if (ownForm) {
            return hash;
        }
    }
    const char16_t* units = byteFolding(byteFold);
    StreamHash hasher;
    uint32_t i = 0;
    if (compress) {
        while (i < m && isSpaceByte(p[i])) {
            ++i;
        }
    }
    bool pendingBlank = false;
    while (i < m) {
        if (words && m - i >= 8) {
            uint64_t word;
            std::memcpy(&word, p + i, 8);
            if (Lanes<1>::wholeWord(word, fold, compress, pendingBlank)) {
                if (pendingBlank) {
                    hasher.addByte(' ');
                    pendingBlank = false;
                }
                hasher.addWord(fold ? Lanes<1>::foldAscii(word) : word);
                i += 8;
                continue;
            }
        }
        uint8_t c = p[i++];
        if (compress && isSpaceByte(c)) {
            pendingBlank = true;
            continue;
        }
        if (pendingBlank) {
            hasher.addByte(' ');
            pendingBlank = false;
        }
        if (!fold) {
            hasher.addByte(c);
        } else if (ascii.foldedBytesFit) {
            hasher.addByte(ascii.folded[c]);
        } else {
            hasher.addUnit(units[c]);
        }
    }
    return hasher.finish();
}

// The UTF-16 variant: no leading white space is dropped, units are hashed
// as their two bytes, four at once where they are ASCII.
uint64_t hashForm16(const uint8_t* p, uint32_t m, bool fold, bool compress) {
    static const bool words = std::endian::native == std::endian::little && asciiAgreement().units;
    if (words) {
        bool ownForm = false;
        uint64_t hash = hashAsciiOwnForm<2>(p, m, fold, compress, ownForm);
        if (ownForm) {
            return hash;
        }
    }
    StreamHash hasher;
    bool pendingBlank = false;
    uint32_t i = 0;
    while (i < m) {
        if (words && m - i >= 4) {
            uint64_t word;
            std::memcpy(&word, p + 2 * size_t{i}, 8);
            if (Lanes<2>::wholeWord(word, fold, compress, pendingBlank)) {
                if (pendingBlank) {
                    hasher.addUnit(u' ');
                    pendingBlank = false;
                }
                hasher.addWord(fold ? Lanes<2>::foldAscii(word) : word);
                i += 4;
                continue;
            }
        }
        char16_t c = utf16UnitAt(p, i++);
        if (compress && Text16::space(c)) {
            pendingBlank = true;
            continue;
        }
        if (pendingBlank) {
            hasher.addUnit(u' ');
            pendingBlank = false;
        }
        hasher.addUnit(fold ? Text16::lower(c) : c);
    }
    return hasher.finish();
}

// Hex records of two UTF-16 files folded unit by unit; the odd byte at the
// end of a file stays a byte.
bool equalUtf16Records(const uint8_t* a, uint32_t m, const uint8_t* b, uint32_t n) {
    return m == n && equalPlain(Text16{a}, m / 2, Text16{b}, n / 2, true) &&
           (m % 2 == 0 || a[m - 1] == b[m - 1]);
}

}  // namespace

bool linesEqual8(const uint8_t* a, uint32_t m, const uint8_t* b, uint32_t n, bool fold,
                 bool compress, ByteFold byteFold) {
    if (fold && byteFold == ByteFold::utf8Characters) {
        return compress ? equalCompressed(TextUtf8{a}, m, TextUtf8{b}, n, true)
                        : equalUtf8(TextUtf8{a}, m, TextUtf8{b}, n);
    }
    if (fold && byteFold == ByteFold::utf16Units) {
        return equalUtf16Records(a, m, b, n);
    }
    const char16_t* folding = byteFolding(byteFold);
    return compress ? equalCompressed(Text8{a, folding}, m, Text8{b, folding}, n, fold)
                    : equalBytes(a, m, b, n, fold, folding);
}

bool linesEqual16(const uint8_t* a, uint32_t m, const uint8_t* b, uint32_t n, bool fold,
                  bool compress) {
    return compress ? equalCompressed(Text16{a}, m, Text16{b}, n, fold)
                    : equalPlain(Text16{a}, m, Text16{b}, n, fold);
}

int linesEqualWith(const LineTestOptions& options, const LineRecord& a, const LineRecord& b) {
    if (a.text == nullptr || b.text == nullptr) {
        return 0;
    }
    if (options.wide) {
        return linesEqual16(a.text, a.length, b.text, b.length, options.fold, options.compress);
    }
    return linesEqual8(a.text, a.length, b.text, b.length, options.fold, options.compress,
                       options.byteFold);
}

bool tablesSimilar(const LineTestOptions& options, const Lines& left, const Lines& right) {
    if (left.count() != right.count()) {
        return false;
    }
    for (uint32_t k = 0; k < left.count(); ++k) {
        if (!linesEqualWith(options, left[k], right[k])) {
            return false;
        }
    }
    return true;
}

uint64_t lineHash(const LineTestOptions& options, const LineRecord& line) {
    if (!options.fold && !options.compress) {
        // The plain line test compares the stored units, so the bytes are
        // the canonical form.
        return hashBytes(line.text, size_t{line.length} * (options.wide ? 2 : 1));
    }
    if (options.wide) {
        return hashForm16(line.text, line.length, options.fold, options.compress);
    }
    if (options.fold && options.byteFold == ByteFold::utf8Characters) {
        return hashUtf8Line(TextUtf8{line.text}, line.length, options.compress);
    }
    if (options.fold && options.byteFold == ByteFold::utf16Units) {
        uint64_t units = hashForm16(line.text, line.length / 2, true, false);
        if (line.length % 2 == 0) {
            return units;
        }
        return mixWord(units, uint64_t{line.text[line.length - 1]} + 1);
    }
    return hashForm8(line.text, line.length, options.fold, options.compress, options.byteFold);
}
