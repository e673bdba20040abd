/*
 * Sizes the console window and buffer through console(), with all state kept in one
 * WindowSizeState. initialWindowSize records the start size and turns a -a or -y request into
 * requestedSize. The key handlers change only the requested sizes and set resizePending;
 * applyPendingResize then sets window and buffer and pulls the window back onto the work area.
 * largestWindowSize caps the sizes the program picks itself, and in wide builds, where the console
 * reports fewer than 25 rows, it falls back to a size computed from pixels and cached in the
 * state. findConsoleWindow must run first, since restoreWindowPosition returns to the rect it
 * stores.
 */
#include "window/sizing.h"

#include "platform/console/console.h"
#include "platform/system/system.h"
#include "platform/text/chars.h"

namespace {
// The smallest window the program picks, 80 by 25, unless the largest window is smaller
// (notAbove).
constexpr int16_t kMinimumColumns = 80;
constexpr int16_t kMinimumRows = 25;
constexpr int16_t kWidthStep = 20;
constexpr int16_t kTallRows = 50;
// Pause before keepWindowOnScreen reads the window's place, used only while settleWaits is set.
constexpr unsigned kSettleMilliseconds = 40;

int32_t widthOf(const PixelRect& r) {
    return r.right - r.left;
}

int32_t heightOf(const PixelRect& r) {
    return r.bottom - r.top;
}

// Ceiling division for positive values: 801 pixels over 80 columns gives a cell 11 pixels wide,
// not 10, so cells are never overcounted.
int32_t divideRoundingUp(int32_t value, int32_t divisor) {
    return (value + divisor - 1) / divisor;
}

bool sameSize(ConsoleSize a, ConsoleSize b) {
    return a.columns == b.columns && a.rows == b.rows;
}

// Sizes the program picks itself never exceed the largest window (the
// terminal); only an explicit request can.
int16_t notAbove(int32_t value, int16_t largest) {
    // A largest of 0 or less caps nothing: notAbove(80, 0) gives 80, while notAbove(80, 60) gives
    // 60.
    return static_cast<int16_t>(largest > 0 && value > largest ? largest : value);
}

int16_t clampToSize(int32_t value) {
    // Only the upper end is clamped, so a large request still fits the int16_t size.
    return static_cast<int16_t>(value > 32767 ? 32767 : value);
}

// The largest window from the cell size in pixels and the work area of the
// primary monitor; {0, 0} when the window gives no cell size (an empty
// client area, as of a minimised window) or the work area holds no cell.
ConsoleSize computeLargestFromPixels() {
    ConsoleSize cells = currentWindowSize();
    PixelRect client = console().clientRect();
    PixelRect window = console().windowRect();
    PixelRect work = console().primaryWorkArea();
    if (cells.columns <= 0 || cells.rows <= 0 || widthOf(client) <= 0 || heightOf(client) <= 0) {
        return {0, 0};
    }
    int32_t cellWidth = divideRoundingUp(widthOf(client), cells.columns);
    int32_t cellHeight = divideRoundingUp(heightOf(client), cells.rows);
    // The work area less the window's frame (window minus client) is what a client area could
    // span: work 1920 wide, window 1000, client 984 and cell 12 give (1920-1000+984)/12 = 158
    // columns.
    int32_t columns = (widthOf(work) - widthOf(window) + widthOf(client)) / cellWidth;
    int32_t rows = (heightOf(work) - heightOf(window) + heightOf(client)) / cellHeight;
    if (columns <= 0 || rows <= 0) {
        return {0, 0};
    }
    return {clampToSize(columns), clampToSize(rows)};
}
}  // namespace

// Window coordinates are inclusive, hence the +1: left 0, right 79 is 80 columns.
ConsoleSize currentWindowSize() {
    ScreenBufferInfo info = console().bufferInfo();
    return {static_cast<int16_t>(info.window.right - info.window.left + 1),
            static_cast<int16_t>(info.window.bottom - info.window.top + 1)};
}

