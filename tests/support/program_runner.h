// Test support: the whole program run in this process, as a user would start
// it, on a console the test scripts and reads back.
#pragma once

#include <string>
#include <vector>

#include "app/program_flow.h"
#include "platform/console/console.h"
#include "support/test_files.h"

// Runs the program as "kez" followed by `arguments`, drawing on `screen`
// (nullptr: no console, as a batch run has), in the surroundings given (by
// default no program directory: settings only from the user's own, private
// to each test); returns the exit code. The console is unset again
// afterwards.
int runProgramInProcess(Console* screen, const std::vector<std::string>& arguments,
                        const RunEnvironment& environment = RunEnvironment{});

// The arguments of a run on files of `dir`: words starting with '-' are
// options and stay as they are, the others name files in the directory.
std::vector<std::string> filesIn(const TempDir& dir, const std::vector<std::string>& words);
