// The colour setup screen's tests: its fixture, which opens the screen on a
// console that records what each key made it draw, the colour words as a
// test sets and reads them, and the whole setup screen as it is drawn. The
// fixture is shared by the screen's own tests and by those that reach it
// through the program's keys.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/console/console.h"
#include "screen/colour_setup.h"
#include "screen/help_viewer_test.h"
#include "settings/settings_block.h"
#include "settings/settings_file.h"
#include "support/program_state.h"
#include "support/recording_console.h"
#include "support/test_files.h"

using Colours = std::array<uint16_t, 7>;

inline const Colours kDefaults = {27, 27, 30, 0, 79, 0x5F, 23};
// Distinct words, the reserved one marked, so that a change to the wrong word
// shows.
inline const Colours kStart = {0x1B, 0x1C, 0x1E, 0x3C3C, 0x4F, 0x4E, 0x17};
inline const Colours kStored = {0x70, 0x71, 0x72, 0x0505, 0x73, 0x74, 0x75};

inline Colours coloursOf(const Palette& palette) {
    Colours words;
    for (size_t k = 0; k < words.size(); ++k) {
        words[k] = palette.words[k];
    }
    return words;
}

// The 14 bytes of kez.ini's colour form.
inline std::string colourBytes(const Colours& words) {
    std::string bytes;
    for (uint16_t w : words) {
        bytes += static_cast<char>(w & 0xFF);
        bytes += static_cast<char>(w >> 8);
    }
    return bytes;
}

inline const char* const kMenuRows[3] = {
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

inline void expectRuns(const ScreenCopy& shown, int row, const Colours& words,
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
inline void expectSetupScreen(const ScreenCopy& shown, const Colours& words) {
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

    RedrawRecordingConsole& open(int columns, int rows) {
        screen = std::make_unique<RedrawRecordingConsole>(columns, rows);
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
        storePalette(saved, palette);
        SettingsBlock builtIn = saved;
        loadColours(saved, files, false);
        loadColours(builtIn, files, true);
        return ColourSources{paletteOf(saved), paletteOf(builtIn), settingsWritePath(files)};
    }

    Colours currentColours() const { return coloursOf(palette); }
    void setColours(const Colours& words) {
        for (size_t k = 0; k < words.size(); ++k) {
            palette.words[k] = words[k];
        }
    }

    TempDir dir;
    std::unique_ptr<RedrawRecordingConsole> screen;
    SettingsFiles files;
    Palette palette;
    WindowSizeState sizes;
};
