/*
 * Runs the program in a detached tmux session whose server listens on its own socket in the test
 * directory, and drives it from the test. Every operation is a tmux command line run through
 * popen, with tmux's error output discarded. The constructor builds a single shell command that
 * moves into the directory, sets the environment, runs the program and prints "[exit N]". A shell
 * or a long sleep then keeps the pane open, so the screen can still be read after the program
 * ends. Keys, pastes and resizes are each followed by a fixed pause; waitFor and waitForExit poll
 * the captured screen every 50 ms, and the destructor kills the server.
 */
#include "support/tmux_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

std::string runCommand(const std::string& command) {
    std::string output;
    // Only the command's standard output is returned; its exit status is discarded, and a popen
    // failure gives an empty string.
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, n);
    }
    pclose(pipe);
    return output;
}

void pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// A fresh server socket for every session: a server that is still shutting
// down must never be reused by the next session.
std::string nextSocket(const TempDir& dir) {
    static int sessions = 0;
    // The counter is shared by all sessions in the process, so the sockets are named .tmux1,
    // .tmux2 and so on, even when the sessions share a directory.
    return dir.path() + "/.tmux" + std::to_string(++sessions);
}

}  // namespace

bool tmuxAvailable() {
    // Nonzero when tmux is missing or fails, since system reports the shell's status.
    return system("tmux -V >/dev/null 2>&1") == 0;
}

TmuxSession::TmuxSession(const TempDir& dir, const TmuxStart& start, int columns, int rows)
    : socket_(nextSocket(dir)) {
    std::string program = start.program.empty() ? installProgram(dir) : start.program;
    // A shell runs the program and then reports its exit status on the
    // screen and stays, so the terminal's state after the run can be read.
    // The settings directory is the test's own: HOME and XDG_CONFIG_HOME
    // point into its directory.
    std::string command = "sleep 0.1; cd " + shellQuoted(dir.path()) +
                          " && HOME=" + shellQuoted(dir.path()) +
                          " XDG_CONFIG_HOME=" + shellQuoted(dir.path() + "/.config") +
                          " TERM=" + shellQuoted(start.term) + " " + shellQuoted(program);
    for (const auto& a : start.arguments) {
        command += " " + shellQuoted(a);
    }
    if (!start.redirections.empty()) {
        command += " " + start.redirections;
    }
    // $? expands to the program's status because echo is the next command; waitForExit looks for
    // this "[exit N]" text.
    command += "; echo \"[exit $?]\"; ";
    // exec replaces the shell with an interactive shell, or with a 600-second sleep, so the pane
    // stays open after the program.
    command += start.shellAfterwards ? "exec env PS1='PROMPT$ ' sh" : "exec sleep 600";
    // -f /dev/null loads no tmux configuration, and the status line is turned off so the captured
    // pane holds only the program's rows; the backslash-escaped semicolon reaches tmux as its
    // command separator.
    tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " +
         std::to_string(rows) + " " + shellQuoted(command) + " \\; set-option -g status off");
}

TmuxSession::TmuxSession(const TempDir& dir, const std::vector<std::string>& arguments, int columns,
                         int rows, const std::string& term, const std::string& redirections)
    : TmuxSession(dir, TmuxStart{"", arguments, term, redirections, false}, columns, rows) {}

TmuxSession::~TmuxSession() {
    tmux("kill-server");
}

std::string TmuxSession::tmux(const std::string& arguments) {
    // Only the socket is quoted here; callers quote their own arguments.
    return runCommand("tmux -S " + shellQuoted(socket_) + " " + arguments + " 2>/dev/null");
}

void TmuxSession::sendKeys(const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
        tmux("send-keys -t 0 " + shellQuoted(key));
        pause(60);
        // Only the key named exactly "Escape" gets the extra wait.
        if (key == "Escape") {
            waitUntilTypedBytesAreRead(30000);
            pause(100);  // well past the program's pause after a lone Escape
        }
    }
}

