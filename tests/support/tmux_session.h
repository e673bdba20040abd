// Test support: the program run in a real terminal, a detached tmux session
// with a private server, driven by typed keys and read back from the screen.
#pragma once

#include <string>
#include <vector>

#include "support/test_files.h"

bool tmuxAvailable();

// Row `index` (from 0) of a screen read back by TmuxSession::screen; empty
// past the last row.
std::string screenRow(const std::string& screen, int index);

// What a session runs.
struct TmuxStart {
    std::string program;  // empty: the program under test, installed in the directory
    std::vector<std::string> arguments;
    std::string term = "screen-256color";
    std::string redirections;  // shell redirections such as "< /dev/null > out"
    // After the program ends an interactive shell with the prompt "PROMPT$ "
    // takes the terminal, so that tests can type into it.
    bool shellAfterwards = false;
};

class TmuxSession {
  public:
    // Starts the program in a terminal of the given size, the working
    // directory being `dir`. When it ends, "[exit N]" shows its exit status.
    TmuxSession(const TempDir& dir, const TmuxStart& start, int columns, int rows);
    // Starts `arguments` with the installed program of `dir`.
    TmuxSession(const TempDir& dir, const std::vector<std::string>& arguments, int columns,
                int rows, const std::string& term = "screen-256color",
                const std::string& redirections = "");
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Keys in tmux's names: "q", "Space", "F1", "M-F10", "C-Left", "Escape".
    // After an Escape the next key waits until the program has read it: a
    // lone Escape is a key only when nothing follows it within the program's
    // short pause, and bytes typed behind it while the program is still busy
    // join it into one Alt key, as they would for a user.
    void sendKeys(const std::vector<std::string>& keys);
    // Bytes typed as they are.
    void sendLiteral(const std::string& text);
    // Text pasted as a user pastes it, all at once: bracketed (tmux adds the
    // paste markers when the program turned bracketed paste on) or not.
    // Line breaks reach the program as CR, as tmux pastes them.
    void paste(const std::string& text, bool bracketed);
    void resize(int columns, int rows);
    // Sends a signal to the program.
    void signal(int number);

    std::string screen();             // the visible screen, one line per row
    std::string screenWithColours();  // the same with the colour escapes
    // Waits until the screen shows `text`; false after `milliseconds`.
    bool waitFor(const std::string& text, int milliseconds = 5000);
    // Waits for the program to end; its exit status, or -1 on a time-out.
    int waitForExit(int milliseconds = 5000);
    // Whether the terminal is back in its normal state: the main screen, the
    // cursor visible, no keypad or mouse mode left on.
    std::string terminalModes();

  private:
    std::string tmux(const std::string& arguments);
    // Waits until the program has read every byte typed so far, at most
    // `milliseconds`.
    void waitUntilTypedBytesAreRead(int milliseconds);
    std::string socket_;
};
