// The interactive program on the in-memory console: scripted keys, the
// screen read back at every key the program waits for.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "app/compare_run.h"
#include "app/program_flow.h"
#include "platform/console/keyboard.h"
#include "platform/console/memory_console.h"
#include "screen/match_marks.h"
#include "settings/settings_block.h"
#include "support/program_runner.h"
#include "support/program_state.h"
#include "support/pseudo_terminal.h"
#include "support/recording_console.h"
#include "support/test_files.h"

namespace {

class InteractiveTest : public ::testing::Test {
  protected:
    void SetUp() override { environment.programDirectory = toName(dir.path() + "/"); }
    void TearDown() override {
        setConsole(nullptr);
        resetAllProgramState();
    }

    int run(ScreenRecordingConsole& screen, const std::vector<std::string>& words) {
        return runProgramInProcess(&screen, filesIn(dir, words), environment);
    }

    // Writes made while handling the key read at index k.
    static long writesFor(const ScreenRecordingConsole& screen, size_t k) {
        return screen.writesBefore[k + 1] - screen.writesBefore[k];
    }

    TempDir dir;
    RunEnvironment environment;  // the program directory is the test's own
};

std::string lines(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) {
        text += item + "\n";
    }
    return text;
}

// Stands for an allocation of a standard container failing anywhere in the
// run (the cell buffers, the character highlight).
void failAnAllocation(const CompareRun&) {
    throw std::bad_alloc();
}

// The same once the first screen is up and a key was read.
void failAnAllocationLater(const CompareRun&) {
    static int turns = 0;
    if (++turns > 1) {
        throw std::bad_alloc();
    }
}

TEST_F(InteractiveTest, AnAllocationFailureInAContainerEndsWithOutOfMemory) {
    dir.write("left", "a\n");
    dir.write("right", "b\n");
    environment.observer = failAnAllocation;
    ScreenRecordingConsole screen(80, 25);
    testing::internal::CaptureStdout();
    int code = run(screen, {"left", "right"});
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 3);
    EXPECT_EQ(output, "\nOut of memory\n");
}

