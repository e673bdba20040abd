// What the program flow takes from a new alignment: the width of the
// line-number column and the scroll limit, with topRow kept within it.

#include <gtest/gtest.h>

#include <string>

#include "app/compare_run.h"
#include "app/program_flow.h"
#include "compare/align_support.h"
#include "settings/settings_block.h"
#include "support/program_state.h"

namespace {

class AlignProgramTest : public ProgramStateTest {
  protected:
    // Splits the texts into the run's tables (the texts must outlive the run's
    // use of them) and aligns them.
    bool align(CompareRun& run, const std::string& left, const std::string& right) {
        run.leftLines = splitLines(bytes(left), size(left), {kSplit8Bit});
        run.rightLines = splitLines(bytes(right), size(right), {kSplit8Bit});
        return alignFiles(run);
    }

    static const uint8_t* bytes(const std::string& text) {
        return reinterpret_cast<const uint8_t*>(text.data());
    }
    static uint32_t size(const std::string& text) { return static_cast<uint32_t>(text.size()); }
};

// n lines "1" ... "n" (with a prefix, so two files can share nothing).
std::string numbered(const std::string& prefix, int n) {
    std::string text;
    for (int k = 1; k <= n; ++k) {
        text += prefix + std::to_string(k) + "\n";
    }
    return text;
}

TEST_F(AlignProgramTest, ScrollLimitFollowsTheRowCount) {
    struct Case {
        int rows;
        uint32_t topRowBefore;
        uint32_t scrollLimit;
        uint32_t topRow;
    };
    const Case cases[] = {
        {1, 0, 0, 0},     {5, 3, 0, 0},  // 5 rows or fewer: no scrolling, topRow back to 0
        {6, 0, 1, 0},     {6, 4, 1, 1},  // pulled back to the new limit
        {40, 12, 35, 12}, {40, 35, 35, 35}, {40, 90, 35, 35},
    };
    for (const Case& c : cases) {
        std::string left = numbered("a", c.rows);
        std::string right = numbered("b", c.rows);
        CompareRun run;
        run.topRow = c.topRowBefore;
        ASSERT_TRUE(align(run, left, right));
        EXPECT_EQ(run.rowCount, static_cast<uint32_t>(c.rows));
        EXPECT_EQ(run.scrollLimit, c.scrollLimit) << c.rows << " rows";
        EXPECT_EQ(run.topRow, c.topRow) << c.rows << " rows, topRow " << c.topRowBefore;
    }
}

TEST_F(AlignProgramTest, ReAlignmentWithFewerRowsPullsTopRowBack) {
    // Each group "A a s" against "b A s" takes 4 rows when case matters
    // (the A lines resynchronise) and 3 when it does not.
    std::string left;
    std::string right;
    for (int k = 0; k < 3; ++k) {
        left += "A\na\ns" + std::to_string(k) + "\n";
        right += "b\nA\ns" + std::to_string(k) + "\n";
    }
    CompareRun run;
    setAccurateAlignment(run.settings, false);  // the windowed method's resynchronisation
    run.settings.matchBlockSize = 2;
    ASSERT_TRUE(align(run, left, right));
    ASSERT_EQ(run.rowCount, 12u);
    run.topRow = run.scrollLimit;
    EXPECT_EQ(run.topRow, 7u);

    run.settings.ignoreCase = 1;
    ASSERT_TRUE(alignFiles(run));
    ASSERT_EQ(run.rowCount, 9u);
    EXPECT_EQ(run.scrollLimit, 4u);
    EXPECT_EQ(run.topRow, 4u);
}

TEST_F(AlignProgramTest, LineNumberDigitsComeFromTheLastRow) {
    struct Case {
        int leftLines;
        int rightLines;
        int digits;
    };
    const Case cases[] = {
        {9, 9, 1},  {9, 10, 2},  // the last row holds left 9 and right 10, or right 10 alone
        {10, 9, 2}, {99, 3, 2}, {100, 3, 3}, {0, 1, 1},
    };
    for (const Case& c : cases) {
        std::string left = numbered("a", c.leftLines);
        std::string right = numbered("b", c.rightLines);
        CompareRun run;
        run.lineNumberDigits = 7;
        ASSERT_TRUE(align(run, left, right));
        EXPECT_EQ(run.lineNumberDigits, c.digits) << c.leftLines << " / " << c.rightLines;
    }
}

// The rows are reused only while every option the alignment takes is what
// they were aligned under: any one changed asks for an alignment, and set back
// it does not.
TEST_F(AlignProgramTest, RowsAreStillAlignedOnlyUnderTheirOwnOptions) {
    using Change = void (*)(SettingsBlock&);
    const Change changes[] = {
        [](SettingsBlock& s) { s.ignoreCase = 1; },
        [](SettingsBlock& s) { s.compressWhiteSpace = 1; },
        [](SettingsBlock& s) { s.matchBlockSize = 9; },
        [](SettingsBlock& s) { s.wideSyncScan = 1; },
        [](SettingsBlock& s) {
            s.wideSyncScan = 1;
            s.unlimitedSyncScan = 1;
        },
        [](SettingsBlock& s) { s.hexMode = 1; },
    };
    std::string left = numbered("a", 8);
    std::string right = numbered("a", 6);
    for (Change change : changes) {
        CompareRun run;
        ASSERT_TRUE(align(run, left, right));
        EXPECT_TRUE(rowsStillAligned(run));
        SettingsBlock before = run.settings;
        change(run.settings);
        EXPECT_FALSE(rowsStillAligned(run));
        run.settings = before;
        EXPECT_TRUE(rowsStillAligned(run));
    }
}

}  // namespace
