#include "screen/colour_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <string>

#include "app/commands.h"
#include "app/compare_run.h"
#include "platform/console/keyboard.h"
#include "screen/help.h"
#include "screen/help_screen_recorder.h"
#include "settings/settings_block.h"
#include "settings/settings_file.h"
#include "support/program_state.h"
#include "support/test_files.h"

namespace {

using Colours = std::array<uint16_t, 7>;

const Colours kDefaults = {27, 27, 30, 0, 79, 78, 23};
// Distinct words, the reserved one marked, so that a change to the wrong word
// shows.
const Colours kStart = {0x1B, 0x1C, 0x1E, 0x3C3C, 0x4F, 0x4E, 0x17};
const Colours kStored = {0x70, 0x71, 0x72, 0x0505, 0x73, 0x74, 0x75};

Colours coloursOf(const Palette& palette) {
    Colours words;
    for (size_t k = 0; k < words.size(); ++k) {
        words[k] = palette.words[k];
    }
    return words;
}

Palette paletteOfBlock(const SettingsBlock& block) {
    Palette palette;
    std::copy(std::begin(block.colourWords), std::end(block.colourWords), palette.words);
    return palette;
}

// The 14 bytes of kez.ini's colour form.
std::string colourBytes(const Colours& words) {
    std::string bytes;
    for (uint16_t w : words) {
        bytes += static_cast<char>(w & 0xFF);
        bytes += static_cast<char>(w >> 8);
    }
    return bytes;
}

const char* const kMenuRows[3] = {
    " COLOUR   Frame and menu   Identical lines   Line numbers   Restore defaults    ",
    " SETUP    Matching chars   Differing chars in differing line   Kill kez.ini     ",
    " Uppercase: foreground  Lowercase: background   F1 help   ENTER save  ESC abort ",
};

// Each run of one colour word on a sample row: from column, cell count, word.
struct Run {
    int from;
    int count;
    int word;
};

void expectRuns(const ScreenCopy& shown, int row, const Colours& words,
                std::initializer_list<Run> runs) {
    for (const Run& run : runs) {
        for (int c = run.from; c < run.from + run.count; ++c) {
            ASSERT_EQ(shown.attribute(row, c), words[static_cast<size_t>(run.word)])
                << "row " << row << " column " << c;
        }
    }
}

// The whole setup screen in the colours `words`: the two framed sample panes,
// the sample and filler lines, the three menu rows, and blanks in the frame
// colour beyond 80 x 25.
void expectSetupScreen(const ScreenCopy& shown, const Colours& words) {
    const std::string v = "\u2502";
    const std::string h = "\u2500";
    EXPECT_EQ(shown.text(0, 0, 40), "\u250C" + std::string("colour1.txt") + repeated(h, 28));
    EXPECT_EQ(shown.text(0, 40, 40),
              "\u252C" + std::string("colour2.txt") + repeated(h, 27) + "\u2510");
    EXPECT_EQ(shown.text(21, 0, 80),
              "\u2514" + repeated(h, 39) + "\u2534" + repeated(h, 38) + "\u2518");
    for (int r = 1; r <= 20; ++r) {
        EXPECT_EQ(shown.cell(r, 0), v);
        EXPECT_EQ(shown.cell(r, 40), v);
        EXPECT_EQ(shown.cell(r, 79), v);
    }
    const char* const samples[][2] = {
        {"   1 Identical line", "   1 Identical line"},
        {"   2 Line with some differences", "   2 Line with few  differences"},
        {"   3 Totally differing line", "   3 Empty line follows"},
        {"   4", "   4"},
        {"   5 **** Colour setup screen ****", "   5 **** Colour setup screen ****"},
    };
    for (int r = 1; r <= 20; ++r) {
        std::string l = padded(r <= 5 ? samples[r - 1][0] : "", 39);
        std::string rt = padded(r <= 5 ? samples[r - 1][1] : "", 38);
        EXPECT_EQ(shown.text(r, 1, 39), l) << "row " << r;
        EXPECT_EQ(shown.text(r, 41, 38), rt) << "row " << r;
        // Number field, text, and on the left the blank before the divider.
        expectRuns(shown, r, words, {{1, 5, 6}, {39, 1, 1}, {41, 5, 6}});
        if (r == 1 || r >= 4) {
            expectRuns(shown, r, words, {{6, 33, 2}, {46, 33, 2}});
        }
    }
    // "Line with " 4, "some"/"few " 5, the rest 4.
    expectRuns(shown, 2, words, {{6, 10, 4}, {16, 4, 5}, {20, 19, 4}});
    expectRuns(shown, 2, words, {{46, 10, 4}, {56, 4, 5}, {60, 19, 4}});
    // "Totally dif" 5, "f" 4, "ering line" 5, the rest 4.
    expectRuns(shown, 3, words, {{6, 11, 5}, {17, 1, 4}, {18, 10, 5}, {28, 11, 4}});
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(shown.text(22 + k, 0, 80), kMenuRows[k]);
    }
    // Hot keys in colour word 2: "F" of Frame, "K" of Kill, "ESC".
    expectRuns(shown, 22, words, {{0, 10, 1}, {10, 1, 2}, {11, 1, 1}});
    expectRuns(shown, 23, words, {{63, 1, 2}, {64, 1, 1}});
    expectRuns(shown, 24, words, {{70, 3, 2}, {73, 7, 1}});
    for (int r = 0; r < shown.rows(); ++r) {
        for (int c = (r < 25 ? 80 : 0); c < shown.columns(); ++c) {
            ASSERT_EQ(shown.cell(r, c), " ") << "row " << r << " column " << c;
            ASSERT_EQ(shown.attribute(r, c), words[colourFrame]) << "row " << r << " column " << c;
        }
    }
}

class ColourSetupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetAllProgramState();
        files.programDirectory = toName(dir.path() + "/");
        setColours(kStart);
        open(80, 25);
    }
    void TearDown() override {
        setConsole(nullptr);
        resetAllProgramState();
    }

    RecordingConsole& open(int columns, int rows) {
        screen = std::make_unique<RecordingConsole>(columns, rows);
        setConsole(screen.get());
        return *screen;
    }

    int run(std::initializer_list<int> keys) {
        for (int key : keys) {
            screen->pushKeyCode(key);
        }
        return colourSetup(palette, sources(), sizes);
    }

    // What the comparison screen gives the setup to go back to: the colours
    // of the settings files (the reserved word as it is where they do not
    // set it) and the built-in scheme.
    ColourSources sources() const {
        SettingsBlock saved = startSettings();
        std::copy(std::begin(palette.words), std::end(palette.words), saved.colourWords);
        SettingsBlock builtIn = saved;
        loadColours(saved, files, false);
        loadColours(builtIn, files, true);
        return ColourSources{paletteOfBlock(saved), paletteOfBlock(builtIn)};
    }

    Colours currentColours() const { return coloursOf(palette); }
    void setColours(const Colours& words) {
        for (size_t k = 0; k < words.size(); ++k) {
            palette.words[k] = words[k];
        }
    }

    TempDir dir;
    std::unique_ptr<RecordingConsole> screen;
    SettingsFiles files;
    Palette palette;
    WindowSizeState sizes;
};

// However the comparison screen shows its menu, the setup draws its sample
// panes as if it were shown.
TEST_F(ColourSetupTest, DrawsTheSamplePanesAndMenuWithTheMenuShown) {
    EXPECT_EQ(run({kKeyEnter}), colourFileWrite);
    ASSERT_EQ(screen->copies.size(), 1u);
    expectSetupScreen(screen->copies[0], kStart);
}

TEST_F(ColourSetupTest, LargerConsoleStaysBlankInTheNewFrameColour) {
    open(100, 40);
    EXPECT_EQ(run({'F', 'f', kKeyEnter}), colourFileWrite);
    ASSERT_EQ(screen->copies.size(), 3u);
    Colours words = kStart;
    expectSetupScreen(screen->copies[0], words);
    words[colourFrame] = 0x1D;
    expectSetupScreen(screen->copies[1], words);
    words[colourFrame] = 0x2D;
    expectSetupScreen(screen->copies[2], words);
}

TEST_F(ColourSetupTest, EachLetterStepsOneColour) {
    struct Case {
        int key;
        ColourWord word;
        uint16_t before;
        uint16_t after;
    };
    const Case cases[] = {
        {'F', colourFrame, 0x1C, 0x1D},       {'I', colourIdentical, 0x1E, 0x1F},
        {'L', colourLineNumbers, 0x17, 0x18}, {'M', colourMatchChars, 0x4F, 0x40},
        {'D', colourDiffering, 0x4E, 0x4F},   {'f', colourFrame, 0x1C, 0x2C},
        {'i', colourIdentical, 0x1E, 0x2E},   {'l', colourLineNumbers, 0x17, 0x27},
        {'m', colourMatchChars, 0x4F, 0x5F},  {'d', colourDiffering, 0x4E, 0x5E},
        {'F', colourFrame, 0x1F, 0x10},       {'f', colourFrame, 0xF1, 0x01},
        {'F', colourFrame, 0x0A1F, 0x10},     {'f', colourFrame, 0x12F1, 0x01},
        {'i', colourIdentical, 0xFF, 0x0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.key)) + " on " + std::to_string(c.before));
        open(80, 25);
        Colours words = kStart;
        words[c.word] = c.before;
        setColours(words);
        EXPECT_EQ(run({c.key, kKeyEnter}), colourFileWrite);
        words[c.word] = c.after;
        EXPECT_EQ(currentColours(), words);
        ASSERT_EQ(screen->copies.size(), 2u);
        expectSetupScreen(screen->copies[1], words);
    }
}

