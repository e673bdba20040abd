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
        Table<uint32_t> hashes;
        LineTable hashed =
            splitAndKeyLines(bytesOf(c.text), sizeOf(c.text), split, c.options, hashes);
        ASSERT_TRUE(plain);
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

}  // namespace
