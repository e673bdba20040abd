// Text pasted into the installed program in a real terminal: a paste is
// text for a prompt and never keys. The paste of the example, "hello", a
// line break, then "cdwp" and a line break, would otherwise search, turn
// three options and persistent mode on (writing kez.ini at once) and quit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_files.h"
#include "support/tmux_session.h"

namespace {

constexpr char kPasted[] = "hello\ncdwp\n";

std::string lines(int count) {
    std::string text;
    for (int k = 1; k <= count; ++k) {
        text += (k == 30 ? "hello there" : "line " + std::to_string(k)) + "\n";
    }
    return text;
}

// Whether any kez.ini was written under the directory (its settings home).
bool settingsWritten(const TempDir& dir) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        if (entry.path().filename() == "kez.ini") {
            return true;
        }
    }
    return false;
}

class PasteTmuxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmuxAvailable()) {
            GTEST_SKIP() << "tmux is not installed";
        }
        dir.write("a.txt", lines(60));
        dir.write("b.txt", lines(59));
    }
    TempDir dir;
};

TEST_F(PasteTmuxTest, ABracketedPasteIsTheLineOfAPromptAndNothingElse) {
    TmuxSession session(dir, {"a.txt", "b.txt"}, 80, 25);
    ASSERT_TRUE(session.waitFor("TOGGLES")) << session.screen();
    // Outside a prompt a paste does nothing at all.
    session.paste(kPasted, true);
    session.paste("q", true);
    session.sendKeys({"/"});
    ASSERT_TRUE(session.waitFor("Find:")) << session.screen();
    // At the prompt its first line is text, to be edited or taken with Enter.
    session.paste(kPasted, true);
    ASSERT_TRUE(session.waitFor("Find: hello")) << session.screen();
    EXPECT_EQ(screenRow(session.screen(), 24).rfind("Find: hello", 0), 0u) << session.screen();
    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitFor("30 hello there")) << session.screen();
    session.sendKeys({"q"});
    EXPECT_EQ(session.waitForExit(), 1);
    EXPECT_FALSE(settingsWritten(dir));
}

TEST_F(PasteTmuxTest, AnUnbracketedPasteAtAPromptEndsWithItsFirstLine) {
    TmuxSession session(dir, {"a.txt", "b.txt"}, 80, 25);
    ASSERT_TRUE(session.waitFor("TOGGLES")) << session.screen();
    session.sendKeys({"/"});
    ASSERT_TRUE(session.waitFor("Find:")) << session.screen();
    // The terminal gives no sign of a paste: its first line break is the
    // Enter of the prompt, and what came in behind it is dropped.
    session.paste(kPasted, false);
    ASSERT_TRUE(session.waitFor("30 hello there")) << session.screen();
    EXPECT_EQ(session.waitForExit(500), -1) << "the last line break quit";
    session.sendKeys({"q"});
    EXPECT_EQ(session.waitForExit(), 1);
    EXPECT_FALSE(settingsWritten(dir));
}

}  // namespace
