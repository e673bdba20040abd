// A search typed into the installed program in a real terminal: the prompt
// on the bottom row, the match brought into view and marked, the wrap and
// not-found notices, the screen read back through tmux.
#include <gtest/gtest.h>

#include <string>

#include "support/test_files.h"
#include "support/tmux_session.h"

namespace {

std::string numbered(int count, int changed, const std::string& replacement) {
    std::string text;
    for (int k = 1; k <= count; ++k) {
        text += (k == changed ? replacement : "line " + std::to_string(k)) + "\n";
    }
    return text;
}

TEST(SearchTmuxTest, TypedSearchFindsMarksAndWraps) {
    if (!tmuxAvailable()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TempDir dir;
    dir.write("a.txt", numbered(100, 0, ""));
    dir.write("b.txt", numbered(100, 60, "the needle is here"));
    TmuxSession session(dir, {"a.txt", "b.txt"}, 80, 25);
    ASSERT_TRUE(session.waitFor("TOGGLES")) << session.screen();

    session.sendKeys({"/"});
    session.sendLiteral("needle");
    ASSERT_TRUE(session.waitFor("Find: needle")) << session.screen();
    EXPECT_EQ(screenRow(session.screen(), 24).rfind("Find: needle", 0), 0u);

    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitFor(" 60 the needle is here")) << session.screen();
    std::string screen = session.screen();
    // Three rows of context: line 57 at the top of each pane.
    EXPECT_EQ(screenRow(screen, 1).rfind("\u2502 57 line 57", 0), 0u) << screen;
    EXPECT_EQ(screenRow(screen, 15).rfind("\u2502 60 the needle is here", 0), 0u) << screen;
    // The bottom row is the menu again, and the match is black on bright
    // yellow.
    EXPECT_NE(screenRow(screen, 24).find("SPACE"), std::string::npos);
    EXPECT_NE(session.screenWithColours().find("\x1b[30m\x1b[103mneedle"), std::string::npos)
        << session.screenWithColours();

    session.sendKeys({"F3"});
    ASSERT_TRUE(session.waitFor("Search wrapped")) << session.screen();
    session.sendKeys({"/"});
    session.sendLiteral("absent");
    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitFor("Not found")) << session.screen();
    session.sendKeys({"q"});
    EXPECT_EQ(session.waitForExit(), 1);
}

// The terminal resized while the prompt is open: the screen follows the new
// size and the prompt comes back with its text; what is typed next goes on
// into it, and Enter searches instead of ending the program.
TEST(SearchTmuxTest, APromptSurvivesAResize) {
    if (!tmuxAvailable()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TempDir dir;
    dir.write("a.txt", numbered(100, 0, ""));
    dir.write("b.txt", numbered(100, 60, "the Romano line"));
    TmuxSession session(dir, {"a.txt", "b.txt"}, 80, 25);
    ASSERT_TRUE(session.waitFor("TOGGLES")) << session.screen();
    session.sendKeys({"/"});
    session.sendLiteral("Rom");
    ASSERT_TRUE(session.waitFor("Find: Rom")) << session.screen();
    session.resize(100, 30);
    ASSERT_TRUE(session.waitFor("Find: Rom")) << session.screen();
    EXPECT_EQ(screenRow(session.screen(), 29).rfind("Find: Rom", 0), 0u) << session.screen();
    session.sendLiteral("ano");
    ASSERT_TRUE(session.waitFor("Find: Romano")) << session.screen();
    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitFor(" 60 the Romano line")) << session.screen();
    session.sendKeys({"q"});
    EXPECT_EQ(session.waitForExit(), 1);
}

// Wide characters typed through the terminal arrive whole in the prompt
// and find text decoded from UTF-8.
TEST(SearchTmuxTest, TypedWideCharactersFindDecodedText) {
    if (!tmuxAvailable()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TempDir dir;
    const std::string bom = "\xEF\xBB\xBF";
    dir.write("a.txt", bom + numbered(100, 0, ""));
    dir.write("b.txt", bom + numbered(100, 70, "line 70 \xE6\x9D\xB1\xE4\xBA\xAC"));
    TmuxSession session(dir, {"a.txt", "b.txt"}, 80, 25);
    ASSERT_TRUE(session.waitFor("TOGGLES")) << session.screen();
    session.sendKeys({"/"});
    session.sendLiteral("\xE6\x9D\xB1\xE4\xBA\xAC");  // the two characters of Tokyo
    ASSERT_TRUE(session.waitFor("Find: \xE6\x9D\xB1\xE4\xBA\xAC")) << session.screen();
    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitFor(" 70 line 70 \xE6\x9D\xB1\xE4\xBA\xAC")) << session.screen();
    EXPECT_EQ(screenRow(session.screen(), 1).rfind("\u2502 67 line 67", 0), 0u) << session.screen();
    session.sendKeys({"q"});
    EXPECT_EQ(session.waitForExit(), 1);
}

// A character beyond 16 bits typed through the terminal (an emoji) arrives
// whole in the prompt and finds the text that holds it.
TEST(SearchTmuxTest, TypedEmojiFindsDecodedText) {
    if (!tmuxAvailable()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TempDir dir;
    const std::string thumb = "\xF0\x9F\x91\x8D";
    dir.write("a.txt", numbered(100, 0, ""));
    dir.write("b.txt", numbered(100, 70, "line 70 " + thumb + " up"));
    TmuxSession session(dir, {"a.txt", "b.txt"}, 80, 25);
    ASSERT_TRUE(session.waitFor("TOGGLES")) << session.screen();
    session.sendKeys({"/"});
    session.sendLiteral(thumb);
    ASSERT_TRUE(session.waitFor("Find: " + thumb)) << session.screen();
    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitFor(" 70 line 70 " + thumb)) << session.screen();
    EXPECT_EQ(screenRow(session.screen(), 1).rfind("\u2502 67 line 67", 0), 0u) << session.screen();
    session.sendKeys({"q"});
    EXPECT_EQ(session.waitForExit(), 1);
}

}  // namespace
