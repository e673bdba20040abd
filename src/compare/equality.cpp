#include "compare/equality.h"

#include <cstring>

#include "compare/same_bytes.h"
#include "compare/word_hash.h"
#include "platform/chars.h"
#include "platform/codepages.h"
#include "platform/utf16.h"

namespace {

// kez8 folds a byte as a Windows-1252 character, kez as U+0000-U+00FF.
char16_t foldByte(uint8_t byte) {
    return kWideBuild ? lowerUnit(byte) : lowerAnsiByte(byte);
}

// The folding of the 8-bit variant as a table, so that folding a byte costs
// one lookup.
struct ByteFolding {
    char16_t units[256];
    ByteFolding() {
        for (unsigned b = 0; b < 256; ++b) {
            units[b] = foldByte(static_cast<uint8_t>(b));
        }
    }
};

const char16_t* byteFolding() {
    static const ByteFolding folding;
    return folding.units;
}

// Character access for the two variants: 8-bit bytes and little-endian
// UTF-16 units.
struct Text8 {
    const uint8_t* p;
    char16_t at(uint32_t i) const { return p[i]; }
    static bool space(char16_t c) { return isSpaceByte(static_cast<uint8_t>(c)); }
    static char16_t lower(char16_t c) { return byteFolding()[c & 0xFF]; }
    static constexpr bool skipsLeadingSpace = true;
};

struct Text16 {
    const uint8_t* p;
    char16_t at(uint32_t i) const { return utf16UnitAt(p, i); }
    static bool space(char16_t c) { return isSpaceUnit(c); }
    static char16_t lower(char16_t c) { return lowerUnit(c); }
    static constexpr bool skipsLeadingSpace = false;
};

template <typename T>
bool sameChar(char16_t x, char16_t y, bool fold) {
    return x == y || (fold && T::lower(x) == T::lower(y));
}

// The plain test of 8-bit lines, the common case of large files: whole
// blocks of bytes at a time, and one table lookup per differing byte.
bool equalBytes(const uint8_t* a, uint32_t m, const uint8_t* b, uint32_t n, bool fold) {
    if (m != n) {
        return false;
    }
    if (!fold) {
        return sameBytes(a, b, m);
    }
    const char16_t* lower = byteFolding();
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
    for (uint32_t k = 0; k < m; ++k) {
        if (!sameChar<T>(a.at(k), b.at(k), fold)) {
            return false;
        }
    }
    return true;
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
        if (!(spaceA && spaceB) && !sameChar<T>(a.at(i), b.at(j), fold)) {
            return false;
        }
        ++i;
        ++j;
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

}  // namespace

bool linesEqual8(const uint8_t* a, uint32_t m, const uint8_t* b, uint32_t n, bool fold,
                 bool compress) {
    return compress ? equalCompressed(Text8{a}, m, Text8{b}, n, fold)
                    : equalBytes(a, m, b, n, fold);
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
    return linesEqual8(a.text, a.length, b.text, b.length, options.fold, options.compress);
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
    return hashLine(Text8{line.text}, line.length, options.fold, options.compress,
                    FoldBytes{byteFolding()});
}
