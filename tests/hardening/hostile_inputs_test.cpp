// What real files, settings files and terminals throw at the program: huge,
// empty and malformed texts, files that change while they are read, damaged
// kez.ini files, a program directory that cannot hold files, tiny and huge
// terminals, signals in every screen, and redirected standard streams. The
// program must never crash, never draw outside its buffer, never damage
// kez.ini, and always give the terminal back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/compare_run.h"
#include "app/program_flow.h"
#include "platform/console/memory_console.h"
#include "settings/settings_block.h"
#include "settings/settings_file.h"
#include "support/program_runner.h"
#include "support/program_state.h"
#include "support/test_files.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

constexpr int kAltF10 = 1401;
constexpr int kCtrlRight = 2343;

class HostileInputTest : public ::testing::Test {
  protected:
    // Settings that cannot go beside the program go to the user's own
    // kez.ini, here in the test's directory.
    void SetUp() override {
        environment.programDirectory = toName(dir.path() + "/");
        useSettingsOf(dir);
    }
    void TearDown() override {
        setConsole(nullptr);
        resetAllProgramState();
    }

    // Keeps the screen as it was at the last key read, before the exit
    // clears it.
    class KeptConsole : public MemoryConsole {
      public:
        using MemoryConsole::MemoryConsole;
        InputRecord readInput() override {
            kept = *this;
            return MemoryConsole::readInput();
        }
        MemoryConsole kept{1, 1};
    };

    // The whole program in this process on `screen`; words starting with '-'
    // are options, the others names of files in the directory.
    int run(MemoryConsole& screen, const std::vector<std::string>& words) {
        return runProgramInProcess(&screen, filesIn(dir, words), environment);
    }

    static void pushKeys(MemoryConsole& screen, const std::vector<int>& keys) {
        for (int key : keys) {
            screen.pushKeyCode(key);
        }
    }

    TempDir dir;
    RunEnvironment environment;  // the program directory is the test's own
};

// Keys that reach every part of the drawing: scrolling, the column offset,
// the display options, hex mode and back, the side-by-side panes, the help
// and the colour setup.
const std::vector<int> kTour = {291, 292, ' ',     kCtrlRight, 295, 'd', 'w', 'c', 'o', 'l',
                                's', 290, 289,     'h',        290, 291, 'h', 'm', 't', 368,
                                290, 27,  kAltF10, 'F',        27,  'e', '-', 296, 294, 'q'};

// --- Contents ----------------------------------------------------------------

std::string everyByteValue(bool reversed) {
    std::string bytes;
    for (int k = 0; k < 256; ++k) {
        bytes += static_cast<char>(reversed ? 255 - k : k);
    }
    return bytes;
}

struct ContentCase {
    const char* name;
    std::string left;
    std::string right;
    std::vector<std::string> options;
    int wideCode;    // the exit code of kez
    int narrowCode;  // of kez8
};

