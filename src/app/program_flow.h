// The program's entry and the steps of one comparison run.
#pragma once

#include "app/compare_run.h"
#include "platform/chars.h"

// Runs the program; returns the exit code.
int runProgram(int argumentCount, Char** arguments);

// Splits both files again (text lines or hex records). False when memory
// runs out.
bool splitFiles(CompareRun& run);

// 0 when the line tables are similar (text mode only), else 1.
int compareOutcome(const CompareRun& run);

// Aligns the line tables into new rows. False when memory runs out.
bool alignFiles(CompareRun& run);