// The same on a real terminal: the terminal is given back before the
// sentence, not left raw on the alternate screen.
TEST_F(InteractiveTest, AnAllocationFailureGivesTheTerminalBackFirst) {
    dir.write("left", "a\n");
    dir.write("right", "b\n");
    PseudoTerminal pty(80, 25);
    termios before{};
    ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
    std::vector<std::string> arguments = filesIn(dir, {"left", "right"});
    pid_t child = fork();
    if (child == 0) {
        alarm(30);
        setsid();
        ioctl(pty.slave(), TIOCSCTTY, 0);
        dup2(pty.slave(), STDOUT_FILENO);
        close(pty.master());
        setenv("TERM", "xterm-256color", 1);
        environment.observer = failAnAllocationLater;
        _exit(runProgramInProcess(nullptr, arguments, environment));
    }
    std::string shown;
    for (int k = 0; k < 100 && shown.find("\x1b[?1049h") == std::string::npos; ++k) {
        shown += pty.output(50);
    }
    pty.type("j");
    for (int k = 0; k < 100 && shown.find("Out of memory") == std::string::npos; ++k) {
        shown += pty.output(50);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    size_t left = shown.find("\x1b[?1049l");
    ASSERT_NE(left, std::string::npos);
    EXPECT_LT(left, shown.find("Out of memory"));
    termios after{};
    ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
}

TEST_F(InteractiveTest, WorkedExampleOnScreenAndQuit) {
    dir.write("left", lines({"a", "b", "c", "d", "e"}));
    dir.write("right", lines({"a", "p", "q", "b", "c", "d", "e"}));
    ScreenRecordingConsole screen(80, 25);
    screen.pushCharacter('q');
    EXPECT_EQ(run(screen, {"left", "right"}), 1);
    ASSERT_GE(screen.screens.size(), 1u);
    const MemoryConsole& first = screen.screens[0];
    // Stacked panes: the upper shows the left file, the lower the right one.
    EXPECT_EQ(textColumns(first.rowText(1), 1, 4), "1 a ");
    // One-digit numbers: the number column is two wide, and an absent line's
    // hyphen takes its last position.
    EXPECT_EQ(textColumns(first.rowText(2), 1, 4), " -  ");
    EXPECT_EQ(textColumns(first.rowText(3), 1, 4), " -  ");
    EXPECT_EQ(textColumns(first.rowText(4), 1, 4), "2 b ");
    EXPECT_EQ(textColumns(first.rowText(12), 1, 4), "1 a ");
    EXPECT_EQ(textColumns(first.rowText(13), 1, 4), "2 p ");
    EXPECT_EQ(textColumns(first.rowText(15), 1, 4), "4 b ");
    EXPECT_EQ(first.attributeAt(12, 3), builtInSettings().colourWords[colourIdentical]);
    EXPECT_EQ(first.attributeAt(13, 3), builtInSettings().colourWords[colourDiffering]);
    EXPECT_EQ(first.titleText().rfind("Varnel's File Compare 3.8   - ", 0), 0u);
    // At exit the screen is cleared to grey on black.
    EXPECT_EQ(screen.attributeAt(0, 0), 7);
    EXPECT_EQ(screen.exhaustedReads(), 0);
}

TEST_F(InteractiveTest, JumpsBetweenDifferences) {
    std::vector<std::string> left, right;
    for (int k = 1; k <= 60; ++k) {
        left.push_back("line " + std::to_string(k));
        right.push_back(k % 20 == 0 ? "changed " + std::to_string(k) : "line " + std::to_string(k));
    }
    dir.write("left", lines(left));
    dir.write("right", lines(right));
    ScreenRecordingConsole screen(80, 25);
    for (char key : {' ', ' ', '-', '+'}) {
        screen.pushCharacter(static_cast<char16_t>(key));
    }
    screen.pushVirtualKey(27);
    EXPECT_EQ(run(screen, {"left", "right"}), 1);
    ASSERT_EQ(screen.screens.size(), 5u);
    // Each difference comes into view with three rows of context above it.
    auto number = [&](size_t k, int row) {
        return textColumns(screen.screens[k].rowText(row), 1, 3);
    };
    EXPECT_EQ(number(0, 1), " 1 ");
    const char* const differences[] = {"20 ", "40 ", "20 ", "40 "};
    for (size_t k = 1; k < 5; ++k) {
        EXPECT_EQ(number(k, 4), differences[k - 1]) << "screen " << k;
        EXPECT_EQ(std::stoi(number(k, 1)), std::stoi(differences[k - 1]) - 3) << "screen " << k;
    }
}

// The o key switches the code page of legacy files. In kez a widened file
// then reads as other characters (E9 is Theta in 437, e-acute in
// Windows-1252): the files are decoded and aligned again, and the top row
// keeps its line. kez8 compares bytes and only draws again.
TEST_F(InteractiveTest, CharacterSetSwitchDecodesAgainAndKeepsTheTopLine) {
    std::vector<std::string> utf8Items;
    std::vector<std::string> legacyItems;
    for (int k = 1; k <= 80; ++k) {
        utf8Items.push_back("caf\xC3\xA9 " + std::to_string(k));
        legacyItems.push_back("caf\xE9 " + std::to_string(k));
    }
    dir.write("utf8", lines(utf8Items));
    legacyItems[59] = "changed";
    legacyItems.insert(legacyItems.begin(), {"new", "new", "new", "new", "new", "new", "new"});
    dir.write("legacy", lines(legacyItems));
    ScreenRecordingConsole screen(80, 25);
    for (int k = 0; k < 4; ++k) {
        screen.pushVirtualKey(34);  // page down
    }
    screen.pushCharacter('o');
    screen.pushCharacter('o');
    screen.pushVirtualKey(27);
    EXPECT_EQ(run(screen, {"utf8", "legacy"}), 1);
    ASSERT_EQ(screen.screens.size(), 7u);
    auto topLine = [&](size_t k) { return textColumns(screen.screens[k].rowText(1), 1, 3); };
    std::string before = topLine(4);
    ASSERT_NE(before.substr(0, 2), "  ");
    // The UTF-8 file shows its characters under both sets.
    EXPECT_EQ(textColumns(screen.screens[4].rowText(1), 4, 4), "caf\u00E9");
    EXPECT_EQ(textColumns(screen.screens[5].rowText(1), 4, 4), "caf\u00E9");
    EXPECT_EQ(topLine(5), before);
    EXPECT_EQ(topLine(6), before);
    if (kWideBuild) {
        // The legacy file reads through 437, then through Windows-1252, where
        // its lines equal the UTF-8 file's: the two panes now show the same.
        EXPECT_NE(screen.screens[4].rowText(12).find("caf\u0398"), std::string::npos);
        EXPECT_NE(screen.screens[5].rowText(12).find("caf\u00E9"), std::string::npos);
        EXPECT_EQ(textColumns(screen.screens[5].rowText(1), 4, 10),
                  textColumns(screen.screens[5].rowText(12), 4, 10));
    }
}

// h opens hex mode at the record holding the first byte of the top line as
// the file stores it, for every encoding, and h again returns to that line.
TEST_F(InteractiveTest, HexModeOpensAtTheStoredOffsetOfTheTopLine) {
    struct Case {
        const char* what;
        std::string prefix;  // mark or signature
        bool utf16;
        std::string text;  // one line's text after its number, UTF-8
        bool legacy;       // the text is bytes of an 8-bit file
    };
    const Case cases[] = {
        {"UTF-8 with the signature", "\xEF\xBB\xBF", false, " 中文字符测试", false},
        {"UTF-8 without the signature", "", false, " 中文字符测试", false},
        {"UTF-16 with the mark", "\xFF\xFE", true, " 中文字符测试", false},
        {"8-bit text", "", false, " caf\xE9 abcdefghij", true},
        // Fewer hex records than lines: the text row lies past hex mode's
        // last top row.
        {"short lines", "", false, "", false},
    };
    for (const Case& c : cases) {
        if (c.utf16 && !kWideBuild) {
            continue;  // kez8 splits UTF-16 files at bytes, not at characters
        }
        std::string left = c.prefix;
        std::string right = c.prefix;
        std::string firstLine;
        for (int k = 1; k <= 400; ++k) {
            char number[8];
            std::snprintf(number, sizeof number, "%04d", k);
            std::string line = std::string(number) + c.text + "\n";
            std::string changed = k == 301 ? std::string(number) + " changed\n" : line;
            if (c.utf16) {
                line = utf16Bytes(line, false);
                changed = utf16Bytes(changed, false);
            }
            if (k == 1) {
                firstLine = line;
            }
            left += line;
            right += changed;
        }
        dir.write("left", left);
        dir.write("right", right);
        ScreenRecordingConsole screen(80, 25);
        screen.pushCharacter(' ');
        screen.pushCharacter('h');
        screen.pushCharacter('h');
        screen.pushVirtualKey(27);
        EXPECT_EQ(run(screen, {"left", "right"}), 1) << c.what;
        resetAllProgramState();
        environment.programDirectory = toName(dir.path() + "/");
        ASSERT_EQ(screen.screens.size(), 4u) << c.what;
        std::string topLine = textColumns(screen.screens[1].rowText(1), 1, 3);
        unsigned long line = std::stoul(topLine);
        ASSERT_GT(line, 200u) << c.what;
        uint64_t stored = c.prefix.size() + (line - 1) * firstLine.size();
        unsigned long first =
            std::stoul(textColumns(screen.screens[2].rowText(1), 1, 4), nullptr, 16);
        unsigned long second =
            std::stoul(textColumns(screen.screens[2].rowText(2), 1, 4), nullptr, 16);
        EXPECT_LE(first, stored) << c.what;
        EXPECT_LT(stored, second) << c.what;
        EXPECT_EQ(textColumns(screen.screens[3].rowText(1), 1, 3), topLine) << c.what;
        setConsole(nullptr);
    }
}

// Names are UTF-8 on this system: both builds show them with their
// characters in the pane titles and the terminal title.
TEST_F(InteractiveTest, NamesShowTheirCharacters) {
    dir.write("报告.txt", "a\n");
    dir.write("b", "b\n");
    ScreenRecordingConsole screen(80, 25);
    screen.pushVirtualKey(27);
    run(screen, {"报告.txt", "b"});
    ASSERT_GE(screen.screens.size(), 1u);
    const MemoryConsole& first = screen.screens[0];
    int nameAt = static_cast<int>(dir.path().size()) + 2;  // after "/" and the border
    EXPECT_EQ(first.cellText(0, nameAt), "报");
    EXPECT_TRUE(first.wideAt(0, nameAt));
    EXPECT_NE(first.titleText().find("报告.txt"), std::string::npos);
}

TEST_F(InteractiveTest, NothingIsRedrawnWhenNothingChanged) {
    dir.write("left", lines({"a", "b", "c", "d", "e", "f", "g"}));
    dir.write("right", lines({"a", "b", "x", "d", "e", "f", "g"}));
    ScreenRecordingConsole screen(80, 25);
    screen.pushVirtualKey(38);  // up at row 0
    screen.pushVirtualKey(37);  // left at column 0
    screen.pushCharacter('z');  // no command
    screen.pushVirtualKey(40);  // down: redraws
    screen.pushVirtualKey(27);
    run(screen, {"left", "right"});
    ASSERT_EQ(screen.screens.size(), 5u);
    EXPECT_EQ(writesFor(screen, 0), 0);
    EXPECT_EQ(writesFor(screen, 1), 0);
    EXPECT_EQ(writesFor(screen, 2), 0);
    EXPECT_GT(writesFor(screen, 3), 0);
}

TEST_F(InteractiveTest, SimilarFilesShowANoticeUntilAnOptionMakesThemDiffer) {
    dir.write("left", "a  b\nc\n");
    dir.write("right", "a b\nc\n");
    ScreenRecordingConsole screen(80, 25);
    screen.pushVirtualKey(40);  // lays out and compares again
    screen.pushCharacter('w');  // compression off: the files differ
    screen.pushCharacter('q');
    EXPECT_EQ(run(screen, {"-w", "left", "right"}), 1);
    ASSERT_EQ(screen.screens.size(), 3u);
    EXPECT_EQ(textColumns(screen.screens[0].rowText(12), 32, 17), "Files are similar");
    EXPECT_EQ(screen.screens[0].attributeAt(12, 32),
              builtInSettings().colourWords[colourDiffering]);
    EXPECT_EQ(textColumns(screen.screens[1].rowText(12), 32, 17), "Files are similar");
    EXPECT_EQ(textColumns(screen.screens[2].rowText(1), 1, 6), "1 a  b");
}

TEST_F(InteractiveTest, IdenticalFilesWaitForOneKeyAndReturnZero) {
    dir.write("left", "same\n");
    dir.write("right", "same\n");
    ScreenRecordingConsole screen(80, 25);
    screen.pushResize(100, 30);  // a resize is no key
    screen.pushCharacter('z');
    EXPECT_EQ(run(screen, {"left", "right"}), 0);
    EXPECT_EQ(screen.pendingInput(), 0u);
    EXPECT_EQ(screen.exhaustedReads(), 0);
}

TEST_F(InteractiveTest, MissingSecondFileIsALoadError) {
    dir.write("left", "x\n");
    ScreenRecordingConsole screen(80, 25);
    EXPECT_EQ(run(screen, {"left", "nothing"}), 2);
    EXPECT_TRUE(screen.screens.empty());
}

TEST_F(InteractiveTest, PersistentModeEndToEnd) {
    dir.write("kez.ini", "");  // a portable copy beside the program
    dir.write("left", "Abc\nx\n");
    dir.write("right", "abc\ny\n");
    {
        ScreenRecordingConsole screen(80, 25);
        screen.pushCharacter('c');
        screen.pushCharacter('q');
        run(screen, {"-p", "left", "right"});
    }
    std::string saved = dir.read("kez.ini");
    ASSERT_EQ(saved.size(), 88u);
    EXPECT_EQ(saved[14], 1);  // persistentMode
    EXPECT_EQ(saved[20], 1);  // ignoreCase

    // The next run starts in the saved state, and without a change nothing is written.
    dir.write("kez.ini", saved);
    {
        ScreenRecordingConsole screen(80, 25);
        screen.pushCharacter('q');
        run(screen, {"left", "right"});
        EXPECT_EQ(screen.screens[0].attributeAt(23, 10),
                  builtInSettings().colourWords[colourDiffering]);
        EXPECT_EQ(textColumns(screen.screens[0].rowText(23), 0, 2), " P");
    }
    EXPECT_EQ(dir.read("kez.ini"), saved);

    // p with persistent mode on writes the colour form at once.
    {
        ScreenRecordingConsole screen(80, 25);
        screen.pushCharacter('p');
        screen.pushCharacter('q');
        run(screen, {"left", "right"});
        EXPECT_EQ(textColumns(screen.screens[1].rowText(23), 0, 2), "  ");
    }
    EXPECT_EQ(dir.read("kez.ini").size(), 14u);
}

// Saving the colours keeps what a stored whole block holds besides them:
// persistent mode and the options it stored, or (without persistent mode)
// the options of a stored block.
TEST_F(InteractiveTest, ColourSetupSaveKeepsTheStoredOptions) {
    dir.write("kez.ini", "");  // a portable copy beside the program
    dir.write("left", "Abc\nx\n");
    dir.write("right", "abc\ny\n");
    auto runWith = [&](const std::vector<int>& keys, const std::vector<std::string>& words) {
        ScreenRecordingConsole screen(80, 25);
        for (int key : keys) {
            screen.pushKeyCode(key);
        }
        run(screen, words);
    };
    constexpr int kAltF10 = 1401;
    runWith({'q'}, {"-p", "-c", "-w", "left", "right"});
    std::string stored = dir.read("kez.ini");
    ASSERT_EQ(stored.size(), 88u);

    // Enter without a change, and with one: the whole block stays.
    runWith({kAltF10, 13, 'q'}, {"left", "right"});
    EXPECT_EQ(dir.read("kez.ini"), stored);
    runWith({kAltF10, 'F', 13, 'q'}, {"left", "right"});
    std::string saved = dir.read("kez.ini");
    ASSERT_EQ(saved.size(), 88u);
    EXPECT_NE(saved[2], stored[2]);                  // the frame colour
    EXPECT_EQ(saved.substr(14), stored.substr(14));  // persistent mode, c and w

    // Without persistent mode a stored block keeps its options as well; the
    // options of this run are not stored.
    std::string options = saved;
    options[14] = 0;  // persistentMode
    dir.write("kez.ini", options);
    runWith({kAltF10, 'F', 13, 'q'}, {"-e", "left", "right"});
    saved = dir.read("kez.ini");
    ASSERT_EQ(saved.size(), 88u);
    EXPECT_NE(saved[2], options[2]);
    EXPECT_EQ(saved.substr(14), options.substr(14));
}

TEST_F(InteractiveTest, TerminalResizeLaysTheScreenOutAgain) {
    dir.write("left", lines({"a", "b", "c"}));
    dir.write("right", lines({"a", "x", "c"}));
    ScreenRecordingConsole screen(80, 25);
    screen.pushResize(100, 30);
    screen.pushCharacter('q');
    run(screen, {"-v", "left", "right"});
    ASSERT_EQ(screen.screens.size(), 2u);
    const MemoryConsole& after = screen.screens[1];
    EXPECT_EQ(after.bufferSize().columns, 100);
    EXPECT_EQ(after.bufferSize().rows, 30);
    EXPECT_EQ(textColumns(after.rowText(27), 0, 9), " TOGGLES ");
}

TEST_F(InteractiveTest, ResizeDuringTheHelpIsFollowedAfterIt) {
    dir.write("left", lines({"a", "b", "c"}));
    dir.write("right", lines({"a", "x", "c"}));
    ScreenRecordingConsole screen(80, 25);
    screen.pushVirtualKey(112);  // F1
    screen.pushResize(100, 30);
    screen.pushVirtualKey(27);  // leaves the help
    screen.pushCharacter('q');
    run(screen, {"-v", "left", "right"});
    const MemoryConsole& last = screen.screens.back();
    EXPECT_EQ(last.bufferSize().columns, 100);
    EXPECT_EQ(textColumns(last.rowText(27), 0, 9), " TOGGLES ");
}

TEST_F(InteractiveTest, EverySizeAndCommandStaysInsideTheBuffer) {
    std::string left, right;
    for (int k = 0; k < 40; ++k) {
        left += "line\t" + std::to_string(k) + "\n";
        right += (k % 7 ? "line\t" : "LINE  ") + std::to_string(k) + "\n";
    }
    dir.write("left", left);
    dir.write("right", right);
    const int sizes[][2] = {{1, 1}, {2, 2}, {20, 5}, {5, 20}, {80, 3}, {400, 200}, {81, 26}};
    ScreenRecordingConsole screen(80, 25);
    for (const auto& size : sizes) {
        screen.pushResize(size[0], size[1]);
        for (char16_t key :
             {u' ', u'm', u's', u'h', u'-', u'l', u'd', u'm', u'h', u'e', u'w', u'c', u't', u'o'}) {
            screen.pushCharacter(key);
        }
        for (uint16_t key : {33, 34, 35, 36, 37, 38, 39, 40, 118, 119, 120}) {
            screen.pushVirtualKey(key);
        }
    }
    screen.pushCharacter('q');
    EXPECT_EQ(run(screen, {"left", "right"}), 1);
    EXPECT_EQ(screen.outsideWrites(), 0);
    EXPECT_EQ(screen.exhaustedReads(), 0);
}

// --- Positions and counts on terminals of every size ------------------------

// A console as a terminal of that size reports it: cells of 8 x 16 pixels,
// the work area being the terminal itself (a console of fewer than 25 rows
// otherwise takes its largest size from a monitor's pixels).
void likeATerminal(MemoryConsole& screen) {
    ConsoleSize size = screen.bufferSize();
    PixelRect cells{0, 0, 8 * size.columns, 16 * size.rows};
    screen.setWindowPixels(cells);
    screen.setClientPixels(cells);
    screen.setMonitorWorkArea(cells);
    screen.setPrimaryWorkArea(cells);
}

// The first row of the screen whose text holds `text`, or -1.
int rowHolding(const MemoryConsole& screen, const std::string& text) {
    for (int row = 0; row < screen.bufferSize().rows; ++row) {
        if (screen.rowText(row).find(text) != std::string::npos) {
            return row;
        }
    }
    return -1;
}

// Bytes 0123456789ABCDEF repeated, `size` of them; the last one changed when
// `last` is given.
std::string hexPattern(size_t size, char last = 0) {
    std::string bytes;
    for (size_t k = 0; k < size; ++k) {
        bytes += "0123456789ABCDEF"[k % 16];
    }
    if (last != 0) {
        bytes.back() = last;
    }
    return bytes;
}

TEST_F(InteractiveTest, LineNumbersFitTheLargestNumberOfEitherFile) {
    // The last row holds only left line 7; the right file has 105 lines.
    std::vector<std::string> left, right;
    for (int k = 1; k <= 105; ++k) {
        right.push_back("r" + std::to_string(k));
    }
    left = {"r1", "r2", "r3", "r4", "r5", "r105", "left only"};
    dir.write("left", lines(left));
    dir.write("right", lines(right));
    ScreenRecordingConsole screen(80, 25);
    screen.pushVirtualKey(35);  // End
    screen.pushCharacter('q');
    run(screen, {"left", "right"});
    ASSERT_EQ(screen.screens.size(), 2u);
    const MemoryConsole& end = screen.screens[1];
    int row = rowHolding(end, "│103 ");
    ASSERT_GT(row, 11) << end.rowText(12);
    EXPECT_EQ(textColumns(end.rowText(row), 1, 9), "103 r103 ");
    // The missing right line of the last row keeps its hyphen.
    EXPECT_EQ(textColumns(end.rowText(row + 3), 1, 4), "  - ");
    int last = rowHolding(end, "left only");
    ASSERT_GT(last, 0);
    EXPECT_EQ(textColumns(end.rowText(last), 1, 14), "  7 left only ");
}

TEST_F(InteractiveTest, SmallTerminalIsLaidOutForItsSize) {
    dir.write("left", lines({"a", "b", "c"}));
    dir.write("right", lines({"a", "x", "c"}));
    for (bool sideBySide : {false, true}) {
        SCOPED_TRACE(sideBySide);
        ScreenRecordingConsole screen(40, 10);
        likeATerminal(screen);
        screen.pushCharacter('t');   // no taller than the terminal
        screen.pushVirtualKey(118);  // F7: the terminal is the largest size
        screen.pushCharacter('q');
        std::vector<std::string> words = {"left", "right"};
        if (sideBySide) {
            words.insert(words.begin(), "-v");
        }
        run(screen, words);
        ASSERT_EQ(screen.screens.size(), 3u);
        for (const MemoryConsole& shown : screen.screens) {
            EXPECT_EQ(shown.bufferSize().columns, 40);
            EXPECT_EQ(shown.bufferSize().rows, 10);
            EXPECT_EQ(textColumns(shown.rowText(7), 0, 9), " TOGGLES ");
            EXPECT_EQ(textColumns(shown.rowText(8), 10, 14), "Case sensitive");
            EXPECT_EQ(textColumns(shown.rowText(9), 2, 5), "SPACE");
            std::string top = shown.rowText(0);
            size_t leftTitle = top.find("/left");
            EXPECT_NE(leftTitle, std::string::npos) << top;
            if (sideBySide) {
                EXPECT_NE(top.find("/right", leftTitle), std::string::npos) << top;
                EXPECT_EQ(textColumns(shown.rowText(1), 21, 3), "1 a");
            } else {
                EXPECT_NE(shown.rowText(3).find("/right"), std::string::npos);
                EXPECT_EQ(textColumns(shown.rowText(4), 1, 3), "1 a");
            }
            EXPECT_EQ(textColumns(shown.rowText(1), 1, 3), "1 a");
        }
        EXPECT_EQ(screen.outsideWrites(), 0);
    }
}

TEST_F(InteractiveTest, SimilarNoticeStaysInsideOnePane) {
    dir.write("left", "a  b\nc\n");
    dir.write("right", "a b\nc\n");
    const struct {
        int columns, rows;
        bool sideBySide;
        int row, column;
        const char* shown;
    } cases[] = {
        {80, 25, false, 12, 32, "Files are similar"},  // where it always was
        {80, 25, true, 12, 22, "Files are similar"},   // not across the divider
        {200, 60, true, 30, 82, "Files are similar"},
        {40, 10, false, 5, 12, "Files are similar"},
        {40, 10, true, 5, 2, "Files are similar"},
        {24, 8, true, 3, 1, "Files are "},  // cut to the pane's width
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows) +
                     (c.sideBySide ? " side by side" : " stacked"));
        ScreenRecordingConsole screen(c.columns, c.rows);
        likeATerminal(screen);
        screen.pushCharacter('q');
        std::vector<std::string> words = {"-w", "left", "right"};
        if (c.sideBySide) {
            words.insert(words.begin(), "-v");
        }
        run(screen, words);
        ASSERT_EQ(screen.screens.size(), 1u);
        const MemoryConsole& shown = screen.screens[0];
        std::string text = c.shown;
        int length = static_cast<int>(text.size());
        EXPECT_EQ(textColumns(shown.rowText(c.row), c.column, length), text);
        EXPECT_EQ(shown.attributeAt(c.row, c.column),
                  builtInSettings().colourWords[colourDiffering]);
        // Inside a pane: blank content cells or the pane's own border around it.
        std::string before = textColumns(shown.rowText(c.row), c.column - 1, 1);
        std::string after = textColumns(shown.rowText(c.row), c.column + length, 1);
        EXPECT_TRUE(before == " " || before == "│") << before;
        EXPECT_TRUE(after == " " || after == "│") << after;
    }
}

