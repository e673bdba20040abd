// The line tables kept beside the rows: a failed allocation leaves no table,
// the kept marks outlast a visit to hex records, and the similarity test
// agrees with a comparison line by line.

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
