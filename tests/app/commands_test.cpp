#include "app/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "compare/align_support.h"
#include "settings/settings_block.h"
#include "support/program_state.h"

namespace {

// A run whose rows have the given match flags ('=' equal, 'x' differing).
class CommandsTest : public ProgramStateTest {
  protected:
    void makeRows(const std::string& flags) {
        std::string text;
        std::string notation;
        for (size_t k = 0; k < flags.size(); ++k) {
            text += "x\n";
            std::string number = std::to_string(k + 1);
            notation += (k == 0 ? "P " : ", P ") + number + "/" + number;
            notation += flags[k] == '=' ? " =" : "";
        }
        setRows(text, text, notation);
    }

    // Rows of the notation (align_support.h) over the lines of two texts.
    void setRows(const std::string& left, const std::string& right, const std::string& notation) {
        holdBytes(run.files[0], left);
        holdBytes(run.files[1], right);
        run.leftLines = splitLines(run.files[0].decoded, run.files[0].decodedSize, {kSplit8Bit});
        run.rightLines = splitLines(run.files[1].decoded, run.files[1].decodedSize, {kSplit8Bit});
        rowsOf(notation, run.leftLines.lines(), run.rightLines.lines(), run.rows);
        run.rowCount = run.rows.rowCount();
        run.scrollLimit = run.rowCount > 5 ? run.rowCount - 5 : 0;
        run.geometry.paneHeight = 23;
        run.repaintMask = 0;
        run.recomputeMask = 0;
        run.relayoutPending = false;
    }

    // Presses the key and returns the new topRow.
    uint32_t press(int code) {
        run.repaintMask = 0;
        dispatchKey(code, run);
        return run.topRow;
    }

    static void holdBytes(FileText& file, const std::string& bytes) {
        file.raw = allocateRecords<uint8_t>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), file.raw.get());
        file.rawSize = static_cast<uint32_t>(bytes.size());
        file.decoded = file.raw.get();
        file.decodedSize = file.rawSize;
    }

    CompareRun run;
};

TEST_F(CommandsTest, QuitKeys) {
    makeRows("====");
    for (int code : std::initializer_list<int>{13, 27, 'Q', 'q'}) {
        EXPECT_TRUE(dispatchKey(code, run)) << code;
    }
    for (int code :
         std::initializer_list<int>{0, '0', 369, 378, 633, 256 + 45, 256 + 46, 1107, 65535}) {
        EXPECT_FALSE(dispatchKey(code, run)) << code;
        EXPECT_EQ(run.repaintMask, 0u) << code;
        EXPECT_EQ(run.recomputeMask, 0u) << code;
    }
}

TEST_F(CommandsTest, NextAndPreviousDifference) {
    //        0123456789012345678901234
    makeRows("==xx===x====xxx==========");  // 25 rows, scrollLimit 20, 21 text rows
    // A difference comes into view from its first row with three rows of
    // context above it (fewer near the start, none past the scroll limit).
    // Each press goes on from the difference the last one went to while it
    // is in view, else from the top row.
    constexpr int kGoOn = -1;
    struct Step {
        int key;
        int from;  // the top row set first, or kGoOn
        uint32_t to;
    };
    const Step steps[] = {
        {' ', 0, 0},       // the block at 2 is in view already, its two rows above it
        {' ', kGoOn, 4},   // past the block at 2 to the one at 7
        {'+', kGoOn, 9},   // to 12
        {' ', kGoOn, 20},  // none below: the scroll limit
        {' ', kGoOn, 20},  // at the limit nothing moves
        {'-', kGoOn, 9},   // to the first row of the block 12-14
        {'-', kGoOn, 4},   // to 7
        {'-', kGoOn, 0},   // to 2
        {'-', kGoOn, 0},   // no earlier block: row 0
        {' ', 6, 4},       // the block at 7, below the top row, gets its context
        {'-', 13, 4},      // from inside the block 12-14 to the one before it
        {'-', 1, 0},      {' ', 18, 20},  // no block below the top row
    };
    for (const Step& s : steps) {
        uint32_t before = s.from == kGoOn ? run.topRow : static_cast<uint32_t>(s.from);
        run.topRow = before;
        EXPECT_EQ(press(s.key), s.to) << static_cast<char>(s.key) << " from " << before;
        EXPECT_EQ(run.repaintMask, before == s.to ? 0u : 3u);
    }
}

