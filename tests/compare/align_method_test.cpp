// The two alignment methods on the line tables the program makes: pairs
// whose best pairing is known, in 8-bit and UTF-16 text and under the
// options that change the line test; hex records under the accurate option;
// running out of memory.

#include <gtest/gtest.h>

#include <string>

#include "compare/align.h"
#include "compare/align_support.h"
#include "platform/system/memory.h"
#include "support/layer_state.h"

namespace {

std::string repeated(const char* line, int count) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        text += std::string(line) + "\n";
    }
    return text;
}

std::string numberedLines(const char* format, int from, int to) {
    std::string text;
    for (int k = from; k <= to; ++k) {
        char line[64];
        std::snprintf(line, sizeof line, format, k);
        text += std::string(line) + "\n";
    }
    return text;
}

struct Counted {
    uint64_t unmatched = 0;  // lines in one-sided rows and in changed rows
    std::string rows;
};

Counted alignCounted(const LinePair& pair, bool accurate) {
    AlignOptions options = pair.alignOptions();
    options.accurate = accurate;
    RowRuns rows;
    Counted counted;
    if (!alignLines(pair.left(), pair.right(), options, rows)) {
        ADD_FAILURE() << "alignLines failed";
        return counted;
    }
    expectRowInvariants(options.lineTest, pair.left(), pair.right(), rows);
    RowView view(rows, pair.left(), pair.right());
    for (uint32_t k = 0; k < view.count(); ++k) {
        if (!view.matches(k)) {
            counted.unmatched += (view.has(k, 0) ? 1 : 0) + (view.has(k, 1) ? 1 : 0);
        }
    }
    counted.rows = describeRows(view);
    return counted;
}

const std::string kFunction = "static int moved(int x)\n{\n    return x + 1;\n}\n\n";
const std::string kTableStart = "static const struct row rows[] = {\n";
const std::string kFirst = "int first(void)\n{\n    return 0;\n}\n\n";
const std::string kLast = "};\n\nint last(void)\n{\n    return 1;\n}\n";

struct Case {
    const char* name;
    std::string left;
    std::string right;
    uint64_t accurate;  // lines left unmatched by each method
    uint64_t windowed;
};

const Case kCases[] = {
    // The first screenful after the insertion shows the rest of the file out
    // of step under a window of 200 lines.
    {"an insertion larger than the window", numberedLines("original line %d", 1, 1000),
     numberedLines("original line %d", 1, 300) + numberedLines("new line %d", 1, 201) +
         numberedLines("original line %d", 301, 1000),
     201, 1601},
    {"a function moved below a table that grew",
     kFirst + kFunction + kTableStart + numberedLines("    { %d, \"entry\" },", 1, 40) + kLast,
     kFirst + kTableStart + numberedLines("    { %d, \"entry\" },", 1, 40) +
         numberedLines("    { %d, \"added\" },", 41, 45) + kLast + "\n" + kFunction,
     16, 16},
    {"an ambiguous function insertion", "int a()\n{\n}\n\nint c()\n{\n}\n",
     "int a()\n{\n}\n\nint b()\n{\n}\n\nint c()\n{\n}\n", 4, 4},
    {"lines repeated many times", repeated("x", 50) + repeated("y", 40),
     repeated("x", 3) + repeated("y", 45), 52, 52},
};

TEST(AlignMethodTest, KnownPairsUnderBothMethods) {
    for (TextKind kind : {TextKind::bytes, TextKind::utf16}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + (kind == TextKind::utf16 ? " (UTF-16)" : ""));
            LinePair pair(c.left, c.right, kind);
            EXPECT_EQ(alignCounted(pair, true).unmatched, c.accurate);
            EXPECT_EQ(alignCounted(pair, false).unmatched, c.windowed);
        }
    }
}

// The accurate method's hunk placement and changed rows, on program lines.
TEST(AlignMethodTest, AccurateRowsOfSmallPairs) {
    struct Rows {
        const char* left;
        const char* right;
        const char* rows;
    } cases[] = {
        {"int a()\n{\n}\n\nint c()\n{\n}\n", "int a()\n{\n}\n\nint b()\n{\n}\n\nint c()\n{\n}\n",
         "P 1/1 =, P 2/2 =, P 3/3 =, P 4/4 =, R 5, R 6, R 7, R 8, P 5/9 =, P 6/10 =, P 7/11 ="},
        {"a\nint f(int x)\nz\n", "a\n// sum\nint f(int x, int y)\nz\n",
         "P 1/1 =, R 2, P 2/3, P 3/4 ="},
    };
    for (const Rows& c : cases) {
        EXPECT_EQ(alignCounted(LinePair(c.left, c.right), true).rows, c.rows);
    }
}

// Lines equal under the line test in force are paired: case folding and
// white-space compression keep their meaning.
TEST(AlignMethodTest, TheLineTestDecidesWhatIsEqual) {
    AlignOptions fold;
    fold.lineTest.fold = true;
    AlignOptions compress;
    compress.lineTest.compress = true;
    LinePair folded(linesOf("a B c D e"), linesOf("A b X d E"), TextKind::bytes, 1, fold);
    EXPECT_EQ(alignCounted(folded, true).unmatched, 2u);
    LinePair compressed("a  b\nc\nd\n", "a b\nx\nd\n", TextKind::bytes, 1, compress);
    EXPECT_EQ(alignCounted(compressed, true).unmatched, 2u);
}

// Hex records pair by position whatever the method.
TEST(AlignMethodTest, HexRecordsPairByPositionUnderBothMethods) {
    LinePair pair("abcdefgh", "abXdefghij", TextKind::hex, 4);
    EXPECT_EQ(alignCounted(pair, true).rows, alignCounted(pair, false).rows);
}

// Every allocation of the accurate path may fail: the alignment then returns
// no rows, and never half a table.
class AlignMethodMemoryTest : public PlatformStateTest {};

TEST_F(AlignMethodMemoryTest, OutOfMemoryGivesNoRows) {
    LinePair pair(linesOf("a b c d e f"), linesOf("a x c d y f g"));
    AlignOptions options = pair.alignOptions();
    options.accurate = true;
    bool succeeded = false;
    for (long countdown = 0; countdown < 64 && !succeeded; ++countdown) {
        setAllocationFailureCountdown(countdown);
        RowRuns rows;
        bool aligned = alignLines(pair.left(), pair.right(), options, rows);
        setAllocationFailureCountdown(-1);
        if (aligned) {
            succeeded = true;
            expectRowInvariants(options.lineTest, pair.left(), pair.right(), rows);
        } else {
            EXPECT_FALSE(rows) << countdown;
        }
    }
    EXPECT_TRUE(succeeded);
}

}  // namespace