TEST_F(ColourSetupTest, SixteenPressesReturnEveryWord) {
    for (int key : {'F', 'I', 'L', 'M', 'D', 'f', 'i', 'l', 'm', 'd'}) {
        SCOPED_TRACE(std::string(1, static_cast<char>(key)));
        open(80, 25);
        setColours(kStart);
        for (int k = 0; k < 15; ++k) {
            screen->pushKeyCode(key);
        }
        screen->pushKeyCode(kKeyEnter);
        colourSetup(palette, sources(), sizes);
        EXPECT_NE(currentColours(), kStart);
        open(80, 25);
        EXPECT_EQ(run({key, kKeyEnter}), colourFileWrite);
        EXPECT_EQ(currentColours(), kStart);
    }
}

TEST_F(ColourSetupTest, OtherKeysChangeNothing) {
    dir.write("kez.ini", colourBytes(kStored));
    // Shift-K, other letters and digits, and keys of the comparison screen.
    std::initializer_list<int> keys = {'K',
                                       'x',
                                       'q',
                                       'Q',
                                       '1',
                                       'p',
                                       kKeyHome,
                                       kKeyDown,
                                       369 /* F2 */,
                                       880 /* Shift+F1 */,
                                       1401 /* Alt+F10 */,
                                       'k' + 1024 /* Alt+k */};
    for (int key : keys) {
        screen->pushKeyCode(key);
    }
    screen->pushKeyCode(kKeyEnter);
    EXPECT_EQ(colourSetup(palette, sources(), sizes), colourFileWrite);
    EXPECT_EQ(currentColours(), kStart);
    ASSERT_EQ(screen->copies.size(), keys.size() + 1);
    for (const ScreenCopy& shown : screen->copies) {
        expectSetupScreen(shown, kStart);
    }
    // Without k, Esc asks for nothing and the file stays.
    open(80, 25);
    EXPECT_EQ(run({'K', kKeyEscape}), colourFileNothing);
    EXPECT_EQ(dir.read("kez.ini"), colourBytes(kStored));
}

