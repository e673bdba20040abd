// The interactive commands: one key, one command. A command only changes
// state and says through the masks and flags what the main loop must do.
#pragma once

#include "app/compare_run.h"

// Carries out the command of the key (the low 16 bits of a KeyCode); true
// when the main loop must end.
bool dispatchKey(int code, CompareRun& run);