std::vector<ContentCase> contentCases() {
    const std::string invalidUtf8 =
        "\xC3\x28\xA0\xA1\xE2\x28\xA1\xF0\x28\x8C\xBC\xED\xA0\x80\xFF\xFE\xC0\xAF\xF4\x90\x80\x80"
        "\xF8\x88\x80\x80\x80\xC2";
    const std::string signature = "\xEF\xBB\xBF";
    const std::string nul(1, '\0');
    auto utf16 = [](const std::string& text) { return utf16Bytes(text, true); };
    // clang-format off
    return {
        {"OnlyLineBreaks", std::string(300000, '\n'), repeated("\r\n", 300000), {}, 0, 0},
        {"LineBreaksOfDifferentCounts", std::string(300000, '\n'), std::string(299999, '\n'), {},
         1, 1},
        {"LineBreaksAllSuppressed", std::string(3000, '\n'), "\r\n\r\n \t\n", {"-e"}, 0, 0},
        {"LoneCarriageReturns", "a\rb\r\rc\r", "a\nb\r\n\nc\n", {}, 0, 0},
        {"CarriageReturnAtTheEnd", "a\r", "a\n\r", {}, 1, 1},
        {"NulBytes", std::string(100000, '\0'), std::string(99999, '\0') + '\1', {}, 1, 1},
        {"NulBytesInLines", "a" + nul + "b\n" + nul + "\n", "a" + nul + "c\n" + nul + "\n", {}, 1, 1},
        {"EveryByteValue", everyByteValue(false), everyByteValue(true), {}, 1, 1},
        {"EveryByteValueInHex", everyByteValue(false) + everyByteValue(true), everyByteValue(true),
         {"-h"}, 1, 1},
        // A half code unit at the end carries no character; at a line start
        // it makes an empty last line.
        {"OddSizedUtf16", utf16("ab") + "c", utf16("ab") + "d", {}, 0, 1},
        {"OddSizedUtf16AfterABreak", utf16("a\n") + "x", utf16("a\n"), {}, 1, 1},
        {"Utf16MarkOnly", utf16(""), utf16("") + "\n", {}, 1, 0},
        {"Utf8SignatureThenInvalidSequences", signature + invalidUtf8 + "\nend\n",
         signature + invalidUtf8 + "\nEND\n", {}, 1, 1},
        {"Utf8SignatureThenCutSequence", signature + "ab\xE2\x82", signature + "ab\xE2\x82\xAC",
         {}, 1, 1},
        {"Utf8SignatureOnly", signature, "", {}, 0, 1},
        {"EmptyFiles", "", "\n", {}, 1, 1},
    };
    // clang-format on
}

