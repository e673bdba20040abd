/*
 * Draws the fixed parts of the comparison screen through the console: the frame of the two panes
 * with their titles, the three menu rows with the status toggles, notices and shown names.
 * drawPaneFrame clears the screen and returns the pane geometry. writeNotice later uses that
 * geometry to keep a notice inside one pane's content cells. layoutScreen draws the frame first
 * and the menu after it. drawStatusToggles reads the status row back from the console, so the menu
 * text must already be on screen when it runs. All colours come from the palette passed in, and
 * nothing is kept between calls.
 */
#include "screen/frame.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "compare/encoding.h"
#include "platform/console/console.h"
#include "platform/text/char_unicode.h"
#include "platform/text/codepages.h"
#include "screen/cell_text.h"
#include "screen/draw.h"

namespace {

#ifdef KEZ_NARROW
// Under KEZ_NARROW the frame characters are single 8-bit code values; otherwise they are the
// Unicode box-drawing characters below, and both sets feed the same drawing code.
constexpr Char kVertical = static_cast<Char>(179);
constexpr Char kHorizontal = static_cast<Char>(196);
constexpr Char kTopLeft = static_cast<Char>(218);
constexpr Char kTopRight = static_cast<Char>(191);
constexpr Char kBottomLeft = static_cast<Char>(192);
constexpr Char kBottomRight = static_cast<Char>(217);
constexpr Char kDividerLeft = static_cast<Char>(195);
constexpr Char kDividerRight = static_cast<Char>(180);
constexpr Char kDividerTop = static_cast<Char>(194);
constexpr Char kDividerBottom = static_cast<Char>(193);
#else
constexpr Char kVertical = u'\u2502';
constexpr Char kHorizontal = u'\u2500';
constexpr Char kTopLeft = u'\u250C';
constexpr Char kTopRight = u'\u2510';
constexpr Char kBottomLeft = u'\u2514';
constexpr Char kBottomRight = u'\u2518';
constexpr Char kDividerLeft = u'\u251C';
constexpr Char kDividerRight = u'\u2524';
constexpr Char kDividerTop = u'\u252C';
constexpr Char kDividerBottom = u'\u2534';
#endif

// Each row is colour markup: a '%' and the character after it switch colour and take no cell, and
// every other character takes one cell. layoutScreen writes row k to screen row height - 3 + k, so
// the second row lies on the status row. There drawStatusToggles finds the words Diff, Empty, OEM,
// White and Case, and its toggle letters fall into the ten blanks that open that row.
const Char* const kMenuRows[3] = {
    KEZ_TEXT("%1 TOGGLES  %2S%1plitting  %2L%1ine numbers  %2H%1ex mode  %2T%1all display  "
             "%2M%1enu  %21..9%1 tab width "),
    KEZ_TEXT("%1          %2C%1ase sensitive  %2W%1hite space compression  %2E%1mpty lines  "
             "%2O%1EM  %2D%1iff chars "),
    KEZ_TEXT("%1  %2SPACE%1 next difference   %2+/-%1 next/prev difference    %2F1%1 help    "
             "%2ESC/ENTER%1 quit "),
};
// The last menu row of a pair opened from the list of two trees, where the
// keys that leave go back to the list.
const Char* const kListMenuRow = KEZ_TEXT(
    "%1  %2SPACE%1 next difference   %2+/-%1 next/prev difference    %2F1%1 help    "
    "%2ESC/ENTER%1 list ");

// One frame line of `width` cells in the frame colour: `left` at column 0,
// `right` at the last column, `middle` at `middleColumn` (if >= 0), `fill`
// elsewhere.
void drawFrameLine(int row, int width, Char left, Char fill, Char right, int middleColumn,
                   Char middle, const Palette& palette) {
    // A width of zero or less draws nothing, so a width computed from a screen that is too small
    // is harmless here.
    if (width <= 0) {
        return;
    }
    // Widths above kMaximumFrameWidth are cut to it so the line fits this buffer; console cells
    // beyond the cut keep what they held.
    Char line[kMaximumFrameWidth];
    int cells = std::min(width, kMaximumFrameWidth);
    fillChars(line, fill, static_cast<uint32_t>(cells));
    line[0] = left;
    // A width of 1 gets only the left character; from a width of 2 on, the right character takes
    // the last cell.
    if (cells >= 2) {
        line[cells - 1] = right;
    }
    // The middle character goes only strictly between the two ends, so column 0, the last column
    // and negative values leave it out. Example: width 80 with middleColumn 40 puts it at cell 40
    // of 0 to 79.
    if (middleColumn > 0 && middleColumn < cells - 1) {
        line[middleColumn] = middle;
    }
    writeTextInRow(line, static_cast<uint32_t>(cells), row, 0, palette[colourFrame]);
}

// Writes a markup text (of at most 80 cells) cut to the first `cells` cells
// it produces.
void writeMarkupCut(const Char* markup, int row, int column, int cells, const Palette& palette) {
    // The buffer holds three units per menu cell, and the loop stops two short of its end so that
    // a two-unit colour switch and the closing 0 still fit.
    Char cut[3 * kMenuWidth];
    int n = 0;
    int produced = 0;
    // Colour switches are copied without counting, so a cut text keeps the colours of what it
    // shows. Example: "%1ab%2c" cut to 2 cells becomes "%1ab", because the loop ends once 2 cells
    // are produced, before reaching %2.
    for (const Char* p = markup; *p && produced < cells && n < 3 * kMenuWidth - 2; ++p) {
        // A '%' at the very end has no character after it and counts as a cell of its own.
        if (*p == '%' && p[1]) {
            cut[n++] = *p++;
            cut[n++] = *p;
            continue;
        }
        cut[n++] = *p;
        ++produced;
    }
    cut[n] = 0;
    writeMarkupInRow(cut, row, column, palette);
}

// The cells a markup text produces.
int markupCells(const Char* markup) {
    // Counts the same way writeMarkupCut cuts: a '%' with a character after it skips both, so "%1
    // TOGGLES" gives 8 cells.
    int cells = 0;
    for (const Char* p = markup; *p; ++p) {
        if (*p == '%' && p[1]) {
            ++p;
            continue;
        }
        ++cells;
    }
    return cells;
}

// The content cells of a pane that the visible screen shows, inclusive; empty
// when top > bottom or left > right.
struct CellArea {
    int top;
    int left;
    int bottom;
    int right;
};

// Content starts one cell inside the top and left borders and ends one cell before the far
// borders, cut to the last visible row and column. Example: frame row 0 with paneHeight 11 gives
// rows 1 to 9 on a 25-row console and rows 1 to 4 on a 5-row console.
CellArea visibleContent(int frameRow, int frameColumn, const PaneGeometry& g, ConsoleSize visible) {
    return CellArea{frameRow + 1, frameColumn + 1,
                    std::min(frameRow + g.paneHeight - 2, visible.rows - 1),
                    std::min(frameColumn + g.paneWidth - 2, visible.columns - 1)};
}

bool isEmpty(const CellArea& area) {
    return area.top > area.bottom || area.left > area.right;
}

// Returns the first place where all of `word` matches the cells of `row` within `width`, comparing
// each byte widened to a Char; `at` is set only on a match.
bool findWord(const Char* row, int width, const char* word, int& at) {
    int length = static_cast<int>(std::strlen(word));
    for (int k = 0; k + length <= width; ++k) {
        int m = 0;
        while (m < length && row[k + m] == static_cast<Char>(word[m])) {
            ++m;
        }
        if (m == length) {
            at = k;
            return true;
        }
    }
    return false;
}

}  // namespace