// Esc drops the edits and reloads the scheme from its source; R shows the
// built-in scheme until then.
TEST_F(ColourSetupTest, RestoreThenEscReloadsFromTheSource) {
    std::string host(38, '\0');
    host[32] = 0x1E;
    host[33] = 0x1F;
    host[37] = 0x13;
    struct Case {
        const char* name;
        bool withSettings;
        bool withHost;
        Colours expected;
    };
    const Case cases[] = {
        {"kez.ini", true, true, kStored},
        {"crv.ini", false, true, {0x1F, 0x1F, 0x1E, 0x3C3C, 0x46, 0x4E, 0x13}},
        {"defaults", false, false, {27, 27, 30, 0x3C3C, 79, 78, 23}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.remove("kez.ini");
        dir.remove("crv.ini");
        if (c.withSettings) {
            dir.write("kez.ini", colourBytes(kStored));
        }
        if (c.withHost) {
            dir.write("crv.ini", host);
        }
        open(80, 25);
        setColours(kStart);
        EXPECT_EQ(run({'F', 'R', kKeyEscape}), colourFileNothing);
        EXPECT_EQ(currentColours(), c.expected);
        Colours defaults = kDefaults;
        defaults[colourReserved] = kStart[colourReserved];
        ASSERT_EQ(screen->copies.size(), 3u);
        expectSetupScreen(screen->copies[2], defaults);
    }
}

TEST_F(ColourSetupTest, RestoreThenEnterSavesTheDefaultsInColourForm) {
    dir.write("kez.ini", colourBytes(kStored) + std::string(74, '\x01'));
    EXPECT_EQ(run({'i', 'r', kKeyEnter}), colourFileWrite);
    SettingsBlock block = startSettings();
    std::copy(std::begin(palette.words), std::end(palette.words), block.colourWords);
    storeColourFile(block, files, colourFileWrite);
    Colours expected = kDefaults;
    expected[colourReserved] = kStart[colourReserved];
    EXPECT_EQ(currentColours(), expected);
    EXPECT_EQ(dir.read("kez.ini"), colourBytes(expected));
}

// Alt+F10 on the comparison screen: the setup's result goes to kez.ini and the
// screen is laid out again.
class ColourSetupFileTest : public ColourSetupTest {
  protected:
    void SetUp() override {
        ColourSetupTest::SetUp();
        dir.write("kez.ini", colourBytes(kStored));
        compareRun.settingsFiles = files;
        loadSettings(compareRun.settings, compareRun.settingsFiles);
        palette = paletteOfBlock(compareRun.settings);
        ASSERT_EQ(currentColours(), kStored);
    }

    bool openSetup(std::initializer_list<int> keys) {
        for (int key : keys) {
            screen->pushKeyCode(key);
        }
        compareRun.relayoutPending = false;
        bool quit = dispatchKey(1401, compareRun);
        EXPECT_TRUE(compareRun.relayoutPending);
        palette = paletteOfBlock(compareRun.settings);
        return quit;
    }

    CompareRun compareRun;
};

TEST_F(ColourSetupFileTest, HiddenMenuOfTheComparisonScreenStaysHidden) {
    compareRun.settings.menuHidden = 1;
    EXPECT_FALSE(openSetup({kKeyEnter}));
    ASSERT_EQ(screen->copies.size(), 1u);
    expectSetupScreen(screen->copies[0], kStored);
    EXPECT_EQ(compareRun.settings.menuHidden, 1);
}

TEST_F(ColourSetupFileTest, KillThenEscDeletesTheFileAndKeepsItsColours) {
    EXPECT_FALSE(openSetup({'F', 'k', kKeyEscape}));
    EXPECT_FALSE(dir.exists("kez.ini"));
    EXPECT_EQ(currentColours(), kStored);
    // k reloads the stored colours at once.
    ASSERT_EQ(screen->copies.size(), 3u);
    expectSetupScreen(screen->copies[2], kStored);
}

TEST_F(ColourSetupFileTest, KillSurvivesRestoreAndFurtherEdits) {
    EXPECT_EQ(run({'k', 'R', 'i', 'L', kKeyEscape}), colourFileDelete);
    EXPECT_EQ(currentColours(), kStored);
}

TEST_F(ColourSetupFileTest, KillThenEnterWritesTheFileAgain) {
    EXPECT_FALSE(openSetup({'k', 'F', kKeyEnter}));
    Colours expected = kStored;
    expected[colourFrame] = 0x72;
    EXPECT_EQ(currentColours(), expected);
    EXPECT_EQ(dir.read("kez.ini"), colourBytes(expected));
}

TEST_F(ColourSetupFileTest, EscWithoutKillLeavesTheFileAlone) {
    dir.write("kez.ini", colourBytes(kStored) + std::string(74, '\0'));
    EXPECT_FALSE(openSetup({'F', 'd', 'M', kKeyEscape}));
    EXPECT_EQ(currentColours(), kStored);
    EXPECT_EQ(dir.read("kez.ini").size(), 88u);
}

TEST_F(ColourSetupTest, F1ShowsTheColourHelpOnRows23And24) {
    open(80, 50);
    EXPECT_EQ(run({kKeyF1, kKeyPageDown, kKeyEscape, kKeyEscape}), colourFileNothing);
    ASSERT_EQ(screen->copies.size(), 4u);
    expectSetupScreen(screen->copies[0], kStart);
    uint16_t frame = kStart[colourFrame];
    uint16_t text = kStart[colourIdentical];
    expectHelpPage(screen->copies[1], colourHelpPages, 0, 25, frame, text);
    expectHelpPage(screen->copies[2], colourHelpPages, 1, 25, frame, text);
    expectSetupScreen(screen->copies[3], kStart);
}

TEST_F(ColourSetupTest, TerminalResizeDrawsTheScreenAgain) {
    screen->pushResize(120, 40);
    EXPECT_EQ(run({'I', kKeyEnter}), colourFileWrite);
    ASSERT_EQ(screen->copies.size(), 3u);
    expectSetupScreen(screen->copies[1], kStart);
    Colours words = kStart;
    words[colourIdentical] = 0x1F;
    expectSetupScreen(screen->copies[2], words);
}

TEST_F(ColourSetupTest, OpenedSmallItIsDrawnWholeOnceTheTerminalGrows) {
    open(20, 6);
    screen->pushResize(80, 25);
    EXPECT_EQ(run({kKeyEscape}), colourFileNothing);
    ASSERT_EQ(screen->copies.size(), 2u);
    expectSetupScreen(screen->copies[1], kStart);
}

TEST_F(ColourSetupTest, SmallerConsoleIsSafe) {
    for (auto [columns, rows] : {std::pair{1, 1}, std::pair{40, 10}, std::pair{80, 20}}) {
        open(columns, rows);
        EXPECT_EQ(run({'F', kKeyF1, kKeyDown, kKeyEscape, 'k', kKeyEscape}), colourFileDelete);
    }
}

}  // namespace