ConsoleSize setWindowAndBufferSize(ConsoleSize size) {
    ScreenBufferInfo info = console().bufferInfo();
    int16_t windowColumns = static_cast<int16_t>(info.window.right - info.window.left + 1);
    int16_t windowRows = static_cast<int16_t>(info.window.bottom - info.window.top + 1);
    // The buffer never becomes smaller than the window still shown.
    console().setBufferSize({size.columns > windowColumns ? size.columns : windowColumns,
                             size.rows > windowRows ? size.rows : windowRows});
    // The window is set while the buffer holds both it and the old window, and only then is the
    // buffer cut to the new size, so at no step is the buffer smaller than the window shown.
    console().setWindowRect(
        {0, 0, static_cast<int16_t>(size.columns - 1), static_cast<int16_t>(size.rows - 1)});
    console().setBufferSize(size);
    // The size the console reports, which can differ from the one asked for; applyPendingResize
    // keeps it as requestedSize.
    return console().bufferInfo().size;
}

ConsoleSize largestWindowSize(WindowSizeState& sizes) {
    ConsoleSize largest = console().largestWindowSize();
    // Only wide builds distrust the console's answer, and only when it has fewer than 25 rows.
    if (!kWideBuild || largest.rows >= kMinimumRows) {
        return largest;
    }
    // A terminal changes its size, and a fallback of an older size would be
    // stale.
    LargestSizeFallback& fallback = sizes.fallback;
    // The cached size is reused while the console still reports the same largest size it was
    // computed for.
    if (fallback.size.columns > 0 && sameSize(fallback.computedFor, largest)) {
        return fallback.size;
    }
    ConsoleSize computed = computeLargestFromPixels();
    if (computed.columns <= 0) {
        // Nothing to compute from: keep the console's answer and try again
        // next time.
        return largest;
    }
    fallback.size = computed;
    fallback.computedFor = largest;
    return fallback.size;
}

ConsoleSize followTerminalSize(WindowSizeState& sizes) {
    return setWindowAndBufferSize(largestWindowSize(sizes));
}

void findConsoleWindow(WindowSizeState& sizes) {
    // restoreWindowPosition later moves back to this rect's top-left corner.
    sizes.startWindowRect = console().windowRect();
}

void keepWindowOnScreen(const WindowSizeState& sizes) {
    if (sizes.settleWaits) {
        sleepMilliseconds(kSettleMilliseconds);
    }
    PixelRect window = console().windowRect();
    PixelRect work = kWideBuild ? console().monitorWorkArea() : console().primaryWorkArea();
    int32_t left = window.left;
    int32_t top = window.top;
    int32_t width = widthOf(window);
    int32_t height = heightOf(window);
    bool moved = false;
    // The near edges are pulled in first and the far edges pushed back after, so a window that
    // fits ends wholly on the work area.
    if (top < work.top) {
        top = work.top;
        moved = true;
    }
    if (left < work.left) {
        left = work.left;
        moved = true;
    }
    // Work area 0 to 1000, window top 900 and height 300: top becomes 600.
    if (top + height > work.bottom) {
        top -= top + height - work.bottom;
        moved = true;
        // Height 1200 from top 100 first moves top to -200, then (0+200+1)/2 = 100 is added,
        // giving -100, so the window overhangs the work area by 100 at each end.
        if (top < work.top) {
            // Taller than the work area: centred, an odd pixel at the bottom.
            top += (work.top - top + 1) / 2;
        }
    }
    if (left + width > work.right) {
        left -= left + width - work.right;
        moved = true;
        if (left < work.left) {
            left += (work.left - left + 1) / 2;
        }
    }
    // The window is moved only when an edge was corrected.
    if (moved) {
        console().moveWindow(left, top);
    }
}

void restoreWindowPosition(const WindowSizeState& sizes) {
    console().moveWindow(sizes.startWindowRect.left, sizes.startWindowRect.top);
}