TEST_F(InteractiveTest, WaitNoticeStaysInsideOnePane) {
    std::string left, right;
    for (int k = 0; k < 20000; ++k) {
        left += "line " + std::to_string(k) + "\n";
        right += (k % 100 ? "line " : "LINE ") + std::to_string(k) + "\n";
    }
    dir.write("left", left);
    dir.write("right", right);
    const struct {
        int columns, rows;
        bool sideBySide;
        int row, column;
        const char* shown;
    } cases[] = {
        {80, 25, false, 8, 9, "Wait for Comparison"},
        {40, 10, false, 4, 9, "Wait for Comparison"},  // not on the lower pane's title
        {40, 10, true, 3, 1, "Wait for Compariso"},    // cut to the pane's width
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        ScreenRecordingConsole screen(c.columns, c.rows);
        likeATerminal(screen);
        screen.pushCharacter('q');
        std::vector<std::string> words = {"left", "right"};
        if (c.sideBySide) {
            words.insert(words.begin(), "-v");
        }
        run(screen, words);
        ASSERT_EQ(screen.flushed.size(), 1u);
        const MemoryConsole& shown = screen.flushed[0];
        std::string text = c.shown;
        EXPECT_EQ(textColumns(shown.rowText(c.row), c.column, static_cast<int>(text.size())), text);
        EXPECT_EQ(shown.attributeAt(c.row, c.column),
                  builtInSettings().colourWords[colourDiffering]);
    }
}

