// Process-level services: the program's own directory, standard output,
// sleeping and the operating-system check.
#pragma once

#include <cstddef>
#include <string>

#include "platform/chars.h"

// Directory of the running executable, ending with '/'.
std::basic_string<Char> executableDirectory();

// Writes all the bytes to the descriptor, resuming after interruptions;
// stops early on an error. Safe to call from a signal handler.
void writeAllBytes(int fd, const char* bytes, size_t count);

// Writes bytes to standard output. While the full-screen display owns the
// terminal the bytes are held back and written when it is given back.
void writeStandardOutput(const char* bytes, size_t count);
void holdStandardOutput(bool hold);

void sleepMilliseconds(unsigned milliseconds);
// Tests: sleeps return at once (the program's pauses only wait for a window
// to settle; long scripted runs need not wait for them).
void setSleepSkippedForTest(bool skipped);

// Whether the system supports the wide build. Always true here; tests can
// make it refuse to reach the refusal path.
bool systemSupportsUnicode();
void setSystemSupportsUnicodeForTest(bool supported);

// Tests: the process services as at start (output not held and nothing held
// back, sleeps that sleep, Unicode supported).
void resetSystemForTest();
