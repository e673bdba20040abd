// The terminal console on a real terminal: a small probe program (see
// tests/probe) runs inside a private tmux server; the test reads the screen
// back and types keys, and the probe logs the key codes it read.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_files.h"
#include "support/tmux_session.h"

namespace {

// Each test starts the probe itself through startProbe; the fixture owns the temporary directory
// that holds keys.log and the tmux session that runs in it.
class TerminalTmuxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmuxAvailable()) {
            GTEST_SKIP() << "tmux is not installed";
        }
    }

    // Rereads keys.log on every call, one entry per line; before the probe has written anything
    // the file may not exist, which gives an empty list.
    std::vector<std::string> loggedKeys() {
        std::istringstream in(dir.exists("keys.log") ? dir.read("keys.log") : "");
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) {
            lines.push_back(line);
        }
        return lines;
    }

    // Sends one key and waits until the probe logged one more line.
    std::string press(const std::string& key) {
        // The count taken before sending means the new entry sits at index before; polling stops
        // after 100 rounds of 20 ms, and "nothing" matches no code, so the check fails instead of
        // hanging.
        size_t before = loggedKeys().size();
        session->sendKeys({key});
        for (int k = 0; k < 100; ++k) {
            std::vector<std::string> lines = loggedKeys();
            if (lines.size() > before) {
                return lines[before];
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return "nothing";
    }

    // The probe is told to log into keys.log in the temporary directory, with a shell kept
    // afterwards so that the exit status can be awaited and lines typed once the probe has ended.
    void startProbe() {
        TmuxStart start;
        start.program = KEZ_TERMINAL_PROBE;
        start.arguments = {"keys.log"};
        start.term = "tmux-256color";
        start.shellAfterwards = true;
        session = std::make_unique<TmuxSession>(dir, start, 100, 30);
        // No key may be sent before this text shows, or it could arrive before the probe reads
        // input.
        ASSERT_TRUE(session->waitFor("Hello World")) << session->screen();
    }

    // True while the terminal modes that tmux reports include "alternate=1".
    bool alternateScreenOn() {
        return session->terminalModes().find("alternate=1") != std::string::npos;
    }

    TempDir dir;
    std::unique_ptr<TmuxSession> session;
};

TEST_F(TerminalTmuxTest, DrawsReadsKeysAndGivesTheTerminalBack) {
    startProbe();
    EXPECT_TRUE(alternateScreenOn());
    std::string shown = session->screen();
    std::istringstream rows(shown);
    std::string row;
    std::vector<std::string> lines;
    while (std::getline(rows, row)) {
        lines.push_back(row);
    }
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], "  Hello World");
    EXPECT_EQ(lines[3], "cells");
    std::string coloured = session->screenWithColours();
    // Each search string is a foreground colour then a background colour, followed by the start of
    // the text drawn in them.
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
    // Keys use tmux's own names, and each must log exactly the code the console gives that key.
    for (const auto& k : keys) {
        EXPECT_EQ(press(k.key), k.code) << k.key;
    }

    session->resize(90, 25);
    auto lastLogged = [&] {
        std::vector<std::string> lines = loggedKeys();
        return lines.empty() ? std::string() : lines.back();
    };
    // After the resize the probe logs a line starting with "R" and the new size; this waits up to
    // about 2 s for it.
    for (int k = 0; k < 100 && lastLogged().substr(0, 1) != "R"; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(lastLogged(), "R90x25");
    EXPECT_NE(session->screen().find("Hello World"), std::string::npos)
        << "redrawn after the resize";

    // q ends the probe with status 0; the alternate screen must be off and the held message
    // printed before "[exit 0]".
    EXPECT_EQ(press("q"), "113");
    ASSERT_TRUE(session->waitFor("[exit 0]")) << session->screen();
    EXPECT_FALSE(alternateScreenOn());
    shown = session->screen();
    EXPECT_NE(shown.find("held message"), std::string::npos) << shown;
    EXPECT_LT(shown.find("held message"), shown.find("[exit 0]")) << shown;
}

TEST_F(TerminalTmuxTest, CtrlCEndsTheRunWithAUsableTerminal) {
    startProbe();
    // Ctrl+C ends the probe with status 130, before any key is logged.
    session->sendKeys({"C-c"});
    ASSERT_TRUE(session->waitFor("[exit 130]")) << session->screen();
    EXPECT_FALSE(alternateScreenOn());
    EXPECT_EQ(loggedKeys().size(), 0u);
    // The shell is back and the terminal echoes and reads lines again.
    session->sendLiteral("echo 'typed'-back");
    session->sendKeys({"Enter"});
    ASSERT_TRUE(session->waitFor("\ntyped-back\n")) << session->screen();
    std::string shown = session->screen();
    // The shell echoing the typed command shows that the terminal reads and echoes lines again,
    // and no Hello World is left on screen.
    EXPECT_NE(shown.find("PROMPT$ echo 'typed'-back"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Hello World"), std::string::npos) << shown;
}

}  // namespace
