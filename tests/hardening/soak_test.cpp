// A key soak: the whole interactive program on the in-memory console, fed
// long random key sequences (fixed seeds) from every command of the
// comparison screen, the help viewer and the colour setup, with the terminal
// changing its size in between. After every key the run must be sound: the
// scroll position within its limit, every mask cleared after the paint,
// nothing drawn outside the buffer, the screen showing the rows, and the
// status toggles as the keys pressed so far switched them (followed from the
// keys, not read from the settings); kez.ini must hold at every moment what
// the commands so far stored in it, and the run must end with exit code 1
// and the settings saved exactly when persistent mode asks for it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/compare_run.h"
#include "app/interactive.h"
#include "app/program_flow.h"
#include "platform/console/memory_console.h"
#include "platform/system/system.h"
#include "screen/frame.h"
#include "settings/settings_block.h"
#include "settings/settings_file.h"
#include "support/program_runner.h"
#include "support/program_state.h"
#include "support/test_files.h"

namespace {

// The user's own settings file, below the test's directory.
const char kSettingsFile[] = ".config/kez/kez.ini";

// Keys per run, five runs per test executable; KEZ_SOAK_KEYS asks for a
// longer soak and KEZ_SOAK_SEED for other sequences (both numbers).
constexpr int kKeysPerRun = 4000;

int keysPerRun() {
    const char* keys = std::getenv("KEZ_SOAK_KEYS");
    return keys != nullptr && std::atoi(keys) > 0 ? std::atoi(keys) : kKeysPerRun;
}

unsigned seedOffset() {
    const char* seed = std::getenv("KEZ_SOAK_SEED");
    return seed != nullptr ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10)) : 0;
}

enum class Screen { main, help, colours, colourHelp };

// Every command of the comparison screen as KeyCodes (its quit keys Esc,
// Enter and q only end a script), and keys that are no command.
// clang-format off
const int kMainKeys[] = {
    // Differences, Page Up/Down, End, Home, the cursor keys, Ctrl+Left/Right.
    ' ', '+', '-', 289, 290, 291, 292, 293, 294, 295, 296, 2341, 2343,
    // The toggles, in both cases.
    'C', 'c', 'D', 'd', 'E', 'e', 'H', 'h', 'L', 'l', 'N', 'n', 'M', 'm', 'O', 'o', 'P', 'p',
    'S', 's', 'T', 't', 'W', 'w',
    // F7-F9 and Alt+F7-F9, Alt+S, the tab widths, Alt+1-9 block sizes.
    374, 1398, 375, 1399, 376, 1400, 1139, '1', '2', '3', '4', '5', '6', '7', '8', '9',
    1073, 1074, 1075, 1076, 1077, 1078, 1079, 1080, 1081,
    // No command: x, Z, F2, Shift+Up, Tab, Backspace, Alt+q, Ctrl+c.
    'x', 'Z', 369, 806, 9, 8, 1024 + 'q', 2048 + 'c',
};
// clang-format on
const int kHelpKeys[] = {13, ' ', 290, 295, 296, 368, 289, 293, 294, 292, 'x', 'q'};
const int kColourKeys[] = {'F', 'I', 'L', 'M', 'D', 'f', 'i', 'l', 'm', 'd', 'R',
                           'r', 'k', 'K', 'x', 'q', ' ', 296, 368, 13,  27};
const int kSizes[][2] = {{1, 1},   {20, 5},   {400, 200}, {80, 25}, {2, 2},
                         {81, 26}, {132, 43}, {40, 12},   {5, 30},  {319, 60}};

struct Entry {
    bool resize;
    int key;
    int columns;
    int rows;
    Screen screen;  // the screen that reads this entry
};