// A low pane leaves fewer rows of context above a difference: a third of
// its text rows.
TEST_F(CommandsTest, ContextAboveADifferenceInALowPane) {
    //        012345678901234567890
    makeRows("=========x=====x=====");
    const struct {
        int paneHeight;
        uint32_t top;  // after Space from row 0
    } cases[] = {{23, 6}, {11, 6}, {8, 7}, {7, 8}, {4, 9}, {3, 9}};
    for (const auto& c : cases) {
        run.geometry.paneHeight = c.paneHeight;
        run.topRow = 0;
        run.difference.have = false;
        EXPECT_EQ(press(' '), c.top) << "pane height " << c.paneHeight;
    }
}

TEST_F(CommandsTest, ScrollingKeys) {
    makeRows(std::string(60, '='));  // scrollLimit 55
    struct Step {
        int key;
        uint32_t from, to;
        unsigned mask;
    };
    const Step steps[] = {
        {294, 0, 0, 0},  {294, 5, 4, 3},   {296, 55, 55, 0}, {296, 0, 1, 3},   {289, 0, 0, 0},
        {289, 10, 0, 3}, {289, 30, 10, 3}, {290, 0, 20, 3},  {290, 50, 55, 3}, {290, 55, 55, 0},
        {291, 3, 55, 3}, {291, 55, 55, 0}, {292, 9, 0, 3},   {292, 0, 0, 0},
    };
    for (const Step& s : steps) {
        run.topRow = s.from;
        EXPECT_EQ(press(s.key), s.to) << s.key << " from " << s.from;
        EXPECT_EQ(run.repaintMask, s.mask) << s.key << " from " << s.from;
    }
    // Home first takes the view back to the start of the lines.
    run.topRow = 9;
    run.columnOffset = 7;
    EXPECT_EQ(press(292), 9u);
    EXPECT_EQ(run.columnOffset, 0u);
    EXPECT_EQ(press(292), 0u);
}

TEST_F(CommandsTest, FewRowsMeanNoScrolling) {
    makeRows("=x=x=");
    for (int key : std::initializer_list<int>{' ', '-', 294, 296, 289, 290, 291, 292}) {
        EXPECT_EQ(press(key), 0u);
        EXPECT_EQ(run.repaintMask, 0u) << key;
    }
}

TEST_F(CommandsTest, SidewaysScrolling) {
    makeRows("xxxxxx");
    struct Step {
        int key;
        uint32_t from, to;
        unsigned mask;
    };
    const Step steps[] = {
        {293, 0, 0, 0},        {293, 3, 2, 2},        {295, 8191, 8192, 2}, {295, 8192, 8192, 0},
        {2341, 0, 0, 2},       {2341, 25, 5, 2},      {2341, 7, 0, 2},      {2343, 8192, 8212, 2},
        {2343, 8211, 8231, 2}, {2343, 8212, 8212, 0},
    };
    for (const Step& s : steps) {
        run.columnOffset = s.from;
        run.repaintMask = 0;
        dispatchKey(s.key, run);
        EXPECT_EQ(run.columnOffset, s.to) << s.key << " from " << s.from;
        EXPECT_EQ(run.repaintMask, s.mask) << s.key << " from " << s.from;
    }
    run.settings.hexMode = 1;
    for (int key : std::initializer_list<int>{293, 295, 2341, 2343, 'l', 'n', 'L', 'N'}) {
        run.columnOffset = 4;
        run.repaintMask = 0;
        dispatchKey(key, run);
        EXPECT_EQ(run.columnOffset, 4u);
        EXPECT_EQ(run.repaintMask, 0u);
        EXPECT_EQ(run.settings.hideLineNumbers, 0);
    }
}

TEST_F(CommandsTest, OptionToggles) {
    makeRows("xxxxxx");
    struct Toggle {
        int key;
        int32_t SettingsBlock::*field;
        unsigned recompute, repaint;
    };
    const Toggle toggles[] = {
        {'c', &SettingsBlock::ignoreCase, 6, 0},
        {'C', &SettingsBlock::ignoreCase, 6, 0},
        {'d', &SettingsBlock::highlightDiffChars, 0, 6},
        {'e', &SettingsBlock::suppressEmptyLines, 7, 0},
        {'w', &SettingsBlock::compressWhiteSpace, 6, 0},
        {'l', &SettingsBlock::hideLineNumbers, 0, 3},
        {'N', &SettingsBlock::hideLineNumbers, 0, 3},
        {1139, &SettingsBlock::wideSyncScan, 6, 0},
    };
    for (const Toggle& t : toggles) {
        int32_t before = run.settings.*t.field;
        run.recomputeMask = 0;
        run.repaintMask = 0;
        dispatchKey(t.key, run);
        EXPECT_EQ(run.settings.*t.field, before ^ 1) << t.key;
        EXPECT_EQ(run.recomputeMask, t.recompute) << t.key;
        EXPECT_EQ(run.repaintMask, t.repaint) << t.key;
    }
    dispatchKey('7', run);
    EXPECT_EQ(run.settings.tabWidth, 7);
    EXPECT_EQ(run.repaintMask, 2u);
    dispatchKey(1073 + 5, run);
    EXPECT_EQ(run.settings.matchBlockSize, 6);
    EXPECT_EQ(run.recomputeMask, 6u);
    dispatchKey('m', run);
    EXPECT_EQ(run.settings.menuHidden, 1);
    EXPECT_TRUE(run.windowSizes.resizePending);
}

