/*
 * Tests the line equality test that the alignment relies on, in its 8-bit and UTF-16 variants,
 * under case folding and white space compression. It also covers the record form `linesEqualWith`,
 * the hash `lineHash`, which must agree with it, the similarity of whole line tables, and the
 * word-wise byte comparison `sameBytes`. Small helpers turn plain strings into the byte buffers
 * and lengths that each variant takes. Most checks run in both argument orders, because equality
 * must be symmetric.
 */
#include "compare/equality.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare/encoding.h"
#include "compare/same_bytes.h"
#include "platform/text/chars.h"
#include "support/layer_state.h"

namespace {

// Packs each UTF-16 unit low byte first, giving little-endian bytes twice as long as the text; for
// example, u"A" becomes the two bytes 'A', 0.
std::string u16(const std::u16string& text) {
    std::string bytes;
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

bool equal8(const std::string& a, const std::string& b, bool fold, bool compress) {
    // The 8-bit variant takes lengths in bytes, narrowed to uint32_t.
    return linesEqual8(reinterpret_cast<const uint8_t*>(a.data()), static_cast<uint32_t>(a.size()),
                       reinterpret_cast<const uint8_t*>(b.data()), static_cast<uint32_t>(b.size()),
                       fold, compress);
}

bool equal16(const std::u16string& a, const std::u16string& b, bool fold, bool compress) {
    std::string x = u16(a);
    std::string y = u16(b);
    // The length passed is the unit count of the text, not the byte count of the packed buffer:
    // u"ab" packs to 4 bytes but goes in with length 2.
    return linesEqual16(reinterpret_cast<const uint8_t*>(x.data()), static_cast<uint32_t>(a.size()),
                        reinterpret_cast<const uint8_t*>(y.data()), static_cast<uint32_t>(b.size()),
                        fold, compress);
}

// Copies each char into one UTF-16 unit, so the ASCII case table serves both variants unchanged.
std::u16string widen(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

class EqualityTest : public PlatformStateTest {};

// Equal results of both variants, unless the case says otherwise.
TEST_F(EqualityTest, LineTestTable) {
    struct Case {
        std::string a, b;
        bool fold, compress;
        bool equal8, equal16;
    };
    // Under compression, runs of white space count as one and trailing white space is ignored, but
    // white space against none inside a line still differs ("a b" against "ab"). The only case
    // whose two variants disagree is leading white space under compression: "  abc" against "abc"
    // is equal in 8-bit but not in UTF-16.
    const Case cases[] = {
        {"abc", "ABC", false, false, false, false},  {"abc", "ABC", true, false, true, true},
        {"abc", "abc ", false, false, false, false}, {"abc  ", "abc", false, true, true, true},
        {"a  b", "a b", false, true, true, true},    {"a\tb", "a b", false, true, true, true},
        {"a b", "ab", false, true, false, false},    {"a b ", "a  b", false, true, true, true},
        {"  abc", "abc", false, true, true, false},  {"  abc", " abc", false, true, true, true},
        {"", "", false, true, true, true},           {" ", "", false, true, true, true},
        {"   ", "  ", false, true, true, true},      {" ", "x", false, true, false, false},
        {"x", "X ", true, true, true, true},         {"\t \t", "x y", false, true, false, false},
        {"ab c", "ab", false, true, false, false},   {"a  ", "a b", false, true, false, false},
        {"xbcd", "ABCD", true, false, false, false}, {"abcd", "ABCE", true, false, false, false},
        {"ab", "ab", false, false, true, true},
    };
    // Each case is checked in both orders, so a comparison that only works one way fails here.
    for (const Case& c : cases) {
        EXPECT_EQ(equal8(c.a, c.b, c.fold, c.compress), c.equal8)
            << "8-bit '" << c.a << "' '" << c.b << "'";
        EXPECT_EQ(equal8(c.b, c.a, c.fold, c.compress), c.equal8) << "8-bit, swapped";
        EXPECT_EQ(equal16(widen(c.a), widen(c.b), c.fold, c.compress), c.equal16)
            << "UTF-16 '" << c.a << "' '" << c.b << "'";
        EXPECT_EQ(equal16(widen(c.b), widen(c.a), c.fold, c.compress), c.equal16)
            << "UTF-16, swapped";
    }
}

TEST_F(EqualityTest, FoldingBeyondAscii) {
    // U+0414 and U+0434 are a case pair; U+0441 and 'A' are not.
    EXPECT_TRUE(equal16(u"\u0414", u"\u0434", true, false));
    EXPECT_FALSE(equal16(u"\u0441", u"A", true, false));
    // The same case pair without folding must stay unequal, so the first check is not passing on
    // mere byte closeness.
    EXPECT_FALSE(equal16(u"\u0414", u"\u0434", false, false));
    // 0xC4 and 0xE4 fold together in both builds (U+00C4/U+00E4, or the
    // Windows-1252 letters of the same values).
    EXPECT_TRUE(equal8("\xC4", "\xE4", true, false));
    // Windows-1252 0x8A and 0x9A are a case pair only as 1252 characters.
    EXPECT_EQ(equal8("\x8A", "\x9A", true, false), !kWideBuild);
    // Non-breaking space U+00A0 is no white space for the 8-bit variant.
    EXPECT_FALSE(equal8("a\xA0", "a", false, true));
}

// The options are fold on, compress off, and the 8-bit variant, as in the loop further down, which
// names the third field the wide flag.
TEST_F(EqualityTest, HexRecordsFoldButNeverCompress) {
    // Hex records are compared as bytes, folded but never compressed.
    LineTestOptions options{true, false, false};
    std::string a = "ab  c";
    std::string b = "AB c";
    std::string c = "AB  C";
    // The third field is the line number; a nonzero value marks a real line, as against the
    // terminator below.
    LineRecord ra{reinterpret_cast<const uint8_t*>(a.data()), 5, 1};
    LineRecord rb{reinterpret_cast<const uint8_t*>(b.data()), 4, 1};
    LineRecord rc{reinterpret_cast<const uint8_t*>(c.data()), 5, 1};
    // Without compression, "ab  c" and "AB c" differ in length and stay unequal even though
    // folding would match their letters.
    EXPECT_EQ(linesEqualWith(options, ra, rb), 0);
    EXPECT_EQ(linesEqualWith(options, ra, rc), 1);
    // A table's terminator is a record with no text and line number 0; it never equals a line, and
    // it never equals another terminator.
    LineRecord terminator{nullptr, 0, 0};
    EXPECT_EQ(linesEqualWith(options, ra, terminator), 0);
    EXPECT_EQ(linesEqualWith(options, terminator, terminator), 0);
}

// Folding never looks inside a character: two different characters are never
// equal, whatever bytes they share. Every pair that is equal also has equal
// hashes, so the alignment finds it.
TEST_F(EqualityTest, FoldingNeverLooksInsideACharacter) {
    struct Case {
        const char* what;
        std::string a, b;
        ByteFold byteFold;
        bool compress;
        bool equal;
    };
    // Kelvin sign takes three bytes in UTF-8 yet folds to the one byte 'k', so folding by whole
    // characters must allow byte lengths to differ.
    const std::string kelvin = "\xE2\x84\xAA";  // U+212A, lower-cased k
    const Case cases[] = {
        // Two UTF-8 files: whole characters fold.
        {"CJK sharing two bytes", "\xE4\xB8\x8A", "\xE4\xB8\x9A", ByteFold::utf8Characters, false,
         false},
        {"Cyrillic NJE and KA", "\xD0\x8A", "\xD0\x9A", ByteFold::utf8Characters, false, false},
        {"Greek KAPPA and IOTA with tonos", "\xCE\x9A", "\xCE\x8A", ByteFold::utf8Characters, false,
         false},
        {"Cyrillic soft sign and KJE", "\xD1\x8C", "\xD1\x9C", ByteFold::utf8Characters, false,
         false},
        {"C and G with caron and circumflex", "\xC4\x8C", "\xC4\x9C", ByteFold::utf8Characters,
         false, false},
        {"Latin capitals", "\xC3\x84rger", "\xC3\xA4RGER", ByteFold::utf8Characters, false, true},
        {"Greek capitals", "\xCE\x9A\xCE\x91", "\xCE\xBA\xCE\xB1", ByteFold::utf8Characters, false,
         true},
        {"Cyrillic capitals", "\xD0\x94\xD0\x90", "\xD0\xB4\xD0\xB0", ByteFold::utf8Characters,
         false, true},
        {"lengths differ, characters fold", kelvin + "m", "KM", ByteFold::utf8Characters, false,
         true},
        {"compressed around characters", "  \xC3\x84  b ", "\xC3\xA4 B", ByteFold::utf8Characters,
         true, true},
        {"a malformed byte is itself", "x\xFF", "X\xFF", ByteFold::utf8Characters, false, true},
        {"malformed bytes never fold", "\xC3", "\xE3", ByteFold::utf8Characters, false, false},
        {"a cut character is no character", "\xC3\xA4", "\xC3", ByteFold::utf8Characters, false,
         false},
        // UTF-8 beside 8-bit text, and hex records of UTF-8: ASCII letters.
        {"ASCII letters", "Hello", "hELLO", ByteFold::asciiLetters, false, true},
        {"no letter beyond ASCII", "\xC3\x84", "\xC3\xA4", ByteFold::asciiLetters, false, false},
        {"no Windows-1252 letter", "\xC4", "\xE4", ByteFold::asciiLetters, false, false},
        {"CJK in a record", "\xE4\xB8\x8A", "\xE4\xB8\x9A", ByteFold::asciiLetters, false, false},
        // Two 8-bit files: each byte is a character.
        {"Windows-1252 letters", "\xC4x", "\xE4X", ByteFold::eachByte, false, true},
        // Hex records of two UTF-16 files: units.
        {"UTF-16 A and a", std::string("A\0", 2), std::string("a\0", 2), ByteFold::utf16Units,
         false, true},
        {"UTF-16 A-umlaut pair", std::string("\xC4\0", 2), std::string("\xE4\0", 2),
         ByteFold::utf16Units, false, true},
        {"UTF-16 DZ with caron and G with caron", "\xC4\x01", "\xE4\x01", ByteFold::utf16Units,
         false, false},
        {"UTF-16 odd last byte", std::string("A\0x", 3), std::string("a\0X", 3),
         ByteFold::utf16Units, false, false},
    };
    for (const Case& c : cases) {
        // Fold is on and compression comes from the case; the fourth field chooses how bytes group
        // into characters before folding.
        LineTestOptions options{true, c.compress, false, c.byteFold};
        LineRecord ra{reinterpret_cast<const uint8_t*>(c.a.data()),
                      static_cast<uint32_t>(c.a.size()), 1};
        LineRecord rb{reinterpret_cast<const uint8_t*>(c.b.data()),
                      static_cast<uint32_t>(c.b.size()), 1};
        EXPECT_EQ(linesEqualWith(options, ra, rb), c.equal ? 1 : 0) << c.what;
        EXPECT_EQ(linesEqualWith(options, rb, ra), c.equal ? 1 : 0) << c.what;
        // The hash must be equal exactly when the lines are, both for the pairs that fold and for
        // those that only share bytes.
        EXPECT_EQ(lineHash(options, ra) == lineHash(options, rb), c.equal) << c.what;
        // Without folding only the same bytes are equal.
        options.fold = false;
        // With folding off, even cases that compress come out equal only for identical bytes,
        // since every unequal case here differs in more than white space.
        EXPECT_EQ(linesEqualWith(options, ra, rb), c.a == c.b ? 1 : 0) << c.what;
    }
}

TEST_F(EqualityTest, TablesSimilar) {
    std::string text = "a\nb\nc\n";
    std::string longer = "a\nb\nc\n \n";
    bool suppress = false;
    // The lambda captures suppress by reference, so setting it to true later changes every table
    // split after that point.
    auto table = [&suppress](const std::string& t) {
        return splitLines(reinterpret_cast<const uint8_t*>(t.data()),
                          static_cast<uint32_t>(t.size()), {kSplit8Bit, suppress});
    };
    LineTestOptions plain{false, false, false};
    // Two separate splits of the same text are similar, so the test compares line contents rather
    // than table identity.
    EXPECT_TRUE(tablesSimilar(plain, table(text).lines(), table(text).lines()));
    // The extra line " \n" makes the counts differ, which rules out similarity in either order and
    // against an empty file.
    EXPECT_FALSE(tablesSimilar(plain, table(text).lines(), table(longer).lines()));
    EXPECT_FALSE(tablesSimilar(plain, table(longer).lines(), table(text).lines()));
    EXPECT_FALSE(tablesSimilar(plain, table(text).lines(), table("").lines()));
    suppress = true;
    // With blank lines left out, the trailing " \n" is dropped, so both tables hold the same three
    // lines.
    EXPECT_TRUE(tablesSimilar(plain, table(text).lines(), table(longer).lines()));
    EXPECT_TRUE(tablesSimilar(plain, table("").lines(), table("").lines()));
}

TEST_F(EqualityTest, HashFollowsTheLineTest) {
    // The lines cover case differences, runs of spaces and tabs, and leading and trailing white
    // space, so that every option combination has both equal and unequal pairs.
    const std::string lines[] = {"abc", "ABC", "  abc", " abc", "abc  ", "a  b", "a\tb",  "a b",
                                 "ab",  "",    " ",     "\t",   "x",     "X ",   " a b ", "A B"};
    // 2 × 2 × 2 option sets, each applied to all 16 × 16 ordered pairs, give 2048 comparisons in
    // total.
    for (int fold = 0; fold < 2; ++fold) {
        for (int compress = 0; compress < 2; ++compress) {
            for (int wide = 0; wide < 2; ++wide) {
                LineTestOptions options{fold != 0, compress != 0, wide != 0};
                for (const std::string& x : lines) {
                    for (const std::string& y : lines) {
                        // In the wide case the record points at packed little-endian UTF-16, while
                        // its length below stays the character count.
                        std::string bx = wide ? u16(widen(x)) : x;
                        std::string by = wide ? u16(widen(y)) : y;
                        LineRecord rx{reinterpret_cast<const uint8_t*>(bx.data()),
                                      static_cast<uint32_t>(x.size()), 1};
                        LineRecord ry{reinterpret_cast<const uint8_t*>(by.data()),
                                      static_cast<uint32_t>(y.size()), 1};
                        bool equal = linesEqualWith(options, rx, ry) != 0;
                        bool sameHash = lineHash(options, rx) == lineHash(options, ry);
                        // Any pair that is equal but hashes apart would be missed by the
                        // alignment, and any pair that is unequal but shares a hash is also
                        // reported here.
                        EXPECT_EQ(equal, sameHash) << "'" << x << "' '" << y << "' fold " << fold
                                                   << " compress " << compress << " wide " << wide;
                    }
                }
            }
        }
    }
}

// The inline byte test reads whole words, the last one overlapping: every
// length up to past the memcmp limit, a difference at each position, and runs
// that end their allocations (so that a read past the end shows under ASan).
TEST(SameBytes, EveryLengthAndDifferencePosition) {
    // Each vector is sized exactly, so the last word, which overlaps the previous one, ends at the
    // allocation end; size 0 checks that an empty range compares equal.
    for (size_t size = 0; size <= 72; ++size) {
        std::vector<uint8_t> a(size);
        for (size_t k = 0; k < size; ++k) {
            a[k] = static_cast<uint8_t>('a' + k % 26);
        }
        std::vector<uint8_t> b = a;
        EXPECT_TRUE(sameBytes(a.data(), b.data(), size)) << "size " << size;
        for (size_t at = 0; at < size; ++at) {
            // XOR with 0x20 flips the case bit of a letter, making exactly one byte differ; the
            // line after restores it, so each position is tested alone.
            b[at] ^= 0x20;
            EXPECT_FALSE(sameBytes(a.data(), b.data(), size)) << "size " << size << " at " << at;
            b[at] = a[at];
        }
    }
}

}  // namespace
