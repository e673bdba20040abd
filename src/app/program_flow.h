// The program's entry and the steps of one comparison run.
#pragma once

#include <string>

#include "app/compare_run.h"
#include "platform/text/chars.h"

// Runs the program; returns the exit code.
int runProgram(int argumentCount, Char** arguments);

// Tests: the directory that runProgram takes for the program's own (kez.ini,
// crv.ini) instead of the executable's; empty restores the executable's.
void setProgramDirectoryForTest(const std::basic_string<Char>& directory);

// Splits both files again (text lines or hex records). False when memory
// runs out.
bool splitFiles(CompareRun& run);

// 0 when the line tables are similar (text mode only), else 1.
int compareOutcome(const CompareRun& run);

// Aligns the line tables into new rows. False when memory runs out.
bool alignFiles(CompareRun& run);
