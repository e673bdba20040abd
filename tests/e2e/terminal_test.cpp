// The program in a real terminal (tmux): typed keys, the screen read back,
// the exit code, and the terminal given back as it was.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text/codepages.h"
#include "platform/text/utf16.h"
#include "support/test_files.h"
#include "support/tmux_session.h"

namespace {

class TerminalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmuxAvailable()) {
            GTEST_SKIP() << "tmux is not installed";
        }
        std::string left, right;
        for (int k = 1; k <= 60; ++k) {
            left += "line " + std::to_string(k) + "\n";
            right += (k % 20 == 0 ? "CHANGED " : "line ") + std::to_string(k) + "\n";
        }
        dir.write("left.txt", left);
        dir.write("right.txt", right);
    }

    TempDir dir;
};

TEST_F(TerminalTest, FirstScreenJumpsAndQuit) {
    TmuxSession session(dir, {"left.txt", "right.txt"}, 80, 25);
    ASSERT_TRUE(session.waitFor("TOGGLES")) << session.screen();
    std::string screen = session.screen();
    EXPECT_NE(screenRow(screen, 0).find("left.txt"), std::string::npos) << screen;
    EXPECT_NE(screenRow(screen, 1).find(" 1 line 1"), std::string::npos) << screen;
    EXPECT_NE(screenRow(screen, 23).find("Case sensitive"), std::string::npos);
    // Colours reach the terminal: the frame's blue background at least.
    EXPECT_NE(session.screenWithColours().find("\x1b["), std::string::npos);

    session.sendKeys({"Space"});
    ASSERT_TRUE(session.waitFor("20 line 20"));
    // The difference with three rows of context above it.
    EXPECT_NE(screenRow(session.screen(), 4).find("20 line 20"), std::string::npos);
    EXPECT_NE(screenRow(session.screen(), 1).find("17 line 17"), std::string::npos);
    session.sendKeys({"+"});
    ASSERT_TRUE(session.waitFor("40 line 40"));
    session.sendKeys({"-"});
    ASSERT_TRUE(session.waitFor("20 line 20"));

    session.sendKeys({"s"});  // side by side
    ASSERT_TRUE(session.waitFor("┬"));
    session.sendKeys({"h"});  // hex mode
    ASSERT_TRUE(session.waitFor("6C 69 6E 65"));
    session.sendKeys({"q"});
    EXPECT_EQ(session.waitForExit(), 1);
    EXPECT_EQ(session.terminalModes(), "alternate=0 cursor=1 keypad=0 mouse=0\n");
    EXPECT_EQ(session.screen().find("TOGGLES"), std::string::npos);
}

// Display columns of the vertical borders of a screen row read from the
// terminal, where a wide character is one character of two columns.
std::vector<int> borderColumns(const std::string& row) {
    std::u16string units = bytesToName(row.data(), row.size());
    std::vector<int> borders;
    int column = 0;
    for (size_t k = 0; k < units.size(); ++k) {
        char32_t c = units[k];
        if (isHighSurrogate(c) && k + 1 < units.size() && isLowSurrogate(units[k + 1])) {
            c = joinSurrogates(units[k], units[k + 1]);
            ++k;
        }
        if (c == U'│') {
            borders.push_back(column);
        }
        column += std::max(characterColumns(c), 0);
    }
    return borders;
}

// Wide characters take two columns on the terminal, and the frame stays put.
// Both programs show UTF-8 files as their characters, whatever the set.
TEST_F(TerminalTest, WideCharactersKeepTheFrameInPlace) {
    // The joiner stays off the terminal: it would join the next character
    // printed into its cell.
    dir.write("报告.txt", "中文 text 😀 caf\xC3\xA9 👨\u200D👩\nsame line\n");
    dir.write("other.txt", "中文 text 😁 cafe\u0301\nsame line\n");
    TmuxSession session(dir, {"-v", "-d", "报告.txt", "other.txt"}, 80, 25);
    ASSERT_TRUE(session.waitFor("TOGGLES")) << session.screen();
    std::string screen = session.screen();
    EXPECT_NE(screenRow(screen, 0).find("报告.txt"), std::string::npos) << screen;
    std::string first = screenRow(screen, 1);
    EXPECT_NE(first.find("1 中文 text 😀 café 👨👩"), std::string::npos) << screen;
    EXPECT_EQ(borderColumns(first), (std::vector<int>{0, 40, 79})) << first;
    EXPECT_EQ(borderColumns(screenRow(screen, 2)), (std::vector<int>{0, 40, 79}));
    session.sendKeys({"q"});
    EXPECT_EQ(session.waitForExit(), 1);
}

