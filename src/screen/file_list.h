// The screen of two trees' file list: one frame over the width of the
// screen with both roots on its top border, a row per file with what its
// pair came to and its path, and below them, unless hidden, three menu rows
// whose middle one is the status row.
#pragma once

#include <cstdint>
#include <string>

#include "platform/text/chars.h"
#include "screen/view.h"

// Where the list's rows go: screen rows `top` to `top` + `rows` - 1, cells
// from column 1 to `width` - 2; the status row, width 0 without a menu.
struct ListLayout {
    int top = 1;
    int rows = 0;
    int width = 0;
    StatusRow status{0, 0, 0};
};

// Cells of the status word before each path.
inline constexpr int kListStatusCells = 12;

// One row as the list shows it: a status word of at most kListStatusCells - 1
// characters, the path (a name from outside, shown as names are), and the
// colour word of the row.
struct ListRow {
    const char* status = "";
    const Char* path = nullptr;
    int colourWord = 0;
};

// Clears the screen and draws the frame, its titles and, unless
// `menuHidden`, the menu rows; returns where the rows go.
ListLayout layoutFileList(int width, int height, bool menuHidden, const Char* leftTitle,
                          const Char* rightTitle, const Palette& palette);

// Draws the list's row `index` (from 0, the top one) with `row`, or blank
// for nullptr; the selected row in its colour reversed.
void drawListRow(const ListLayout& layout, int index, const ListRow* row, bool selected,
                 const Palette& palette);

// Writes a text of the program's (ASCII) on the status row in the menu's
// colour, blanks after it; a notice (`notice`) in the colour of differing
// lines instead.
void drawListStatus(const ListLayout& layout, const std::string& text, bool notice,
                    const Palette& palette);

// The help pages of the list (help.h's form).
extern const char* const listHelpPages[];
