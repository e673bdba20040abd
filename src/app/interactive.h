// The interactive side of a run: the console, the main loop with its layout,
// recompute and paint steps, and the exit path that gives the terminal back.
#pragma once

#include "app/compare_run.h"

// Opens the console and measures its window. False (after one sentence on
// standard error) when there is no terminal to draw on.
bool openInteractive(CompareRun& run);

// Sets the console title from the two names.
void announceNames(CompareRun& run);

// Identical files: waits for one key after the message.
void waitForAnyKey();

// Why the main loop ended.
enum class LoopEnd {
    quitKey,
    outOfMemory,  // not said yet: the program flow says it
};

// The main loop until a quit key or a failure.
LoopEnd runMainLoop(CompareRun& run);

// Restores the console window, saves the settings in persistent mode, clears
// the screen and gives the terminal back.
void closeInteractive(CompareRun& run);
