// The help viewer's tests: its fixture, which opens it on a console that
// records what each key made it draw, and the whole help page as the viewer
// draws it. The fixture is shared by the viewer's own tests and by those
// that reach it through the program's keys.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/console/console.h"
#include "screen/help.h"
#include "settings/settings_block.h"
#include "support/program_state.h"
#include "support/recording_console.h"
#include "support/test_files.h"
#include "window/window_size.h"

inline std::string padded(const std::string& text, size_t width) {
    std::string out = text;
    out.resize(width, ' ');
    return out;
}

// Row r (from 0) of a help page, 80 characters, a short last row filled up
// with blanks; an empty text past the page's end.
inline std::string helpPageRow(const char* page, int r) {
    size_t length = std::strlen(page);
    size_t start = static_cast<size_t>(r) * kHelpRowWidth;
    if (start >= length) {
        return std::string();
    }
    return padded(std::string(page + start, std::min<size_t>(kHelpRowWidth, length - start)),
                  kHelpRowWidth);
}

inline int helpPageRows(const char* page) {
    return static_cast<int>((std::strlen(page) + kHelpRowWidth - 1) / kHelpRowWidth);
}

inline const char* const kHelpKeyLine =
    "   PAGEUP  previous page      PAGEDOWN  next page              ESC  exit help  ";

// The whole screen as the help viewer draws page `page` of `pages` for a
// screen `screenHeight` rows high: header, body, separator, key line, and
// blanks in the frame colour everywhere else; a name shown in row `nameRow`
// from column 4.
inline void expectHelpPage(const ScreenCopy& copy, const char* const* pages, int page,
                           int screenHeight, uint16_t frame, uint16_t text, int nameRow = -1,
                           const std::string& name = "") {
    const char* body = pages[page];
    int bodyRows = helpPageRows(body);
    for (int r = 0; r < copy.rows(); ++r) {
        std::string expected;
        uint16_t colour = frame;
        if (r == 0) {
            expected = padded("  Page " + std::to_string(page), kHelpRowWidth);
        } else if (r == nameRow) {
            expected = padded("    " + name, kHelpRowWidth);
            colour = text;
        } else if (r <= bodyRows) {
            expected = helpPageRow(body, r - 1);
            colour = text;
        } else if (r == screenHeight - 2) {
            expected = repeated("\u2500", kHelpRowWidth);
        } else if (r == screenHeight - 1) {
            expected = padded(kHelpKeyLine, kHelpRowWidth);
        } else {
            expected = padded("", kHelpRowWidth);
        }
        std::string shown = copy.text(r, 0, kHelpRowWidth);
        ASSERT_EQ(shown, expected) << "row " << r << " of page " << page;
        for (int c = kHelpRowWidth; c < copy.columns(); ++c) {
            ASSERT_EQ(copy.cell(r, c), " ") << "row " << r << " column " << c;
            ASSERT_EQ(copy.attribute(r, c), frame) << "row " << r << " column " << c;
        }
        if (r == screenHeight - 1) {
            continue;  // the key line has its own colours
        }
        for (int c = 0; c < std::min(copy.columns(), kHelpRowWidth); ++c) {
            ASSERT_EQ(copy.attribute(r, c), colour) << "row " << r << " column " << c;
        }
    }
}

class HelpViewerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetAllProgramState();
        palette = paletteOf(builtInSettings());
        frame = palette[colourFrame];
        text = palette[colourIdentical];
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

    std::unique_ptr<RedrawRecordingConsole> screen;
    Palette palette;  // the built-in scheme
    WindowSizeState sizes;
    uint16_t frame = 0;
    uint16_t text = 0;
};
