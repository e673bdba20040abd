// The help viewer and the colour setup of the installed program in a real
// terminal: keys typed through tmux, the screen read back.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_files.h"
#include "support/tmux_session.h"

namespace {

std::vector<std::string> rowsOf(const std::string& screen) {
    std::istringstream in(screen);
    std::vector<std::string> rows;
    std::string row;
    while (std::getline(in, row)) {
        rows.push_back(row);
    }
    rows.resize(25);
    return rows;
}

TEST(HelpTmuxTest, HelpAndColourSetupOnARealTerminal) {
    if (!tmuxAvailable()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TempDir dir;
    dir.write("a.txt", "one\ntwo\nthree\n");
    dir.write("b.txt", "one\nTWO\nthree\nfour\n");
    TmuxSession session(dir, {"a.txt", "b.txt"}, 80, 25);
    ASSERT_TRUE(session.waitFor("TOGGLES")) << session.screen();

    // F1: the first page of the main help, the separator and the key line on
    // the two last rows.
    session.sendKeys({"F1"});
    ASSERT_TRUE(session.waitFor("  Page 0")) << session.screen();
    std::vector<std::string> shown = rowsOf(session.screen());
    EXPECT_EQ(shown[0], "  Page 0");
    EXPECT_NE(shown[1].find("Varnel's File Compare 3.8"), std::string::npos) << shown[1];
    EXPECT_EQ(shown[23], repeated("\u2500", 80));
    EXPECT_EQ(shown[24].rfind("   PAGEUP  previous page      PAGEDOWN  next page", 0), 0u)
        << shown[24];
    // The header in bright cyan on blue, the page text in yellow (tmux
    // repeats only what changes).
    std::string coloured = session.screenWithColours();
    EXPECT_NE(coloured.find("\x1b[96m\x1b[44m  Page 0"), std::string::npos) << coloured;
    EXPECT_NE(coloured.find("\x1b[93m" + std::string(27, ' ') + "Varnel's"), std::string::npos)
        << coloured;

    session.sendKeys({"NPage"});
    ASSERT_TRUE(session.waitFor("  Page 1")) << session.screen();
    EXPECT_EQ(rowsOf(session.screen())[1],
              std::string(19, ' ') + "Specifying file names on the command line");
    // Paging on reaches the last page, the keys and long options that the
    // pages before it lack, whole above the separator.
    session.sendKeys({"NPage", "NPage", "NPage", "NPage", "NPage", "NPage", "NPage"});
    ASSERT_TRUE(session.waitFor("  Page 8")) << session.screen();
    shown = rowsOf(session.screen());
    EXPECT_EQ(shown[1], std::string(19, ' ') + "More keys and the long options");
    EXPECT_EQ(shown[3].rfind("  /  ?          search forward or backward", 0), 0u) << shown[3];
    EXPECT_EQ(shown[22].rfind("  --help  --version", 0), 0u) << shown[22];
    EXPECT_EQ(shown[23], repeated("\u2500", 80));
    session.sendKeys({"Home"});
    ASSERT_TRUE(session.waitFor("  Page 0")) << session.screen();
    session.sendKeys({"Escape"});
    ASSERT_TRUE(session.waitFor("TOGGLES")) << session.screen();

    // Alt+F10: the colour setup with its sample panes and menu; its own help.
    session.sendKeys({"M-F10"});
    ASSERT_TRUE(session.waitFor("colour1.txt")) << session.screen();
    shown = rowsOf(session.screen());
    EXPECT_EQ(shown[1].rfind("\u2502   1 Identical line", 0), 0u) << shown[1];
    EXPECT_EQ(shown[22].rfind(" COLOUR   Frame and menu", 0), 0u) << shown[22];
    EXPECT_EQ(shown[24].rfind(" Uppercase: foreground  Lowercase: background", 0), 0u) << shown[24];
    session.sendKeys({"F1"});
    ASSERT_TRUE(session.waitFor("Colour Setup")) << session.screen();
    EXPECT_EQ(rowsOf(session.screen())[0], "  Page 0");
    session.sendKeys({"Escape"});
    ASSERT_TRUE(session.waitFor("colour1.txt")) << session.screen();

    // F steps the frame colour; Enter saves the colours to the user's own
    // kez.ini (HOME and XDG_CONFIG_HOME point into the test's directory) and
    // goes back to the comparison.
    session.sendKeys({"F", "Enter"});
    ASSERT_TRUE(session.waitFor("TOGGLES")) << session.screen();
    std::string stored = dir.read(".config/kez/kez.ini");
    ASSERT_EQ(stored.size(), 14u);
    EXPECT_EQ(static_cast<unsigned char>(stored[2]), 0x1C);  // colour word 1: 0x1B stepped

    // q still ends the run and gives the terminal back.
    session.sendKeys({"q"});
    bool restored = false;
    for (int k = 0; k < 100 && !restored; ++k) {
        restored = session.terminalModes().find("alternate=0") != std::string::npos;
        if (!restored) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    EXPECT_TRUE(restored) << session.terminalModes();
}

}  // namespace
