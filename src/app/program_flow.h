// The program's entry: the command line, the settings, the two names, then
// the run (batch, or the interactive main loop) and its exit code.
#pragma once

#include <string>

#include "app/compare_run.h"
#include "platform/text/chars.h"

// Runs the program; returns the exit code.
int runProgram(int argumentCount, Char** arguments);

// Tests: the directory that runProgram takes for the program's own (kez.ini,
// crv.ini) instead of the executable's; empty restores the executable's.
void setProgramDirectoryForTest(const std::basic_string<Char>& directory);
