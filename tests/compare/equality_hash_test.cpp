// The line hash that the alignment compares before it runs the line test:
// lines that are equal by the test must have equal hashes, under every
// combination of case folding, compression and text variant.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "compare/equality.h"
#include "compare/word_hash.h"
#include "platform/text/chars.h"
#include "platform/text/codepages.h"

namespace {

// Characters worth mixing: letters with their case partners (also those that
// lower-case across blocks), white space of either class, look-alikes that
// are not white space, and NUL.
const char16_t kUnits[] = {u'a',   u'A',   u'b',   u'B',   u'i',   u'I',   u'k',
                           u'K',   u' ',   u'\t',  u'\v',  u'\f',  u'\r',  0x3000,
                           0x2028, 0x00A0, 0x0130, 0x0131, 0x212A, 0x0414, 0x0434,
                           0x00C4, 0x00E4, 0x1E9E, 0x00DF, 0x0085, 0x0000, u'.'};
const uint8_t kBytes[] = {'a',  'A',  'b',  'B',  'i',  'I',  ' ',  '\t', '\v', '\f', '\r',
                          0xC4, 0xE4, 0x8A, 0x9A, 0x9F, 0xFF, 0xA0, 0x00, 0xDF, '.'};

// Plain text: ASCII letters, single blanks and a few tabs, in lines long
// enough that the hash takes most of them a word at a time.
const char16_t kTextUnits[] = {u'a', u'A', u'b', u'B', u'k', u'K', u'z', u'Z', u'.',
                               u'@', u'[', u'`', u'{', u' ', u' ', u' ', u'\t'};

struct Variant {
    bool wide;
    std::vector<char16_t> alphabet;
    size_t longest = 8;
    bool space(char16_t c) const {
        return wide ? isSpaceUnit(c) : isSpaceByte(static_cast<uint8_t>(c));
    }
    char16_t lower(char16_t c) const {
        if (wide || kWideBuild) {
            return lowerUnit(c);
        }
        return lowerAnsiByte(static_cast<uint8_t>(c));
    }
};

Variant variant(bool wide) {
    Variant v{wide, {}};
    if (wide) {
        v.alphabet.assign(std::begin(kUnits), std::end(kUnits));
    } else {
        v.alphabet.assign(std::begin(kBytes), std::end(kBytes));
    }
    return v;
}

Variant textVariant(bool wide) {
    Variant v{wide, {}, 40};
    v.alphabet.assign(std::begin(kTextUnits), std::end(kTextUnits));
    return v;
}

// A line in the stored form of the variant (bytes, or UTF-16LE units).
struct StoredLine {
    std::vector<uint8_t> bytes;
    uint32_t length = 0;
    LineRecord record() const { return LineRecord{bytes.data(), length, 1}; }
};

StoredLine store(const Variant& v, const std::u16string& units) {
    StoredLine line;
    line.length = static_cast<uint32_t>(units.size());
    for (char16_t c : units) {
        line.bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        if (v.wide) {
            line.bytes.push_back(static_cast<uint8_t>(c >> 8));
        }
    }
    line.bytes.push_back(0);  // never empty, so data() is a real pointer
    return line;
}

std::u16string randomLine(const Variant& v, std::mt19937& random) {
    std::u16string line(random() % (v.longest + 1), u'\0');
    for (char16_t& c : line) {
        c = v.alphabet[random() % v.alphabet.size()];
    }
    return line;
}

// A line the test is likely to find equal: letters replaced by case
// partners, white-space runs replaced by other runs, white space added or
// dropped at either end.
std::u16string likelyEqual(const Variant& v, const std::u16string& line, std::mt19937& random) {
    std::vector<char16_t> spaces;
    for (char16_t c : v.alphabet) {
        if (v.space(c)) {
            spaces.push_back(c);
        }
    }
    auto someSpace = [&] {
        std::u16string run(1 + random() % 3, u' ');
        for (char16_t& c : run) {
            c = spaces[random() % spaces.size()];
        }
        return run;
    };
    std::u16string out;
    if (random() % 3 == 0) {
        out += someSpace();
    }
    for (size_t k = 0; k < line.size(); ++k) {
        char16_t c = line[k];
        if (v.space(c)) {
            while (k + 1 < line.size() && v.space(line[k + 1])) {
                ++k;
            }
            out += random() % 2 ? someSpace() : std::u16string(1, c);
            continue;
        }
        std::vector<char16_t> partners;
        for (char16_t p : v.alphabet) {
            if (v.lower(p) == v.lower(c)) {
                partners.push_back(p);
            }
        }
        out += random() % 2 ? partners[random() % partners.size()] : c;
    }
    if (random() % 3 == 0) {
        out += someSpace();
    }
    return out;
}

TEST(LineHashTest, EqualLinesHaveEqualHashesUnderEveryOption) {
    std::mt19937 random(20240611);
    for (int kind = 0; kind < 4; ++kind) {
        int wide = kind % 2;
        Variant v = kind < 2 ? variant(wide != 0) : textVariant(wide != 0);
        for (int fold = 0; fold < 2; ++fold) {
            for (int compress = 0; compress < 2; ++compress) {
                LineTestOptions options{fold != 0, compress != 0, wide != 0};
                int equalPairs = 0;
                int collisions = 0;
                for (int k = 0; k < 4000; ++k) {
                    std::u16string a = randomLine(v, random);
                    std::u16string b = k % 4 == 0   ? a
                                       : k % 4 == 1 ? randomLine(v, random)
                                                    : likelyEqual(v, a, random);
                    StoredLine sa = store(v, a);
                    StoredLine sb = store(v, b);
                    bool equal = linesEqualWith(options, sa.record(), sb.record()) != 0;
                    bool sameHash =
                        lineHash(options, sa.record()) == lineHash(options, sb.record());
                    if (equal) {
                        ++equalPairs;
                        ASSERT_TRUE(sameHash) << "kind " << kind << " fold " << fold << " compress "
                                              << compress << " sample " << k;
                    } else if (sameHash) {
                        ++collisions;
                    }
                }
                EXPECT_GT(equalPairs, 1000) << "too few equal pairs to prove anything";
                EXPECT_EQ(collisions, 0) << "unequal lines should rarely share a hash";
            }
        }
    }
}

TEST(LineHashTest, LinesThatAreTheirOwnFormHashAsTheirEqualsDo) {
    // A line of ASCII with single blanks is hashed a word at a time; its
    // equals with white-space runs, tabs or blanks at the ends take the
    // character path, and both must meet. Blanks sit on each side of a word
    // boundary (8 bytes, or 4 UTF-16 units).
    struct Case {
        const char16_t* own;
        const char16_t* other;
        bool equal;       // by the line test under compression
        bool foldNeeded;  // ... and only with case folding
    };
    const Case cases[] = {
        {u"ab cd", u"ab  cd", true, false},
        {u"ab cd", u"ab\tcd", true, false},
        {u"abcdefg hij", u"abcdefg  hij", true, false},
        {u"abc defgh", u"abc  defgh", true, false},
        {u"abcdefgh ijklmnop q", u"abcdefgh ijklmnop  q", true, false},
        {u"ab", u"ab ", true, false},
        {u"abcdefgh", u"abcdefgh\t", true, false},
        {u"Ab Cd", u"aB  cD", true, true},
        {u"ab cd", u"abcd", false, false},
        {u"ab cd", u"ab cd.", false, false},
    };
    for (bool wide : {false, true}) {
        Variant v = textVariant(wide);
        for (bool fold : {false, true}) {
            LineTestOptions options{fold, true, wide};
            for (size_t k = 0; k < std::size(cases); ++k) {
                const Case& c = cases[k];
                StoredLine own = store(v, c.own);
                StoredLine other = store(v, c.other);
                bool equal = c.equal && (fold || !c.foldNeeded);
                ASSERT_EQ(linesEqualWith(options, own.record(), other.record()) != 0, equal) << k;
                EXPECT_EQ(lineHash(options, own.record()) == lineHash(options, other.record()),
                          equal)
                    << "case " << k << " wide " << wide << " fold " << fold;
            }
        }
    }
}

TEST(LineHashTest, HashCoversTheWholeLine) {
    // Lines that differ only late, only in NULs at the end, or only in
    // length must not share a hash (equal hashes would cost a line test
    // each time they meet).
    Variant v = variant(false);
    LineTestOptions options{false, false, false};
    const std::u16string lines[] = {u"",
                                    std::u16string(1, u'\0'),
                                    std::u16string(2, u'\0'),
                                    u"abcdefgh",
                                    u"abcdefgi",
                                    std::u16string(u"abcdefgh\0", 9),
                                    u"abcdefghabcdefgh",
                                    u"abcdefghabcdefgX"};
    std::vector<uint64_t> hashes;
    for (const std::u16string& line : lines) {
        StoredLine stored = store(v, line);
        hashes.push_back(lineHash(options, stored.record()));
    }
    for (size_t a = 0; a < hashes.size(); ++a) {
        for (size_t b = a + 1; b < hashes.size(); ++b) {
            EXPECT_NE(hashes[a], hashes[b]) << a << " and " << b;
        }
    }
}

TEST(LineHashTest, WordHashTakesExactlyTheBytesOfTheLine) {
    // The last word of a line is read in parts of 4, 2 and 1 bytes, or whole
    // and masked; it must hold the line's bytes and zeros, never a byte after
    // the line, whatever the length and the address.
    std::mt19937 random(7);
    uint8_t buffer[96];
    for (uint8_t& byte : buffer) {
        byte = static_cast<uint8_t>(random() | 1);  // never zero, so a byte read too many shows
    }
    auto byByte = [](const uint8_t* p, size_t size) {
        uint64_t h = kHashSeed;
        for (size_t k = 0; k < size; k += 8) {
            uint64_t word = 0;
            for (size_t j = k; j < size && j < k + 8; ++j) {
                word |= uint64_t{p[j]} << (8 * (j - k));
            }
            h = mixWord(h, word);
        }
        return finishHash(h, size);
    };
    for (size_t offset = 0; offset < 8; ++offset) {
        for (size_t size = 0; size <= 40; ++size) {
            const uint8_t* line = buffer + offset;
            EXPECT_EQ(hashBytes(line, size), byByte(line, size))
                << "offset " << offset << ", " << size << " bytes";
            // The split's variant may read past the line up to the end of
            // the text, but must mask those bytes off: a few bytes after the
            // line, and (for lines of up to 32 bytes, read as four whole
            // words) 32 bytes from the line's start.
            for (size_t after : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 24, 32, 40}) {
                EXPECT_EQ(hashBytesInside(line, size, line + size + after), byByte(line, size))
                    << "offset " << offset << ", " << size << " bytes, " << after << " after";
            }
        }
    }
}

}  // namespace