// x switches the alignment method and aligns again; in hex mode, where
// records pair by position under either method, only the status row
// changes.
TEST_F(CommandsTest, AlignmentMethodKey) {
    makeRows("xxxxxx");
    ASSERT_TRUE(accurateAlignment(run.settings));  // a new user's method
    for (int key : {'x', 'X'}) {
        bool before = accurateAlignment(run.settings);
        run.recomputeMask = 0;
        run.repaintMask = 0;
        dispatchKey(key, run);
        EXPECT_EQ(accurateAlignment(run.settings), !before) << key;
        EXPECT_EQ(run.recomputeMask, 6u) << key;
        EXPECT_EQ(run.repaintMask, 0u) << key;
    }
    run.settings.hexMode = 1;
    run.recomputeMask = 0;
    dispatchKey('x', run);
    EXPECT_FALSE(accurateAlignment(run.settings));
    EXPECT_EQ(run.recomputeMask, 0u);
    EXPECT_EQ(run.repaintMask, 4u);
}

TEST_F(CommandsTest, HexSwitchMapsTheViewPosition) {
    // Texts of 40 lines of 10 bytes each, paired line by line.
    std::string left;
    std::string pairs;
    for (int k = 0; k < 40; ++k) {
        left += "line " + std::to_string(1000 + k) + "\n";
        std::string number = std::to_string(k + 1);
        pairs += (k == 0 ? "P " : ", P ") + number + "/" + number;
    }
    setRows(left, left, pairs);
    run.hexRecordLength = 16;
    run.topRow = 13;  // byte 130: record 8
    dispatchKey('h', run);
    EXPECT_EQ(run.settings.hexMode, 1);
    EXPECT_EQ(run.topRow, 8u);
    EXPECT_EQ(run.recomputeMask, 3u);
    EXPECT_TRUE(run.relayoutPending);
    run.scrollLimit = 20;
    dispatchKey('h', run);
    EXPECT_EQ(run.topRow, 13u);  // back to the text row

    // A row with only a right line takes the position from the right file:
    // row 13 holds right line 14, at byte 64.
    std::string right;
    std::string rows;
    for (int k = 0; k < 13; ++k) {
        right += k == 12 ? "yyy\n" : "yyyy\n";
        std::string number = std::to_string(k + 1);
        rows += (k == 0 ? "P " : ", P ") + number + "/" + number;
    }
    rows += ", R 14";
    for (int k = 13; k < 40; ++k) {
        right += "line " + std::to_string(1000 + k) + "\n";
        if (k < 39) {
            rows += ", P " + std::to_string(k + 1) + "/" + std::to_string(k + 2);
        }
    }
    rows += ", L 40";
    setRows(left, right, rows);
    run.settings.hexMode = 0;
    run.topRow = 13;
    run.columnOffset = 5;
    dispatchKey('h', run);
    EXPECT_EQ(run.topRow, 4u);
    EXPECT_EQ(run.columnOffset, 4u);

    // Leaving hex mode returns to the text row also past hex mode's scroll
    // limit: the limit is the records', not the text's.
    run.topRow = 2;
    run.textRowBeforeHex = 30;
    dispatchKey('h', run);
    EXPECT_EQ(run.topRow, 30u);
}

TEST_F(CommandsTest, PaneSwitchInHexMode) {
    // The key only asks for the new layout and records; the comparison that
    // follows finds the top row's byte offset again (whole-program tests).
    makeRows("xxxxxxxx");
    run.settings.hexMode = 1;
    run.topRow = 3;
    dispatchKey('s', run);  // from stacked to side by side
    EXPECT_EQ(run.settings.horizontalSplit, 0);
    EXPECT_EQ(run.topRow, 3u);
    EXPECT_EQ(run.recomputeMask, 3u);
    EXPECT_TRUE(run.relayoutPending);
    dispatchKey('S', run);
    EXPECT_EQ(run.settings.horizontalSplit, 1);
}

}  // namespace
