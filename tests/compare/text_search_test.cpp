#include "compare/text_search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace {

SearchPattern bytePattern(const std::string& text, bool fold = false) {
    SearchPattern pattern;
    for (unsigned char c : text) {
        pattern.units.push_back(c);
    }
    pattern.fold = fold;
    return pattern;
}

// The offset of the first (last) match, -1 for none.
long forward(const std::string& text, const SearchPattern& pattern) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    TextSearcher searcher(pattern, bytes, text.size());
    const uint8_t* found = searcher.findForward(bytes, bytes + text.size());
    return found == nullptr ? -1 : found - bytes;
}

long backward(const std::string& text, const SearchPattern& pattern) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    TextSearcher searcher(pattern, bytes, text.size());
    const uint8_t* found = searcher.findBackward(bytes, bytes + text.size());
    return found == nullptr ? -1 : found - bytes;
}

TEST(TextSearch, FindsBytesForwardAndBackward) {
    struct Case {
        std::string text;
        std::string pattern;
        bool fold;
        long first;
        long last;
    };
    std::string longText(200, 'x');
    longText.replace(3, 3, "abc");
    longText.replace(130, 3, "abc");
    const Case cases[] = {
        {"hello world", "world", false, 6, 6},
        {"hello world", "World", false, -1, -1},
        {"hello World", "world", true, 6, 6},
        {"abcabc", "abc", false, 0, 3},
        {"abc", "abcd", false, -1, -1},  // longer than the text
        {"ab", "b", false, 1, 1},        // at the very end
        {"", "a", false, -1, -1},
        // Across the sixteen-byte blocks the scan takes at once.
        {longText, "abc", false, 3, 130},
        {longText, "ABC", true, 3, 130},
        {std::string(63, 'y') + "z", "z", false, 63, 63},
        {std::string(64, 'y') + "z" + std::string(70, 'y'), "yzy", false, 63, 63},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(forward(c.text, bytePattern(c.pattern, c.fold)), c.first) << c.text.size();
        EXPECT_EQ(backward(c.text, bytePattern(c.pattern, c.fold)), c.last) << c.text.size();
    }
}

// Every way the scan can go wrong (a candidate near a block edge, the
// anchor chosen inside the pattern, folding) shows against the plain
// search on random text.
TEST(TextSearch, AgreesWithAPlainSearchOnRandomText) {
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::string text(random() % 700, ' ');
        for (char& c : text) {
            c = "abcAB"[random() % 5];
        }
        std::string pattern(1 + random() % 4, ' ');
        for (char& c : pattern) {
            c = "abcAB"[random() % 5];
        }
        bool fold = random() % 2 == 0;
        std::string foldedText = text;
        std::string foldedPattern = pattern;
        if (fold) {
            for (char& c : foldedText) {
                c = static_cast<char>(std::tolower(c));
            }
            for (char& c : foldedPattern) {
                c = static_cast<char>(std::tolower(c));
            }
        }
        size_t first = foldedText.find(foldedPattern);
        size_t last = foldedText.rfind(foldedPattern);
        EXPECT_EQ(forward(text, bytePattern(pattern, fold)),
                  first == std::string::npos ? -1 : static_cast<long>(first))
            << text << " / " << pattern;
        EXPECT_EQ(backward(text, bytePattern(pattern, fold)),
                  last == std::string::npos ? -1 : static_cast<long>(last))
            << text << " / " << pattern;
    }
}

// The same for UTF-16 units, among them units whose bytes read as others'
// across a unit boundary.
TEST(TextSearch, AgreesWithAPlainSearchOnRandomUtf16) {
    std::mt19937 random(11);
    const char16_t alphabet[] = {u'a', u'b', u'A', 0x0100, 0x4100, 0x0041};
    for (int round = 0; round < 300; ++round) {
        std::u16string text(random() % 400, u' ');
        for (char16_t& c : text) {
            c = alphabet[random() % 6];
        }
        std::u16string pattern(1 + random() % 3, u' ');
        for (char16_t& c : pattern) {
            c = alphabet[random() % 6];
        }
        std::string bytes;
        for (char16_t c : text) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
        SearchPattern wide;
        wide.wide = true;
        wide.units.assign(pattern.begin(), pattern.end());
        size_t first = text.find(pattern);
        size_t last = text.rfind(pattern);
        EXPECT_EQ(forward(bytes, wide), first == std::u16string::npos ? -1 : 2 * long(first));
        EXPECT_EQ(backward(bytes, wide), last == std::u16string::npos ? -1 : 2 * long(last));
    }
}

