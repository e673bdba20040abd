/*
 * Draws the two trees' file list. layoutFileList clears the screen and draws the frame, the titles
 * and the menu, then returns a ListLayout. drawListRow and drawListStatus use that layout to place
 * one row or the status text, without touching the frame, so they come after it.
 */
#include "screen/file_list.h"

#include <algorithm>

#include "screen/draw.h"
#include "screen/frame.h"

namespace {

const Char* const kListMenuTop = KEZ_TEXT(
    "%1 FILES   %2ENTER%1 compare the pair   %2I%1dentical files shown/hidden   "
    "%2/%1 find path    ");
const Char* const kListMenuBottom = KEZ_TEXT(
    "%1  %2SPACE +%1 next difference   %2-%1 previous difference   %2F1%1 help   "
    "%2ESC/Q%1 quit        ");

// The colour of a row reversed: its foreground as background and back.
uint16_t reversed(uint16_t attribute) {
    // 0x1E becomes 0xE1; bits above the low byte are dropped.
    return static_cast<uint16_t>(((attribute & 0x0F) << 4) | ((attribute >> 4) & 0x0F));
}

}  // namespace

ListLayout layoutFileList(int width, int height, bool menuHidden, const Char* leftTitle,
                          const Char* rightTitle, const Palette& palette) {
    ListLayout layout;
    // The frame is capped at kMaximumFrameWidth, and three rows are kept for the menu unless it is
    // hidden.
    int w = std::min(width, kMaximumFrameWidth);
    int h = menuHidden ? height : height - 3;
    clearScreen(palette[colourFrame]);
    setCursorVisible(false);
    layout.width = w;
    layout.rows = std::max(0, h - 2);
    // Below 2 rows or columns no frame is drawn, and rows stays 0, so drawListRow draws nothing.
    if (h >= 2 && w >= 2) {
        for (int row = 1; row < h - 1; ++row) {
            drawBoxLine(row, w, BoxLine::side, palette);
        }
        drawBoxLine(0, w, BoxLine::top, palette);
        drawBoxLine(h - 1, w, BoxLine::bottom, palette);
        // Width 80: half 40, the left title from column 1 in 39 cells, the right from column 41 in
        // 38.
        int half = w / 2;
        writeNameInRow(leftTitle, 0, 1, half - 1, palette[colourFrame]);
        writeNameInRow(rightTitle, 0, half + 1, w - half - 2, palette[colourFrame]);
    }
    if (!menuHidden && height >= 3 && width > 0) {
        writeMarkupInRow(kListMenuTop, height - 3, 0, palette);
        writeMarkupInRow(kListMenuBottom, height - 1, 0, palette);
        // Without the menu, status stays width 0 and drawListStatus returns at once.
        layout.status = StatusRow{height - 2, 0, std::min(width, kMenuWidth)};
    }
    return layout;
}

void drawListRow(const ListLayout& layout, int index, const ListRow* row, bool selected,
                 const Palette& palette) {
    int cells = layout.width - 2;
    if (index < 0 || index >= layout.rows || cells <= 0) {
        return;
    }
    int screenRow = layout.top + index;
    // A null row is drawn blank in colourIdentical.
    uint16_t colour = row == nullptr ? palette[colourIdentical] : palette[row->colourWord];
    if (selected) {
        colour = reversed(colour);
    }
    std::basic_string<Char> blank(static_cast<size_t>(cells), Char(' '));
    if (row != nullptr) {
        // The status starts in the second cell and keeps at most kListStatusCells - 1 characters,
        // fewer when the row is narrower.
        for (int k = 0; row->status[k] != 0 && k + 1 < kListStatusCells && k + 1 < cells; ++k) {
            blank[static_cast<size_t>(k + 1)] = static_cast<Char>(row->status[k]);
        }
    }
    writeTextInRow(blank.data(), static_cast<uint32_t>(cells), screenRow, 1, colour);
    int pathColumn = 1 + kListStatusCells;
    // The path goes from column 13 in the cells left after the status; it is written only when
    // more than one cell remains.
    if (row != nullptr && row->path != nullptr && cells - kListStatusCells > 1) {
        writeNameInRow(row->path, screenRow, pathColumn, cells - kListStatusCells, colour);
    }
}

void drawListStatus(const ListLayout& layout, const std::string& text, bool notice,
                    const Palette& palette) {
    if (layout.status.width <= 0) {
        return;
    }
    std::basic_string<Char> cells(static_cast<size_t>(layout.status.width), Char(' '));
    // The text starts in the second cell and is cut at the row's width. Bytes widen as unsigned
    // char, so bytes from 0x80 on keep their value.
    for (size_t k = 0; k < text.size() && k + 1 < cells.size(); ++k) {
        cells[k + 1] = static_cast<Char>(static_cast<unsigned char>(text[k]));
    }
    writeTextInRow(cells.data(), static_cast<uint32_t>(cells.size()), layout.status.row,
                   layout.status.column, palette[notice ? colourDiffering : colourFrame]);
}