TEST_F(InteractiveTest, HexOffsetsOfLargeFilesKeepTheirBlank) {
    // 70000 bytes: five offset digits in a 40-column pane of 8-byte records.
    dir.write("left", hexPattern(70000));
    dir.write("right", hexPattern(70000, 'x'));
    ScreenRecordingConsole screen(80, 25);
    screen.pushVirtualKey(35);  // End: offset 0x11148 on top
    screen.pushCharacter('q');
    run(screen, {"-v", "-h", "left", "right"});
    ASSERT_EQ(screen.screens.size(), 2u);
    const std::string top = screen.screens[1].rowText(1);
    EXPECT_EQ(textColumns(top, 1, 38), "11148 38 39 41 42 43 44 45 46 89ABCDEF");
    EXPECT_EQ(textColumns(top, 41, 6), "11148 ");
}

// The offset of the top row in hex mode, as its number column shows it.
std::string topOffset(const MemoryConsole& screen, int digits) {
    return textColumns(screen.rowText(1), 1, digits);
}

TEST_F(InteractiveTest, PaneSwitchInHexModeKeepsTheByteOffset) {
    const struct {
        const char* name;
        int columns, rows;
        bool utf16;
        int digits;
        std::vector<uint16_t> keys;  // to the first position
        const char* offsets[3];      // side by side, stacked, side by side again
    } cases[] = {
        // 16-byte records side by side, 48-byte records stacked: 55 rows down.
        {"8-bit, 200 columns", 200, 60, false, 4, {34, 40}, {"0370", "0360", "0360"}},
        // UTF-16: 8-byte records side by side, 24-byte records stacked: 95 down.
        {"UTF-16, 80 columns", 80, 25, true, 3, {34, 34, 34, 34, 34}, {"2F8", "2E8", "2E8"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.utf16 && !kWideBuild) {
            continue;  // kez8 reads every file as 8-bit text
        }
        size_t size = c.utf16 ? 3000 : 30000;
        std::string bytes = hexPattern(size);
        if (c.utf16) {
            bytes[0] = '\xff';
            bytes[1] = '\xfe';
            for (size_t k = 3; k < size; k += 2) {
                bytes[k] = 0;
            }
        }
        dir.write("left", bytes);
        bytes.back() = 'x';
        dir.write("right", bytes);
        ScreenRecordingConsole screen(c.columns, c.rows);
        for (uint16_t key : c.keys) {
            screen.pushVirtualKey(key);
        }
        screen.pushCharacter('s');
        screen.pushCharacter('s');
        screen.pushCharacter('q');
        run(screen, {"-v", "-h", "left", "right"});
        ASSERT_EQ(screen.screens.size(), c.keys.size() + 3);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(topOffset(screen.screens[c.keys.size() + k], c.digits), c.offsets[k]) << k;
        }
    }
}

