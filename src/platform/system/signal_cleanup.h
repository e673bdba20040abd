// A file for a signal to remove. A temporary file that is being written
// (the settings file's replacement before it is renamed into place) should
// not outlive a run that a signal ends: the code that makes it names it here
// as soon as its creating open succeeded (a name set before an exclusive open
// that fails would name another's file) and clears the name once the file is
// renamed or removed. The
// handlers of the signals that end the program (the terminal console's, see
// platform/console/terminal_signals.h) remove it before the program ends;
// SIGKILL cannot be caught and leaves it.
//
// One name at a time, in a fixed buffer: setting and clearing allocate
// nothing, and removing is async-signal-safe and may run on any thread.
#pragma once

#include <cstddef>

// The longest path, in bytes, that can be named.
inline constexpr size_t kLongestPathRemovedOnSignal = 4095;

// Names the file to remove on a signal, replacing any name set before.
// False, with no name set, when the path is longer than the buffer holds.
bool setFileRemovedOnSignal(const char* path);
// Forgets the name: a signal from now on removes nothing.
void clearFileRemovedOnSignal();
// Removes the named file, if any, and forgets the name. Async-signal-safe.
void removeFileOnSignal();