// Nothing in a file moves or reorders the screen: a right-to-left override
// shows as its stand-in, the emoji presentation selector is not sent (the
// heart stays one column), CJK takes two columns, and every row of both
// panes keeps its borders where the terminal's width puts them.
TEST_F(TerminalTest, DirectionControlsAndPresentationSelectorsNeverReachTheTerminal) {
    dir.write("spoof.txt", "pay \u202Eabc\u202C to \u2764\uFE0F \u4E2D\u6587 end\nsame\n");
    dir.write("plain.txt", "pay abc to \u2764 \u4E2D\u6587 end\nsame\n");
    TmuxSession session(dir, {"-v", "-d", "spoof.txt", "plain.txt"}, 80, 25);
    ASSERT_TRUE(session.waitFor("TOGGLES")) << session.screen();
    std::string screen = session.screen();
    std::string coloured = session.screenWithColours();
    for (const char* never : {"\u202E", "\u202C", "\uFE0F"}) {
        EXPECT_EQ(screen.find(never), std::string::npos) << screen;
        EXPECT_EQ(coloured.find(never), std::string::npos);
    }
    std::string first = screenRow(screen, 1);
    EXPECT_NE(first.find("1 pay \u21C7abc\u21A5 to \u2764 \u4E2D\u6587 end"), std::string::npos)
        << first;
    EXPECT_NE(first.find("1 pay abc to \u2764 \u4E2D\u6587 end"), std::string::npos) << first;
    for (int row = 1; row <= 20; ++row) {
        EXPECT_EQ(borderColumns(screenRow(screen, row)), (std::vector<int>{0, 40, 79}))
            << "row " << row << ": " << screenRow(screen, row);
    }
    session.sendKeys({"q"});
    EXPECT_EQ(session.waitForExit(), 1);
}

TEST_F(TerminalTest, SignalsGiveTheTerminalBack) {
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        TmuxSession session(dir, {"left.txt", "right.txt"}, 80, 25);
        ASSERT_TRUE(session.waitFor("TOGGLES"));
        session.signal(number);
        EXPECT_EQ(session.waitForExit(), 128 + number);
        EXPECT_EQ(session.terminalModes(), "alternate=0 cursor=1 keypad=0 mouse=0\n") << number;
    }
}

TEST_F(TerminalTest, SuspendAndResumeRedrawsTheScreen) {
    TmuxSession session(dir, {"left.txt", "right.txt"}, 80, 25);
    ASSERT_TRUE(session.waitFor("TOGGLES"));
    session.signal(SIGTSTP);
    session.signal(SIGCONT);
    ASSERT_TRUE(session.waitFor("TOGGLES"));
    session.sendKeys({"Escape"});
    EXPECT_EQ(session.waitForExit(), 1);
    EXPECT_EQ(session.terminalModes(), "alternate=0 cursor=1 keypad=0 mouse=0\n");
}

TEST_F(TerminalTest, ResizeLaysTheScreenOutAgain) {
    TmuxSession session(dir, {"-v", "left.txt", "right.txt"}, 80, 25);
    ASSERT_TRUE(session.waitFor("TOGGLES"));
    session.resize(100, 30);
    ASSERT_TRUE(session.waitFor("TOGGLES"));
    std::string screen = session.screen();
    EXPECT_NE(screenRow(screen, 27).find("TOGGLES"), std::string::npos) << screen;
    session.resize(20, 5);
    session.resize(1, 1);
    session.resize(80, 25);
    ASSERT_TRUE(session.waitFor("TOGGLES"));
    session.sendKeys({"Enter"});
    EXPECT_EQ(session.waitForExit(), 1);
}

TEST_F(TerminalTest, IdenticalFilesPrintAndWaitWithoutDrawing) {
    TmuxSession session(dir, {"left.txt", "left.txt"}, 80, 25);
    ASSERT_TRUE(session.waitFor("Press any key to exit!"));
    EXPECT_NE(session.screen().find("are identical"), std::string::npos);
    session.sendKeys({"x"});
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_EQ(session.terminalModes(), "alternate=0 cursor=1 keypad=0 mouse=0\n");
}

}  // namespace
