// The interactive program on the in-memory console: scripted keys, the
// screen read back at every key the program waits for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/compare_run.h"
#include "app/program_flow.h"
#include "platform/memory_console.h"
#include "settings/settings_block.h"
#include "support/test_files.h"

namespace {

// Keeps a copy of the screen each time the program waits for input.
class RecordingConsole : public MemoryConsole {
  public:
    using MemoryConsole::MemoryConsole;
    InputRecord readInput() override {
        screens.push_back(static_cast<const MemoryConsole&>(*this));
        writesBefore.push_back(writeCalls());
        return MemoryConsole::readInput();
    }
    std::vector<MemoryConsole> screens;
    std::vector<long> writesBefore;
};

class InteractiveTest : public ::testing::Test {
  protected:
    void SetUp() override { setProgramDirectoryForTest(toName(dir.path() + "/")); }
    void TearDown() override {
        setConsole(nullptr);
        setProgramDirectoryForTest({});
        resetProgramState();
    }

    int run(RecordingConsole& screen, const std::vector<std::string>& words) {
        setConsole(&screen);
        std::vector<std::basic_string<Char>> storage;
        storage.push_back(toName("kez"));
        for (const auto& w : words) {
            storage.push_back(toName(w[0] == '-' ? w : dir.file(w)));
        }
        std::vector<Char*> argv;
        for (auto& s : storage) {
            argv.push_back(s.data());
        }
        argv.push_back(nullptr);
        int code = runProgram(static_cast<int>(storage.size()), argv.data());
        setConsole(nullptr);
        return code;
    }

    // Writes made while handling the key read at index k.
    static long writesFor(const RecordingConsole& screen, size_t k) {
        return screen.writesBefore[k + 1] - screen.writesBefore[k];
    }

    TempDir dir;
};

std::string lines(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) {
        text += item + "\n";
    }
    return text;
}

TEST_F(InteractiveTest, WorkedExampleOnScreenAndQuit) {
    dir.write("left", lines({"a", "b", "c", "d", "e"}));
    dir.write("right", lines({"a", "p", "q", "b", "c", "d", "e"}));
    RecordingConsole screen(80, 25);
    screen.pushCharacter('q');
    EXPECT_EQ(run(screen, {"left", "right"}), 1);
    ASSERT_GE(screen.screens.size(), 1u);
    const MemoryConsole& first = screen.screens[0];
    // Stacked panes: the upper shows the left file, the lower the right one.
    // One-digit numbers: the number column is two wide, so an absent line
    // shows the first two characters of "  -", two blanks.
    EXPECT_EQ(textColumns(first.rowText(1), 1, 4), "1 a ");
    EXPECT_EQ(textColumns(first.rowText(2), 1, 4), "    ");
    EXPECT_EQ(textColumns(first.rowText(3), 1, 4), "    ");
    EXPECT_EQ(textColumns(first.rowText(4), 1, 4), "2 b ");
    EXPECT_EQ(textColumns(first.rowText(12), 1, 4), "1 a ");
    EXPECT_EQ(textColumns(first.rowText(13), 1, 4), "2 p ");
    EXPECT_EQ(textColumns(first.rowText(15), 1, 4), "4 b ");
    EXPECT_EQ(first.attributeAt(12, 3), settings.colourWords[colourIdentical]);
    EXPECT_EQ(first.attributeAt(13, 3), settings.colourWords[colourDiffering]);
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
    RecordingConsole screen(80, 25);
    for (char key : {' ', ' ', '-', '+'}) {
        screen.pushCharacter(static_cast<char16_t>(key));
    }
    screen.pushVirtualKey(27);
    EXPECT_EQ(run(screen, {"left", "right"}), 1);
    ASSERT_EQ(screen.screens.size(), 5u);
    auto firstNumber = [&](size_t k) { return textColumns(screen.screens[k].rowText(1), 1, 3); };
    EXPECT_EQ(firstNumber(0), " 1 ");
    EXPECT_EQ(firstNumber(1), "20 ");
    EXPECT_EQ(firstNumber(2), "40 ");
    EXPECT_EQ(firstNumber(3), "20 ");
    EXPECT_EQ(firstNumber(4), "40 ");
}

