// The line tables held by the rows alone: an alignment that frees its line
// tables as it passes them gives the rows of one that keeps them, the rows
// give back exactly the tables they were aligned from, and the similarity
// test on the rows agrees with the one on the tables.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "compare/align.h"
#include "compare/align_support.h"
#include "compare/equality.h"
#include "compare/lines.h"
#include "platform/system/memory.h"
#include "support/layer_state.h"

namespace {

class LinesOfRowsTest : public PlatformStateTest {};

// A copy of a line table, so that the original can be compared after the
// copy is used up.
Table<LineRecord> copyOf(const LineRecord* lines) {
    uint32_t count = countRecords(lines);
    Table<LineRecord> copy = allocateRecords<LineRecord>(uint64_t{count} + 1);
    std::memcpy(copy.get(), lines, (size_t{count} + 1) * sizeof(LineRecord));
    return copy;
}

void expectSameTable(const LineRecord* made, const LineRecord* split) {
    uint32_t count = countRecords(split);
    ASSERT_EQ(countRecords(made), count);
    for (uint32_t k = 0; k <= count; ++k) {
        EXPECT_EQ(made[k].text, split[k].text) << k;
        EXPECT_EQ(made[k].length, split[k].length) << k;
        EXPECT_EQ(made[k].lineNumber, split[k].lineNumber) << k;
    }
}

// The line tables that the rows of the pair's alignment give back.
void tablesFromRows(const LinePair& pair, Table<LineRecord>& left, Table<LineRecord>& right) {
    uint32_t rowCount = 0;
    Table<AlignedRow> rows = alignLines(pair.left(), pair.right(), pair.alignOptions(), rowCount);
    ASSERT_TRUE(rows);
    ASSERT_TRUE(linesOfRows(rows, rowCount, left, right));
    EXPECT_FALSE(rows) << "used up";
}

struct PairCase {
    const char* name;
    std::string left;
    std::string right;
    TextKind kind;
    int32_t recordLength;
    bool suppressBlankLines;
};

const PairCase kPairs[] = {
    {"8-bit", linesOf("a b c d e"), linesOf("a p q b c d e x"), TextKind::bytes, 1, false},
    {"blank lines left out", "a\n \n\nb\r\n\t\nc\nd\n", "\n\na\nx\n  \nc\nd\n\n", TextKind::bytes,
     1, true},
    {"UTF-16", "Ä\r\nb\nc\nd", "x\nÄ\nb\r\nC\nd\n", TextKind::utf16, 1, false},
    {"hex records of unequal counts", "0123456789abcdefXYZ", "0123x56789", TextKind::hex, 4, false},
    {"no line in common", linesOf("a b c"), linesOf("x y"), TextKind::bytes, 1, false},
    {"one empty file", linesOf("a b c"), "", TextKind::bytes, 1, false},
    {"two empty files", "", "", TextKind::bytes, 1, false},
};

TEST_F(LinesOfRowsTest, RowsGiveBackTheTablesTheyWereAlignedFrom) {
    for (const PairCase& c : kPairs) {
        SCOPED_TRACE(c.name);
        LinePair pair(c.left, c.right, c.kind, c.recordLength, AlignOptions{},
                      c.suppressBlankLines);
        Table<LineRecord> left;
        Table<LineRecord> right;
        ASSERT_NO_FATAL_FAILURE(tablesFromRows(pair, left, right));
        expectSameTable(left.get(), pair.left());
        expectSameTable(right.get(), pair.right());
    }
}

TEST_F(LinesOfRowsTest, AligningAgainFromTheRowsGivesTheRowsOfTheSplit) {
    // The first alignment frees its tables; the second is made from the
    // tables the rows give back, under other options.
    for (const PairCase& c : kPairs) {
        SCOPED_TRACE(c.name);
        LinePair pair(c.left, c.right, c.kind, c.recordLength, AlignOptions{},
                      c.suppressBlankLines);
        Table<LineRecord> left = copyOf(pair.left());
        Table<LineRecord> right = copyOf(pair.right());
        uint32_t rowCount = 0;
        Table<AlignedRow> rows = alignAndFreeLines(left, right, pair.alignOptions(), rowCount);
        ASSERT_TRUE(rows);
        EXPECT_FALSE(left);
        EXPECT_FALSE(right);

        AlignOptions other = pair.alignOptions();
        other.lineTest.fold = true;
        other.matchBlockSize = 2;
        ASSERT_TRUE(linesOfRows(rows, rowCount, left, right));
        uint32_t count = 0;
        Table<AlignedRow> again = alignAndFreeLines(left, right, other, count);
        uint32_t expectedCount = 0;
        Table<AlignedRow> expected = alignLines(pair.left(), pair.right(), other, expectedCount);
        ASSERT_TRUE(again);
        ASSERT_TRUE(expected);
        EXPECT_EQ(describeRows(again.get(), count), describeRows(expected.get(), expectedCount));
    }
}

TEST_F(LinesOfRowsTest, RowsLessTheirBlankLinesAreTheSplitThatLeavesThemOut) {
    // Suppressing blank lines takes the rows' lines and drops the blank ones
    // instead of splitting again: the tables must be those of the split.
    struct TextCase {
        const char* name;
        std::string left;
        std::string right;
        TextKind kind;
    };
    const TextCase cases[] = {
        {"8-bit", "a\n \n\nb\r\n\t\nc\nd\n", "\n\na\nx\n  \nc\nd\n\n", TextKind::bytes},
        {"UTF-16", "\xE3\x80\x80\na\n \t\nb\n\nc", "a\n\n\xC3\x84\n\r\n", TextKind::utf16},
        {"no blank line", linesOf("a b c"), linesOf("a x c"), TextKind::bytes},
        {"only blank lines", "\n \n\n", " \n", TextKind::bytes},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        LinePair kept(c.left, c.right, c.kind, 1, AlignOptions{}, false);
        LinePair split(c.left, c.right, c.kind, 1, AlignOptions{}, true);
        Table<LineRecord> left;
        Table<LineRecord> right;
        ASSERT_NO_FATAL_FAILURE(tablesFromRows(kept, left, right));
        int32_t mode = c.kind == TextKind::utf16 ? kSplitUtf16 : kSplit8Bit;
        dropBlankLines(left.get(), mode);
        dropBlankLines(right.get(), mode);
        for (auto [made, expected] :
             {std::pair{left.get(), split.left()}, std::pair{right.get(), split.right()}}) {
            uint32_t count = countRecords(expected);
            ASSERT_EQ(countRecords(made), count);
            size_t unit = mode == kSplitUtf16 ? 2 : 1;
            for (uint32_t k = 0; k < count; ++k) {
                EXPECT_EQ(made[k].lineNumber, expected[k].lineNumber) << k;
                ASSERT_EQ(made[k].length, expected[k].length) << k;
                EXPECT_EQ(std::memcmp(made[k].text, expected[k].text, made[k].length * unit), 0)
                    << k;
            }
        }
    }
}

TEST_F(LinesOfRowsTest, KeptMarksOutlastHexRecordsAndServeTheNextTextAlignment) {
    // h and back: the hex records, paired by position, make no marks and
    // must leave those of the text for the return, which then gives the
    // rows of a fresh alignment.
    const std::string left = linesOf("a b c d e b c");
    const std::string right = linesOf("a p q b c d e x b");
    LinePair text(left, right);
    LinePair hex(left, right, TextKind::hex, 4);
    KeptMarks kept;
    uint32_t count = 0;
    Table<LineRecord> l = copyOf(text.left());
    Table<LineRecord> r = copyOf(text.right());
    ASSERT_TRUE(alignAndFreeLines(l, r, text.alignOptions(), count, nullptr, &kept));
    ASSERT_TRUE(kept.marks);
    const uint8_t* marks = kept.marks.get();

    l = copyOf(hex.left());
    r = copyOf(hex.right());
    ASSERT_TRUE(alignAndFreeLines(l, r, hex.alignOptions(), count, nullptr, &kept));
    EXPECT_EQ(kept.marks.get(), marks) << "the text's marks, untouched";

    l = copyOf(text.left());
    r = copyOf(text.right());
    Table<AlignedRow> again = alignAndFreeLines(l, r, text.alignOptions(), count, nullptr, &kept);
    uint32_t expectedCount = 0;
    Table<AlignedRow> expected =
        alignLines(text.left(), text.right(), text.alignOptions(), expectedCount);
    ASSERT_TRUE(again);
    ASSERT_TRUE(expected);
    EXPECT_EQ(describeRows(again.get(), count), describeRows(expected.get(), expectedCount));
    EXPECT_TRUE(kept.marks) << "kept again for the next";
}

TEST_F(LinesOfRowsTest, FailedAllocationLeavesNoTablesAndNoRows) {
    // The left table, then the right one.
    for (long countdown = 0; countdown < 2; ++countdown) {
        LinePair pair(linesOf("a b c"), linesOf("a x c"));
        uint32_t rowCount = 0;
        Table<AlignedRow> rows =
            alignLines(pair.left(), pair.right(), pair.alignOptions(), rowCount);
        ASSERT_TRUE(rows);
        Table<LineRecord> left;
        Table<LineRecord> right;
        setAllocationFailureCountdown(countdown);
        EXPECT_FALSE(linesOfRows(rows, rowCount, left, right)) << countdown;
        setAllocationFailureCountdown(-1);
        EXPECT_FALSE(rows);
        EXPECT_FALSE(left);
        EXPECT_FALSE(right);
    }
}

TEST_F(LinesOfRowsTest, SimilarityOnTheRowsIsThatOfTheTables) {
    struct Case {
        const char* name;
        const char* left;
        const char* right;
        int32_t blockSize;  // of the alignment the rows come from
        bool fold;          // of the test on the rows
        bool similar;
    };
    const Case cases[] = {
        // Aligned as R 1, P 1/2 =, L 2: the first left line's partner under
        // folding is in another row.
        {"partners in other rows", "a A", "A a", 1, true, true},
        {"differing in case", "one Two", "one two", 4, false, false},
        {"equal when folded", "one Two", "one two", 4, true, true},
        {"a line more on the right", "a b", "a b c", 4, true, false},
        {"a line more on the left", "a b c", "A b", 4, true, false},
        {"two empty files", "", "", 4, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinePair pair(linesOf(c.left), linesOf(c.right));
        AlignOptions options = pair.alignOptions();
        options.matchBlockSize = c.blockSize;
        uint32_t rowCount = 0;
        Table<AlignedRow> rows = alignLines(pair.left(), pair.right(), options, rowCount);
        ASSERT_TRUE(rows);
        LineTestOptions test = pair.lineTestOptions();
        test.fold = c.fold;
        EXPECT_EQ(tablesSimilar(test, pair.left(), pair.right()), c.similar);
        EXPECT_EQ(rowLinesSimilar(test, rows.get(), rowCount), c.similar);
    }
}

// n lines of a few kinds, with a change every 97 lines and blocks that move.
std::string longText(int n, int seed) {
    std::string text;
    for (int k = 0; k < n; ++k) {
        int line = (k % 1000 == 500 && seed != 0) ? k + 7 : k;
        if (k % 97 == seed) {
            text += "changed " + std::to_string(k) + " of " + std::to_string(seed) + "\n";
        } else {
            text += "line " + std::to_string(line % 5000) + "\n";
        }
    }
    return text;
}

// The index of the first row (up to the terminator) whose fields differ, or
// count when none does.
uint32_t firstDifferingRow(const AlignedRow* a, const AlignedRow* b, uint32_t count) {
    for (uint32_t k = 0; k <= count; ++k) {
        const AlignedRow& x = a[k];
        const AlignedRow& y = b[k];
        bool same = x.leftText == y.leftText && x.leftLength == y.leftLength &&
                    x.leftLineNumber == y.leftLineNumber && x.rightText == y.rightText &&
                    x.rightLength == y.rightLength && x.rightLineNumber == y.rightLineNumber &&
                    x.match == y.match;
        if (!same) {
            return k;
        }
    }
    return count;
}

TEST_F(LinesOfRowsTest, FreeingTheLinesOnTheWayChangesNoRow) {
    // Line tables of several huge pages, so that their memory is really given
    // back while the alignment still reads the lines ahead of it, and a row
    // table large enough to be made present by a second thread as it fills.
    const std::string left = longText(450000, 0);
    const std::string right = longText(450100, 3);
    for (int window = 0; window < 3; ++window) {
        SCOPED_TRACE(window);
        AlignOptions options;
        options.wideSyncScan = window > 0;
        options.unlimitedSyncScan = window > 1;
        LinePair pair(left, right, TextKind::bytes, 1, options);
        uint32_t expectedCount = 0;
        Table<AlignedRow> expected =
            alignLines(pair.left(), pair.right(), pair.alignOptions(), expectedCount);
        Table<LineRecord> leftLines = copyOf(pair.left());
        Table<LineRecord> rightLines = copyOf(pair.right());
        uint32_t count = 0;
        Table<AlignedRow> rows =
            alignAndFreeLines(leftLines, rightLines, pair.alignOptions(), count);
        ASSERT_TRUE(expected);
        ASSERT_TRUE(rows);
        ASSERT_EQ(count, expectedCount);
        EXPECT_EQ(firstDifferingRow(rows.get(), expected.get(), count), count);

        // And the rows, given back page by page as they are read, still give
        // the whole tables.
        ASSERT_TRUE(linesOfRows(rows, count, leftLines, rightLines));
        expectSameTable(leftLines.get(), pair.left());
        expectSameTable(rightLines.get(), pair.right());
    }
}

}  // namespace
