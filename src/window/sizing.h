// The size of the console window and buffer: measured at start, set from -a,
// grown, cycled and toggled on keys, kept on the work area, restored at exit.
#pragma once

#include <cstdint>

#include "window/window_size.h"

ConsoleSize currentWindowSize();
ConsoleSize setWindowAndBufferSize(ConsoleSize size);
// The console's largest window; where that answer cannot be trusted, a size
// computed from the window's pixels, kept in `sizes`.
ConsoleSize largestWindowSize(WindowSizeState& sizes);
// Window and buffer take the terminal's size (the largest window size), as
// after a terminal resize; returns the size set.
ConsoleSize followTerminalSize(WindowSizeState& sizes);
// The window's place at start, into `sizes`, and back there at exit.
void findConsoleWindow(WindowSizeState& sizes);
void restoreWindowPosition(const WindowSizeState& sizes);
// Moves the window back onto the work area when it lies partly outside.
void keepWindowOnScreen(const WindowSizeState& sizes);

// The size asked for on the command line (-a): 0 keeps the console's own,
// rows -1 (-y) shrinks the buffer to the window first.
struct SizeRequest {
    int32_t columns;
    int32_t rows;
};

void initialWindowSize(WindowSizeState& sizes, SizeRequest request);
// Returns true when a resize was applied (the panes must then be laid out).
bool applyPendingResize(WindowSizeState& sizes);
void toggleMaximumSize(WindowSizeState& sizes);
void cycleWidth(WindowSizeState& sizes);
void cycleHeight(WindowSizeState& sizes);
void toggleTallDisplay(WindowSizeState& sizes);
