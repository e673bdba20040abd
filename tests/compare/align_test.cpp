// The alignment's rows for hand-made pairs: the greedy block match with its
// tie-breaks, the search windows, hex mode and the options that change the
// line test.

#include "compare/align.h"

#include <gtest/gtest.h>

#include <string>

#include "compare/align_support.h"
#include "platform/text/chars.h"

namespace {

// The options are values: nothing global to reset.
class AlignTest : public ::testing::Test {};

struct Example {
    const char* left;
    const char* right;
    int blockSize;
    const char* rows;
};

// Lines are the words of `left` and `right`; "-" stands for an empty file.
std::string wordsOrEmpty(const char* words) {
    return std::string(words) == "-" ? "" : linesOf(words);
}

TEST_F(AlignTest, GreedyBlockMatchWithItsTieBreaks) {
    const Example examples[] = {
        // A changed line between equal ones is paired with its old version.
        {"a b c d", "a X c d", 4, "P 1/1 =, P 2/2, P 3/3 =, P 4/4 ="},
        // Inserted and deleted lines become one-sided rows before the pair.
        {"a b c d e", "a p q b c d e", 4, "P 1/1 =, R 2, R 3, P 2/4 =, P 3/5 =, P 4/6 =, P 5/7 ="},
        {"a p q b c d e", "a b c d e", 4, "P 1/1 =, L 2, L 3, P 4/2 =, P 5/3 =, P 6/4 =, P 7/5 ="},
        // A block cut short by the end of a file still scores.
        {"k z z z", "z z z k", 4, "L 1, P 2/1 =, P 3/2 =, P 4/3 =, R 4"},
        // Staying in place scores 2; no skip scores more.
        {"a b x y", "b a x y", 4, "P 1/1, P 2/2, P 3/3 =, P 4/4 ="},
        {"a b c d e f", "x b c y e f", 4, "P 1/1, P 2/2 =, P 3/3 =, P 4/4, P 5/5 =, P 6/6 ="},
        {"a b c", "-", 4, "L 1, L 2, L 3"},
        {"-", "a b", 4, "R 1, R 2"},
        {"-", "-", 4, ""},
        // Equal scores 1 for skipping one right and one left line: the right
        // skip wins the tie of equal length.
        {"a b x y", "b a x y", 2, "R 1, P 1/2 =, L 2, P 3/3 =, P 4/4 ="},
        {"1 2 3 4 5 6", "1 x 2 3 4 5 6", 1,
         "P 1/1 =, R 2, P 2/3 =, P 3/4 =, P 4/5 =, P 5/6 =, P 6/7 ="},
        // A strictly shorter left skip (1) replaces a right skip (2) of equal
        // score.
        {"x y z", "y p q y", 2, "L 1, P 2/1 =, P 3/2, R 3, R 4"},
        // Block size 0 (a damaged settings file) means 4.
        {"a b x y", "b a x y", 0, "P 1/1, P 2/2, P 3/3 =, P 4/4 ="},
        {"a b x y", "b a x y", -3, "P 1/1, P 2/2, P 3/3 =, P 4/4 ="},
    };
    for (const Example& example : examples) {
        LinePair pair(wordsOrEmpty(example.left), wordsOrEmpty(example.right), TextKind::bytes, 1,
                      AlignOptions{.matchBlockSize = example.blockSize});
        EXPECT_EQ(alignedRows(pair), example.rows)
            << example.left << " | " << example.right << " block " << example.blockSize;
    }
}

// Lines: one left line x and 8 common lines, against `fresh` new lines and the
// same 8.
struct WindowPair {
    std::string left;
    std::string right;
    explicit WindowPair(int fresh) {
        left = "x\n";
        std::string common;
        for (int k = 0; k < 8; ++k) {
            common += "common" + std::to_string(k) + "\n";
        }
        left += common;
        for (int k = 0; k < fresh; ++k) {
            right += "new" + std::to_string(k) + "\n";
        }
        right += common;
    }
};

std::string rightOnly(int first, int last) {
    std::string out;
    for (int k = first; k <= last; ++k) {
        out += (out.empty() ? "R " : ", R ") + std::to_string(k);
    }
    return out;
}

std::string differingPairs(int count) {
    std::string out;
    for (int k = 1; k <= count; ++k) {
        out += (out.empty() ? "P " : ", P ") + std::to_string(k) + "/" + std::to_string(k);
    }
    return out;
}

std::string commonPairs(int leftFirst, int rightFirst) {
    std::string out;
    for (int k = 0; k < 8; ++k) {
        out += ", P " + std::to_string(leftFirst + k) + "/" + std::to_string(rightFirst + k) + " =";
    }
    return out;
}

TEST_F(AlignTest, ResynchronisationOnlyWithinTheWindow) {
    struct Case {
        int fresh;
        bool wide;
        bool unlimited;
        std::string rows;
    };
    // Out of reach: nine differing pairs, then the rest of the right file.
    std::string outOf200 = differingPairs(9) + ", " + rightOnly(10, 258);
    std::string outOf2400 = differingPairs(9) + ", " + rightOnly(10, 2508);
    const Case cases[] = {
        {250, 0, 0, outOf200},
        // unlimitedSyncScan alone changes nothing.
        {250, 0, 1, outOf200},
        {250, 1, 0, rightOnly(1, 249) + ", P 1/250" + commonPairs(2, 251)},
        // The best start 199 lines ahead is the last candidate of the window;
        // 200 lines ahead it is out of reach, and stays so at every step.
        {200, 0, 0, rightOnly(1, 199) + ", P 1/200" + commonPairs(2, 201)},
        {201, 0, 0, differingPairs(9) + ", " + rightOnly(10, 209)},
        {2500, 1, 0, outOf2400},
        {2500, 1, 1, rightOnly(1, 2499) + ", P 1/2500" + commonPairs(2, 2501)},
    };
    for (const Case& c : cases) {
        WindowPair text(c.fresh);
        LinePair pair(text.left, text.right, TextKind::bytes, 1,
                      AlignOptions{.wideSyncScan = c.wide, .unlimitedSyncScan = c.unlimited});
        EXPECT_EQ(alignedRows(pair), c.rows)
            << c.fresh << " new lines, wide " << c.wide << ", unlimited " << c.unlimited;
    }
}

TEST_F(AlignTest, SkippingLeftLinesIsBoundByTheWindowToo) {
    // The mirror image: 250 left lines before the common block. With the
    // window of 200 they cannot be skipped; with the wide window they are.
    WindowPair text(250);
    {
        LinePair pair(text.right, text.left);
        std::string rows = alignedRows(pair);
        EXPECT_EQ(rows.substr(0, 22), "P 1/1, P 2/2, P 3/3, P");
        EXPECT_NE(rows.find("P 9/9, L 10, L 11"), std::string::npos);
    }
    LinePair pair(text.right, text.left, TextKind::bytes, 1, AlignOptions{.wideSyncScan = true});
    std::string rows = alignedRows(pair);
    EXPECT_EQ(rows.substr(0, 13), "L 1, L 2, L 3");
    EXPECT_NE(rows.find("L 249, P 250/1, P 251/2 ="), std::string::npos);
}

TEST_F(AlignTest, HexRecordsArePairedByPosition) {
    struct Case {
        const char* left;
        const char* right;
        int recordLength;
        bool ignoreCase;
        bool compress;
        const char* rows;
    };
    const Case cases[] = {
        {"abc", "acb", 1, 0, 0, "P 1/1 =, P 2/2, P 3/3"},
        // No search even where skipping a record would line everything up.
        {"xabcd", "abcd", 1, 0, 0, "P 1/1, P 2/2, P 3/3, P 4/4, L 5"},
        {"ab", "abcd", 1, 0, 0, "P 1/1 =, P 2/2 =, R 3, R 4"},
        // The last record of a file may be short.
        {"0123456789", "0123x567", 4, 0, 0, "P 1/1 =, P 2/2, L 3"},
        // Case folding applies to records; compression does not.
        {"aBcD", "AbCd", 4, 1, 0, "P 1/1 ="},
        {"a  b", "a b ", 4, 0, 1, "P 1/1"},
        {"", "", 4, 0, 0, ""},
    };
    for (const Case& c : cases) {
        LinePair pair(c.left, c.right, TextKind::hex, c.recordLength,
                      AlignOptions{.lineTest = {c.ignoreCase, c.compress, false}});
        EXPECT_EQ(alignedRows(pair), c.rows) << c.left << " | " << c.right;
    }
}

TEST_F(AlignTest, OptionsOfTheLineTestChangeTheRows) {
    struct Case {
        TextKind kind;
        bool ignoreCase;
        bool compress;
        bool suppress;
        std::string left;
        std::string right;
        const char* rows;
    };
    const Case cases[] = {
        {TextKind::bytes, 0, 0, 0, "a\nB\nc\nd\n", "a\nb\nc\nd\n",
         "P 1/1 =, P 2/2, P 3/3 =, P 4/4 ="},
        {TextKind::bytes, 1, 0, 0, "a\nB\nc\nd\n", "a\nb\nc\nd\n",
         "P 1/1 =, P 2/2 =, P 3/3 =, P 4/4 ="},
        // Folding decides where the block resynchronises.
        {TextKind::bytes, 0, 0, 0, "X\nA\nB\n", "a\nb\n", "P 1/1, P 2/2, L 3"},
        {TextKind::bytes, 1, 0, 0, "X\nA\nB\n", "a\nb\n", "L 1, P 2/1 =, P 3/2 ="},
        {TextKind::bytes, 0, 1, 0, "x\na  b\nc \n", "a b\nc\n", "L 1, P 2/1 =, P 3/2 ="},
        {TextKind::bytes, 0, 0, 0, "x\na  b\nc \n", "a b\nc\n", "P 1/1, P 2/2, L 3"},
        // Leading white space: ignored by the 8-bit test, one blank for UTF-16.
        {TextKind::bytes, 0, 1, 0, "  a\nb\n", "a\nb\n", "P 1/1 =, P 2/2 ="},
        {TextKind::utf16, 0, 1, 0, "  a\nb\n", "a\nb\n", "P 1/1, P 2/2 ="},
        {TextKind::utf16, 0, 1, 0, "  a\nb\n", " a\nb\n", "P 1/1 =, P 2/2 ="},
        // UTF-16 folding of a Cyrillic case pair, and of U+00C4/U+00E4.
        {TextKind::utf16, 1, 0, 0, "q\n\xD0\x94\n", "\xD0\xB4\n", "L 1, P 2/1 ="},
        {TextKind::utf16, 0, 0, 0, "q\n\xD0\x94\n", "\xD0\xB4\n", "P 1/1, L 2"},
        // 8-bit bytes 0xC4 and 0xE4 fold together in both builds.
        {TextKind::bytes, 1, 0, 0, "q\n\xC4\n", "\xE4\n", "L 1, P 2/1 ="},
        // Suppressed blank lines keep their numbers out of the rows.
        {TextKind::bytes, 0, 0, 1, "a\n\n  \nb\n", "a\nb\n", "P 1/1 =, P 4/2 ="},
        {TextKind::bytes, 0, 0, 0, "a\n\n  \nb\n", "a\nb\n", "P 1/1 =, L 2, L 3, P 4/2 ="},
    };
    for (const Case& c : cases) {
        if (c.kind == TextKind::utf16 && !kWideBuild) {
            continue;
        }
        LinePair pair(c.left, c.right, c.kind, 1,
                      AlignOptions{.lineTest = {c.ignoreCase, c.compress, false}}, c.suppress);
        EXPECT_EQ(alignedRows(pair), c.rows) << c.left << " | " << c.right;
    }
}

TEST_F(AlignTest, IdenticalTablesGiveOneMatchingPairPerLine) {
    std::string text;
    for (int k = 0; k < 500; ++k) {
        text += std::to_string(k % 7) + "\n";
    }
    LinePair pair(text, text);
    RowRuns runs;
    ASSERT_TRUE(alignLines(pair.left(), pair.right(), pair.alignOptions(), runs));
    RowView rows(runs, pair.left(), pair.right());
    ASSERT_EQ(rows.count(), 500u);
    for (uint32_t k = 0; k < rows.count(); ++k) {
        EXPECT_TRUE(rows.matches(k));
        EXPECT_EQ(rows.lineNumber(k, 0), k + 1);
        EXPECT_EQ(rows.lineNumber(k, 1), k + 1);
    }
    // One run holds them all.
    EXPECT_EQ(runs.runCount(), 1u);
}

TEST_F(AlignTest, TotallyDifferentFilesArePairedLineByLine) {
    // Nothing aligns anywhere: every left line is paired with the right line
    // at the same index, and the longer file's surplus ends the table.
    std::string left;
    std::string right;
    for (int k = 0; k < 700; ++k) {
        left += "left" + std::to_string(k) + "\n";
    }
    for (int k = 0; k < 710; ++k) {
        right += "right" + std::to_string(k) + "\n";
    }
    for (bool wide : {false, true}) {
        LinePair pair(left, right, TextKind::bytes, 1,
                      AlignOptions{.wideSyncScan = wide, .unlimitedSyncScan = true});
        RowRuns runs;
        ASSERT_TRUE(alignLines(pair.left(), pair.right(), pair.alignOptions(), runs));
        RowView rows(runs, pair.left(), pair.right());
        ASSERT_EQ(rows.count(), 710u);
        expectRowInvariants(pair.lineTestOptions(), pair.left(), pair.right(), runs);
        for (uint32_t k = 0; k < 700; ++k) {
            EXPECT_EQ(rows.lineNumber(k, 0), k + 1);
            EXPECT_EQ(rows.lineNumber(k, 1), k + 1);
        }
        EXPECT_EQ(rows.lineNumber(700, 0), 0u);
    }
}

}  // namespace
