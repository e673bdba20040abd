// The terminal console on a pseudo-terminal: what it sends to the screen,
// what it leaves behind, and how signals and a lost terminal end a run.
#include "platform/console/terminal_console.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/console/keyboard.h"
#include "platform/system/signal_cleanup.h"
#include "support/pseudo_terminal.h"
#include "support/test_files.h"

namespace {

// True when needle occurs anywhere in haystack, which is all these tests need from terminal output
// that also carries control sequences.
bool contains(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

// Terminal output made readable for failure messages.
std::string visible(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == 0x1b) {
            out += "\\e";
        } else if (c < 0x20 || c == 0x7f) {
            // The byte is printed in decimal after \x, so a bell (0x07) reads as "\x7" and a
            // carriage return as "\x13".
            out += "\\x" + std::to_string(c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The xterm private mode 1049 sequences that switch to and from the alternate screen.
const char kEnterAlternate[] = "\x1b[?1049h";
const char kLeaveAlternate[] = "\x1b[?1049l";

// Opens a console on the pseudo-terminal's slave with signal handling off, so these in-process
// tests install no handlers. keepLastScreen asks for the last drawing to be printed again on the
// main screen when restore runs.
std::unique_ptr<TerminalConsole> open(PseudoTerminal& pty, const char* type = "xterm-256color",
                                      bool keepLastScreen = false) {
    TerminalOptions options;
    options.terminalType = type;
    options.handleSignals = false;
    options.keepLastScreen = keepLastScreen;
    return openTerminalConsoleOn(pty.slave(), options);
}

// Writes the characters from column 0 of the row and gives exactly those cells the one attribute.
void writeRow(Console& screen, int row, const std::string& ascii, uint16_t attribute) {
    auto characters = toName(ascii);
    screen.writeCharacters(characters.data(), static_cast<uint32_t>(characters.size()), row, 0);
    screen.fillAttribute(attribute, static_cast<uint32_t>(characters.size()), row, 0);
}

// Compares the mode flags and control characters only; line speeds are not compared.
bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Title, buffer size and cursor changes alone put nothing on the terminal, and restore after
// reading leaves the slave's modes as they were before opening.
TEST(TerminalConsoleTest, NothingReachesTheTerminalBeforeTheFirstDrawing) {
    PseudoTerminal pty(80, 24);
    termios before;
    tcgetattr(pty.slave(), &before);
    auto terminal = open(pty);
    ASSERT_NE(terminal, nullptr);
    auto title = toName("kez - a b");
    terminal->setTitle(title.c_str());
    terminal->setBufferSize({100, 30});
    terminal->setCursorInfo(25, false);
    terminal->flush();
    pty.typeLater("k", 100);  // after raw mode is on: the terminal echoes nothing
    EXPECT_EQ(terminal->readInput().key.character, u'k');
    terminal->restore();
    EXPECT_FALSE(terminal->displayActive());
    EXPECT_EQ(pty.output(), "");
    termios after;
    tcgetattr(pty.slave(), &after);
    EXPECT_TRUE(sameModes(before, after));
}

// Writing only fills the console's cells; the flush then switches to the alternate screen and
// sends the row. Restore leaves the alternate screen without sending the text again.
TEST(TerminalConsoleTest, DrawingEntersTheAlternateScreenAndRestoreLeavesIt) {
    PseudoTerminal pty(80, 24);
    termios before;
    tcgetattr(pty.slave(), &before);
    auto terminal = open(pty);
    ASSERT_NE(terminal, nullptr);
    writeRow(*terminal, 2, "Hello", 0x07);
    EXPECT_EQ(pty.output(), "");  // drawing shows at the next read or flush
    terminal->flush();
    std::string shown = pty.output();
    EXPECT_TRUE(contains(shown, kEnterAlternate));
    EXPECT_TRUE(contains(shown, "Hello"));
    terminal->restore();
    std::string left = pty.output();
    EXPECT_TRUE(contains(left, kLeaveAlternate));
    EXPECT_FALSE(contains(left, "Hello"));
    // A loop that still reads gets Esc rather than waiting for ever.
    EXPECT_EQ(terminal->readInput().key.virtualKey, 27);
    termios after;
    tcgetattr(pty.slave(), &after);
    EXPECT_TRUE(sameModes(before, after));
}

// The first output is drained at the flush, so what follows the leave sequence is the reprinted
// screen. 0x1E shows as 93 on 44, and each printed row ends with a reset and a carriage return.
TEST(TerminalConsoleTest, UnderRecoverNamesTheLastScreenStaysOnTheMainScreen) {
    PseudoTerminal pty(40, 10);
    auto terminal = open(pty, "xterm-256color", true);
    ASSERT_NE(terminal, nullptr);
    writeRow(*terminal, 0, "top line", 0x1E);
    writeRow(*terminal, 3, "fourth", 0x07);
    terminal->flush();
    pty.output();
    terminal->restore();
    std::string left = pty.output();
    size_t leave = left.find(kLeaveAlternate);
    ASSERT_NE(leave, std::string::npos);
    std::string after = left.substr(leave);
    EXPECT_TRUE(contains(after, "\x1b[0;93;44mtop line"));
    EXPECT_TRUE(contains(after, "fourth\x1b[0m\r")) << visible(after);
    // Nothing after the last row that holds something.
    std::string tail = after.substr(after.find("fourth"));
    // Finding and rfinding the reset at the same offset means there is just one after "fourth", so
    // the empty rows below it are not printed.
    EXPECT_EQ(tail.find("\x1b[0m"), tail.rfind("\x1b[0m")) << visible(tail);
}

// The full screen is 1920 cells with attributes varying by row. Its output is larger than the cell
// count because colour changes and cursor moves are sent along with the cells.
TEST(TerminalConsoleTest, OnlyChangedCellsAreSent) {
    PseudoTerminal pty(80, 24);
    auto terminal = open(pty);
    ASSERT_NE(terminal, nullptr);
    for (int r = 0; r < 24; ++r) {
        std::string line;
        for (int c = 0; c < 80; ++c) {
            line += static_cast<char>('A' + (r + c) % 26);
        }
        writeRow(*terminal, r, line, static_cast<uint16_t>(0x10 * (r % 8) + 7));
    }
    terminal->flush();
    size_t full = pty.output().size();
    EXPECT_GT(full, 80u * 24u);

    // The same cells again: nothing to send.
    writeRow(*terminal, 5, std::string(80, ' '), 0x07);
    terminal->flush();
    pty.output();
    writeRow(*terminal, 5, std::string(80, ' '), 0x07);
    terminal->flush();
    EXPECT_LE(pty.output().size(), 16u);

    // Three cells of one row: the cursor moves there and three cells go out.
    auto changed = toName("xyz");
    // Row 12, column 40 held 'A' + (12 + 40) % 26 = 'A', so these three cells were "ABC". The
    // check shows only the cursor move and "xyz" are sent, not the old neighbours.
    terminal->writeCharacters(changed.data(), 3, 12, 40);
    terminal->flush();
    std::string sent = pty.output();
    EXPECT_TRUE(contains(sent, "xyz"));
    EXPECT_LE(sent.size(), 48u) << visible(sent);
    EXPECT_FALSE(contains(sent, "ABC")) << visible(sent);
}

// 0x1E puts colour 0xE in the low four bits and 1 in the high four. The 256-colour type gets
// bright foreground 93; plain xterm gets 33 plus bold, and both get background 44.
TEST(TerminalConsoleTest, ColoursFollowTheAttributes) {
    const struct {
        const char* type;
        const char* foreground;
        const char* background;
    } cases[] = {
        // bright yellow on blue: 16 colours, and on 8 bold yellow on blue
        {"xterm-256color", "\x1b[93m", "\x1b[44m"},
        {"xterm", "\x1b[33m", "\x1b[44m"},
    };
    for (const auto& c : cases) {
        PseudoTerminal pty(40, 10);
        auto terminal = open(pty, c.type);
        ASSERT_NE(terminal, nullptr);
        writeRow(*terminal, 0, "colour", 0x1E);
        terminal->flush();
        std::string shown = pty.output();
        EXPECT_TRUE(contains(shown, c.foreground)) << c.type;
        EXPECT_TRUE(contains(shown, c.background)) << c.type;
        if (std::string(c.type) == "xterm") {
            EXPECT_TRUE(contains(shown, "\x1b[1m") || contains(shown, "\x1b[0;1m"))
                << visible(shown);
        }
        // A bright background shows as its normal colour on 8 colours.
        writeRow(*terminal, 1, "bright", 0xC0);
        terminal->flush();
        shown = pty.output();
        EXPECT_TRUE(contains(shown, std::string(c.type) == "xterm" ? "41m" : "101m")) << c.type;
    }
}

TEST(TerminalConsoleTest, EveryCellIsOneColumn) {
    PseudoTerminal pty(20, 5);
    auto terminal = open(pty);
    ASSERT_NE(terminal, nullptr);
    if (kWideBuild) {
        // Each cell must take one column, so a wide character, a lone combining mark, the control
        // 0x01 and the unpaired surrogates 0xD800 and 0xDC41 each show as U+FFFD. The pair 0xD83D
        // 0xDE00 in adjacent cells shows as one emoji.
        const char16_t cells[] = {u'a',   u'\u4E2D', u'b',   u'\u0301', u'c', 0x01,
                                  0xD800, u'd',      0xD83D, 0xDE00,    u'e', 0xDC41};
        terminal->writeCharacters(reinterpret_cast<const Char*>(cells), 12, 0, 0);
        // A pair cut by the row's end is no character either.
        const char16_t split[] = {0xD83D, 0xDE00};
        // The pair starts at the last column of row 1, so its halves fall in different rows. The
        // find and rfind check below then shows the emoji was sent only once, for row 0.
        terminal->writeCharacters(reinterpret_cast<const Char*>(split), 2, 1, 19);
        terminal->flush();
        std::string shown = pty.output();
        const std::string standIn = "\xef\xbf\xbd";
        EXPECT_TRUE(contains(shown, "a" + standIn + "b" + standIn + "c" + standIn + standIn +
                                        "d"
                                        "\xf0\x9f\x98\x80"
                                        "e" +
                                        standIn));
        EXPECT_FALSE(contains(shown, "\xe4\xb8\xad"));  // the wide character itself
        EXPECT_EQ(shown.find("\xf0\x9f\x98\x80"), shown.rfind("\xf0\x9f\x98\x80"));
    }
    // 8-bit characters (all cells of kez8) show through code page 437.
    const char bytes[] = {'a', '\xC4', '\xCD', '\x01', '\x00', 'b'};
    terminal->writeCharacters8(bytes, 6, 3, 0);
    terminal->flush();
    EXPECT_TRUE(contains(pty.output(), "a\u2500\u2550\u263A b"));
}

TEST(TerminalConsoleTest, TheTitleIsCleanedAndTheOldOneComesBack) {
    PseudoTerminal pty(40, 10);
    auto terminal = open(pty);
    ASSERT_NE(terminal, nullptr);
    // The title carries an escape and a bell. Both become '?', so the title cannot end its own
    // sequence early or start another one.
    auto title = toName("kez - a\x1b]0;evil\x07z");
    terminal->setTitle(title.c_str());
    writeRow(*terminal, 0, "x", 7);
    terminal->flush();
    std::string shown = pty.output();
    // The old title is saved when drawing begins (22;0t) and the new one is sent in an OSC 2
    // closed by ESC backslash. Restore then asks for the saved title back (23;0t).
    EXPECT_TRUE(contains(shown, "\x1b[22;0t"));
    EXPECT_TRUE(contains(shown, "\x1b]2;kez - a?]0;evil?z\x1b\\"));
    terminal->restore();
    EXPECT_TRUE(contains(pty.output(), "\x1b[23;0t"));
}

// The environment variable set for one test, put back as it was after it.
class EnvironmentValue {
  public:
    EnvironmentValue(const char* name, const char* value) : name_(name) {
        // had_ tells an unset variable from an empty one, so the destructor either puts the old
        // value back or removes the variable.
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        old_ = had_ ? old : "";
        setenv(name, value, 1);
    }
    ~EnvironmentValue() {
        if (had_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    bool had_;
    std::string old_;
};

// A terminal that reads 8-bit controls takes a byte in 0x80-0x9F anywhere
// as one (0x9B starts a control sequence): under a locale whose character
// set is not UTF-8 only what the set holds is sent, under C only ASCII.
TEST(TerminalConsoleTest, TheCLocaleGetsNoByteOutsideAscii) {
    EnvironmentValue locale("LC_ALL", "C");
    // Both modes run so the screen reprinted on restore is checked as well as the drawing and the
    // title.
    for (bool keepLastScreen : {false, true}) {
        PseudoTerminal pty(40, 10);
        auto terminal = open(pty, "xterm-256color", keepLastScreen);
        ASSERT_NE(terminal, nullptr);
        // Characters whose UTF-8 holds 0x82, 0x94, 0x9B: a euro sign, a
        // box-drawing line, U+07DB; a wide character, a combining mark.
        auto title = toName("kez \xe2\x82\xac");
        terminal->setTitle(title.c_str());
        // The row is given as UTF-8: a euro sign, a box line, U+07DB, a wide character, and e with
        // a combining acute.
        writeRow(*terminal, 0, "a\xe2\x82\xac b\xe2\x94\x80 c\xdf\x9b d\xe4\xb8\xad e\xcc\x81", 7);
        const char bytes[] = {'x', '\xC4', '\xCD', '\x01',
                              'y'};  // code page 437: a line, a double line
        terminal->writeCharacters8(bytes, 5, 1, 0);
        terminal->flush();
        terminal->restore();
        std::string shown = pty.output();
        for (unsigned char c : shown) {
            // Every byte sent, escape sequences included, must be ASCII under the C locale.
            ASSERT_LT(c, 0x80) << visible(shown);
        }
        // Through code page 437 and down to ASCII the bytes give 'x', a single line as '-', a
        // double line as '=', 0x01 as '?', then 'y'.
        EXPECT_TRUE(contains(shown, "x-=?y")) << visible(shown);
        if (kWideBuild) {
            // Only the wide build holds these characters in its cells; a box line degrades to '-',
            // other characters and the combining mark to '?'.
            EXPECT_TRUE(contains(shown, "a? b- c? d? e?")) << visible(shown);
            EXPECT_TRUE(contains(shown, "\x1b]2;kez ?\x1b\\")) << visible(shown);
        }
    }
}

// LINES and COLUMNS say nothing about the terminal the console draws on
// (its size comes from the terminal): values the console cannot hold left
// the screen blank.
TEST(TerminalConsoleTest, SizesInTheEnvironmentDoNotStopTheDrawing) {
    // Each value is set for both variables: beyond 16 bits, larger still, overflowing, negative,
    // zero and not a number. The size must still come from the 40x10 pseudo-terminal.
    for (const char* value : {"32768", "65616", "99999999999", "-5", "0", "many"}) {
        EnvironmentValue columns("COLUMNS", value);
        EnvironmentValue lines("LINES", value);
        PseudoTerminal pty(40, 10);
        auto terminal = open(pty);
        ASSERT_NE(terminal, nullptr);
        writeRow(*terminal, 2, "drawn", 7);
        terminal->flush();
        EXPECT_TRUE(contains(pty.output(), "drawn")) << value;
        EXPECT_EQ(terminal->largestWindowSize().columns, 40) << value;
    }
}

// The largest window size is the terminal's 20x5. A 30x8 buffer is accepted, but a window that
// large is refused, so only columns 0-19 of rows 0-4 are drawn: "KLMN" sits at columns 20-23 and
// "hidden" on row 6.
TEST(TerminalConsoleTest, ALargerBufferShowsItsTopLeftPart) {
    PseudoTerminal pty(20, 5);
    auto terminal = open(pty);
    ASSERT_NE(terminal, nullptr);
    EXPECT_EQ(terminal->largestWindowSize().columns, 20);
    EXPECT_EQ(terminal->largestWindowSize().rows, 5);
    ASSERT_TRUE(terminal->setBufferSize({30, 8}));
    EXPECT_FALSE(terminal->setWindowRect({0, 0, 29, 7}));  // larger than the terminal
    writeRow(*terminal, 0, "0123456789ABCDEFGHIJKLMNOPQRST", 7);
    writeRow(*terminal, 6, "hidden", 7);
    terminal->flush();
    std::string shown = pty.output();
    EXPECT_TRUE(contains(shown, "0123456789ABCDEFGHIJ"));
    EXPECT_FALSE(contains(shown, "KLMN"));
    EXPECT_FALSE(contains(shown, "hidden"));
}

TEST(TerminalConsoleTest, NoUsableTerminalGivesNoConsole) {
    int fds[2];
    // A pipe end is not a terminal, so opening on it fails and fills the refusal with the
    // no-terminal message.
    ASSERT_EQ(pipe(fds), 0);
    TerminalOptions options;
    options.terminalType = "xterm";
    std::string refusal;
    EXPECT_EQ(openTerminalConsoleOn(fds[0], options, &refusal), nullptr);
    EXPECT_EQ(refusal, kNoTerminalMessage);
    close(fds[0]);
    close(fds[1]);
    PseudoTerminal pty(80, 24);
    options.handleSignals = false;
    // A usable descriptor with the dumb type, or with no type at all, is refused with the same
    // message.
    for (const char* type : {"dumb", ""}) {
        options.terminalType = type;
        EXPECT_EQ(openTerminalConsoleOn(pty.slave(), options, &refusal), nullptr) << type;
        EXPECT_EQ(refusal, kNoTerminalMessage) << type;
    }
}

// A type this system has no description of is shown through a common one;
// only when none of those is here either is it refused, by name.
TEST(TerminalConsoleTest, UnknownTerminalTypeFallsBackOrIsNamed) {
    PseudoTerminal pty(80, 24);
    TerminalOptions options;
    options.handleSignals = false;
    options.terminalType = "xterm-no-such-terminal";
    // Starting from "unset" shows that a successful open writes an empty refusal.
    std::string refusal = "unset";
    auto terminal = openTerminalConsoleOn(pty.slave(), options, &refusal);
    ASSERT_NE(terminal, nullptr);
    EXPECT_EQ(refusal, "");
    terminal->restore();
    terminal.reset();

    // A null-terminated list of fallback types, none of which exists here, so the open must fail.
    const char* const nothingToFallBackOn[] = {"no-such-either", nullptr};
    options.fallbackTypes = nothingToFallBackOn;
    options.terminalType = "xterm-\x1b]2;evil\x07";
    EXPECT_EQ(openTerminalConsoleOn(pty.slave(), options, &refusal), nullptr);
    std::string expected = kWideBuild ? "kez" : "kez8";
    // The message names the program by build and quotes the type with the escape and bell turned
    // into '?'.
    EXPECT_EQ(refusal, expected + ": unknown terminal type 'xterm-?]2;evil?'\n");
}

// Runs `body` in a child process on the pseudo-terminal with the console
// owning the signals, as the program's console does; returns its pid.
pid_t runChild(PseudoTerminal& pty, const std::function<void(TerminalConsole&)>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        // The alarm ends a child that hangs, so the test cannot wait for ever.
        alarm(30);
        // The child drops its copy of the master, so that when the parent closes its own copy the
        // slave really loses its terminal.
        close(pty.master());
        TerminalOptions options;
        options.terminalType = "xterm-256color";
        auto terminal = openTerminalConsoleOn(pty.slave(), options);
        if (terminal == nullptr) {
            _exit(99);
        }
        // Installed globally so readKey and readKeyOrResize in the body read through this console.
        setConsole(terminal.get());
        body(*terminal);
        terminal->restore();
        // _exit leaves without running the test framework's exit handlers or destructors inherited
        // from the parent.
        _exit(0);
    }
    return pid;
}

// A death by signal is mapped to 1000 + the signal number, which keeps it apart from an exit
// status of 128 + the signal chosen by the console's handler.
int exitCodeOf(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) {
        return 1000 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}

// Reads the terminal until `marker` arrived (or a few seconds passed).
std::string outputUntil(PseudoTerminal& pty, const std::string& marker) {
    std::string seen;
    // At most 100 reads of pty.output(50), stopping as soon as the marker has arrived.
    for (int k = 0; k < 100 && !contains(seen, marker); ++k) {
        seen += pty.output(50);
    }
    return seen;
}

// The row is only buffered; readKey sends it and then blocks for a key, which is where the signals
// arrive.
void drawAndWait(TerminalConsole& terminal) {
    writeRow(terminal, 0, "drawn", 0x1F);
    readKey();
}

TEST(TerminalConsoleSignalTest, TerminatingSignalsRestoreTheTerminalAndExit) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        PseudoTerminal pty(40, 10);
        pid_t child = runChild(pty, drawAndWait);
        ASSERT_TRUE(contains(outputUntil(pty, "drawn"), kEnterAlternate));
        kill(child, signal);
        // The handler restores the terminal and exits with 128 + the signal; a death by the signal
        // itself would show as 1000 + the signal.
        EXPECT_EQ(exitCodeOf(child), 128 + signal) << signal;
        EXPECT_TRUE(contains(outputUntil(pty, kLeaveAlternate), kLeaveAlternate)) << signal;
    }
}

// The child sits in pause(), not in a console read, and the handler still ends the run with 128 +
// SIGINT = 130.
TEST(TerminalConsoleSignalTest, ASignalWhileBusyEndsTheRunAtOnce) {
    PseudoTerminal pty(40, 10);
    pid_t child = runChild(pty, [](TerminalConsole& terminal) {
        writeRow(terminal, 0, "busy", 0x1F);
        terminal.flush();
        for (;;) {
            pause();
        }
    });
    ASSERT_TRUE(contains(outputUntil(pty, "busy"), kEnterAlternate));
    kill(child, SIGINT);
    EXPECT_EQ(exitCodeOf(child), 130);
    EXPECT_TRUE(contains(outputUntil(pty, kLeaveAlternate), kLeaveAlternate));
}

TEST(TerminalConsoleSignalTest, ASignalThatEndsTheRunRemovesTheFileNamedForIt) {
    struct Case {
        int signal;
        bool waitingForKey;  // else busy
    };
    // The file is removed whether the signal arrives during a key read or while the child is busy.
    for (Case c : {Case{SIGTERM, false}, Case{SIGHUP, false}, Case{SIGINT, true}}) {
        TempDir dir;
        dir.write("kez.ini.new", "half written");
        std::string path = dir.file("kez.ini.new");
        PseudoTerminal pty(40, 10);
        pid_t child = runChild(pty, [&](TerminalConsole& terminal) {
            // Registers the half-written file so the signal handler deletes it before exiting.
            setFileRemovedOnSignal(path.c_str());
            writeRow(terminal, 0, "saving", 0x1F);
            if (c.waitingForKey) {
                readKey();
            }
            terminal.flush();
            for (;;) {
                pause();
            }
        });
        ASSERT_TRUE(contains(outputUntil(pty, "saving"), "saving"));
        kill(child, c.signal);
        EXPECT_EQ(exitCodeOf(child), 128 + c.signal);
        EXPECT_FALSE(dir.exists("kez.ini.new")) << c.signal;
    }
}

// abort() (a failed assertion, an exception that nothing caught) gives the
// terminal back before the program ends by the signal.
TEST(TerminalConsoleSignalTest, AnAbortRestoresTheTerminal) {
    PseudoTerminal pty(40, 10);
    termios before{};
    ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
    pid_t child = runChild(pty, [](TerminalConsole& terminal) {
        // A zero core limit keeps the abort from writing a core file.
        struct rlimit noCore {};
        setrlimit(RLIMIT_CORE, &noCore);
        writeRow(terminal, 0, "aborting", 0x1F);
        terminal.flush();
        std::abort();
    });
    std::string shown = outputUntil(pty, kLeaveAlternate);
    EXPECT_TRUE(contains(shown, kLeaveAlternate)) << visible(shown);
    // The abort path also turns bracketed paste off (mode 2004) and gives back the terminal modes,
    // while the child still dies by SIGABRT.
    EXPECT_TRUE(contains(shown, "\x1b[?2004l")) << visible(shown);
    EXPECT_EQ(exitCodeOf(child), 1000 + SIGABRT);
    termios after{};
    ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
    EXPECT_TRUE(sameModes(before, after));
}

TEST(TerminalConsoleSignalTest, SuspendRestoresAndResumeRedrawsEverything) {
    PseudoTerminal pty(40, 10);
    pid_t child = runChild(pty, [](TerminalConsole& terminal) {
        writeRow(terminal, 3, "still here", 0x1F);
        while (readKey() != 'q') {
        }
    });
    ASSERT_TRUE(contains(outputUntil(pty, "still here"), "still here"));
    kill(child, SIGTSTP);
    int status = 0;
    // WUNTRACED lets waitpid report the stop instead of waiting for an exit.
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    EXPECT_TRUE(WIFSTOPPED(status));
    // The handler leaves the alternate screen before the process stops.
    EXPECT_TRUE(contains(outputUntil(pty, kLeaveAlternate), kLeaveAlternate));
    kill(child, SIGCONT);
    std::string resumed = outputUntil(pty, "still here");
    // On SIGCONT the whole screen is sent again, including rows that did not change, since the
    // terminal showed something else meanwhile.
    EXPECT_TRUE(contains(resumed, kEnterAlternate));
    EXPECT_TRUE(contains(resumed, "still here"));
    pty.type("q");
    EXPECT_EQ(exitCodeOf(child), 0);
}

TEST(TerminalConsoleSignalTest, AResizeIsRedrawnAndReported) {
    PseudoTerminal pty(40, 10);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    // The child reports through a pipe because its values live in another process.
    pid_t child = runChild(pty, [&report](TerminalConsole& terminal) {
        writeRow(terminal, 0, "before", 0x07);
        int code = readKeyOrResize();
        ConsoleSize largest = terminal.largestWindowSize();
        int values[3] = {code, largest.columns, largest.rows};
        ssize_t written = write(report[1], values, sizeof values);
        (void)written;
    });
    // With the parent's write end closed, the read below returns short rather than blocking if the
    // child ends without writing.
    close(report[1]);
    ASSERT_TRUE(contains(outputUntil(pty, "before"), "before"));
    pty.resize(60, 20);
    // The pseudo-terminal is resized first, so the console reads 60x20 when the signal arrives.
    kill(child, SIGWINCH);
    // Redrawn at once, before any key.
    EXPECT_TRUE(contains(outputUntil(pty, "before"), "before"));
    int values[3] = {0, 0, 0};
    ASSERT_EQ(read(report[0], values, sizeof values), static_cast<ssize_t>(sizeof values));
    close(report[0]);
    EXPECT_EQ(values[0], kResizeEvent);
    EXPECT_EQ(values[1], 60);
    EXPECT_EQ(values[2], 20);
    EXPECT_EQ(exitCodeOf(child), 0);
}

TEST(TerminalConsoleSignalTest, ALostTerminalEndsTheRun) {
    PseudoTerminal pty(40, 10);
    pid_t child = runChild(pty, drawAndWait);
    ASSERT_TRUE(contains(outputUntil(pty, "drawn"), "drawn"));
    // Closing the only remaining master ends the child's terminal; the console exits with its
    // lost-terminal code rather than hanging in the read.
    pty.closeMaster();
    EXPECT_EQ(exitCodeOf(child), kTerminalLostExitCode);
}

TEST(TerminalConsoleSignalTest, WithoutAControllingTerminalThereIsNoConsole) {
    pid_t child = fork();
    if (child == 0) {
        // After setsid the child has no controlling terminal, so startTerminalConsole must refuse
        // with the no-terminal message. The exit status is 0 only in that case.
        setsid();
        std::string refusal;
        bool started = startTerminalConsole(false, refusal);
        _exit(!started && refusal == kNoTerminalMessage ? 0 : 1);
    }
    EXPECT_EQ(exitCodeOf(child), 0);
}

}  // namespace