TEST_F(InteractiveTest, TerminalResizeInHexModeKeepsTheByteOffset) {
    dir.write("left", hexPattern(3000));
    dir.write("right", hexPattern(3000, 'x'));
    ScreenRecordingConsole screen(80, 25);
    for (int k = 0; k < 3; ++k) {
        screen.pushVirtualKey(34);  // 16-byte records, 8 rows a page: 0x180
    }
    screen.pushResize(200, 60);  // 48-byte records
    screen.pushResize(100, 30);  // 16-byte records
    screen.pushCharacter('q');
    run(screen, {"-h", "left", "right"});
    ASSERT_EQ(screen.screens.size(), 6u);
    for (size_t k = 3; k < 6; ++k) {
        EXPECT_EQ(topOffset(screen.screens[k], 3), "180") << k;
    }
}

TEST_F(InteractiveTest, LastRowIsReachableInPanesOfFewRows) {
    std::vector<std::string> left, right;
    for (int k = 1; k <= 10; ++k) {
        left.push_back("line " + std::to_string(k));
        right.push_back(k == 10 ? "last" : "line " + std::to_string(k));
    }
    dir.write("left", lines(left));
    dir.write("right", lines(right));
    ScreenRecordingConsole screen(40, 10);  // stacked panes of two text rows
    likeATerminal(screen);
    screen.pushVirtualKey(35);  // End
    screen.pushResize(80, 25);  // panes of nine rows: five stay in view
    screen.pushCharacter('q');
    run(screen, {"left", "right"});
    ASSERT_EQ(screen.screens.size(), 3u);
    EXPECT_EQ(textColumns(screen.screens[1].rowText(1), 1, 9), " 9 line 9");
    EXPECT_EQ(textColumns(screen.screens[1].rowText(2), 1, 10), "10 line 10");
    EXPECT_EQ(textColumns(screen.screens[1].rowText(5), 1, 7), "10 last");
    EXPECT_EQ(textColumns(screen.screens[2].rowText(1), 1, 9), " 6 line 6");
}

// Every cell of two screens: text and colour.
void expectSameScreen(const MemoryConsole& shown, const MemoryConsole& expected) {
    ConsoleSize size = expected.bufferSize();
    ASSERT_EQ(shown.bufferSize().columns, size.columns);
    ASSERT_EQ(shown.bufferSize().rows, size.rows);
    for (int row = 0; row < size.rows; ++row) {
        EXPECT_EQ(shown.rowText(row), expected.rowText(row)) << "row " << row;
        for (int column = 0; column < size.columns; ++column) {
            if (shown.attributeAt(row, column) != expected.attributeAt(row, column)) {
                ADD_FAILURE() << "colour at row " << row << ", column " << column;
                return;
            }
        }
    }
}