void TmuxSession::waitUntilTypedBytesAreRead(int milliseconds) {
    // The bytes typed and not yet read wait in the pane's terminal; the
    // program reads it in raw mode, so they are counted as they come.
    std::string tty = tmux("display-message -p -t 0 '#{pane_tty}'");
    // tmux ends its output with a newline, which would otherwise become part of the device path.
    while (!tty.empty() && tty.back() == '\n') {
        tty.pop_back();
    }
    // O_NOCTTY keeps the terminal from becoming this process's controlling terminal, and
    // O_NONBLOCK keeps the open from blocking.
    int fd = tty.empty() ? -1 : open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return;
    }
    for (int waited = 0; waited < milliseconds; waited += 20) {
        int unread = 0;
        // Stops as soon as nothing is left unread or the ioctl fails; otherwise it checks again
        // every 20 ms up to the limit.
        if (ioctl(fd, FIONREAD, &unread) != 0 || unread == 0) {
            break;
        }
        pause(20);
    }
    close(fd);
}

void TmuxSession::sendLiteral(const std::string& text) {
    // -l sends the text as characters, not as key names, so "Space" is sent as five letters.
    tmux("send-keys -t 0 -l " + shellQuoted(text));
    pause(60);
}

void TmuxSession::paste(const std::string& text, bool bracketed) {
    tmux("set-buffer -b typed -- " + shellQuoted(text));
    // -d deletes the named buffer after pasting; -p asks for the bracketed-paste markers.
    tmux(std::string("paste-buffer -d -b typed -t 0") + (bracketed ? " -p" : ""));
    pause(60);
}

void TmuxSession::resize(int columns, int rows) {
    tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
    pause(150);
}

void TmuxSession::signal(int number) {
    // The program is the child of the pane's shell.
    std::string shell = tmux("display-message -p -t 0 '#{pane_pid}'");
    // An empty or non-numeric answer from tmux sends no signal.
    if (shell.empty() || shell[0] < '0' || shell[0] > '9') {
        return;
    }
    std::string children =
        runCommand("cat /proc/" + std::to_string(std::stoi(shell)) + "/task/*/children");
    if (!children.empty() && children[0] >= '0' && children[0] <= '9') {
        kill(std::stoi(children), number);
    }
}

std::string TmuxSession::screen() {
    return tmux("capture-pane -p -t 0");
}

std::string TmuxSession::screenWithColours() {
    return tmux("capture-pane -p -e -t 0");
}

bool TmuxSession::waitFor(const std::string& text, int milliseconds) {
    // The loop counts only the 50 ms pauses, so time spent capturing the screen makes the real
    // wait longer.
    for (int waited = 0; waited < milliseconds; waited += 50) {
        if (screen().find(text) != std::string::npos) {
            return true;
        }
        pause(50);
    }
    return false;
}

int TmuxSession::waitForExit(int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 50) {
        std::string text = screen();
        // rfind takes the last "[exit " on the screen; the number starts 6 characters on, and atoi
        // stops at the closing bracket.
        size_t at = text.rfind("[exit ");
        if (at != std::string::npos && text.find(']', at) != std::string::npos) {
            return std::atoi(text.c_str() + at + 6);
        }
        pause(50);
    }
    return -1;
}

std::string TmuxSession::terminalModes() {
    return tmux(
        "display-message -p -t 0 "
        "'alternate=#{alternate_on} cursor=#{cursor_flag} keypad=#{keypad_flag} "
        "mouse=#{mouse_any_flag}'");
}

std::string screenRow(const std::string& screen, int index) {
    size_t start = 0;
    for (int k = 0; k < index; ++k) {
        // Each step moves past one newline; when the screen has fewer rows, the result is empty.
        start = screen.find('\n', start);
        if (start == std::string::npos) {
            return "";
        }
        ++start;
    }
    // On the last row find returns npos, and substr then takes the rest of the screen.
    return screen.substr(start, screen.find('\n', start) - start);
}