// A random script that knows which screen each key lands on: F1 opens the
// help, Alt+F10 the colour setup (F1 there its help), Esc leaves the help
// and the colour setup, Enter the colour setup; the comparison screen gets
// no quit key until the last one.
std::vector<Entry> makeScript(std::mt19937& random, int keys) {
    std::vector<Entry> script;
    std::vector<Screen> stack{Screen::main};
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int k = 0; k < keys; ++k) {
        Screen screen = stack.back();
        if (pick(100) < 4) {
            int s = pick(static_cast<int>(std::size(kSizes)));
            int columns = kSizes[s][0];
            int rows = kSizes[s][1];
            if (pick(4) == 0) {
                columns = 1 + pick(420);
                rows = 1 + pick(220);
            }
            script.push_back({true, 0, columns, rows, screen});
            continue;
        }
        int key = 0;
        switch (screen) {
            case Screen::main:
                key = kMainKeys[pick(static_cast<int>(std::size(kMainKeys)))];
                if (pick(80) == 0) {
                    key = 368;
                    stack.push_back(Screen::help);
                } else if (pick(80) == 0) {
                    key = 1401;
                    stack.push_back(Screen::colours);
                }
                break;
            case Screen::help:
            case Screen::colourHelp:
                key = pick(8) == 0 ? 27 : kHelpKeys[pick(static_cast<int>(std::size(kHelpKeys)))];
                if (key == 27) {
                    stack.pop_back();
                }
                break;
            case Screen::colours:
                key = kColourKeys[pick(static_cast<int>(std::size(kColourKeys)))];
                if (key == 13 || key == 27) {
                    stack.pop_back();
                } else if (key == 368) {
                    stack.push_back(Screen::colourHelp);
                }
                break;
        }
        script.push_back({false, key, 0, 0, screen});
    }
    // Back to the comparison screen, and quit.
    while (stack.size() > 1) {
        script.push_back({false, 27, 0, 0, stack.back()});
        stack.pop_back();
    }
    script.push_back({false, pick(2) ? 'q' : 13, 0, 0, Screen::main});
    return script;
}

// --- The files ----------------------------------------------------------------

const char* const kWords[] = {"alpha",  "Beta", "gamma", "delta", "\t",   "  ",   "x",
                              "zeta",   "ÉTÉ",  "жук",   "€uro",  "int",  "{",    "}",
                              "return", "0x1F", "a\tb",  "",      "long", "Omega"};

std::string randomLine(std::mt19937& random) {
    std::string line;
    int words = static_cast<int>(random() % 8);
    if (random() % 40 == 0) {
        words = 120;  // wider than any pane
    }
    for (int k = 0; k < words; ++k) {
        line += kWords[random() % std::size(kWords)];
        line += random() % 3 ? " " : "  ";
    }
    return line;
}

// The second file: the first with lines changed, inserted and removed, and
// with case and white space changes that the options can hide.
std::vector<std::string> edited(std::mt19937& random, const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) {
        switch (random() % 24) {
            case 0:
                out.push_back(randomLine(random));
                break;
            case 1:
                break;
            case 2:
                out.push_back(randomLine(random));
                out.push_back(line);
                break;
            case 3:
                out.push_back(line + "  ");
                break;
            case 4: {
                std::string upper = line;
                for (char& c : upper) {
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                }
                out.push_back(upper);
                break;
            }
            case 5:
                out.push_back("");
                out.push_back(line);
                break;
            default:
                out.push_back(line);
                break;
        }
    }
    return out;
}

std::string joined(const std::vector<std::string>& lines, const char* lineBreak) {
    std::string text;
    for (const auto& line : lines) {
        text += line + lineBreak;
    }
    return text;
}

enum class Kind { text, utf16, utf8, binary, similar };