TEST_F(InteractiveTest, OptionKeysAlignAsARunStartedWithTheOptions) {
    // After the first alignment the rows alone hold the line tables; an
    // option key that aligns again without a new split must find the same
    // lines as a fresh split.
    const std::string left = lines({"head", "Alpha", "", "  ", "beta  gamma", "x1", "x2", "delta",
                                    "Block", "one", "two", "", "tail"});
    const std::string right = lines({"head", "alpha", "new", "beta gamma", "", "x2", "x1", "",
                                     "delta", "block", "ONE", "two", "end", "tail"});
    struct Case {
        const char* name;
        std::string left;
        std::string right;
        std::vector<std::string> options;  // both runs
        std::vector<int> keys;             // pressed in the first run
        std::vector<std::string> same;     // what the keys amount to
    };
    const Case cases[] = {
        {"case", left, right, {}, {'c'}, {"-c"}},
        {"compression with blank lines left out", left, right, {"-e"}, {'w'}, {"-w"}},
        {"case on and off again", left, right, {"-w"}, {'c', 'c'}, {}},
        {"UTF-16 files", utf16Bytes(left, true), utf16Bytes(right, true), {"-e"}, {'c'}, {"-c"}},
        {"block size of hex records", left, right, {"-h"}, {kKeyAlt + '1'}, {"-1"}},
        {"wider window", left, right, {"-2"}, {kKeyAlt + 's'}, {"-s"}},
        {"compression", left, right, {}, {'w'}, {"-w"}},
        {"compression off again", left, right, {"-c"}, {'w', 'w'}, {}},
        {"blank lines left out", left, right, {"-c"}, {'e'}, {"-e"}},
        {"blank lines back", left, right, {"-w"}, {'e', 'e'}, {}},
        {"blank lines back and left out again", left, right, {"-e"}, {'e', 'e'}, {"-e"}},
        {"blank lines left out of UTF-16 files",
         utf16Bytes(left, true),
         utf16Bytes(right, true),
         {"-c"},
         {'e'},
         {"-c", "-e"}},
        {"blank lines left out in hex mode, then text", left, right, {}, {'h', 'e', 'h'}, {"-e"}},
        {"case after blank lines", left, right, {}, {'e', 'c'}, {"-e", "-c"}},
        {"block size", left, right, {"-w"}, {kKeyAlt + '1'}, {"-1"}},
        {"the same block size again", left, right, {"-3"}, {kKeyAlt + '3'}, {}},
        {"block size and back", left, right, {}, {kKeyAlt + '2', kKeyAlt + '4'}, {"-4"}},
        {"window and back", left, right, {"-c"}, {kKeyAlt + 's', kKeyAlt + 's'}, {}},
        {"every comparison option",
         left,
         right,
         {},
         {'c', 'w', 'e', kKeyAlt + '2', kKeyAlt + 's'},
         {"-c", "-w", "-e", "-2", "-s"}},
        {"hex mode", left, right, {"-c"}, {'h'}, {"-h"}},
        {"hex mode and back", left, right, {"-w"}, {'h', 'h'}, {}},
        {"character set", left, right, {"-c"}, {'o'}, {"-o"}},
        {"character set of UTF-16 files",
         utf16Bytes(left, true),
         utf16Bytes(right, true),
         {"-w"},
         {'o', 'c'},
         {"-o", "-c"}},
        {"largest size and back", left, right, {"-c"}, {kKeyF7, kKeyF7}, {}},
        {"width and height", left, right, {"-w"}, {kKeyF8, kKeyF9, kKeyF8, kKeyF9}, {}},
        {"pane arrangement", left, right, {"-e"}, {'s', 's'}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("left", c.left);
        dir.write("right", c.right);
        std::vector<std::string> words = c.options;
        words.insert(words.end(), {"left", "right"});
        ScreenRecordingConsole keyed(80, 40);
        for (int key : c.keys) {
            keyed.pushKeyCode(key);
        }
        keyed.pushCharacter('q');
        run(keyed, words);

        words = c.options;
        words.insert(words.end(), c.same.begin(), c.same.end());
        words.insert(words.end(), {"left", "right"});
        ScreenRecordingConsole fresh(80, 40);
        fresh.pushCharacter('q');
        run(fresh, words);
        ASSERT_EQ(keyed.screens.size(), c.keys.size() + 1);
        ASSERT_EQ(fresh.screens.size(), 1u);
        expectSameScreen(keyed.screens.back(), fresh.screens[0]);
    }
}

TEST_F(InteractiveTest, SimilarNoticeComesFromTheRowsAndGoesBackToThem) {
    // The files differ only in case: the first screen shows the rows, c finds
    // them similar without a new split, and c again shows the same rows.
    dir.write("left", lines({"one", "Two", "three", "FOUR", "five", "six"}));
    dir.write("right", lines({"one", "two", "three", "four", "five", "six"}));
    ScreenRecordingConsole screen(80, 25);
    screen.pushCharacter('c');
    screen.pushCharacter('c');
    screen.pushCharacter('q');
    EXPECT_EQ(run(screen, {"left", "right"}), 1);
    ASSERT_EQ(screen.screens.size(), 3u);
    EXPECT_EQ(textColumns(screen.screens[0].rowText(2), 1, 5), "2 Two");
    EXPECT_EQ(textColumns(screen.screens[1].rowText(12), 32, 17), "Files are similar");
    expectSameScreen(screen.screens[2], screen.screens[0]);
}

}  // namespace

namespace {

// Writes a pair of 50 KB one-line JSON files, "left" and "right", that
// differ at column 25,235 only; returns their lines.
std::pair<std::string, std::string> writeOneLineJsonPair(TempDir& dir) {
    std::string json;
    for (int k = 0; json.size() < 50000; ++k) {
        json += "{\"id\":" + std::to_string(k) + "},";
    }
    std::string changed = json;
    changed[25235] = '#';
    dir.write("left", json + "\n");
    dir.write("right", changed + "\n");
    return {json, changed};
}

// Sixty numbered lines, "changed N" where `changed` holds N.
std::string numberedLines(std::initializer_list<int> changed) {
    std::string text;
    for (int k = 1; k <= 60; ++k) {
        bool isChanged = std::find(changed.begin(), changed.end(), k) != changed.end();
        text += (isChanged ? "changed " : "line ") + std::to_string(k) + "\n";
    }
    return text;
}

// The first text rows of the upper pane, trimmed, each a line's number and
// text or a fold's label.
std::vector<std::string> upperRows(const MemoryConsole& screen, int count) {
    std::vector<std::string> rows;
    for (int r = 1; r <= count; ++r) {
        std::string text = textColumns(screen.rowText(r), 1, 78);
        std::string rule = "\u2500";
        for (size_t at; (at = text.find(rule)) != std::string::npos;) {
            text.erase(at, rule.size());
        }
        size_t first = text.find_first_not_of(' ');
        size_t last = text.find_last_not_of(' ');
        rows.push_back(first == std::string::npos ? "" : text.substr(first, last - first + 1));
    }
    return rows;
}

}  // namespace

// Only the changes with context: the folds, and the keys over what is shown.
TEST_F(InteractiveTest, FoldedViewAndItsKeys) {
    dir.write("left", numberedLines({}));
    dir.write("right", numberedLines({20, 40}));
    ScreenRecordingConsole screen(80, 25);
    screen.pushCharacter(' ');
    screen.pushVirtualKey(35);  // End
    screen.pushCharacter('/');
    for (char c : std::string("line 30")) {
        screen.pushCharacter(static_cast<char16_t>(c));
    }
    screen.pushVirtualKey(13);
    screen.pushCharacter('g');
    screen.pushCharacter('5');
    screen.pushVirtualKey(13);
    screen.pushCharacter('f');
    screen.pushCharacter('q');
    EXPECT_EQ(run(screen, {"--context=1", "left", "right"}), 1);
    // The screens at the main loop's key reads: the prompts read keys too.
    ASSERT_EQ(screen.screens.size(), 16u);
    const size_t mainLoop[] = {0, 1, 2, 11, 14, 15};
    std::vector<MemoryConsole> screens;
    for (size_t k : mainLoop) {
        screens.push_back(screen.screens[k]);
    }
    using Rows = std::vector<std::string>;
    // The first change is in view at once, with one row of context.
    EXPECT_EQ(upperRows(screens[0], 9), (Rows{"18 identical lines", "19 line 19", "20 line 20",
                                              "21 line 21", "17 identical lines", "39 line 39",
                                              "40 line 40", "41 line 41", "19 identical lines"}));
    // The fold rows are in the frame's colours, the status row shows F.
    uint16_t frame = screens[0].attributeAt(0, 0);
    EXPECT_EQ(screens[0].attributeAt(1, 1), frame);
    EXPECT_EQ(screens[0].attributeAt(1, 40), frame);
    EXPECT_EQ(textColumns(screens[0].rowText(23), 7, 1), "F");
    // Space: the change at 20 is in view already.
    EXPECT_EQ(upperRows(screens[1], 1), Rows{"18 identical lines"});
    // End: the last five lines shown.
    EXPECT_EQ(upperRows(screens[2], 6), (Rows{"17 identical lines", "39 line 39", "40 line 40",
                                              "41 line 41", "19 identical lines", ""}));
    // A match in a fold opens it around the match, shown with three lines
    // above it.
    EXPECT_EQ(upperRows(screens[3], 6), (Rows{"21 line 21", "7 identical lines", "29 line 29",
                                              "30 line 30", "31 line 31", "7 identical lines"}));
    // So does a line gone to.
    EXPECT_EQ(upperRows(screens[4], 4),
              (Rows{"3 identical lines", "4 line 4", "5 line 5", "6 line 6"}));
    // f shows every line again, from the same top row.
    EXPECT_EQ(upperRows(screens[5], 2), (Rows{"1 line 1", "2 line 2"}));
    EXPECT_EQ(textColumns(screens[5].rowText(23), 7, 1), " ");
}

