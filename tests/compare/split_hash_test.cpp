// The split that hashes every line as it finds its end: the same table as the
// plain split, a hash per kept line equal to the line's own hash, and an
// alignment that takes these hashes giving the same rows as one that makes
// its own.

#include <gtest/gtest.h>

#include <string>

#include "compare/align.h"
#include "compare/align_support.h"
#include "compare/equality.h"
#include "compare/lines.h"
#include "platform/system/memory.h"
#include "support/test_files.h"

namespace {

class SplitHashTest : public ::testing::Test {
  protected:
    void TearDown() override { setAllocationFailureCountdown(-1); }
};

const uint8_t* bytesOf(const std::string& text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

uint32_t sizeOf(const std::string& text) {
    return static_cast<uint32_t>(text.size());
}

std::string wide(const std::string& utf8) {
    return utf16Bytes(utf8);
}

TEST_F(SplitHashTest, HashesFollowEveryKeptLine) {
    struct Case {
        const char* name;
        std::string text;
        int32_t mode;
        bool suppress;
        LineTestOptions options;
    };
    const Case cases[] = {
        {"8-bit", "alpha\r\nBeta  x\rgamma\n\nlast", kSplit8Bit, false, {false, false, false}},
        {"8-bit folded and compressed",
         "  Alpha \t x\nalpha x\n",
         kSplit8Bit,
         false,
         {true, true, false}},
        {"suppressed blank lines", "a\n  \n\t\n\nb\n \nc", kSplit8Bit, true, {false, true, false}},
        {"only blank lines", " \n\n\t\n", kSplit8Bit, true, {false, false, false}},
        {"empty text", "", kSplit8Bit, false, {false, false, false}},
        {"UTF-16", wide("x\r\nÄbc\ny  z"), kSplitUtf16, false, {true, true, true}},
        {"UTF-16 with a stray byte",
         wide("a\n") + "\x41",
         kSplitUtf16,
         false,
         {false, false, true}},
        {"hex records", "0123456789", -4, false, {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SplitOptions split{c.mode, c.suppress};
        LineTable plain = splitLines(bytesOf(c.text), sizeOf(c.text), split);
        ASSERT_TRUE(plain);
        // The lines counted here, counted by the caller, or counted wrongly
        // (too few: the split counts them itself).
        uint64_t counted = countLines(bytesOf(c.text), sizeOf(c.text), c.mode);
        for (uint64_t given : {kUncounted, counted, uint64_t{0}}) {
            SCOPED_TRACE(given);
            Table<uint32_t> hashes;
            LineTable hashed = splitAndKeyLines(bytesOf(c.text), sizeOf(c.text), split, c.options,
                                                hashes, 0, given);
            ASSERT_TRUE(hashed);
            ASSERT_TRUE(hashes);
            uint32_t count = plain.count();
            ASSERT_EQ(hashed.count(), count);
            for (uint32_t k = 0; k <= count; ++k) {
                EXPECT_EQ(hashed[k].text, plain[k].text) << k;
                EXPECT_EQ(hashed[k].length, plain[k].length) << k;
                EXPECT_EQ(hashed[k].lineNumber, plain[k].lineNumber) << k;
            }
            for (uint32_t k = 0; k < count; ++k) {
                EXPECT_EQ(hashes[k], lineKey(c.options, plain[k])) << k;
            }
        }
    }
}

TEST_F(SplitHashTest, FailedAllocationLeavesNothing) {
    // The hashes first, then the line table.
    const std::string text = "a\nb\nc\n";
    for (long countdown = 0; countdown < 2; ++countdown) {
        setAllocationFailureCountdown(countdown);
        Table<uint32_t> hashes;
        LineTable lines = splitAndKeyLines(bytesOf(text), sizeOf(text), {kSplit8Bit}, {}, hashes);
        setAllocationFailureCountdown(-1);
        EXPECT_FALSE(lines) << countdown;
        EXPECT_FALSE(hashes) << countdown;
    }
}

TEST_F(SplitHashTest, AlignmentWithTheSplitsHashesGivesTheSameRows) {
    // Lines that are equal only under folding or compression, moved blocks
    // and lines found once; under every option and both windows.
    const std::string left =
        "head\nAlpha  one\nbeta\n  gamma\ndelta\nx1\nx2\nx3\ncommon\nBlock a\nblock b\n"
        "tail 1\ntail 2\n";
    const std::string right =
        "head\nalpha one\nnew\nbeta\ngamma\nx3\nx2\ndelta\ncommon\nblock A\nBLOCK b\n"
        "tail 2\nextra\n";
    for (int bits = 0; bits < 8; ++bits) {
        AlignOptions options;
        options.lineTest = LineTestOptions{(bits & 1) != 0, (bits & 2) != 0, false};
        options.wideSyncScan = (bits & 4) != 0;
        options.unlimitedSyncScan = (bits & 4) != 0;
        SCOPED_TRACE(bits);
        Table<uint32_t> hashes[2];
        LineTable leftLines = splitAndKeyLines(bytesOf(left), sizeOf(left), {kSplit8Bit},
                                               options.lineTest, hashes[0]);
        LineTable rightLines = splitAndKeyLines(bytesOf(right), sizeOf(right), {kSplit8Bit},
                                                options.lineTest, hashes[1]);
        const Lines& l = leftLines.lines();
        const Lines& r = rightLines.lines();
        RowRuns expected;
        ASSERT_TRUE(alignLines(l, r, options, expected));
        RowRuns rows;
        ASSERT_TRUE(alignLines(l, r, options, rows, hashes));
        EXPECT_FALSE(hashes[0]) << "used up";
        EXPECT_FALSE(hashes[1]) << "used up";
        EXPECT_EQ(describeRows(RowView(rows, l, r)), describeRows(RowView(expected, l, r)));
    }
}

// Files that share a long start: the lines of the shared start but its last
// ones are left without keys, and the rows are those of keys for every line,
// also where a hunk slides up into the shared lines, where a later line
// equals a line of the shared start, and under folding.
TEST_F(SplitHashTest, LinesOfASharedStartNeedNoKeys) {
    std::string start;
    for (int k = 0; k < 1500; ++k) {
        start += k % 3 == 0 ? "}\n" : "line " + std::to_string(k % 50) + "\n";
    }
    struct Case {
        const char* name;
        std::string left;
        std::string right;
    };
    const Case cases[] = {
        {"a hunk that can slide up", start + "a\nb\nc\n", start + "a\nb\na\nb\nc\n"},
        {"a line of the start again", start + "x\nline 7\ny\n", start + "line 7\nx\ny\n"},
        {"breaks that differ", start + "q\r\nr\n", start + "q\rr\n"},
        {"one file the start of the other", start, start + "more\n"},
        {"the same files", start, start},
        {"nothing shared", "a\n" + start, "b\n" + start},
    };
    for (const Case& c : cases) {
        for (int bits = 0; bits < 4; ++bits) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(bits));
            AlignOptions options;
            options.lineTest.fold = (bits & 1) != 0;
            options.accurate = (bits & 2) != 0;
            uint32_t shared = sharedTextBytes(bytesOf(c.left), sizeOf(c.left), bytesOf(c.right),
                                              sizeOf(c.right), kSplit8Bit);
            Table<uint32_t> hashes[2];
            LineTable left = splitAndKeyLines(bytesOf(c.left), sizeOf(c.left), {kSplit8Bit},
                                              options.lineTest, hashes[0], shared);
            LineTable right = splitAndKeyLines(bytesOf(c.right), sizeOf(c.right), {kSplit8Bit},
                                               options.lineTest, hashes[1], shared);
            const Lines& l = left.lines();
            const Lines& r = right.lines();
            // Keys: 0 for the shared lines but the last ones, the line's own
            // after; the alignment finds the same count of unkeyed lines
            // from the tables alone, and pairs them without reading them.
            uint32_t unkeyed = unkeyedSharedLines(l, r);
            for (const auto& [lines, keys] :
                 {std::pair{&l, hashes[0].get()}, std::pair{&r, hashes[1].get()}}) {
                EXPECT_LE(unkeyed, lines->count());
                for (uint32_t k = 0; k < lines->count(); ++k) {
                    ASSERT_EQ(keys[k], k < unkeyed ? 0 : lineKey(options.lineTest, (*lines)[k]))
                        << k;
                }
            }
            if (shared >= start.size()) {
                EXPECT_GE(unkeyed, 1500u - kKeyedSharedLines);
            }
            RowRuns expected;
            ASSERT_TRUE(alignLines(l, r, options, expected));
            RowRuns rows;
            ASSERT_TRUE(alignLines(l, r, options, rows, hashes));
            EXPECT_EQ(describeRows(RowView(rows, l, r)), describeRows(RowView(expected, l, r)));
        }
    }
}

// Lines are paired unread only where both tables are text split alike, each
// line one after the other in the text: not between texts of different
// split modes, not for hex records, not while blank lines are left out.
TEST(UnkeyedSharedLines, OnlyOfTablesOfTextSplitAlike) {
    std::string start;
    for (int k = 0; k < 1000; ++k) {
        start += "line " + std::to_string(k) + "\n";
    }
    const std::string left = start + "left\n";
    const std::string right = start + "right\n";
    const std::string wideLeft = wide(left);
    const std::string wideRight = wide(right);
    // The tables point into their texts, which outlive them.
    const std::string shortLeft = "a\nb\nx\n";
    const std::string shortRight = "a\nb\ny\n";
    auto split = [](const std::string& text, SplitOptions options) {
        return splitLines(bytesOf(text), sizeOf(text), options);
    };
    struct Case {
        const char* name;
        LineTable left;
        LineTable right;
        uint32_t unkeyed;
    };
    const Case cases[] = {
        {"8-bit", split(left, {kSplit8Bit}), split(right, {kSplit8Bit}), 1000 - kKeyedSharedLines},
        {"UTF-16", split(wideLeft, {kSplitUtf16}), split(wideRight, {kSplitUtf16}),
         1000 - kKeyedSharedLines},
        {"a shared start shorter than the lines kept keyed", split(shortLeft, {kSplit8Bit}),
         split(shortRight, {kSplit8Bit}), 0},
        {"split modes that differ", split(left, {kSplit8Bit}), split(left, {kSplitUtf16}), 0},
        {"hex records", split(left, {-16}), split(right, {-16}), 0},
        {"blank lines left out", split(left, {kSplit8Bit, true}), split(right, {kSplit8Bit, true}),
         0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unkeyedSharedLines(c.left.lines(), c.right.lines()), c.unkeyed) << c.name;
    }
}

TEST(SharedTextBytes, CountsWholeCharactersAlike) {
    struct Case {
        std::string left;
        std::string right;
        int32_t mode;
        uint32_t shared;
    };
    const std::string block(5000, 'x');
    const Case cases[] = {
        {"abc", "abd", kSplit8Bit, 2},
        {"abc", "abc", kSplit8Bit, 3},
        {"abc", "ab", kSplit8Bit, 2},
        {"", "abc", kSplit8Bit, 0},
        {block + "a", block + "b", kSplit8Bit, 5000},
        {block + block, block + block, kSplit8Bit, 10000},
        // UTF-16: a unit that differs in its second byte is not shared.
        {std::string("a\0b\0", 4), std::string("a\0b\1", 4), kSplitUtf16, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sharedTextBytes(bytesOf(c.left), sizeOf(c.left), bytesOf(c.right),
                                  sizeOf(c.right), c.mode),
                  c.shared)
            << c.left.size() << " " << c.right.size();
    }
}

}  // namespace