// The o key reads a UTF-8 file without a signature as UTF-8 and back as
// 8-bit text: the files are decoded and aligned again, and the top row keeps
// its line. A file that is 8-bit text under both settings is only re-widened.
TEST_F(InteractiveTest, CharacterSetSwitchDecodesAgainAndKeepsTheTopLine) {
    std::vector<std::string> items;
    for (int k = 1; k <= 80; ++k) {
        items.push_back("caf\xC3\xA9 " + std::to_string(k));
    }
    dir.write("utf8", lines(items));
    items[59] = "changed";
    items.insert(items.begin(), {"new", "new", "new", "new", "new", "new", "new"});
    dir.write("utf16", utf16Bytes(lines(items), true));
    RecordingConsole screen(80, 25);
    for (int k = 0; k < 4; ++k) {
        screen.pushVirtualKey(34);  // page down
    }
    screen.pushCharacter('o');
    screen.pushCharacter('o');
    screen.pushVirtualKey(27);
    EXPECT_EQ(run(screen, {"utf8", "utf16"}), 1);
    ASSERT_EQ(screen.screens.size(), 7u);
    auto topLine = [&](size_t k) { return textColumns(screen.screens[k].rowText(1), 1, 6); };
    std::string before = topLine(4);
    ASSERT_NE(before.substr(0, 2), "  ");
    if (!kWideBuild) {
        EXPECT_EQ(topLine(5), before);  // kez8 only redraws
        return;
    }
    EXPECT_EQ(textColumns(screen.screens[4].rowText(1), 1, 8),
              before.substr(0, 3) + "caf\u251C\u2310");
    EXPECT_EQ(topLine(5), before.substr(0, 3) + "caf");
    EXPECT_EQ(textColumns(screen.screens[5].rowText(1), 4, 5), "caf\u00E9 ");
    EXPECT_EQ(topLine(6), topLine(4));
}

TEST_F(InteractiveTest, NothingIsRedrawnWhenNothingChanged) {
    dir.write("left", lines({"a", "b", "c", "d", "e", "f", "g"}));
    dir.write("right", lines({"a", "b", "x", "d", "e", "f", "g"}));
    RecordingConsole screen(80, 25);
    screen.pushVirtualKey(38);  // up at row 0
    screen.pushVirtualKey(37);  // left at column 0
    screen.pushCharacter('x');  // no command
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
    RecordingConsole screen(80, 25);
    screen.pushVirtualKey(40);  // lays out and compares again
    screen.pushCharacter('w');  // compression off: the files differ
    screen.pushCharacter('q');
    EXPECT_EQ(run(screen, {"-w", "left", "right"}), 1);
    ASSERT_EQ(screen.screens.size(), 3u);
    EXPECT_EQ(textColumns(screen.screens[0].rowText(12), 32, 17), "Files are similar");
    EXPECT_EQ(screen.screens[0].attributeAt(12, 32), settings.colourWords[colourDiffering]);
    EXPECT_EQ(textColumns(screen.screens[1].rowText(12), 32, 17), "Files are similar");
    EXPECT_EQ(textColumns(screen.screens[2].rowText(1), 1, 6), "1 a  b");
}

TEST_F(InteractiveTest, IdenticalFilesWaitForOneKeyAndReturnZero) {
    dir.write("left", "same\n");
    dir.write("right", "same\n");
    RecordingConsole screen(80, 25);
    screen.pushResize(100, 30);  // a resize is no key
    screen.pushCharacter('z');
    EXPECT_EQ(run(screen, {"left", "right"}), 0);
    EXPECT_EQ(screen.pendingInput(), 0u);
    EXPECT_EQ(screen.exhaustedReads(), 0);
}

TEST_F(InteractiveTest, MissingSecondFileIsALoadError) {
    dir.write("left", "x\n");
    RecordingConsole screen(80, 25);
    EXPECT_EQ(run(screen, {"left", "nothing"}), 2);
    EXPECT_TRUE(screen.screens.empty());
}

TEST_F(InteractiveTest, PersistentModeEndToEnd) {
    dir.write("left", "Abc\nx\n");
    dir.write("right", "abc\ny\n");
    {
        RecordingConsole screen(80, 25);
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
        RecordingConsole screen(80, 25);
        screen.pushCharacter('q');
        run(screen, {"left", "right"});
        EXPECT_EQ(screen.screens[0].attributeAt(23, 10), settings.colourWords[colourDiffering]);
        EXPECT_EQ(textColumns(screen.screens[0].rowText(23), 0, 2), " P");
    }
    EXPECT_EQ(dir.read("kez.ini"), saved);

    // p with persistent mode on writes the colour form at once.
    {
        RecordingConsole screen(80, 25);
        screen.pushCharacter('p');
        screen.pushCharacter('q');
        run(screen, {"left", "right"});
        EXPECT_EQ(textColumns(screen.screens[1].rowText(23), 0, 2), "  ");
    }
    EXPECT_EQ(dir.read("kez.ini").size(), 14u);
}

TEST_F(InteractiveTest, TerminalResizeLaysTheScreenOutAgain) {
    dir.write("left", lines({"a", "b", "c"}));
    dir.write("right", lines({"a", "x", "c"}));
    RecordingConsole screen(80, 25);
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
    RecordingConsole screen(80, 25);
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
    RecordingConsole screen(80, 25);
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

}  // namespace