// In hex mode identical records fold; the state is kept in persistent mode
// and read back.
TEST_F(InteractiveTest, FoldedHexRecordsAndTheStoredState) {
    dir.write("kez.ini", "");  // a portable copy beside the program
    std::string left(4096, 'a');
    std::string right = left;
    right[2000] = 'b';
    dir.write("left", left);
    dir.write("right", right);
    {
        ScreenRecordingConsole screen(80, 25);
        screen.pushCharacter('f');
        screen.pushCharacter('q');
        run(screen, {"-p", "-h", "left", "right"});
        ASSERT_EQ(screen.screens.size(), 2u);
        std::vector<std::string> rows = upperRows(screen.screens[1], 9);
        EXPECT_NE(rows[0].find(" identical records"), std::string::npos) << rows[0];
        EXPECT_EQ(rows[0].find(" identical lines"), std::string::npos) << rows[0];
        EXPECT_NE(rows[8].find(" identical records"), std::string::npos) << rows[8];
    }
    std::string saved = dir.read("kez.ini");
    ASSERT_EQ(saved.size(), 88u);
    EXPECT_EQ(saved[15] & kFoldingBit, kFoldingBit);
    {
        ScreenRecordingConsole screen(80, 25);
        screen.pushCharacter('q');
        run(screen, {"-h", "left", "right"});
        ASSERT_EQ(screen.screens.size(), 1u);
        EXPECT_NE(upperRows(screen.screens[0], 1)[0].find(" identical records"), std::string::npos);
    }
}

// Long lines wrapped: both panes of a row take as many screen rows, the
// continuation rows carry a mark for a number, and the highlight of the
// differing characters, wide characters and tabs go on across the wrap. At
// 40x10 side by side each text area is 16 cells wide.
TEST_F(InteractiveTest, WrappedLinesAtFortyByTen) {
    dir.write("left", "0123456789abcdefXYZ\nshort\nx\ty\n");
    dir.write("right",
              "0123456789abcdefXYQ\n\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2"
              "\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97\nx\ty\n");
    ScreenRecordingConsole screen(40, 10);
    likeATerminal(screen);
    screen.pushCharacter('t');   // no taller than the terminal
    screen.pushVirtualKey(118);  // F7: the terminal is the largest size
    screen.pushCharacter('q');
    EXPECT_EQ(run(screen, {"-v", "-d", "--wrap", "left", "right"}), 1);
    ASSERT_EQ(screen.screens.size(), 3u);
    const MemoryConsole& shown = screen.screens[2];
    const std::string mark = "\u00BB";
    auto area = [&](int row, int pane) {
        return textColumns(shown.rowText(row), 1 + 20 * pane, 18);
    };
    EXPECT_EQ(area(1, 0), "1 0123456789abcdef");
    EXPECT_EQ(area(2, 0), mark + " XYZ             ");
    EXPECT_EQ(area(1, 1), "1 0123456789abcdef");
    EXPECT_EQ(area(2, 1), mark + " XYQ             ");
    // The shorter line is padded to the rows of the longer one.
    EXPECT_EQ(area(3, 0), "2 short           ");
    EXPECT_EQ(area(4, 0), mark + "                 ");
    // (A wide character counts once in the columns read back.)
    EXPECT_EQ(area(3, 1).rfind("2 \u6F22\u5B57\u6F22\u5B57\u6F22\u5B57\u6F22\u5B57\u2502", 0), 0u);
    EXPECT_EQ(area(4, 1).rfind(mark + " \u6F22\u5B57            \u2502", 0), 0u);
    EXPECT_EQ(area(5, 0), "3 x   y           ");
    // The differing character on the continuation row, and only it.
    const SettingsBlock colours = builtInSettings();
    EXPECT_EQ(shown.attributeAt(2, 23), colours.colourWords[colourMatchChars]);
    EXPECT_EQ(shown.attributeAt(2, 25), colours.colourWords[colourDiffering]);
    EXPECT_EQ(shown.attributeAt(2, 5), colours.colourWords[colourDiffering]);
    EXPECT_EQ(shown.attributeAt(1, 10), colours.colourWords[colourMatchChars]);
    EXPECT_EQ(textColumns(shown.rowText(8), 5, 1), "R");
}

// At 200x60 a line of 700 characters takes as many screen rows in both
// panes, each continuation marked, combining marks staying on their
// characters across the wrap; Down steps into the wrapped row, r takes the
// wrap away.
TEST_F(InteractiveTest, WrappedLinesAtTwoHundredBySixty) {
    std::string accented;
    for (int k = 0; k < 350; ++k) {
        accented +=
            "e\xCC\x81"
            "a";  // e with a combining acute accent, then a
    }
    std::string other = accented;
    other.replace(other.size() - 1, 1, "b");
    dir.write("left", "first\n" + accented + "\nlast\n");
    dir.write("right", "first\n" + other + "\nlast\n");
    ScreenRecordingConsole screen(200, 60);
    likeATerminal(screen);
    screen.pushCharacter('t');   // no taller than the terminal
    screen.pushVirtualKey(118);  // F7: the terminal is the largest size
    screen.pushVirtualKey(40);   // Down
    screen.pushCharacter('r');
    screen.pushCharacter('q');
    EXPECT_EQ(run(screen, {"--wrap", "left", "right"}), 1);
    ASSERT_EQ(screen.screens.size(), 5u);
    const MemoryConsole& shown = screen.screens[2];
    ASSERT_EQ(shown.bufferSize().columns, 200);
    // Stacked panes of 28 text rows; the texts after the number column.
    int rowsTaken[2] = {0, 0};
    for (int pane : {0, 1}) {
        int top = pane == 0 ? 1 : 29;
        EXPECT_EQ(textColumns(shown.rowText(top), 1, 8), "1 first ");
        int r = top + 1;
        for (; textColumns(shown.rowText(r), 1, 2) != "3 "; ++r) {
            EXPECT_EQ(textColumns(shown.rowText(r), 1, 2), r == top + 1 ? "2 " : "\u00BB ")
                << pane << " row " << r;
            // Each row starts with a whole character, its mark on it.
            EXPECT_EQ(textColumns(shown.rowText(r), 3, 2), "e\u0301") << pane << " row " << r;
            ASSERT_LT(r, top + 27);
        }
        rowsTaken[pane] = r - top - 1;
    }
    EXPECT_EQ(rowsTaken[0], 4);
    EXPECT_EQ(rowsTaken[1], 4);
    // Down moves by one screen row, into the wrapped row.
    EXPECT_EQ(textColumns(screen.screens[3].rowText(1), 1, 5), "2 e\u0301a");
    EXPECT_EQ(textColumns(screen.screens[3].rowText(2), 1, 5), "\u00BB e\u0301a");
    // r cuts the lines at the pane's edge again; three rows need no scrolling.
    EXPECT_EQ(textColumns(screen.screens[4].rowText(1), 1, 8), "1 first ");
    EXPECT_EQ(textColumns(screen.screens[4].rowText(2), 1, 5), "2 e\u0301a");
    EXPECT_EQ(textColumns(screen.screens[4].rowText(3), 1, 6), "3 last");
}

