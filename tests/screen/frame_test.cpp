/*
 * Tests layoutScreen, which draws the box frame, pane titles, menu rows and status toggles into a
 * memory console and returns the pane geometry together with the status row needed for later
 * redraws. Each case lays out one console size and reads back frame glyphs, title text and
 * attributes; drawStatusToggles is then driven directly with the saved status, and
 * hexRecordLengthFor is checked apart from any console.
 */
#include "screen/frame.h"

#include <gtest/gtest.h>

#include <string>

#include "compare/encoding.h"
#include "platform/console/memory_console.h"
#include "support/layer_state.h"
#include "support/test_files.h"

namespace {

class FrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetPlatformState();
        view.palette.words[colourFrame] = 0x1B;
        view.palette.words[colourIdentical] = 0x1E;
        view.palette.words[colourDiffering] = 0x4E;
    }
    void TearDown() override {
        setConsole(nullptr);
        resetPlatformState();
    }

    // Sets the console before laying out and keeps the returned status row, which
    // drawStatusToggles needs later in the same test.
    PaneGeometry layout(MemoryConsole& screen, int width, int height, bool stacked,
                        const std::string& left = "left.txt",
                        const std::string& right = "right.txt") {
        setConsole(&screen);
        ScreenLayout laidOut =
            layoutScreen(width, height, stacked, toName(left).c_str(), toName(right).c_str(), view);
        status = laidOut.status;
        return laidOut.geometry;
    }

    // Joins leftColumn, leftRow, rightColumn, rightRow, paneHeight and paneWidth, so one string
    // compares the whole layout.
    static std::string geometry(const PaneGeometry& g) {
        return std::to_string(g.leftColumn) + "," + std::to_string(g.leftRow) + "," +
               std::to_string(g.rightColumn) + "," + std::to_string(g.rightRow) + "," +
               std::to_string(g.paneHeight) + "," + std::to_string(g.paneWidth);
    }

    ViewOptions view;
    StatusRow status{0, 0, 0};  // of the last layout
};

// The frame character at a cell, as UTF-8.
std::string cell(const MemoryConsole& screen, int row, int column) {
    std::string text = screen.rowText(row);
    // rowText is UTF-8; walk to the column'th character.
    size_t i = 0;
    for (int c = 0; c < column && i < text.size(); ++c) {
        // 0xE0 and above leads three bytes, as each frame glyph does, 0xC0 and above two, anything
        // else one.
        i += (static_cast<unsigned char>(text[i]) >= 0xE0)
                 ? 3
                 : (static_cast<unsigned char>(text[i]) >= 0xC0 ? 2 : 1);
    }
    size_t n = (static_cast<unsigned char>(text[i]) >= 0xE0)
                   ? 3
                   : (static_cast<unsigned char>(text[i]) >= 0xC0 ? 2 : 1);
    return text.substr(i, n);
}

TEST_F(FrameTest, SideBySideWithMenu) {
    MemoryConsole screen(80, 25);
    PaneGeometry g = layout(screen, 80, 25, false);
    // On 80x25 with the menu: two 40-wide panes, 22 rows high, so the frame spans rows 0 to 21 and
    // the menu starts at row 22.
    EXPECT_EQ(geometry(g), "0,0,40,0,22,40");
    EXPECT_EQ(cell(screen, 0, 0), "┌");
    EXPECT_EQ(cell(screen, 0, 40), "┬");
    EXPECT_EQ(cell(screen, 0, 79), "┐");
    EXPECT_EQ(cell(screen, 21, 0), "└");
    EXPECT_EQ(cell(screen, 21, 40), "┴");
    EXPECT_EQ(cell(screen, 21, 79), "┘");
    EXPECT_EQ(cell(screen, 10, 40), "│");
    EXPECT_EQ(cell(screen, 10, 39), " ");
    // rowText is UTF-8 and the corner at column 0 takes three bytes, so byte offset 3 is column 1,
    // where the title begins.
    EXPECT_EQ(screen.rowText(0).substr(3, 8), "left.txt");
    EXPECT_EQ(screen.attributeAt(0, 1), 0x1B);
    EXPECT_EQ(screen.rowText(22).substr(0, 20), " TOGGLES  Splitting ");
    EXPECT_EQ(screen.attributeAt(22, 10), 0x1E);  // the hot key S
    EXPECT_EQ(screen.attributeAt(22, 11), 0x1B);
    EXPECT_EQ(screen.rowText(24).substr(0, 8), "  SPACE ");
    EXPECT_EQ(screen.rowText(24).substr(65), "ESC/ENTER quit ");
    EXPECT_FALSE(screen.cursorVisible());
    EXPECT_EQ(screen.outsideWrites(), 0);
}