TEST_F(HostileInputTest, DegenerateContentsInBatchAndOnScreen) {
    for (const ContentCase& c : contentCases()) {
        SCOPED_TRACE(c.name);
        dir.write("left", c.left);
        dir.write("right", c.right);
        int expected = kWideBuild ? c.wideCode : c.narrowCode;
        std::vector<std::string> arguments{"-b"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back("left");
        arguments.push_back("right");
        ProgramResult batch = runInstalled(dir, arguments);
        EXPECT_EQ(batch.exitCode, expected) << batch.output << batch.errors;
        EXPECT_NE(batch.output.find(expected == 0 ? "are similar" : "are different"),
                  std::string::npos)
            << batch.output;

        std::vector<std::string> words(c.options);
        words.push_back("left");
        words.push_back("right");
        MemoryConsole screen(80, 25);
        pushKeys(screen, kTour);
        EXPECT_EQ(run(screen, words), 1);
        EXPECT_EQ(screen.outsideWrites(), 0);
        EXPECT_EQ(screen.exhaustedReads(), 0);
    }
}

TEST_F(HostileInputTest, OneLineOfOneHundredMegabytes) {
    std::string line(100u << 20, 'x');
    for (size_t k = 0; k < line.size(); k += 50) {
        line[k] = static_cast<char>('a' + k % 26);
    }
    line[line.size() / 2] = '\t';
    dir.write("left", line);
    line[line.size() - 10] = '#';
    dir.write("right", line + "\n");
    line.clear();
    line.shrink_to_fit();

    ProgramResult batch = runInstalled(dir, {"-b", "left", "right"});
    EXPECT_EQ(batch.exitCode, 1) << batch.errors;
    EXPECT_NE(batch.output.find("are different"), std::string::npos) << batch.output;

    // On screen: the line's start, the column offset far into it, the
    // options that compare it again, and quit. Hex mode would turn the line
    // into millions of records; the degenerate-contents test covers it.
    KeptConsole screen(80, 25);
    pushKeys(screen, {291, kCtrlRight, kCtrlRight, 295, 'd', 'c', 'w', 's', 't', 'q'});
    EXPECT_EQ(run(screen, {"left", "right"}), 1);
    EXPECT_EQ(screen.outsideWrites(), 0);
    EXPECT_EQ(screen.exhaustedReads(), 0);
    // Side by side, 41 columns on: the left pane shows the line from its
    // character 41 on, after the number column (two wide) and the frame.
    std::string row = screen.kept.rowText(1);
    EXPECT_EQ(textColumns(row, 3, 1), "x");
    EXPECT_EQ(textColumns(row, 3 + 50 - 41, 1), std::string(1, 'a' + 50 % 26)) << row;
}

// --- Files that change while they are read -------------------------------------

TEST_F(HostileInputTest, PipeFilledWhileItIsRead) {
    std::string text;
    for (int k = 0; k < 20000; ++k) {
        text += "line " + std::to_string(k) + "\n";
    }
    dir.write("copy", text);
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    // The writer sends the text in pieces with pauses, so the reader finds
    // the pipe growing and empty in turns.
    std::thread writer([&] {
        int fd = open(dir.file("pipe").c_str(), O_WRONLY);
        for (size_t at = 0; at < text.size(); at += 7000) {
            size_t n = std::min<size_t>(7000, text.size() - at);
            ssize_t written = write(fd, text.data() + at, n);
            (void)written;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        close(fd);
    });
    ProgramResult result = runInstalled(dir, {"-b", "pipe", "copy"});
    writer.join();
    EXPECT_EQ(result.exitCode, 0) << result.output << result.errors;
    EXPECT_NE(result.output.find("are identical"), std::string::npos) << result.output;
}

// Files of the proc file system report a size of 0 but have contents.
TEST_F(HostileInputTest, FileLargerThanItsReportedSize) {
    struct stat info;
    ASSERT_EQ(stat("/proc/version", &info), 0);
    ASSERT_EQ(info.st_size, 0);
    std::ifstream version("/proc/version", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(version)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    dir.write("version", text);
    ProgramResult same = runInstalled(dir, {"-b", "/proc/version", "version"});
    EXPECT_EQ(same.exitCode, 0) << same.output;
    EXPECT_NE(same.output.find("are identical"), std::string::npos) << same.output;
    dir.write("version", text + "more\n");
    EXPECT_EQ(runInstalled(dir, {"-b", "/proc/version", "version"}).exitCode, 1);
}

TEST_F(HostileInputTest, FileCutAndGrownWhileItIsRead) {
    std::string text(8u << 20, 'a');
    for (size_t k = 63; k < text.size(); k += 64) {
        text[k] = '\n';
    }
    dir.write("other", "a\n");
    dir.write("busy", text);
    // Another process cuts the file short and writes it again while the
    // program reads it: whatever it reads, it compares without a fault.
    std::atomic<bool> stop{false};
    std::thread changer([&] {
        while (!stop) {
            if (truncate(dir.file("busy").c_str(), 1000) != 0) {
                break;
            }
            std::ofstream out(dir.file("busy"), std::ios::binary | std::ios::app);
            out.write(text.data(), static_cast<std::streamsize>(text.size() / 2));
        }
    });
    for (int k = 0; k < 5; ++k) {
        ProgramResult result = runInstalled(dir, {"-b", "busy", "other"});
        EXPECT_EQ(result.exitCode, 1) << result.output << result.errors;
    }
    stop = true;
    changer.join();
}

// --- kez.ini --------------------------------------------------------------------

TEST_F(HostileInputTest, SettingsFileOfEveryLengthWithRandomBytes) {
    dir.write("left", "one\ntwo\nthree\n");
    dir.write("right", "one\n2\nthree\n");
    std::mt19937 random(20240601);
    for (size_t length = 0; length <= 100; ++length) {
        SCOPED_TRACE(length);
        std::string bytes;
        for (size_t k = 0; k < length; ++k) {
            bytes += static_cast<char>(random() % 256);
        }
        dir.write("kez.ini", bytes);
        MemoryConsole screen(80, 25);
        pushKeys(screen, {296, 's', 's', 368, 27, 'q'});
        EXPECT_EQ(run(screen, {"left", "right"}), 1);
        EXPECT_EQ(screen.outsideWrites(), 0);
        EXPECT_EQ(screen.exhaustedReads(), 0);
        // The user changed nothing: the file stays as it was.
        EXPECT_EQ(dir.read("kez.ini"), bytes);

        // Persistent mode from the command line is a change: the whole block
        // is saved, with the colours of the file and options the program
        // can read back.
        MemoryConsole again(80, 25);
        pushKeys(again, {'q'});
        EXPECT_EQ(run(again, {"-p", "left", "right"}), 1);
        std::string saved = dir.read("kez.ini");
        ASSERT_EQ(saved.size(), kSettingsBlockSize);
        size_t colours = std::min(length, kColourBytes);
        EXPECT_EQ(saved.substr(0, colours), bytes.substr(0, colours));
        EXPECT_EQ(saved[14], 1);
        SettingsBlock settings;
        SettingsFiles files;
        files.programDirectory = toName(dir.path() + "/");
        loadSettings(settings, files);
        EXPECT_EQ(settings.persistentMode, 1);
        EXPECT_EQ(settingsChecksum(&settings, kSettingsBlockSize), files.loadedChecksum);
    }
}

TEST_F(HostileInputTest, PlausibleSettingsFileIsRewrittenOnlyAfterAChange) {
    dir.write("left", "one\ntwo\n");
    dir.write("right", "One\n2\n");
    for (size_t length : {15, 40, 88, 100}) {
        SCOPED_TRACE(length);
        SettingsBlock settings = builtInSettings();
        settings.persistentMode = 1;
        std::string bytes(reinterpret_cast<const char*>(&settings), kSettingsBlockSize);
        bytes.resize(length, '\x55');
        dir.write("kez.ini", bytes);
        MemoryConsole screen(80, 25);
        pushKeys(screen, {'s', 's', 'q'});
        run(screen, {"left", "right"});
        EXPECT_EQ(dir.read("kez.ini"), bytes);

        MemoryConsole change(80, 25);
        pushKeys(change, {'c', 'q'});
        run(change, {"left", "right"});
        std::string saved = dir.read("kez.ini");
        ASSERT_EQ(saved.size(), kSettingsBlockSize);
        EXPECT_EQ(saved.substr(0, 15), bytes.substr(0, 15));
        EXPECT_EQ(saved[20], 1);  // ignoreCase
    }
}

// A program directory that cannot hold files (the tests run as root, for
// whom no permission bit makes a directory read-only): one that is missing,
// and one whose kez.ini is a directory.
TEST_F(HostileInputTest, ProgramDirectoryThatCannotHoldFiles) {
    dir.write("left", "a\nb\n");
    dir.write("right", "a\nc\n");
    const std::vector<int> storingKeys = {'c', 'p', 'p', kAltF10, 'F', 13, kAltF10, 'k', 27, 'q'};
    {
        environment.programDirectory = toName(dir.path() + "/missing/");
        MemoryConsole screen(80, 25);
        pushKeys(screen, storingKeys);
        EXPECT_EQ(run(screen, {"-p", "left", "right"}), 1);
        EXPECT_EQ(screen.exhaustedReads(), 0);
        EXPECT_FALSE(dir.exists("missing"));
        EXPECT_EQ(dir.read(".config/kez/kez.ini").size(), 88u);  // the user's own
    }
    {
        fs::create_directories(dir.file("program/kez.ini"));
        environment.programDirectory = toName(dir.path() + "/program/");
        MemoryConsole screen(80, 25);
        pushKeys(screen, storingKeys);
        EXPECT_EQ(run(screen, {"-p", "left", "right"}), 1);
        EXPECT_EQ(screen.exhaustedReads(), 0);
        EXPECT_TRUE(fs::is_directory(dir.file("program/kez.ini")));
        // No half-written temporary file is left behind.
        EXPECT_EQ(
            std::distance(fs::directory_iterator(dir.file("program")), fs::directory_iterator()),
            1);
    }
    if (geteuid() != 0) {
        // Where permissions hold: a directory without write permission.
        fs::create_directories(dir.file("locked"));
        environment.programDirectory = toName(dir.path() + "/locked/");
        chmod(dir.file("locked").c_str(), 0555);
        MemoryConsole screen(80, 25);
        pushKeys(screen, storingKeys);
        EXPECT_EQ(run(screen, {"-p", "left", "right"}), 1);
        EXPECT_TRUE(fs::is_empty(dir.file("locked")));
        chmod(dir.file("locked").c_str(), 0755);
    }
}

// --- Terminals --------------------------------------------------------------------

class HostileTerminalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmuxAvailable()) {
            GTEST_SKIP() << "tmux is not installed";
        }
    }

    // A directory of its own for each session (its tmux server's socket
    // lives there, so that a new session never meets the last one's server
    // while it shuts down), with the two test files.
    static std::unique_ptr<TempDir> sessionDirectory() {
        auto dir = std::make_unique<TempDir>();
        std::string left, right;
        for (int k = 1; k <= 300; ++k) {
            left += "line " + std::to_string(k) + "\tend\n";
            right += (k % 30 == 0 ? "CHANGED " : "line ") + std::to_string(k) + "\tend\n";
        }
        dir->write("left.txt", left);
        dir->write("right.txt", right);
        return dir;
    }

    static constexpr const char* kRestored = "alternate=0 cursor=1 keypad=0 mouse=0\n";
};

