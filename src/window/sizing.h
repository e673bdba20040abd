// The size of the console window and buffer: measured at start, set from -a,
// grown, cycled and toggled on keys, kept on the work area, restored at exit.
#pragma once

#include <cstdint>

#include "window/window_size.h"

ConsoleSize currentWindowSize();
ConsoleSize setWindowAndBufferSize(ConsoleSize size);
ConsoleSize largestWindowSize();
// Window and buffer take the terminal's size (the largest window size), as
// after a terminal resize; returns the size set.
ConsoleSize followTerminalSize();
void findConsoleWindow();
void keepWindowOnScreen();
void restoreWindowPosition();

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

// Program-wide placement state back to its start values (tests).
void resetConsoleSizing();
