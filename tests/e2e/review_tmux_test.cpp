// Reviewing a change in a real terminal: the keys typed through tmux and
// the screen read back.
#include <gtest/gtest.h>

#include <string>

#include "support/test_files.h"
#include "support/tmux_session.h"

namespace {

std::string numbered(int count, int changed) {
    std::string text;
    for (int k = 1; k <= count; ++k) {
        text += (k == changed ? "changed " : "line ") + std::to_string(k) + "\n";
    }
    return text;
}

// f folds the identical stretches; Space goes to the next change with its
// context above it; f again shows every line.
TEST(ReviewTmuxTest, FoldedView) {
    if (!tmuxAvailable()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TempDir dir;
    dir.write("a.txt", numbered(300, 0));
    dir.write("b.txt", numbered(300, 200));
    TmuxSession session(dir, {"a.txt", "b.txt"}, 80, 25);
    ASSERT_TRUE(session.waitFor("TOGGLES")) << session.screen();

    session.sendKeys({"f"});
    ASSERT_TRUE(session.waitFor("196 identical lines")) << session.screen();
    std::string screen = session.screen();
    EXPECT_EQ(screenRow(screen, 1).rfind("\u2502\u2500\u2500 196 identical lines \u2500", 0), 0u)
        << screen;
    EXPECT_EQ(screenRow(screen, 5).rfind("\u2502200 line 200", 0), 0u) << screen;
    EXPECT_EQ(screenRow(screen, 9).rfind("\u2502\u2500\u2500 97 identical lines", 0), 0u) << screen;
    EXPECT_EQ(screenRow(screen, 23).substr(0, 10).find('F'), 7u) << screen;

    session.sendKeys({"f"});
    ASSERT_TRUE(session.waitFor("\u2502  1 line 1")) << session.screen();
    session.sendKeys({"Space"});
    ASSERT_TRUE(session.waitFor("\u2502197 line 197")) << session.screen();
    screen = session.screen();
    EXPECT_EQ(screenRow(screen, 1).rfind("\u2502197 line 197", 0), 0u) << screen;
    EXPECT_EQ(screenRow(screen, 4).rfind("\u2502200 line 200", 0), 0u) << screen;
    session.sendKeys({"q"});
    EXPECT_EQ(session.waitForExit(), 1);
}

}  // namespace

namespace {

// r wraps a long line onto the rows below in both panes, the continuation
// marked in place of a number; r again cuts it at the edge.
TEST(ReviewTmuxTest, WrappedView) {
    if (!tmuxAvailable()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TempDir dir;
    std::string longLine(100, 'a');
    dir.write("a.txt", "one\n" + longLine + "z\nthree\n");
    dir.write("b.txt", "one\n" + longLine + "y\nthree\n");
    TmuxSession session(dir, {"a.txt", "b.txt"}, 80, 25);
    ASSERT_TRUE(session.waitFor("TOGGLES")) << session.screen();
    session.sendKeys({"r"});
    ASSERT_TRUE(session.waitFor("\u2502\u00BB ")) << session.screen();
    std::string screen = session.screen();
    // 76 cells of text after "2 ", the rest on the next row.
    EXPECT_EQ(screenRow(screen, 2),
              "\u2502"
              "2 " +
                  std::string(76, 'a') + "\u2502")
        << screen;
    EXPECT_EQ(screenRow(screen, 3).rfind("\u2502\u00BB " + std::string(24, 'a') + "z ", 0), 0u)
        << screen;
    EXPECT_EQ(screenRow(screen, 14).rfind("\u2502\u00BB " + std::string(24, 'a') + "y ", 0), 0u)
        << screen;
    EXPECT_EQ(screenRow(screen, 4).rfind("\u25023 three", 0), 0u) << screen;
    session.sendKeys({"r"});
    ASSERT_TRUE(session.waitFor("\u25023 three")) << session.screen();
    EXPECT_EQ(screenRow(session.screen(), 3).rfind("\u25023 three", 0), 0u);
    session.sendKeys({"q"});
    EXPECT_EQ(session.waitForExit(), 1);
}

}  // namespace