TEST_F(HostileTerminalTest, TinyAndHugeTerminals) {
    const int sizes[][2] = {{1, 1}, {20, 5}, {400, 200}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
        auto dir = sessionDirectory();
        TmuxSession session(*dir, {"left.txt", "right.txt"}, size[0], size[1]);
        if (size[0] >= 80) {
            ASSERT_TRUE(session.waitFor("TOGGLES")) << session.screen();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        session.sendKeys({"Space", "s", "h", "End", "h", "m", "m", "t", "t", "F1", "PageDown",
                          "Escape", "M-F10", "F", "Escape", "F8", "F8", "C-Right"});
        // The exit status is read from the screen: give it room first. A
        // sanitized build draws 400 x 200 slowly, so the wait is long; a
        // program that never ends still fails it.
        session.resize(80, 25);
        session.sendKeys({"q"});
        EXPECT_EQ(session.waitForExit(30000), 1) << session.screen();
        EXPECT_EQ(session.terminalModes(), kRestored);
    }
}

// The terminal comes back whichever screen a signal finds the program in
// (the comparison screen itself is covered with the terminal tests).
TEST_F(HostileTerminalTest, SignalsInTheHelpTheColourSetupAndTheIdenticalNotice) {
    struct Place {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> keys;
        const char* shows;
    };
    const Place places[] = {
        {"help", {"left.txt", "right.txt"}, {"F1"}, "PAGEDOWN"},
        {"colour setup", {"left.txt", "right.txt"}, {"M-F10"}, "COLOUR"},
        {"help of the colour setup", {"left.txt", "right.txt"}, {"M-F10", "F1"}, "PAGEDOWN"},
        {"identical notice", {"left.txt", "left.txt"}, {}, "Press any key"},
    };
    for (const Place& place : places) {
        for (int number : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(place.name) + " signal " + std::to_string(number));
            auto dir = sessionDirectory();
            TmuxSession session(*dir, place.arguments, 80, 25);
            ASSERT_TRUE(
                session.waitFor(place.arguments[0] == place.arguments[1] ? "Press" : "TOGGLES"));
            session.sendKeys(place.keys);
            ASSERT_TRUE(session.waitFor(place.shows)) << session.screen();
            session.signal(number);
            EXPECT_EQ(session.waitForExit(), 128 + number);
            EXPECT_EQ(session.terminalModes(), kRestored);
        }
    }
}

