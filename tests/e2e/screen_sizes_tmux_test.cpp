// The comparison screen in real terminals of small and ordinary sizes (tmux):
// the layout follows the terminal, and every line number is shown whole.
#include <gtest/gtest.h>

#include <string>

#include "support/test_files.h"
#include "support/tmux_session.h"

namespace {

class ScreenSizesTmuxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmuxAvailable()) {
            GTEST_SKIP() << "tmux is not installed";
        }
    }

    TempDir dir;
};

TEST_F(ScreenSizesTmuxTest, SmallTerminalShowsBothPanesAndTheMenu) {
    dir.write("left.txt", "alpha\nbeta\ngamma\n");
    dir.write("right.txt", "alpha\nBETA\ngamma\n");
    TmuxSession session(dir, {"left.txt", "right.txt"}, 40, 10);
    ASSERT_TRUE(session.waitFor("TOGGLES")) << session.screen();
    std::string screen = session.screen();
    // Stacked panes of four rows each, the menu on the last three rows.
    EXPECT_NE(screenRow(screen, 0).find("left.txt"), std::string::npos) << screen;
    EXPECT_NE(screenRow(screen, 1).find("1 alpha"), std::string::npos) << screen;
    EXPECT_NE(screenRow(screen, 3).find("right.txt"), std::string::npos) << screen;
    EXPECT_NE(screenRow(screen, 5).find("2 BETA"), std::string::npos) << screen;
    EXPECT_EQ(screenRow(screen, 7).rfind(" TOGGLES  Splitting", 0), 0u) << screen;
    // A and X: the aligned highlight and the accurate alignment, a new
    // user's.
    EXPECT_EQ(screenRow(screen, 8).rfind("      A X Case sensitive", 0), 0u) << screen;
    EXPECT_EQ(screenRow(screen, 9).rfind("  SPACE next difference", 0), 0u) << screen;

    // Side by side, and t keeps the menu in view.
    session.sendKeys({"s"});
    ASSERT_TRUE(session.waitFor("┬"));
    session.sendKeys({"t"});
    session.sendKeys({"F7"});
    ASSERT_TRUE(session.waitFor("┬"));
    screen = session.screen();
    size_t left = screenRow(screen, 0).find("left.txt");
    EXPECT_NE(left, std::string::npos) << screen;
    EXPECT_NE(screenRow(screen, 0).find("right.txt", left), std::string::npos) << screen;
    EXPECT_EQ(screenRow(screen, 7).rfind(" TOGGLES", 0), 0u) << screen;
    session.sendKeys({"q"});
    EXPECT_EQ(session.waitForExit(), 1);
    EXPECT_EQ(session.terminalModes(), "alternate=0 cursor=1 keypad=0 mouse=0\n");
}

TEST_F(ScreenSizesTmuxTest, ThreeDigitNumbersOfTheLongerFileAreShownWhole) {
    // The last row holds only the shorter file's line 7.
    std::string right;
    for (int k = 1; k <= 105; ++k) {
        right += "r" + std::to_string(k) + "\n";
    }
    dir.write("left.txt", "r1\nr2\nr3\nr4\nr5\nr105\nleft only\n");
    dir.write("right.txt", right);
    TmuxSession session(dir, {"left.txt", "right.txt"}, 80, 25);
    ASSERT_TRUE(session.waitFor("TOGGLES"));
    session.sendKeys({"End"});
    ASSERT_TRUE(session.waitFor("103 r103")) << session.screen();
    std::string screen = session.screen();
    EXPECT_NE(screen.find("│103 r103 "), std::string::npos) << screen;
    EXPECT_NE(screen.find("│  7 left only"), std::string::npos) << screen;
    session.sendKeys({"q"});
    EXPECT_EQ(session.waitForExit(), 1);
}

}  // namespace
