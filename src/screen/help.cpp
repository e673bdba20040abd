/*
 * Shows fixed help pages over the full screen and pages through them with the keyboard until Esc.
 * Each pass of showHelp's loop redraws the whole page. drawPage clears the screen, writes the
 * header on row 0 and the text from row 1 down, then draws the separator and key line on the two
 * bottom rows, last so they cover a page that runs that far. A HelpName name is written after the
 * page on each pass, since the clearing erases it. A terminal resize updates the window sizes and,
 * when asked, the height that places the footer.
 */
#include "screen/help.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/console/keyboard.h"
#include "screen/draw.h"
#include "screen/frame.h"
#include "window/sizing.h"

namespace {

constexpr Char kSeparator = oemOrUnicode(196, u'\u2500');
constexpr int kNameColumn = 4;

const Char* const kKeyLine = KEZ_TEXT(
    "%1   %2PAGEUP%1  previous page      %2PAGEDOWN%1  next page              "
    "%2ESC%1  exit help  ");

// Counts the entries before the null one that ends every page list; a list holding only the null
// entry gives 0.
int pageCount(const char* const* pages) {
    int count = 0;
    while (pages[count] != nullptr) {
        ++count;
    }
    return count;
}

void drawHeader(int page, const Palette& palette) {
    char text[kHelpRowWidth + 1];
    // The header shows the number as passed; showHelp passes the zero-based index, so the first
    // page reads Page 0. snprintf stops at 80 characters, so the copy stays within the row.
    std::snprintf(text, sizeof text, "  Page %i", page);
    Char row[kHelpRowWidth];
    fillChars(row, ' ', kHelpRowWidth);
    for (int k = 0; text[k] != 0; ++k) {
        row[k] = static_cast<Char>(text[k]);
    }
    writeTextInRow(row, kHelpRowWidth, 0, 0, palette[colourFrame]);
}

// Row k of the page (from 1) shows its characters 80 * (k - 1) onwards; a
// short last row is filled up with blanks.
void drawBody(const char* page, const Palette& palette) {
    // Example: a page of 1599 characters fills rows 1 to 20, the last with 79 characters and one
    // blank. The screen height does not limit the rows; the footer, drawn afterwards, covers any
    // rows that reach it.
    size_t length = std::strlen(page);
    uint16_t colour = palette[colourIdentical];
    int row = 1;
    for (size_t start = 0; start < length; start += kHelpRowWidth, ++row) {
        char line[kHelpRowWidth];
        size_t count = std::min<size_t>(kHelpRowWidth, length - start);
        std::memset(line, ' ', sizeof line);
        std::memcpy(line, page + start, count);
        writeText8InRow(line, kHelpRowWidth, row, 0, colour);
    }
}

void drawFooter(int screenHeight, const Palette& palette) {
    // A one-row screen gets only the key line, and a zero-row screen gets neither.
    if (screenHeight >= 2) {
        Char line[kHelpRowWidth];
        fillChars(line, kSeparator, kHelpRowWidth);
        writeTextInRow(line, kHelpRowWidth, screenHeight - 2, 0, palette[colourFrame]);
    }
    if (screenHeight >= 1) {
        writeMarkupInRow(kKeyLine, screenHeight - 1, 0, palette);
    }
}

void drawPage(const char* page, int number, int screenHeight, const Palette& palette) {
    clearScreen(palette[colourFrame]);
    drawHeader(number, palette);
    drawBody(page, palette);
    drawFooter(screenHeight, palette);
}

}  // namespace

void showHelp(const char* const* pages, int screenHeight, const Palette& palette,
              WindowSizeState& sizes, bool heightFollowsTerminal, const HelpName& name) {
    int count = pageCount(pages);
    int page = 0;
    for (;;) {
        // An empty list still shows a blank page, with Page 0 in the header.
        drawPage(count > 0 ? pages[page] : "", page, screenHeight, palette);
        // The name is written again on every pass because drawPage clears the screen first.
        if (page == name.page && name.name != nullptr) {
            writeNameInRow(name.name, name.row, kNameColumn, kHelpRowWidth - kNameColumn,
                           palette[colourIdentical]);
        }
        int key = readKeyOrResize();
        switch (key) {
            case kKeyEnter:
            case ' ':
            case kKeyPageDown:
            case kKeyRight:
            case kKeyDown:
            case kKeyF1:
                // Paging stops at the last page and at the first; it never wraps round.
                if (page + 1 < count) {
                    ++page;
                }
                break;
            case kKeyPageUp:
            case kKeyLeft:
            case kKeyUp:
                if (page > 0) {
                    --page;
                }
                break;
            case kKeyHome:
                page = 0;
                break;
            case kKeyEscape:
                return;
            case kResizeEvent: {
                // A help opened in a small terminal is drawn whole once the
                // terminal has grown.
                ConsoleSize size = followTerminalSize(sizes);
                // Without heightFollowsTerminal the footer stays on the rows of the height given
                // at the start.
                if (heightFollowsTerminal) {
                    screenHeight = size.rows;
                }
                break;
            }
            default:
                // Any other key shows the page again.
                break;
        }
    }
}