TEST_F(HostileTerminalTest, SuspendAndResumeInTheHelpAndTheColourSetup) {
    auto dir = sessionDirectory();
    TmuxSession session(*dir, {"left.txt", "right.txt"}, 80, 25);
    ASSERT_TRUE(session.waitFor("TOGGLES"));
    session.sendKeys({"F1"});
    ASSERT_TRUE(session.waitFor("PAGEDOWN"));
    session.signal(SIGTSTP);
    session.signal(SIGCONT);
    ASSERT_TRUE(session.waitFor("PAGEDOWN")) << session.screen();
    session.sendKeys({"Escape", "M-F10"});
    ASSERT_TRUE(session.waitFor("COLOUR"));
    session.signal(SIGTSTP);
    session.signal(SIGCONT);
    ASSERT_TRUE(session.waitFor("COLOUR")) << session.screen();
    session.sendKeys({"Escape"});
    ASSERT_TRUE(session.waitFor("TOGGLES"));
    session.sendKeys({"q"});
    EXPECT_EQ(session.waitForExit(), 1);
    EXPECT_EQ(session.terminalModes(), kRestored);
}

// A signal while the program compares: hex records of two files of 20 MB
// keep it busy for a while (on a fast machine the signal may instead find
// it waiting for a key; the terminal must come back either way).
TEST_F(HostileTerminalTest, SignalDuringALongComparison) {
    std::string left, right;
    for (int k = 0; left.size() < (20u << 20); ++k) {
        left += "row " + std::to_string(k % 5000) + "\n";
        right += "row " + std::to_string((k * 7) % 5003) + "\n";
    }
    auto dir = sessionDirectory();
    dir->write("big1", left);
    dir->write("big2", right);
    TmuxSession session(*dir, {"-h", "big1", "big2"}, 80, 25);
    bool shown = false;
    for (int waited = 0; waited < 20000 && !shown; waited += 20) {
        std::string screen = session.screen();
        shown = screen.find("Wait for Comparison") != std::string::npos ||
                screen.find("TOGGLES") != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(shown) << session.screen();
    bool busy = session.screen().find("TOGGLES") == std::string::npos;
    session.signal(SIGTERM);
    EXPECT_EQ(session.waitForExit(20000), 128 + SIGTERM) << (busy ? "busy" : "waiting");
    EXPECT_EQ(session.terminalModes(), kRestored);
}

TEST_F(HostileTerminalTest, StandardInputAndOutputRedirected) {
    {
        // The display works on the terminal; nothing is printed.
        auto dir = sessionDirectory();
        TmuxSession session(*dir, {"left.txt", "right.txt"}, 80, 25, "screen-256color",
                            "< /dev/null > out.txt");
        ASSERT_TRUE(session.waitFor("TOGGLES")) << session.screen();
        session.sendKeys({"Space", "F1"});
        ASSERT_TRUE(session.waitFor("PAGEDOWN"));
        session.sendKeys({"Escape", "q"});
        EXPECT_EQ(session.waitForExit(), 1);
        EXPECT_EQ(session.terminalModes(), kRestored);
        EXPECT_EQ(dir->read("out.txt"), "");
    }
    {
        // Messages land in the file; the key is still read from the terminal.
        auto dir = sessionDirectory();
        TmuxSession session(*dir, {"left.txt", "left.txt"}, 80, 25, "screen-256color",
                            "< /dev/null > out.txt");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(session.screen().find("identical"), std::string::npos) << session.screen();
        session.sendKeys({"x"});
        EXPECT_EQ(session.waitForExit(), 0);
        std::string out = dir->read("out.txt");
        EXPECT_NE(out.find("are identical"), std::string::npos) << out;
        EXPECT_NE(out.find("Press any key to exit!"), std::string::npos) << out;
    }
    {
        auto dir = sessionDirectory();
        TmuxSession session(*dir, {"left.txt", "nothing.txt"}, 80, 25, "screen-256color",
                            "< /dev/null > out.txt");
        EXPECT_EQ(session.waitForExit(), 2);
        EXPECT_NE(dir->read("out.txt").find("Can't load file 2"), std::string::npos);
        EXPECT_EQ(session.terminalModes(), kRestored);
    }
}

}  // namespace