void writePair(const TempDir& dir, Kind kind, std::mt19937& random) {
    std::vector<std::string> left;
    int count = 100 + static_cast<int>(random() % 400);
    for (int k = 0; k < count; ++k) {
        left.push_back(randomLine(random));
    }
    std::vector<std::string> right = edited(random, left);
    switch (kind) {
        case Kind::text:
            dir.write("left", joined(left, "\n"));
            dir.write("right", joined(right, "\r\n"));
            break;
        case Kind::utf16:
            dir.write("left", utf16Bytes(joined(left, "\r\n"), true));
            dir.write("right", utf16Bytes(joined(right, "\n"), true));
            break;
        case Kind::utf8:
            // A UTF-8 file with its signature against an 8-bit one.
            dir.write("left", "\xEF\xBB\xBF" + joined(left, "\n"));
            dir.write("right", joined(right, "\n"));
            break;
        case Kind::binary: {
            std::string bytes;
            for (int k = 0; k < 5000; ++k) {
                bytes += static_cast<char>(random() % 7 ? random() % 256 : 0);
            }
            std::string other = bytes;
            for (int k = 0; k < 30; ++k) {
                size_t at = random() % other.size();
                if (k % 3 == 0) {
                    other.insert(at, std::string(1 + random() % 40, '\x90'));
                } else {
                    other[at] = static_cast<char>(random() % 256);
                }
            }
            dir.write("left", bytes);
            dir.write("right", other);
            break;
        }
        case Kind::similar: {
            // Equal but for case and blanks: similar under -c -w.
            std::vector<std::string> loose = left;
            for (size_t k = 0; k < loose.size(); k += 7) {
                loose[k] += "   ";
            }
            for (size_t k = 3; k < loose.size(); k += 11) {
                for (char& c : loose[k]) {
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                }
            }
            dir.write("left", joined(left, "\n"));
            dir.write("right", joined(loose, "\n"));
            break;
        }
    }
}

// --- The run under observation ------------------------------------------------

struct Scenario {
    Kind kind;
    unsigned seed;
    int startFile;  // 0 none, 1 the colour form, 2 a full block in persistent mode
    std::vector<std::string> options;
};

struct Observation;
Observation* observing = nullptr;

class SoakConsole : public MemoryConsole {
  public:
    SoakConsole(const std::vector<Entry>& script, Observation& observation)
        : MemoryConsole(80, 25), script_(script), observation_(observation) {
        for (const Entry& e : script) {
            if (e.resize) {
                pushResize(e.columns, e.rows);
            } else {
                pushKeyCode(e.key);
            }
        }
    }
    InputRecord readInput() override;

  private:
    const std::vector<Entry>& script_;
    Observation& observation_;
};

struct Observation {
    const TempDir* dir = nullptr;
    SoakConsole* screen = nullptr;
    const std::vector<Entry>* script = nullptr;
    size_t reads = 0;         // records read so far
    size_t followed = 0;      // records whose effect on kez.ini is followed
    bool fileExists = false;  // what kez.ini should hold now
    std::string fileBytes;
    bool persistent = false;  // persistent mode as the commands so far left it
    bool killRequested = false;
    size_t mainWaits = 0;
    // The status toggles as the keys so far left them, followed from their
    // state at the start of the run; indexed like kToggleWords.
    bool toggles[5] = {};
    size_t toggled = 0;  // records whose effect on the toggles is followed
    // The run's settings as the main loop last showed them.
    SettingsBlock settings = startSettings();

    std::string where() const {
        std::string text = "after record " + std::to_string(reads);
        if (reads > 0) {
            const Entry& e = (*script)[reads - 1];
            text += e.resize ? " (resize to " + std::to_string(e.columns) + "x" +
                                   std::to_string(e.rows) + ")"
                             : " (key " + std::to_string(e.key) + ")";
        }
        return text;
    }
};

// The words of the status row that change colour with a toggle, and the key
// of the comparison screen that switches each (either case).
struct ToggleWord {
    const char* word;
    char key;
};
const ToggleWord kToggleWords[5] = {
    {"Diff", 'd'}, {"Empty", 'e'}, {"OEM", 'o'}, {"White", 'w'}, {"Case", 'c'},
};

// The toggles at the start of a run: Diff and OEM are on (a new user sees
// differing characters; the OEM character set is the default), -d, -w and
// -c switch on Diff, White and Case; none of the start files sets any of
// them.
void startToggles(Observation& o, const std::vector<std::string>& options) {
    const char* const startedBy[5] = {"-d", nullptr, nullptr, "-w", "-c"};
    for (int k = 0; k < 5; ++k) {
        o.toggles[k] = k == 0 || k == 2;
        for (const std::string& option : options) {
            if (startedBy[k] != nullptr && option == startedBy[k]) {
                o.toggles[k] = true;
            }
        }
    }
}

