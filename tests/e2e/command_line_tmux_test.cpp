// The command-line conventions in a real terminal: a labelled pane title for
// standard input, as git's difftool runs kez, and a terminal type this
// system has no description of, as over ssh from a newer terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_files.h"
#include "support/tmux_session.h"

namespace {

class CommandLineTmuxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmuxAvailable()) {
            GTEST_SKIP() << "tmux is not installed";
        }
        dir.write("old.txt", "one\ntwo\nthree\n");
        dir.write("new.txt", "one\nTWO\nthree\n");
    }
    TempDir dir;
};

TEST_F(CommandLineTmuxTest, LabelledStandardInputInThePaneTitles) {
    TmuxStart start;
    start.arguments = {"--label=a/src/commands.cpp", "--label=b/src/commands.cpp", "-", "new.txt"};
    start.redirections = "< old.txt";
    TmuxSession session(dir, start, 80, 25);
    ASSERT_TRUE(session.waitFor("TOGGLES")) << session.screen();
    std::string screen = session.screen();
    EXPECT_NE(screen.find("a/src/commands.cpp"), std::string::npos) << screen;
    EXPECT_NE(screen.find("b/src/commands.cpp"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("new.txt"), std::string::npos) << screen;
    EXPECT_NE(screen.find("TWO"), std::string::npos) << screen;
    // The keys come from the terminal, not from standard input.
    session.sendKeys({"q"});
    EXPECT_EQ(session.waitForExit(), 1);
    EXPECT_NE(session.terminalModes().find("alternate=0"), std::string::npos);
}

// Standard input left at the terminal (a repository file named "-" reaches
// kez so through git difftool), or a terminal named as a file, cannot be read
// while the display takes its keys from the same terminal: the run ends at
// once as with a file that cannot be loaded, instead of waiting for input
// that only Ctrl+C could end.
TEST_F(CommandLineTmuxTest, TerminalAsAFileIsRefusedAtOnce) {
    struct Case {
        std::vector<std::string> arguments;
        std::string sentence;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {{"old.txt", "-"}, "Can't load file 2 (-)", ": -: is a terminal"},
        {{"/dev/tty", "new.txt"}, "Can't load file 1 (/dev/tty)", ": /dev/tty: is a terminal"},
    };
    for (const Case& c : cases) {
        TmuxStart start;
        start.arguments = c.arguments;
        TmuxSession session(dir, start, 80, 25);
        EXPECT_EQ(session.waitForExit(), 2) << c.sentence << session.screen();
        std::string screen = session.screen();
        EXPECT_NE(screen.find(c.sentence), std::string::npos) << screen;
        EXPECT_NE(screen.find(programName() + c.reason), std::string::npos) << screen;
        EXPECT_NE(session.terminalModes().find("alternate=0"), std::string::npos);
    }
}

TEST_F(CommandLineTmuxTest, UnknownTerminalTypeFallsBack) {
    TmuxSession session(dir, {"old.txt", "new.txt"}, 80, 25, "xterm-no-description-here");
    ASSERT_TRUE(session.waitFor("TOGGLES")) << session.screen();
    EXPECT_NE(session.screen().find("TWO"), std::string::npos);
    session.sendKeys({"q"});
    EXPECT_EQ(session.waitForExit(), 1);
    EXPECT_NE(session.terminalModes().find("alternate=0"), std::string::npos);
}

}  // namespace
