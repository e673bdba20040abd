// Opening and closing the console of an interactive run: the terminal, or a
// console a test has installed with setConsole().
#pragma once

#include <string>

// True when a console is ready: one installed by a test, or the terminal
// (leaving its last screen on the main screen at exit when `keepLastScreen`).
// Otherwise `refusal` holds the sentence for standard error saying why.
bool openInteractiveConsole(bool keepLastScreen, std::string& refusal);

// Gives the terminal back as it was found (under -z the last screen stays on
// the terminal's main screen). A console a test installed is left alone.
void closeInteractiveConsole();

void writeStandardError(const char* text);
