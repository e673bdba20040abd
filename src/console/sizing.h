// The size of the console window and buffer: measured at start, set from -a,
// grown, cycled and toggled on keys, kept on the work area, restored at exit.
#pragma once

#include <cstdint>

#include "console/window_size.h"

ConsoleSize currentWindowSize();
ConsoleSize setWindowAndBufferSize(ConsoleSize size);
ConsoleSize largestWindowSize();
void findConsoleWindow();
void keepWindowOnScreen();
void restoreWindowPosition();
void clearScreen(uint16_t attribute);

void initialWindowSize(WindowSizeState& sizes);
// Returns true when a resize was applied (the panes must then be laid out).
bool applyPendingResize(WindowSizeState& sizes);
void toggleMaximumSize(WindowSizeState& sizes);
void cycleWidth(WindowSizeState& sizes);
void cycleHeight(WindowSizeState& sizes);
void toggleTallDisplay(WindowSizeState& sizes);

// Program-wide placement state back to its start values (tests).
void resetConsoleSizing();
