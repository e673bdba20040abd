// The terminal console on a real terminal: a small program (this test
// executable, started with KEZ_TERMINAL_DEMO naming its key log) runs inside
// a private tmux server; the test reads the screen back with capture-pane
// and types keys with send-keys.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/compare_run.h"
#include "platform/keyboard.h"
#include "platform/system.h"
#include "platform/terminal_console.h"
#include "screen/draw.h"
#include "settings/settings_block.h"
#include "support/test_files.h"

namespace {

// --- The program inside tmux ------------------------------------------------

// Draws a marked-up text and a few cells, then logs every key code (and
// resizes) to the file named by KEZ_TERMINAL_DEMO until q.
TEST(TerminalDemo, Program) {
    // Without the variable this test is skipped, so an ordinary test run does not start the
    // interactive program.
    const char* logName = std::getenv("KEZ_TERMINAL_DEMO");
    if (logName == nullptr) {
        GTEST_SKIP() << "runs inside tmux for TerminalTmuxTest";
    }
    // Messages printed while the display is up appear after it is gone.
    int tty = open("/dev/tty", O_WRONLY);
    if (tty >= 0) {
        // startDemo sends stdout to /dev/null. Pointing it back at the terminal lets "held
        // message" reach the screen once the display is gone.
        dup2(tty, STDOUT_FILENO);
        close(tty);
    }
    // The program state is reset before the colour words are set, so the reset cannot overwrite
    // them.
    resetProgramState();
    settings.colourWords[0] = 0x07;
    settings.colourWords[1] = 0x1E;  // bright yellow on blue
    settings.colourWords[2] = 0x4F;  // bright white on red
    // If the console cannot start, the program reports it on stderr and leaves at once with status
    // 2. EXIT=0 then never appears and startDemo fails.
    if (!startTerminalConsole(false)) {
        std::fputs(kNoTerminalMessage, stderr);
        _exit(2);
    }
    // The text lands on screen row 1 at column 2, and %1 and %2 switch between colour words 1 and
    // 2. The test checks both the position and the colours.
    writeMarkup(KEZ_TEXT("%1Hello %2World"), 1, 2);
    const Char cells[] = {Char('c'), Char('e'), Char('l'), Char('l'), Char('s')};
    const uint16_t attributes[] = {0x2F, 0x2F, 0x70, 0x70, 0x70};
    // Five cells are drawn at row 3, column 0. The first two use attribute 0x2F and the rest 0x70,
    // and the test looks for the coloured run "ce".
    writeCells(cells, attributes, 5, 3, 0);
    setCursorVisible(false);
    const char message[] = "held message\n";
    writeStandardOutput(message, sizeof message - 1);
    FILE* log = std::fopen(logName, "w");
    for (;;) {
        // Each code goes to the log as one line, and a resize goes as R<columns>x<rows> taken from
        // the console's new size.
        int code = readKeyOrResize();
        if (code == kResizeEvent) {
            ConsoleSize size = console().largestWindowSize();
            std::fprintf(log, "R%dx%d\n", size.columns, size.rows);
        } else {
            std::fprintf(log, "%d\n", code);
        }
        // Flushing after each line lets the polling in press() see the key as soon as it is read.
        std::fflush(log);
        // q is logged before the loop ends, so press("q") still gets its line.
        if (code == 'q') {
            break;
        }
    }
    std::fclose(log);
    stopTerminalConsole();
}

// --- The test driving it ----------------------------------------------------

std::string shellQuoted(const std::string& word) {
    // Each single quote becomes '\'' inside the quoted word, so the word reaches tmux or sh
    // unchanged. For example, it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : word) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// Each test gets its own tmux server, named after the process id and started with a config file in
// a temporary directory. The server runs a 100x30 session "demo" whose shell prompt is PROMPT$.
class TerminalTmuxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::system("tmux -V > /dev/null 2>&1") != 0) {
            GTEST_SKIP() << "tmux is not installed";
        }
        // Naming the server after the process id keeps test processes from sharing a tmux server.
        server = "kez-test-" + std::to_string(getpid());
        dir.write("tmux.conf",
                  "set -g default-terminal tmux-256color\n"
                  "set -g escape-time 0\n"
                  "set -g status off\n");
        logName = dir.file("keys.log");
        tmux("new-session -d -s demo -x 100 -y 30 " +
             shellQuoted("env PS1='PROMPT$ ' LC_ALL=C.UTF-8 sh"));
        // Keys typed before the shell is ready could be lost, so the fixture waits for the prompt
        // first.
        ASSERT_TRUE(waitForScreen("PROMPT$"));
    }
    void TearDown() override {
        // server is still empty when SetUp skipped before naming it, and then there is no server
        // to kill.
        if (!server.empty()) {
            tmux("kill-server");
        }
    }

    // Every call goes to the private server with the test config and drops stderr. It returns the
    // command's stdout, or an empty string if popen fails.
    std::string tmux(const std::string& arguments) {
        std::string command = "LC_ALL=C.UTF-8 tmux -u -L " + server + " -f " +
                              shellQuoted(dir.file("tmux.conf")) + " " + arguments + " 2>/dev/null";
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) {
            return output;
        }
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            output.append(buffer, n);
        }
        pclose(pipe);
        return output;
    }

    // With -e the capture keeps colour escape sequences, which the colour checks look for.
    std::string screen(bool colours = false) {
        return tmux(std::string("capture-pane -p ") + (colours ? "-e " : "") + "-t demo");
    }

    // Polls up to 200 times, 50 ms apart, so the wait lasts about 10 seconds in all.
    bool waitForScreen(const std::string& text) {
        for (int k = 0; k < 200; ++k) {
            if (screen().find(text) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The log is read anew on each call. A log not yet created reads as no lines.
    std::vector<std::string> loggedKeys() {
        std::ifstream in(logName);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) {
            lines.push_back(line);
        }
        return lines;
    }

    // Sends one key and waits until the program logged one more line.
    std::string press(const std::string& key) {
        // Counts the lines before sending, then returns the first new line. "nothing" means no
        // line came within about 2 seconds.
        size_t before = loggedKeys().size();
        tmux("send-keys -t demo " + shellQuoted(key));
        for (int k = 0; k < 100; ++k) {
            std::vector<std::string> lines = loggedKeys();
            if (lines.size() > before) {
                return lines[before];
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return "nothing";
    }

    // Runs this same executable, filtered to TerminalDemo.Program, inside the shell. echo EXIT=$?
    // shows its exit status on the screen.
    void startDemo() {
        char self[4096];
        // readlink does not terminate the name, so one byte is left free for the zero written
        // after it.
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        ASSERT_GT(n, 0);
        self[n] = 0;
        std::string command = "KEZ_TERMINAL_DEMO=" + shellQuoted(logName) + " " +
                              shellQuoted(self) +
                              " --gtest_filter=TerminalDemo.Program > /dev/null 2>&1; echo EXIT=$?";
        tmux("send-keys -t demo " + shellQuoted(command) + " Enter");
        ASSERT_TRUE(waitForScreen("Hello World")) << screen();
    }

    bool alternateScreenOn() { return tmux("display -p -t demo '#{alternate_on}'") == "1\n"; }

    TempDir dir;
    std::string server;
    std::string logName;
};

// The whole run happens on the alternate screen. Afterwards the shell screen comes back with the
// held message printed above the exit status.
TEST_F(TerminalTmuxTest, DrawsReadsKeysAndGivesTheTerminalBack) {
    startDemo();
    EXPECT_TRUE(alternateScreenOn());
    std::string shown = screen();
    EXPECT_EQ(shown.find("PROMPT$"), std::string::npos) << "the alternate screen hides the shell";
    std::istringstream rows(shown);
    std::string row;
    std::vector<std::string> lines;
    while (std::getline(rows, row)) {
        lines.push_back(row);
    }
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], "  Hello World");
    EXPECT_EQ(lines[3], "cells");
    std::string coloured = screen(true);
    // The colour checks use the capture with escapes, because the plain capture loses the colours.
    EXPECT_NE(coloured.find("\x1b[93m\x1b[44mHello "), std::string::npos) << coloured;
    EXPECT_NE(coloured.find("\x1b[97m\x1b[41mWorld"), std::string::npos) << coloured;
    EXPECT_NE(coloured.find("\x1b[97m\x1b[42mce"), std::string::npos) << coloured;

    const struct {
        const char* key;
        const char* code;
    } keys[] = {
        {"Enter", "13"},  {"Escape", "27"},   {"Space", "32"},     {"+", "43"},
        {"-", "45"},      {"1", "49"},        {"9", "57"},         {"a", "97"},
        {"Z", "90"},      {"PPage", "289"},   {"NPage", "290"},    {"End", "291"},
        {"Home", "292"},  {"Left", "293"},    {"Up", "294"},       {"Right", "295"},
        {"Down", "296"},  {"IC", "301"},      {"DC", "302"},       {"F1", "368"},
        {"F7", "374"},    {"F8", "375"},      {"F9", "376"},       {"S-F1", "880"},
        {"M-F7", "1398"}, {"M-F8", "1399"},   {"M-F9", "1400"},    {"M-F10", "1401"},
        {"M-1", "1073"},  {"M-9", "1081"},    {"M-s", "1139"},     {"M-S", "1107"},
        {"C-a", "2049"},  {"C-Left", "2341"}, {"C-Right", "2343"},
    };
    // Keys are sent one at a time, and each must be logged with its expected code before the next
    // is sent.
    for (const auto& k : keys) {
        EXPECT_EQ(press(k.key), k.code) << k.key;
    }

    tmux("resize-window -t demo -x 90 -y 25");
    // By now the log has lines from the keys, so back() is safe. The loop polls until the last
    // line is a resize record.
    for (int k = 0; k < 100 && loggedKeys().back().substr(0, 1) != "R"; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(loggedKeys().back(), "R90x25");
    EXPECT_NE(screen().find("Hello World"), std::string::npos) << "redrawn after the resize";

    EXPECT_EQ(press("q"), "113");
    ASSERT_TRUE(waitForScreen("EXIT=0")) << screen();
    EXPECT_FALSE(alternateScreenOn());
    shown = screen();
    EXPECT_NE(shown.find("held message"), std::string::npos) << shown;
    // The held message must appear above EXIT=0, so it was printed after the display closed and
    // before the program exited.
    EXPECT_LT(shown.find("held message"), shown.find("EXIT=0")) << shown;
}

// Ctrl-C ends the program with 130, the shell's status for SIGINT. The alternate screen must be
// left and no key logged.
TEST_F(TerminalTmuxTest, CtrlCEndsTheRunWithAUsableTerminal) {
    startDemo();
    tmux("send-keys -t demo C-c");
    ASSERT_TRUE(waitForScreen("EXIT=130")) << screen();
    EXPECT_FALSE(alternateScreenOn());
    // The log was opened before the first key read, so it exists but is empty, because the
    // interrupt was never read as a key.
    EXPECT_EQ(loggedKeys().size(), 0u);
    // The shell is back and the terminal echoes and reads lines again.
    tmux("send-keys -t demo " + shellQuoted("echo 'typed'-back") + " Enter");
    ASSERT_TRUE(waitForScreen("\ntyped-back\n")) << screen();
    std::string shown = screen();
    EXPECT_NE(shown.find("PROMPT$ echo 'typed'-back"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Hello World"), std::string::npos) << shown;
}

}  // namespace