// Texts where the scan's candidates are everywhere (a text of `a`s searched
// for many `a`s and something else): checking them would cost the pattern's
// length at every place, so the search turns to the failure function part
// way; where it turns must not change what is found.
TEST(TextSearch, FindsTheSameWhereCheckingCandidatesCostsTooMuch) {
    std::mt19937 random(5);
    for (int round = 0; round < 60; ++round) {
        size_t n = 20000 + random() % 20000;
        std::string text(n, 'a');
        // A few other letters anywhere, and sometimes the pattern itself.
        for (int k = random() % 6; k > 0; --k) {
            text[random() % n] = "bcB"[random() % 3];
        }
        std::string pattern(50 + random() % 300, 'a');
        pattern[random() % pattern.size()] = random() % 2 ? 'b' : 'B';
        if (random() % 2) {
            text.replace(random() % (n - pattern.size()), pattern.size(), pattern);
        }
        bool fold = random() % 2 == 0;
        std::string foldedText = text;
        std::string foldedPattern = pattern;
        if (fold) {
            for (char& c : foldedText) {
                c = static_cast<char>(std::tolower(c));
            }
            for (char& c : foldedPattern) {
                c = static_cast<char>(std::tolower(c));
            }
        }
        size_t first = foldedText.find(foldedPattern);
        size_t last = foldedText.rfind(foldedPattern);
        EXPECT_EQ(forward(text, bytePattern(pattern, fold)),
                  first == std::string::npos ? -1 : static_cast<long>(first))
            << round;
        EXPECT_EQ(backward(text, bytePattern(pattern, fold)),
                  last == std::string::npos ? -1 : static_cast<long>(last))
            << round;
        // The same in UTF-16 units.
        SearchPattern wide;
        wide.wide = true;
        wide.fold = fold;
        wide.units.assign(pattern.begin(), pattern.end());
        std::string bytes = utf16Bytes(text, false);
        EXPECT_EQ(forward(bytes, wide), first == std::string::npos ? -1 : 2 * long(first)) << round;
        EXPECT_EQ(backward(bytes, wide), last == std::string::npos ? -1 : 2 * long(last)) << round;
    }
}

TEST(TextSearch, FindsUtf16UnitsOnUnitBoundariesOnly) {
    // "\u0100A" as bytes 00 01 41 00: the pattern "\u4100" must not be found
    // across the two units.
    std::string text = utf16Bytes("x", false) + std::string("\x00\x01\x41\x00", 4) +
                       utf16Bytes(std::string(40, 'y') + "Köln 日本", false);
    SearchPattern across;
    across.wide = true;
    across.units = {0x4100};
    EXPECT_EQ(forward(text, across), -1);
    EXPECT_EQ(backward(text, across), -1);

    SearchPattern word;
    word.wide = true;
    word.units = {u'k', u'ö', u'L', u'N'};
    EXPECT_EQ(forward(text, word), -1);
    word.fold = true;
    EXPECT_EQ(forward(text, word), 2 * 43);
    SearchPattern cjk;
    cjk.wide = true;
    cjk.units = {u'日', u'本'};
    EXPECT_EQ(forward(text, cjk), 2 * 48);
    EXPECT_EQ(backward(text, cjk), 2 * 48);
}

TEST(TextSearch, EmptyPatternFindsNothing) {
    SearchPattern none;
    EXPECT_EQ(forward("abc", none), -1);
    EXPECT_EQ(backward("abc", none), -1);
}

TEST(TextSearch, FoldingCoversEveryUnitThatFoldsAlike) {
    // The Kelvin sign lower-cases to k, so a case-insensitive k finds it.
    std::vector<char16_t> units = unitsFoldingLike(u'k', true, true);
    EXPECT_NE(std::find(units.begin(), units.end(), u'K'), units.end());
    EXPECT_NE(std::find(units.begin(), units.end(), u'\u212A'), units.end());
    EXPECT_EQ(unitsFoldingLike(u'k', true, false), std::vector<char16_t>{u'k'});
}

}  // namespace
