// The interactive commands: one key, one command. A command only changes
// state and says through the masks and flags what the main loop must do.
#pragma once

#include "app/compare_run.h"

// Carries out the command of the key (the low 16 bits of a KeyCode); true
// when the main loop must end.
bool dispatchKey(int code, CompareRun& run);

// The hex-record length for a pane width: whole groups of 4 or 8 bytes that
// fit beside the offset column (of `offsetDigits`); UTF-16 records when both
// files are UTF-16 (`encodingFlags`).
int32_t hexRecordLengthFor(int paneWidth, int offsetDigits, unsigned encodingFlags);
