// The line tables kept beside the rows: blank lines dropped from a table in
// place give the table of the split that leaves them out, a failed
// allocation leaves no table, the kept marks outlast a visit to hex records,
// and the similarity test agrees with a comparison line by line.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "compare/align.h"
#include "compare/align_support.h"
#include "compare/equality.h"
#include "compare/lines.h"
#include "platform/system/memory.h"
#include "support/layer_state.h"
#include "support/test_files.h"

namespace {

class LineTableTest : public PlatformStateTest {};

LineTable tableOf(const std::string& text, int32_t mode, bool suppress = false) {
    return splitLines(reinterpret_cast<const uint8_t*>(text.data()),
                      static_cast<uint32_t>(text.size()), {mode, suppress});
}

void expectSameLines(const Lines& made, const Lines& expected) {
    ASSERT_EQ(made.count(), expected.count());
    for (uint32_t k = 0; k < expected.count(); ++k) {
        EXPECT_EQ(made[k].text, expected[k].text) << k;
        EXPECT_EQ(made[k].length, expected[k].length) << k;
        EXPECT_EQ(made[k].lineNumber, expected[k].lineNumber) << k;
        EXPECT_EQ(made.lineNumber(k), expected[k].lineNumber) << k;
    }
    EXPECT_EQ(made[made.count()].text, nullptr);
}

TEST_F(LineTableTest, BlankLinesDroppedInPlaceAreTheSplitThatLeavesThemOut) {
    struct TextCase {
        const char* name;
        std::string text;
        TextKind kind;
    };
    const TextCase cases[] = {
        {"8-bit", "a\n \n\nb\r\n\t\nc\nd\n", TextKind::bytes},
        {"8-bit, blank lines at the ends", "\n\na\nx\n  \nc\nd\n\n", TextKind::bytes},
        {"UTF-16", "\xE3\x80\x80\na\n \t\nb\n\nc", TextKind::utf16},
        {"UTF-16, CR alone", "a\n\n\xC3\x84\n\r\n", TextKind::utf16},
        {"no blank line", linesOf("a b c"), TextKind::bytes},
        {"only blank lines", "\n \n\n", TextKind::bytes},
        {"empty", "", TextKind::bytes},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool wide = c.kind == TextKind::utf16;
        int32_t mode = wide ? kSplitUtf16 : kSplit8Bit;
        std::string bytes = wide ? utf16Bytes(c.text) : c.text;
        LineTable expected = tableOf(bytes, mode, true);
        LineTable table = tableOf(bytes, mode);
        ASSERT_TRUE(dropBlankLines(table, mode));
        expectSameLines(table.lines(), expected.lines());
        // Dropping again changes nothing.
        ASSERT_TRUE(dropBlankLines(table, mode));
        expectSameLines(table.lines(), expected.lines());
    }
}

TEST_F(LineTableTest, FailedAllocationLeavesNoTable) {
    // The split's table, and its lengths and line numbers when blank lines
    // are left out.
    const std::string text = "a\n\nb\n";
    for (bool suppress : {false, true}) {
        for (long countdown = 0; countdown < (suppress ? 3 : 1); ++countdown) {
            setAllocationFailureCountdown(countdown);
            LineTable table = tableOf(text, kSplit8Bit, suppress);
            setAllocationFailureCountdown(-1);
            EXPECT_FALSE(table) << suppress << countdown;
        }
    }
    // Dropping blank lines later takes the lengths and the line numbers.
    for (long countdown = 0; countdown < 2; ++countdown) {
        LineTable table = tableOf(text, kSplit8Bit);
        setAllocationFailureCountdown(countdown);
        EXPECT_FALSE(dropBlankLines(table, kSplit8Bit));
        setAllocationFailureCountdown(-1);
        EXPECT_FALSE(table);
    }
}

TEST_F(LineTableTest, KeptMarksOutlastHexRecordsAndServeTheNextTextAlignment) {
    // h and back: the hex records, paired by position, make no marks and
    // must leave those of the text for the return, which then gives the
    // rows of a fresh alignment.
    const std::string left = linesOf("a b c d e b c");
    const std::string right = linesOf("a p q b c d e x b");
    LinePair text(left, right);
    LinePair hex(left, right, TextKind::hex, 4);
    KeptMarks kept;
    RowRuns rows;
    ASSERT_TRUE(alignLines(text.left(), text.right(), text.alignOptions(), rows, nullptr, &kept));
    ASSERT_TRUE(kept.marks);
    const uint8_t* marks = kept.marks.get();

    ASSERT_TRUE(alignLines(hex.left(), hex.right(), hex.alignOptions(), rows, nullptr, &kept));
    EXPECT_EQ(kept.marks.get(), marks) << "the text's marks, untouched";

    RowRuns again;
    ASSERT_TRUE(alignLines(text.left(), text.right(), text.alignOptions(), again, nullptr, &kept));
    RowRuns expected;
    ASSERT_TRUE(alignLines(text.left(), text.right(), text.alignOptions(), expected));
    EXPECT_EQ(describeRows(RowView(again, text.left(), text.right())),
              describeRows(RowView(expected, text.left(), text.right())));
    EXPECT_TRUE(kept.marks) << "kept again for the next";
}

TEST_F(LineTableTest, SimilarTablesAreEqualLineByLine) {
    struct Case {
        const char* name;
        const char* left;
        const char* right;
        bool fold;
        bool similar;
    };
    const Case cases[] = {
        {"differing in case", "one Two", "one two", false, false},
        {"equal when folded", "one Two", "one two", true, true},
        {"a line more on the right", "a b", "a b c", true, false},
        {"a line more on the left", "a b c", "A b", true, false},
        {"two empty files", "", "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinePair pair(linesOf(c.left), linesOf(c.right));
        LineTestOptions test = pair.lineTestOptions();
        test.fold = c.fold;
        EXPECT_EQ(tablesSimilar(test, pair.left(), pair.right()), c.similar);
    }
}

}  // namespace