// A pair opened from the list of two trees: the keys that leave go back to
// the list, and the menu says so in the same place, its hot keys coloured.
TEST_F(FrameTest, MenuOfAPairFromTheListSaysTheKeysGoBackToIt) {
    MemoryConsole screen(80, 25);
    view.leavesToList = true;
    layout(screen, 80, 25, false);
    EXPECT_EQ(screen.rowText(24).substr(0, 8), "  SPACE ");
    EXPECT_EQ(screen.rowText(24).substr(65), "ESC/ENTER list ");
    EXPECT_EQ(screen.attributeAt(24, 65), 0x1E);
    EXPECT_EQ(screen.attributeAt(24, 75), 0x1B);
    EXPECT_EQ(screen.rowText(22).substr(0, 20), " TOGGLES  Splitting ");
}

TEST_F(FrameTest, StackedWithAndWithoutMenu) {
    MemoryConsole screen(80, 25);
    PaneGeometry g = layout(screen, 80, 25, true);
    // Stacked: both panes are 80 wide and 11 high, the right one from row 11, whose end cells
    // become the divider's tees.
    EXPECT_EQ(geometry(g), "0,0,0,11,11,80");
    EXPECT_EQ(cell(screen, 11, 0), "├");
    EXPECT_EQ(cell(screen, 11, 79), "┤");
    EXPECT_EQ(cell(screen, 10, 0), "│");
    EXPECT_EQ(cell(screen, 10, 1), " ");
    EXPECT_EQ(screen.rowText(11).substr(3 * 1, 9), "right.txt");

    view.menuHidden = 1;
    MemoryConsole hidden(80, 25);
    g = layout(hidden, 80, 25, true);
    // With the menu hidden the panes share its three rows: the right pane starts at row 12, is 13
    // high and closes at row 24.
    EXPECT_EQ(geometry(g), "0,0,0,12,13,80");
    EXPECT_EQ(cell(hidden, 12, 0), "│");  // no divider
    EXPECT_EQ(hidden.rowText(12).substr(3, 9), "right.txt");
    EXPECT_EQ(cell(hidden, 24, 0), "└");
}

TEST_F(FrameTest, WideConsoleKeepsColumnsBeyond318Blank) {
    MemoryConsole screen(400, 50);
    PaneGeometry g = layout(screen, 400, 50, false);
    // On 400 columns each pane is 159 wide, so the frame ends at column 317; the cells beyond stay
    // blank but take the frame colour.
    EXPECT_EQ(geometry(g), "0,0,159,0,47,159");
    EXPECT_EQ(cell(screen, 0, 317), "┐");
    EXPECT_EQ(cell(screen, 0, 318), " ");
    EXPECT_EQ(screen.attributeAt(0, 399), 0x1B);
    EXPECT_EQ(screen.rowText(47).substr(0, 9), " TOGGLES ");
    EXPECT_EQ(cell(screen, 47, 80), " ");
}

TEST_F(FrameTest, TitlesAreShortened) {
    MemoryConsole screen(80, 25);
    std::string longName(60, 'n');
    layout(screen, 80, 25, false, longName, "r");
    std::string row = screen.rowText(0);
    // Up to 38 characters from column 1: 9 n's, "...", 25 n's (L = 39).
    EXPECT_NE(row.find(std::string(9, 'n') + "..." + std::string(25, 'n')), std::string::npos);
    // No run of ten n's precedes the dots, so the kept head is exactly nine: 9 + 3 + 25 = 37
    // cells.
    EXPECT_EQ(row.find(std::string(10, 'n') + "..."), std::string::npos);
}

