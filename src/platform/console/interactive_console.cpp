/*
 * Opens the terminal unless a console is already installed, and closes only a terminal it opened
 * itself; also writes raw text to standard error.
 */
#include "platform/console/interactive_console.h"

#include <unistd.h>

#include <cstring>

#include "platform/console/console.h"
#include "platform/console/terminal_console.h"

namespace {
// Keeps closeInteractiveConsole from stopping a console a test installed.
bool terminalOpened = false;
}

bool openInteractiveConsole(bool keepLastScreen, std::string& refusal) {
    if (hasConsole()) {
        return true;
    }
    terminalOpened = startTerminalConsole(keepLastScreen, refusal);
    return terminalOpened;
}

void closeInteractiveConsole() {
    if (terminalOpened) {
        stopTerminalConsole();
        terminalOpened = false;
    }
}

void writeStandardError(const char* text) {
    ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
    (void)written;
}
