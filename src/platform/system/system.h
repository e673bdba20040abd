// Process-level services: the program's own directory, standard output,
// sleeping and the operating-system check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/text/chars.h"

// Directory of the running executable, ending with '/'.
std::basic_string<Char> executableDirectory();

// The user's configuration directory, ending with '/': $XDG_CONFIG_HOME when
// it is an absolute path, else ~/.config (home from $HOME, else the user
// database). Empty when there is no home to be found.
std::basic_string<Char> userConfigDirectory();

// Writes all the bytes to the descriptor, resuming after interruptions;
// stops early on an error and then returns false. Safe to call from a signal
// handler.
bool writeAllBytes(int fd, const char* bytes, size_t count);

// Writes bytes to standard output or standard error. While the full-screen
// display owns the terminal the bytes are held back and written when it is
// given back, standard output's first. False when the bytes could not be
// written (a full disk, a closed descriptor); held bytes count as written,
// and so do bytes for a pipe whose reader has gone.
bool writeStandardOutput(const char* bytes, size_t count);
void writeStandardError(const char* bytes, size_t count);
void holdStandardOutput(bool hold);

// The system's text for an error number ("No such file or directory").
std::string systemErrorText(int error);

// Writing to a closed pipe fails with an error instead of ending the program
// by its signal, so a run always ends with its own exit code.
void ignoreBrokenPipe();

void sleepMilliseconds(unsigned milliseconds);
// Milliseconds of a clock that only goes forward, from an arbitrary start.
uint64_t monotonicMilliseconds();

// Tests: standard output and standard error as at start: not held, and
// nothing held back.
void resetSystemForTest();