// Names are shown as the terminal shows them, in kez8 too: wide characters
// across two cells; the frame around them stays where it is.
TEST_F(FrameTest, TitlesWithWideCharacters) {
    MemoryConsole screen(80, 25);
    layout(screen, 80, 25, false, "报告.txt", std::string(20, 'w') + "😀.log");
    // A wide character takes two cells, the second left empty: 报 fills 1 and 2, 告 3 and 4, and the
    // dot lands in 5.
    EXPECT_EQ(screen.cellText(0, 1), "报");
    EXPECT_EQ(screen.cellText(0, 2), "");
    EXPECT_EQ(screen.cellText(0, 3), "告");
    EXPECT_EQ(screen.cellText(0, 5), ".");
    EXPECT_EQ(screen.cellText(0, 40), "┬");
    // The right title starts at column 41, after the tee at 40: twenty w's fill 41 to 60, the
    // emoji 61 and 62, the dot 63.
    EXPECT_EQ(screen.cellText(0, 61), "😀");
    EXPECT_EQ(screen.cellText(0, 63), ".");
    EXPECT_EQ(screen.cellText(0, 79), "┐");
}

TEST_F(FrameTest, StatusToggles) {
    view.ignoreCase = 1;
    view.ansiCharset = 1;
    MemoryConsole screen(80, 25);
    layout(screen, 80, 25, false);
    EXPECT_EQ(screen.attributeAt(23, 10), 0x4E);  // C on
    for (int column : {26, 51, 64, 69}) {
        EXPECT_EQ(screen.attributeAt(23, column), 0x1E) << column;
    }
    // The cell after C goes back to the frame colour.
    EXPECT_EQ(screen.attributeAt(23, 11), 0x1B);

    view.persistentMode = 1;
    view.matchBlockSize = 6;
    view.wideSyncScan = 1;
    view.ansiCharset = 0;
    view.accurateAlignment = true;
    drawStatusToggles(status, view);
    std::string row = screen.rowText(23);
    // drawStatusToggles redraws row 23 from the saved status; the X at column 8 shows only while
    // accurateAlignment is set.
    EXPECT_EQ(row.substr(0, 10), " P S6   X ");
    view.accurateAlignment = false;
    drawStatusToggles(status, view);
    EXPECT_EQ(screen.rowText(23).substr(0, 10), " P S6     ");
    EXPECT_EQ(screen.attributeAt(23, 64), 0x4E);  // OEM on

    view.menuHidden = 1;
    screen.resetWriteCalls();
    drawStatusToggles(status, view);
    // With the menu hidden there is no status row, so the call makes no console writes.
    EXPECT_EQ(screen.writeCalls(), 0);
}

TEST_F(FrameTest, TinyScreensDrawOnlyInsideTheBuffer) {
    // 5 widths by 6 heights by menu and stacking give 120 layouts, and each must keep every write
    // inside the buffer.
    for (int width : {1, 2, 5, 20, 79}) {
        for (int height : {1, 2, 3, 4, 5, 24}) {
            for (int menu = 0; menu < 2; ++menu) {
                for (int stacked = 0; stacked < 2; ++stacked) {
                    view.menuHidden = menu;
                    MemoryConsole screen(width, height);
                    layout(screen, width, height, stacked != 0);
                    EXPECT_EQ(screen.outsideWrites(), 0)
                        << width << "x" << height << " menu " << menu << " stacked " << stacked;
                }
            }
        }
    }
}

TEST(HexRecordLength, FollowsThePaneWidth) {
    EXPECT_EQ(hexRecordLengthFor(80, 4, 0), 16);
    EXPECT_EQ(hexRecordLengthFor(40, 4, 0), 8);
    EXPECT_EQ(hexRecordLengthFor(160, 4, 0), 32);
    // Two UTF-16 files show 3 columns a byte, not 4.
    EXPECT_EQ(hexRecordLengthFor(80, 4, leftUtf16 | rightUtf16), 24);
    // Only two UTF-16 sides narrow the byte columns; one UTF-16 side with the other widened keeps
    // 16, as plain files do.
    EXPECT_EQ(hexRecordLengthFor(80, 4, leftUtf16 | rightWidened), 16);
    // Widths too small or negative still give a positive record length.
    EXPECT_GT(hexRecordLengthFor(3, 4, 0), 0);
    EXPECT_GT(hexRecordLengthFor(-5, 4, 0), 0);
}

}  // namespace
