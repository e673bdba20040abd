#include "compare/equality.h"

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

// Characters packed four to a word.
struct Hasher {
    uint64_t h = kHashSeed;
    uint64_t word = 0;
    unsigned filled = 0;
    uint64_t count = 0;
    void add(char16_t c) {
        word |= uint64_t{c} << (16 * filled);
        ++count;
        if (++filled == 4) {
            h = mixWord(h, word);
            word = 0;
            filled = 0;
        }
    }
    uint64_t finish() {
        if (filled != 0) {
            h = mixWord(h, word);
        }
        return finishHash(h, count);
    }
};

// The canonical form of UTF-8 text under folding, as hashLine makes it of
// the other variants: lowered characters (two 16-bit halves beyond the BMP),
// white space compressed as the 8-bit variant does.
uint64_t hashUtf8Line(TextUtf8 a, uint32_t m, bool compress) {
    Hasher hasher;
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
            hasher.add(u' ');
            pendingBlank = false;
        }
        char32_t c = a.next(i, m, true);
        hasher.add(static_cast<char16_t>(c));
        if (c > 0xFFFF) {
            hasher.add(static_cast<char16_t>(c >> 16));
        }
    }
    return hasher.finish();
}

struct FoldBytes {
    const char16_t* units;
    char16_t operator()(char16_t c) const { return units[c & 0xFF]; }
};

struct FoldUnits {
    char16_t operator()(char16_t c) const { return Text16::lower(c); }
};

// Hashes the canonical form of a line: folded characters, and under
// compression every run of white space as one blank, trailing white space
// dropped and (8-bit variant) leading white space dropped. Lines that are
// equal by the line test have equal canonical forms.
template <typename T, typename Fold>
uint64_t hashLine(T a, uint32_t m, bool fold, bool compress, Fold lower) {
    Hasher hasher;
    uint32_t i = 0;
    if (compress && T::skipsLeadingSpace) {
        while (i < m && T::space(a.at(i))) {
            ++i;
        }
    }
    bool pendingBlank = false;
    for (; i < m; ++i) {
        char16_t c = a.at(i);
        if (compress && T::space(c)) {
            pendingBlank = true;
            continue;
        }
        if (pendingBlank) {
            hasher.add(u' ');
            pendingBlank = false;
        }
        hasher.add(fold ? lower(c) : c);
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

bool tablesSimilar(const LineTestOptions& options, const LineRecord* left,
                   const LineRecord* right) {
    // Both tables are walked together, so that the first differing pair ends
    // the walk without a count of either table.
    for (uint32_t k = 0;; ++k) {
        bool leftEnded = left[k].text == nullptr;
        bool rightEnded = right[k].text == nullptr;
        if (leftEnded || rightEnded) {
            return leftEnded && rightEnded;
        }
        if (!linesEqualWith(options, left[k], right[k])) {
            return false;
        }
    }
}

uint64_t lineHash(const LineTestOptions& options, const LineRecord& line) {
    if (!options.fold && !options.compress) {
        // The plain line test compares the stored units, so the bytes are
        // the canonical form.
        return hashBytes(line.text, size_t{line.length} * (options.wide ? 2 : 1));
    }
    if (options.wide) {
        return hashLine(Text16{line.text}, line.length, options.fold, options.compress,
                        FoldUnits{});
    }
    if (options.fold && options.byteFold == ByteFold::utf8Characters) {
        return hashUtf8Line(TextUtf8{line.text}, line.length, options.compress);
    }
    if (options.fold && options.byteFold == ByteFold::utf16Units) {
        uint64_t units = hashLine(Text16{line.text}, line.length / 2, true, false, FoldUnits{});
        if (line.length % 2 == 0) {
            return units;
        }
        return mixWord(units, uint64_t{line.text[line.length - 1]} + 1);
    }
    const char16_t* folding = byteFolding(options.byteFold);
    return hashLine(Text8{line.text, folding}, line.length, options.fold, options.compress,
                    FoldBytes{folding});
}