PaneGeometry drawPaneFrame(int width, int height, bool stacked, bool menuHidden,
                           const Char* leftTitle, const Char* rightTitle, const Palette& palette) {
    // Unless the menu is hidden, its three rows at the bottom are taken from the frame's height.
    int h = menuHidden ? height : height - 3;
    int w = width;
    PaneGeometry g;
    // Stacked, the lower pane starts at row h / 2 and each pane is (h + 1) / 2 rows high, so for
    // an odd h the two share row h / 2. Example: h 23 gives rows 0 to 11 and 11 to 22, while h 22
    // gives 0 to 10 and 11 to 21. Side by side, each pane is w / 2 wide and the right one starts
    // at column w / 2.
    if (stacked) {
        g = PaneGeometry{0, 0, 0, h / 2, (h + 1) / 2, w};
    } else {
        g = PaneGeometry{0, 0, w / 2, 0, h, w / 2};
    }
    uint16_t frame = palette[colourFrame];
    clearScreen(frame);
    setCursorVisible(false);
    // The screen is cleared and the geometry returned even when no frame fits, so callers still
    // get pane sizes, which may then be zero or negative.
    if (h <= 0 || w <= 0) {
        return g;
    }
    // Only side-by-side panes get a vertical divider, at column w / 2; -1 keeps drawFrameLine from
    // placing one.
    int middle = stacked ? -1 : w / 2;
    for (int row = 1; row <= h - 2; ++row) {
        drawFrameLine(row, w, kVertical, ' ', kVertical, middle, kVertical, palette);
    }
    drawFrameLine(0, w, kTopLeft, kHorizontal, kTopRight, middle, kDividerTop, palette);
    drawFrameLine(h - 1, w, kBottomLeft, kHorizontal, kBottomRight, middle, kDividerBottom,
                  palette);
    // The bounds keep the divider off the top and bottom borders. It is drawn after the side rows
    // and replaces row h / 2, and only while the menu is shown.
    if (stacked && !menuHidden && h / 2 > 0 && h / 2 < h - 1) {
        drawFrameLine(h / 2, w, kDividerLeft, kHorizontal, kDividerRight, -1, 0, palette);
    }
    // Titles are written last, over the top borders, starting one cell right of each pane's
    // corner.
    writeNameInRow(leftTitle, 0, 1, g.paneWidth - 1, frame);
    writeNameInRow(rightTitle, g.rightRow, g.rightColumn + 1, g.paneWidth - 1, frame);
    return g;
}