// While lines wrap, Space brings the screen line of the first differing
// character of a long line into view with context above it (the scroll
// indicator following the screen lines), and a search the screen line of
// its match, a match that a break splits marked on both screen lines. Stacked panes show two text
// rows at 40x10 (no context) and 27 at 200x60 (three rows of context).
TEST_F(InteractiveTest, WrappedDifferenceAndMatchDeepInALongLine) {
    const auto [json, changed] = writeOneLineJsonPair(dir);
    struct Size {
        int columns, rows, textRows, context;
    };
    for (Size size : {Size{40, 10, 2, 0}, Size{200, 60, 27, 3}}) {
        size_t width = static_cast<size_t>(size.columns) - 4;  // the frame, "1 " or "» "
        // A match that the break after its screen line splits.
        std::string match;
        size_t at = 0;
        for (int k = 2000; k < 4000; ++k) {
            match = "\"id\":" + std::to_string(k) + "}";
            at = json.find(match);
            if (at % width + match.size() > width && at % width + 2 < width) {
                break;
            }
        }
        ASSERT_GT(at % width + match.size(), width);
        ScreenRecordingConsole screen(size.columns, size.rows);
        likeATerminal(screen);
        screen.pushCharacter('t');   // no taller than the terminal
        screen.pushVirtualKey(118);  // F7: the terminal is the largest size
        screen.pushCharacter(' ');
        screen.pushVirtualKey(36);  // Home
        screen.pushCharacter('/');
        for (char c : match) {
            screen.pushCharacter(static_cast<char16_t>(c));
        }
        screen.pushVirtualKey(13);
        screen.pushCharacter('q');
        EXPECT_EQ(run(screen, {"--wrap", "left", "right"}), 1);
        // A screen at each key read: screens[3] at Home, after Space.
        ASSERT_GE(screen.screens.size(), 6 + match.size());
        // The text a pane shows, its rows one after the other.
        auto paneText = [&](const MemoryConsole& shown, int firstRow) {
            std::string text;
            for (int r = firstRow; r < firstRow + size.textRows; ++r) {
                text += textColumns(shown.rowText(r), 3, static_cast<int>(width));
            }
            return text;
        };
        size_t shownText = width * static_cast<size_t>(size.textRows);
        size_t context = static_cast<size_t>(size.context);
        // After Space the lower pane shows the changed character's screen
        // line below its context.
        size_t part = 25235 / width;
        EXPECT_EQ(paneText(screen.screens[3], size.textRows + 2),
                  changed.substr((part - context) * width, shownText))
            << size.columns;
        // The scroll indicator on the bottom border counts the screen lines
        // of the one row: its thumb stands half way along.
        std::string border = screen.screens[3].rowText(2 * size.textRows + 2);
        size_t thumb = border.find("\u2550") / std::string("\u2550").size();
        EXPECT_NEAR(static_cast<double>(thumb) / (size.columns - 2), 0.5, 0.05) << border;
        // After the search the upper pane shows the match's first screen line
        // below its context, the match marked on it and on the next.
        const MemoryConsole& found = screen.screens.back();
        part = at / width;
        EXPECT_EQ(paneText(found, 1), json.substr((part - context) * width, shownText))
            << size.columns;
        int row = 1 + size.context;
        int column = 3 + static_cast<int>(at % width);
        uint16_t mark = matchMarkColour(found.attributeAt(row, column - 1));
        for (size_t k = 0; k < match.size(); ++k) {
            int cell = column + static_cast<int>(k);
            int markedRow = cell < 3 + static_cast<int>(width) ? row : row + 1;
            int markedColumn = markedRow == row ? cell : cell - static_cast<int>(width);
            EXPECT_EQ(found.attributeAt(markedRow, markedColumn), mark) << size.columns << " " << k;
        }
        int after = column + static_cast<int>(match.size()) - static_cast<int>(width);
        EXPECT_NE(found.attributeAt(row + 1, after), mark) << size.columns;
    }
}

// A wide character that would straddle a break goes whole to the next screen
// line, its cell left blank, in both panes, which stay in step. Side by side
// at 40x10 each text area is 16 cells wide.
TEST_F(InteractiveTest, WrappedWideCharacterMovesWholeToTheNextScreenLine) {
    std::string wide;
    for (int k = 0; k < 10; ++k) {
        wide += "\xE6\xBC\xA2";  // U+6F22
    }
    dir.write("left", "a" + wide + "\nend\n");
    dir.write("right", "b" + wide + "\nend\n");
    ScreenRecordingConsole screen(40, 10);
    likeATerminal(screen);
    screen.pushCharacter('t');   // no taller than the terminal
    screen.pushVirtualKey(118);  // F7: the terminal is the largest size
    screen.pushCharacter('q');
    EXPECT_EQ(run(screen, {"-v", "--wrap", "left", "right"}), 1);
    ASSERT_EQ(screen.screens.size(), 3u);
    const MemoryConsole& shown = screen.screens[2];
    // The text area of each pane from its fourth column on, a cell each.
    auto cells = [&](int row, int pane) {
        std::string text;
        for (int k = 0; k < 16; ++k) {
            std::string cell = shown.cellText(row, 3 + 20 * pane + k);
            text += cell.empty() ? "_" : cell;  // the right half of a wide character
        }
        return text;
    };
    for (int pane : {0, 1}) {
        std::string wideCells;
        for (int k = 0; k < 7; ++k) {
            wideCells += "\u6F22_";
        }
        EXPECT_EQ(cells(1, pane), (pane == 0 ? "a" : "b") + wideCells + " ") << pane;
        EXPECT_EQ(cells(2, pane), "\u6F22_\u6F22_\u6F22_          ") << pane;
        EXPECT_EQ(shown.cellText(2, 1 + 20 * pane), "\u00BB") << pane;
        EXPECT_EQ(textColumns(shown.rowText(3), 1 + 20 * pane, 5), "2 end") << pane;
    }
}

// Without wrapping, search and Space scroll sideways to the match or the
// first differing character of a one-line pair.
TEST_F(InteractiveTest, SidewaysToTheMatchAndTheDifference) {
    const auto [json, changed] = writeOneLineJsonPair(dir);
    ScreenRecordingConsole screen(80, 25);
    screen.pushCharacter(' ');
    screen.pushVirtualKey(36);  // Home
    screen.pushCharacter('/');
    for (char c : std::string("\"id\":3000}")) {
        screen.pushCharacter(static_cast<char16_t>(c));
    }
    screen.pushVirtualKey(13);
    screen.pushCharacter('q');
    EXPECT_EQ(run(screen, {"left", "right"}), 1);
    ASSERT_EQ(screen.screens.size(), 15u);
    // The lower pane shows the changed character, a quarter of the text area
    // (76 cells) from its left end.
    EXPECT_EQ(textColumns(screen.screens[1].rowText(12), 3 + 19, 1), "#");
    EXPECT_EQ(textColumns(screen.screens[2].rowText(12), 1, 3), "1 {");
    std::string match = "\"id\":3000}";
    size_t at = json.find(match);
    ASSERT_NE(at, std::string::npos);
    std::string row = textColumns(screen.screens[14].rowText(1), 3, 76);
    EXPECT_EQ(row.find(match), 19u) << row;
}