// Follows the keys the comparison screen read since the last call.
void followToggles(Observation& o) {
    for (; o.toggled < o.reads && o.toggled < o.script->size(); ++o.toggled) {
        const Entry& e = (*o.script)[o.toggled];
        if (e.resize || e.screen != Screen::main) {
            continue;
        }
        for (int k = 0; k < 5; ++k) {
            char key = kToggleWords[k].key;
            if (e.key == key || e.key == key - 'a' + 'A') {
                o.toggles[k] = !o.toggles[k];
            }
        }
    }
}

// The colour form of kez.ini for the colours of a block.
std::string colourBytes(const SettingsBlock& block) {
    return std::string(reinterpret_cast<const char*>(&block), kColourBytes);
}

// What one handled record did to kez.ini.
void followEntry(Observation& o, const Entry& e) {
    if (e.resize) {
        return;
    }
    switch (e.screen) {
        case Screen::main:
            if (e.key == 'p' || e.key == 'P') {
                if (o.persistent) {
                    o.fileExists = true;
                    o.fileBytes = colourBytes(o.settings);
                }
                o.persistent = !o.persistent;
            } else if (e.key == 1401) {
                o.killRequested = false;
            }
            break;
        case Screen::colours:
            if (e.key == 'k') {
                o.killRequested = true;
            } else if (e.key == 13) {
                // The other settings stay: the whole block in persistent
                // mode, else the options of a stored whole block.
                std::string options = o.fileExists && o.fileBytes.size() == kSettingsBlockSize
                                          ? o.fileBytes.substr(kColourBytes)
                                          : std::string();
                o.fileExists = true;
                o.fileBytes = o.persistent ? std::string(reinterpret_cast<const char*>(&o.settings),
                                                         kSettingsBlockSize)
                                           : colourBytes(o.settings) + options;
            } else if (e.key == 27 && o.killRequested) {
                o.fileExists = false;
            }
            break;
        default:
            break;
    }
}

// Follows the records handled since the last call, and checks that the disk
// agrees.
void followSettingsFile(Observation& o) {
    for (; o.followed < o.reads && o.followed < o.script->size(); ++o.followed) {
        followEntry(o, (*o.script)[o.followed]);
    }
    EXPECT_EQ(o.dir->exists(kSettingsFile), o.fileExists) << o.where();
    if (o.fileExists) {
        EXPECT_EQ(o.dir->read(kSettingsFile), o.fileBytes) << o.where();
    }
}

InputRecord SoakConsole::readInput() {
    Observation& o = observation_;
    // The first fault is reported; the run then only goes on to its end.
    if (!::testing::Test::HasFailure()) {
        EXPECT_EQ(outsideWrites(), 0) << o.where();
        followSettingsFile(o);
    }
    ++o.reads;
    return MemoryConsole::readInput();
}

// The number the pane shows in its first text row, as digits (or blanks).
std::string shownNumber(const MemoryConsole& screen, int row, int column, int digits) {
    std::string text;
    for (int k = 0; k < digits; ++k) {
        Char c = screen.characterAt(row, column + k);
        text += c == Char(' ') ? std::string() : std::string(1, static_cast<char>(c));
    }
    return text;
}

bool findWord(const MemoryConsole& screen, int row, int width, const char* word, int& at) {
    int length = static_cast<int>(std::strlen(word));
    for (int k = 0; k + length <= width; ++k) {
        int m = 0;
        while (m < length && screen.characterAt(row, k + m) == Char(word[m])) {
            ++m;
        }
        if (m == length) {
            at = k;
            return true;
        }
    }
    return false;
}