void drawBoxLine(int row, int width, BoxLine line, const Palette& palette) {
    switch (line) {
        case BoxLine::top:
            drawFrameLine(row, width, kTopLeft, kHorizontal, kTopRight, -1, 0, palette);
            break;
        case BoxLine::side:
            drawFrameLine(row, width, kVertical, ' ', kVertical, -1, 0, palette);
            break;
        case BoxLine::bottom:
            drawFrameLine(row, width, kBottomLeft, kHorizontal, kBottomRight, -1, 0, palette);
            break;
    }
}

ScreenLayout layoutScreen(int width, int height, bool stacked, const Char* leftTitle,
                          const Char* rightTitle, const ViewOptions& view) {
    ScreenLayout layout;
    // The frame is cut to kMaximumFrameWidth columns, while the menu below uses at most
    // kMenuWidth.
    layout.geometry = drawPaneFrame(std::min(width, kMaximumFrameWidth), height, stacked,
                                    view.menuHidden, leftTitle, rightTitle, view.palette);
    layout.status = StatusRow{0, 0, 0};  // no status row until a menu is drawn
    if (!view.menuHidden && height >= 3 && width > 0) {
        int cells = std::min(width, kMenuWidth);
        for (int k = 0; k < 3; ++k) {
            // For a pair opened from the list, kListMenuRow replaces the last row, the one whose
            // keys quit.
            const Char* row = k == 2 && view.leavesToList ? kListMenuRow : kMenuRows[k];
            writeMarkupCut(row, height - 3 + k, 0, cells, view.palette);
        }
        // The status row is the middle menu row, height - 2, as wide as the menu was cut.
        // drawStatusToggles reads it back from the console, so this call must follow the menu
        // writes above.
        layout.status = StatusRow{height - 2, 0, cells};
        drawStatusToggles(layout.status, view);
    }
    return layout;
}

void writeNotice(const Char* markup, int row, int column, const PaneGeometry& g,
                 ConsoleSize visible, const Palette& palette) {
    // Panes lie side by side when the right one starts further right. Then the column picks the
    // pane; otherwise the row does.
    bool sideBySide = g.rightColumn > g.leftColumn;
    bool preferRight = sideBySide ? column >= g.rightColumn : row >= g.rightRow;
    CellArea panes[2] = {visibleContent(g.leftRow, g.leftColumn, g, visible),
                         visibleContent(g.rightRow, g.rightColumn, g, visible)};
    // When the preferred pane shows no content cell on the visible screen, the other one takes the
    // notice; when neither shows one, nothing is written.
    const CellArea* area = &panes[preferRight ? 1 : 0];
    if (isEmpty(*area)) {
        area = &panes[preferRight ? 0 : 1];
    }
    if (isEmpty(*area)) {
        return;
    }
    int width = area->right - area->left + 1;
    int cells = std::min(markupCells(markup), width);
    // The clamps move the notice the least distance into the area. cells never exceeds the area's
    // width, so the column's upper bound never falls below its lower one, as std::clamp requires.
    // Example: an area of columns 1 to 38 and a 50-cell notice give 38 cells at column 1.
    row = std::clamp(row, area->top, area->bottom);
    column = std::clamp(column, area->left, area->right - cells + 1);
    writeMarkupCut(markup, row, column, cells, palette);
}

