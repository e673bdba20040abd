// One reset for tests: everything the program keeps between calls back to
// its start values, the switches tests use included.
#pragma once

// resetProgramState, and besides: no allocation failure pending, output not
// held, sleeps that sleep, Unicode supported, no main-loop observer, the
// program's own directory for kez.ini.
void resetAllProgramState();