void checkRun(const CompareRun& run) {
    Observation& o = *observing;
    const MemoryConsole& screen = *o.screen;
    ++o.mainWaits;
    o.settings = run.settings;
    if (::testing::Test::HasFailure()) {
        return;
    }
    followSettingsFile(o);
    followToggles(o);
    // The entry about to be read must be meant for the comparison screen.
    if (o.reads < o.script->size()) {
        ASSERT_EQ((*o.script)[o.reads].screen, Screen::main) << o.where();
    }
    ASSERT_LE(run.topRow, run.scrollLimit) << o.where();
    EXPECT_EQ(run.repaintMask, 0u) << o.where();
    EXPECT_LE(run.columnOffset, 8192u + 20u) << o.where();
    EXPECT_FALSE(run.windowSizes.resizePending) << o.where();
    EXPECT_EQ(run.settings.persistentMode != 0, o.persistent) << o.where();
    bool similarNotice = run.recomputeMask != 0;
    if (similarNotice) {
        // Only the notice of similar files leaves work for the next key.
        EXPECT_TRUE(run.relayoutPending) << o.where();
        EXPECT_EQ(compareOutcome(run), 0) << o.where();
        return;
    }
    // Five rows stay in view at the end, or all of a pane that shows fewer.
    int shown = run.geometry.paneHeight - 2;
    uint32_t kept = shown >= 1 && shown < 5 ? static_cast<uint32_t>(shown) : 5;
    EXPECT_EQ(run.scrollLimit, run.rowCount > kept ? run.rowCount - kept : 0) << o.where();
    ConsoleSize size = screen.bufferSize();
    EXPECT_EQ(size.columns, run.windowSizes.requestedSize.columns) << o.where();
    EXPECT_EQ(size.rows, run.windowSizes.requestedSize.rows) << o.where();

    // The first text row of each pane shows the line numbers of the top row.
    const PaneGeometry& g = run.geometry;
    if (!run.settings.hexMode && !run.settings.hideLineNumbers && g.paneHeight >= 3 &&
        g.paneWidth >= run.lineNumberDigits + 3 && run.topRow < run.rowCount) {
        RowView rows = rowView(run);
        const uint32_t numbers[2] = {rows.lineNumber(run.topRow, 0),
                                     rows.lineNumber(run.topRow, 1)};
        const int at[2][2] = {{g.leftRow, g.leftColumn}, {g.rightRow, g.rightColumn}};
        for (int s = 0; s < 2; ++s) {
            std::string shown =
                shownNumber(screen, at[s][0] + 1, at[s][1] + 1, run.lineNumberDigits);
            std::string expected = numbers[s] == 0 ? "" : std::to_string(numbers[s]);
            if (numbers[s] == 0 && shown == "-") {
                shown.clear();
            }
            EXPECT_EQ(shown, expected) << o.where() << " side " << s;
        }
    }

    // The status row shows the toggles of the run.settings.
    if (run.settings.menuHidden || size.rows < 3) {
        return;
    }
    int row = size.rows - 2;
    int width = std::min<int>(size.columns, kMenuWidth);
    if (width > 1) {
        EXPECT_EQ(screen.characterAt(row, 1), Char(run.settings.persistentMode ? 'P' : ' '))
            << o.where();
    }
    if (width > 3) {
        EXPECT_EQ(screen.characterAt(row, 3), Char(run.settings.wideSyncScan ? 'S' : ' '))
            << o.where();
    }
    if (width > 4 && run.settings.matchBlockSize >= 1) {
        EXPECT_EQ(screen.characterAt(row, 4), Char('0' + run.settings.matchBlockSize)) << o.where();
    }
    for (int k = 0; k < 5; ++k) {
        const char* word = kToggleWords[k].word;
        int column;
        if (findWord(screen, row, width, word, column)) {
            EXPECT_EQ(screen.attributeAt(row, column),
                      run.settings.colourWords[o.toggles[k] ? colourDiffering : colourIdentical])
                << o.where() << " " << word;
        }
    }
}

