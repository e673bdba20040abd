// Sentences for standard output. "%S" takes a name of the build's character
// type (shown with its control characters replaced, as shownName does), "%s"
// an 8-bit string, "%i" an int.
#pragma once

#include <string>

#include "platform/text/chars.h"
#include "settings/settings_block.h"

// Formats into a string.
std::string formatMessage(const char* format, ...);

// Prints to standard output unless the run's recoverNames is set.
void printMessage(const SettingsBlock& settings, const char* format, ...);

// Prints to standard output always; false when it could not be written.
bool printAlways(const char* format, ...);

// The name the program goes by in its messages: kez or kez8.
const char* programName();

// Prints "kez: NAME: REASON" to standard error, with the system's text for the
// error number, unless recoverNames is set.
void printFileError(const SettingsBlock& settings, const Char* name, int error);