void writeNoticeRow(const Char* markup, int row, int width, const Palette& palette) {
    if (width <= 0 || row < 0) {
        return;
    }
    uint16_t colour = palette[colourText];
    // When a notice starts with a colour switch from %0 to %6, its row is blanked in that palette
    // entry, so the digit indexes the palette directly; any other start uses the text colour.
    if (markup[0] == '%' && markup[1] >= '0' && markup[1] <= '6') {
        colour = palette[markup[1] - '0'];
    }
    std::basic_string<Char> blank(static_cast<size_t>(width), Char(' '));
    writeTextInRow(blank.data(), static_cast<uint32_t>(width), row, 0, colour);
    int cells = std::min(markupCells(markup), width);
    // The text is centred: width 80 and 30 cells start it at column 25.
    writeMarkupCut(markup, row, (width - cells) / 2, cells, palette);
}

void drawStatusToggles(const StatusRow& status, const ViewOptions& view) {
    if (view.menuHidden) {
        return;
    }
    // The row is read back from the console, so only the toggle cells change and the menu text
    // written by layoutScreen stays.
    Char row[kMenuWidth];
    uint16_t attributes[kMenuWidth];
    int width = std::min(status.width, kMenuWidth);
    if (width <= 0) {
        return;
    }
    console().readCharacters(row, static_cast<uint32_t>(width), status.row, status.column);
    // Each fixed cell is set only when the width reaches it. A block size outside 1 to 9 leaves
    // cell 4 as it was read.
    if (width > 1) {
        row[1] = view.persistentMode ? 'P' : ' ';
    }
    if (width > 3) {
        row[3] = view.wideSyncScan ? 'S' : ' ';
    }
    if (width > 4 && view.matchBlockSize >= 1 && view.matchBlockSize <= 9) {
        row[4] = static_cast<Char>('0' + view.matchBlockSize);
    }
    if (width > 6) {
        row[6] = view.alignedHighlight ? 'A' : ' ';
    }
    if (width > 5) {
        row[5] = view.wrapping ? 'R' : ' ';
    }
    if (width > 7) {
        row[7] = view.folding ? 'F' : ' ';
    }
    if (width > 8) {
        row[8] = view.accurateAlignment ? 'X' : ' ';
    }
    console().writeCharacters(row, static_cast<uint32_t>(width), status.row, status.column);
    // The colours are read after the letters are written back. Only the first cell of each word
    // found is recoloured: in the differing colour when its option is on, in the identical colour
    // when it is off. OEM counts as on when ansiCharset is 0.
    console().readAttributes(attributes, static_cast<uint32_t>(width), status.row, status.column);
    const struct {
        const char* word;
        bool on;
    } toggles[] = {
        {"Diff", view.highlightDiffChars}, {"Empty", view.suppressEmptyLines},
        {"OEM", view.ansiCharset == 0},    {"White", view.compressWhiteSpace},
        {"Case", view.ignoreCase},
    };
    // A word that does not lie within the width, for example because the width cuts it off, is
    // skipped.
    for (const auto& toggle : toggles) {
        int at;
        if (findWord(row, width, toggle.word, at)) {
            attributes[at] = view.palette[toggle.on ? colourDiffering : colourIdentical];
        }
    }
    console().writeAttributes(attributes, static_cast<uint32_t>(width), status.row, status.column);
}

int32_t hexRecordLengthFor(int paneWidth, int offsetDigits, unsigned encodingFlags) {
    // Three cells and the offset digits are taken off the pane width. The rest is divided by 4, or
    // by 3 when bothUtf16 holds, and rounded down to whole groups of 4 on panes under 80 columns,
    // else of 8. Example: a pane of 80 with 8 digits gives 69 / 4 = 17, rounded to 16; with
    // UTF-16, 69 / 3 = 23, also rounded to 16.
    int base = paneWidth - offsetDigits - 3;
    base = bothUtf16(encodingFlags) ? base / 3 : base / 4;
    int step = paneWidth < 80 ? 4 : 8;
    // For a negative base the remainder is negative too, so the length rounds toward zero and
    // stays at or below 0. Example: a pane of 5 with 8 digits gives -6 / 4 = -1 and a length of 0.
    int length = base - base % step;
    // Panes too narrow for one group still split into records that are shown
    // cut; a record length must stay positive.
    return length > 0 ? length : step;
}

// Names are shown as a listing in the terminal shows them: kez8 names are
// bytes, and on this system names are UTF-8, not OEM text.
void writeNameInRow(const Char* name, int row, int column, int limit, uint16_t attribute) {
    // The limit is capped at kLongestShownName, the size of the glyph buffer below; layoutName
    // returns how many of its cells it filled, and only those are written.
    limit = std::min(limit, kLongestShownName);
    std::u16string text = nameUnits(name, textLength(name));
    CellGlyph cells[kLongestShownName];
    int used = layoutName(text.data(), text.size(), limit, cells);
    writeGlyphTextInRow(cells, static_cast<uint32_t>(used), row, column, attribute);
}