void initialWindowSize(WindowSizeState& sizes, SizeRequest request) {
    // The start size seeds requestedSize, so a request of 0 keeps the console's own size in that
    // dimension.
    sizes.startSize = currentWindowSize();
    sizes.requestedSize = sizes.startSize;
    if (kWideBuild && request.rows == -1) {
        // Shrinking by one cell first makes the later resize back to the
        // start size leave a buffer exactly as large as the window.
        setWindowAndBufferSize({static_cast<int16_t>(sizes.startSize.columns - 1),
                                static_cast<int16_t>(sizes.startSize.rows - 1)});
        sizes.resizePending = true;
    }
    // A request of 0 or less leaves that dimension alone; the -1 of -y only causes the shrink
    // above.
    if (request.rows > 0) {
        sizes.requestedSize.rows = clampToSize(request.rows);
        sizes.resizePending = true;
    }
    if (request.columns > 0) {
        sizes.requestedSize.columns = clampToSize(request.columns);
        sizes.resizePending = true;
    }
    // The maximum toggle returns to the size taken before the minimums below raise it.
    sizes.sizeBeforeMaximum = sizes.requestedSize;
    ConsoleSize largest = largestWindowSize(sizes);
    // On a terminal 70 columns wide the minimum is 70, while an explicit request above the largest
    // is kept as asked.
    int16_t minimumRows = notAbove(kMinimumRows, largest.rows);
    int16_t minimumColumns = notAbove(kMinimumColumns, largest.columns);
    if (sizes.requestedSize.rows < minimumRows) {
        sizes.requestedSize.rows = minimumRows;
        sizes.resizePending = true;
    }
    if (sizes.requestedSize.columns < minimumColumns) {
        sizes.requestedSize.columns = minimumColumns;
        sizes.resizePending = true;
    }
}

bool applyPendingResize(WindowSizeState& sizes) {
    if (!sizes.resizePending) {
        return false;
    }
    // The panes are laid out for the size the console actually took, not the one requested.
    sizes.requestedSize = setWindowAndBufferSize(sizes.requestedSize);
    keepWindowOnScreen(sizes);
    sizes.resizePending = false;
    return true;
}

void toggleMaximumSize(WindowSizeState& sizes) {
    ConsoleSize largest = largestWindowSize(sizes);
    // Any dimension below the largest counts as not maximised; otherwise the earlier size comes
    // back, capped by the largest.
    if (sizes.requestedSize.rows < largest.rows || sizes.requestedSize.columns < largest.columns) {
        sizes.sizeBeforeMaximum = sizes.requestedSize;
        sizes.requestedSize = largest;
    } else {
        sizes.requestedSize = {notAbove(sizes.sizeBeforeMaximum.columns, largest.columns),
                               notAbove(sizes.sizeBeforeMaximum.rows, largest.rows)};
    }
    sizes.resizePending = true;
}

void cycleWidth(WindowSizeState& sizes) {
    ConsoleSize largest = largestWindowSize(sizes);
    int16_t& columns = sizes.requestedSize.columns;
    // With a largest of 170 columns, presses step through 80, 100, 120, 140, 160, 170, then back
    // to 80.
    if (columns < largest.columns) {
        int32_t next = columns + kWidthStep;
        columns = static_cast<int16_t>(next < largest.columns ? next : largest.columns);
    } else {
        columns = notAbove(kMinimumColumns, largest.columns);
    }
    sizes.resizePending = true;
}

void cycleHeight(WindowSizeState& sizes) {
    ConsoleSize largest = largestWindowSize(sizes);
    int16_t& rows = sizes.requestedSize.rows;
    if (rows < largest.rows) {
        // From 25 rows the step is 25, otherwise 10: with a largest of 60 rows, 25 goes to 50,
        // then 60, then back to 25.
        int32_t next = rows + (rows == kMinimumRows ? 25 : 10);
        rows = static_cast<int16_t>(next < largest.rows ? next : largest.rows);
    } else {
        rows = notAbove(kMinimumRows, largest.rows);
    }
    sizes.resizePending = true;
}

void toggleTallDisplay(WindowSizeState& sizes) {
    ConsoleSize largest = largestWindowSize(sizes);
    int16_t& rows = sizes.requestedSize.rows;
    // Any height but 25 goes to 25; 25 goes to the start height, or to 50 when the run started at
    // 25, capped by the largest.
    if (rows != kMinimumRows) {
        rows = kMinimumRows;
    } else {
        rows = sizes.startSize.rows != kMinimumRows ? sizes.startSize.rows : kTallRows;
    }
    rows = notAbove(rows, largest.rows);
    sizes.resizePending = true;
}