class SoakTest : public ::testing::TestWithParam<Scenario> {
  protected:
    // The user's own kez.ini is the one followed: there is no portable copy
    // beside the program, so that is where every save and kill goes.
    void SetUp() override {
        environment.programDirectory = toName(dir.path() + "/");
        useSettingsOf(dir);
        environment.pausesWaited = false;
    }
    void TearDown() override {
        observing = nullptr;
        setConsole(nullptr);
        resetAllProgramState();
    }

    TempDir dir;
    RunEnvironment environment;  // the program directory is the test's own
};

// A full block with persistent mode on, side by side, tab width 8.
std::string persistentBlock() {
    SettingsBlock block = builtInSettings();
    block.persistentMode = 1;
    block.horizontalSplit = 0;
    block.tabWidth = 8;
    return std::string(reinterpret_cast<const char*>(&block), kSettingsBlockSize);
}

TEST_P(SoakTest, EveryKeyLeavesASoundRun) {
    const Scenario& scenario = GetParam();
    std::mt19937 random(scenario.seed + seedOffset());
    writePair(dir, scenario.kind, random);
    std::vector<Entry> script = makeScript(random, keysPerRun());

    Observation o;
    o.dir = &dir;
    o.script = &script;
    std::string startBytes;
    if (scenario.startFile == 1) {
        startBytes = colourBytes(builtInSettings());
    } else if (scenario.startFile == 2) {
        startBytes = persistentBlock();
    }
    if (scenario.startFile != 0) {
        std::filesystem::create_directories(dir.file(".config/kez"));
        dir.write(kSettingsFile, startBytes);
    }
    o.fileExists = scenario.startFile != 0;
    o.fileBytes = startBytes;
    o.persistent = scenario.startFile == 2;
    startToggles(o, scenario.options);
    for (const auto& option : scenario.options) {
        if (option == "-p") {
            o.persistent = true;
        }
    }
    // The block as loaded, before the options: saving depends on a change from it.
    SettingsBlock loaded = startSettings();
    std::memcpy(&loaded, startBytes.data(), startBytes.size());

    SoakConsole screen(script, o);
    o.screen = &screen;
    observing = &o;
    environment.observer = checkRun;
    std::vector<std::string> arguments = scenario.options;
    arguments.push_back(dir.file("left"));
    arguments.push_back(dir.file("right"));
    int code = runProgramInProcess(&screen, arguments, environment);

    EXPECT_EQ(code, 1);
    EXPECT_EQ(screen.pendingInput(), 0u);
    EXPECT_EQ(screen.exhaustedReads(), 0);
    EXPECT_EQ(screen.outsideWrites(), 0);
    EXPECT_GT(o.mainWaits, static_cast<size_t>(keysPerRun() / 4));
    for (; o.followed < script.size(); ++o.followed) {
        followEntry(o, script[o.followed]);
    }
    // At exit persistent mode saves the whole block when it changed.
    if (o.persistent && std::memcmp(&o.settings, &loaded, sizeof loaded) != 0) {
        o.fileExists = true;
        o.fileBytes.assign(reinterpret_cast<const char*>(&o.settings), kSettingsBlockSize);
    }
    EXPECT_EQ(dir.exists(kSettingsFile), o.fileExists);
    if (o.fileExists) {
        EXPECT_EQ(dir.read(kSettingsFile), o.fileBytes);
    }
}

const Scenario kScenarios[] = {
    {Kind::text, 11, 0, {}},
    {Kind::utf16, 22, 2, {}},
    {Kind::utf8, 33, 1, {"-p", "-d"}},
    {Kind::binary, 44, 0, {"-h", "-v"}},
    {Kind::similar, 55, 2, {"-c", "-w", "-m"}},
};

std::string scenarioName(const ::testing::TestParamInfo<Scenario>& info) {
    const char* const names[] = {"Text", "Utf16", "Utf8", "Binary", "Similar"};
    return names[static_cast<int>(info.param.kind)];
}

INSTANTIATE_TEST_SUITE_P(Pairs, SoakTest, ::testing::ValuesIn(kScenarios), scenarioName);

}  // namespace
