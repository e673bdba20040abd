// The program's entry: the command line, the settings, the two names, then
// the run (batch, or the interactive main loop) and its exit code.
#pragma once

#include <string>

#include "app/compare_run.h"
#include "platform/text/chars.h"

// What a run takes from its surroundings besides its arguments. The program
// runs in its own (programEnvironment); tests and benchmarks give theirs.
struct RunEnvironment {
    // Where kez.ini and crv.ini beside the program are looked for, ending
    // with '/'; empty for nowhere.
    std::basic_string<Char> programDirectory;
    // Called each time the main loop is about to wait for a key.
    MainLoopObserver observer = nullptr;
    // The program's pauses (a window settling) are waited out; scripted runs
    // go on at once.
    bool pausesWaited = true;
    // How long a search runs before the keys typed meanwhile are read
    // (Esc cancels it); tests that type ahead give 0.
    unsigned searchWatchMilliseconds = kSearchWatchMilliseconds;
};

// The program's own surroundings: the executable's directory, no observer,
// pauses waited out.
RunEnvironment programEnvironment();

// Runs the program; returns the exit code.
int runProgram(int argumentCount, Char** arguments, const RunEnvironment& environment);
