/*
 * Drives the colour setup screen through the ColourSetupTest fixture. Each test queues key codes
 * on a recording console, runs colourSetup on the fixture's palette, and checks the returned file
 * action, the palette words and every screen copy the console recorded. The console records one
 * copy for the first draw and one for each key or resize that redraws, so copy counts show which
 * keys were taken. The files the screen goes back to live in the fixture's temporary directory,
 * which tests fill with kez.ini and crv.ini before running the screen.
 */
#include "screen/colour_setup.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "platform/console/keyboard.h"
#include "platform/system/files.h"
#include "screen/colour_setup_test.h"
#include "screen/help.h"
#include "screen/help_viewer_test.h"
#include "settings/settings_block.h"
#include "settings/settings_file.h"
#include "support/program_state.h"
#include "support/test_files.h"

namespace {

// However the comparison screen shows its menu, the setup draws its sample
// panes as if it were shown (ColourSetupFileTest has the key's case).
TEST_F(ColourSetupTest, DrawsTheSamplePanesAndMenuWithTheMenuShown) {
    // Enter alone returns colourFileWrite with only the first draw recorded, because the key ends
    // the screen without drawing again.
    EXPECT_EQ(run({kKeyEnter}), colourFileWrite);
    ASSERT_EQ(screen->copies.size(), 1u);
    expectSetupScreen(screen->copies[0], kStart);
}

TEST_F(ColourSetupTest, LargerConsoleStaysBlankInTheNewFrameColour) {
    open(100, 40);
    // Each key redraws the whole 100 x 40 console, so the cells past 80 x 25 take the frame word
    // of that moment: 0x1C first, then 0x1D after F, then 0x2D after f.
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
    // Uppercase letters step the low nibble of their word (foreground) and lowercase ones the next
    // nibble (background), each wrapping within its nibble: 0x1F with F gives 0x10, and 0xF1 with
    // f gives 0x01. Bits above the low byte are dropped, so 0x0A1F with F also gives 0x10.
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
        // Fifteen steps leave the word changed. The sixteenth, in a second run on the same
        // palette, brings the nibble back to where it began.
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
    // One copy for the first draw plus one per ignored key shows that each of these keys redraws
    // without changing a word.
    ASSERT_EQ(screen->copies.size(), keys.size() + 1);
    for (const ScreenCopy& shown : screen->copies) {
        expectSetupScreen(shown, kStart);
    }
    // Without k, Esc asks for nothing and the file stays.
    open(80, 25);
    // Uppercase K is not the kill key, so Esc returns colourFileNothing and kez.ini keeps its
    // bytes.
    EXPECT_EQ(run({'K', kKeyEscape}), colourFileNothing);
    EXPECT_EQ(dir.read("kez.ini"), colourBytes(kStored));
}

// Esc drops the edits and reloads the scheme from its source; R shows the
// built-in scheme until then.
TEST_F(ColourSetupTest, RestoreThenEscReloadsFromTheSource) {
    // Only bytes 32, 33 and 37 of this crv.ini are set, and the case table gives the words they
    // yield.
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
    // Esc reloads from kez.ini when it exists, else from crv.ini, else from the built-in scheme.
    // The last two keep the reserved word of kStart, 0x3C3C.
    const Case cases[] = {
        {"kez.ini", true, true, kStored},
        {"crv.ini", false, true, {0x1F, 0x1F, 0x1E, 0x3C3C, 0x46, 0x4E, 0x13}},
        {"defaults", false, false, {27, 27, 30, 0x3C3C, 79, 0x5F, 23}},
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
        // The screen drawn after R shows the built-in scheme, but the reserved word stays as it
        // was before R.
        defaults[colourReserved] = kStart[colourReserved];
        ASSERT_EQ(screen->copies.size(), 3u);
        expectSetupScreen(screen->copies[2], defaults);
    }
}

// Saved over a stored whole block, the defaults replace its colours only.
TEST_F(ColourSetupTest, RestoreThenEnterSavesTheDefaults) {
    const std::string rest(74, '\x01');
    for (const std::string& stored : {colourBytes(kStored), colourBytes(kStored) + rest}) {
        dir.write("kez.ini", stored);
        setColours(kStart);
        // colourSetup only reports colourFileWrite, so the test writes the file itself with
        // storePalette and saveColours.
        EXPECT_EQ(run({'i', 'r', kKeyEnter}), colourFileWrite);
        SettingsBlock block = startSettings();
        storePalette(block, palette);
        saveColours(block, files);
        Colours expected = kDefaults;
        expected[colourReserved] = kStart[colourReserved];
        EXPECT_EQ(currentColours(), expected);
        // The first 14 bytes are the colour words. Any bytes after them, here 74 bytes of 0x01,
        // are kept unchanged.
        EXPECT_EQ(dir.read("kez.ini"), colourBytes(expected) + stored.substr(14));
    }
}

// The first page names the kez.ini that Enter writes.
TEST_F(ColourSetupTest, F1ShowsTheColourHelpOnRows23And24) {
    open(80, 50);
    // F1 opens the help on page 0 and PageDown turns to page 1. The first Esc goes back to the
    // setup screen, and the second leaves it without saving.
    EXPECT_EQ(run({kKeyF1, kKeyPageDown, kKeyEscape, kKeyEscape}), colourFileNothing);
    ASSERT_EQ(screen->copies.size(), 4u);
    expectSetupScreen(screen->copies[0], kStart);
    uint16_t frame = kStart[colourFrame];
    uint16_t text = kStart[colourIdentical];
    const std::string settingsFile = shownName(settingsWritePath(files).c_str());
    EXPECT_NE(settingsFile.find("/kez/kez.ini"), std::string::npos);
    expectHelpPage(screen->copies[1], colourHelpPages, 0, 25, frame, text, 5, settingsFile);
    expectHelpPage(screen->copies[2], colourHelpPages, 1, 25, frame, text);
    expectSetupScreen(screen->copies[3], kStart);
}

TEST_F(ColourSetupTest, TerminalResizeDrawsTheScreenAgain) {
    // The queued resize is read before I, so the console records a redraw in the start colours and
    // then one with the stepped identical word.
    screen->pushResize(120, 40);
    EXPECT_EQ(run({'I', kKeyEnter}), colourFileWrite);
    ASSERT_EQ(screen->copies.size(), 3u);
    expectSetupScreen(screen->copies[1], kStart);
    Colours words = kStart;
    words[colourIdentical] = 0x1F;
    expectSetupScreen(screen->copies[2], words);
}

TEST_F(ColourSetupTest, OpenedSmallItIsDrawnWholeOnceTheTerminalGrows) {
    // The first copy is drawn on the 20 x 6 console and is not checked. After the console grows,
    // the second copy must be the full screen.
    open(20, 6);
    screen->pushResize(80, 25);
    EXPECT_EQ(run({kKeyEscape}), colourFileNothing);
    ASSERT_EQ(screen->copies.size(), 2u);
    expectSetupScreen(screen->copies[1], kStart);
}

TEST_F(ColourSetupTest, SmallerConsoleIsSafe) {
    for (auto [columns, rows] : {std::pair{1, 1}, std::pair{40, 10}, std::pair{80, 20}}) {
        open(columns, rows);
        // Even on a 1 x 1 console the help, the kill key k and Esc run through, and the screen
        // returns colourFileDelete.
        EXPECT_EQ(run({'F', kKeyF1, kKeyDown, kKeyEscape, 'k', kKeyEscape}), colourFileDelete);
    }
}

}  // namespace
