#include "app/interactive.h"

#include <unistd.h>

bool openInteractive(CompareRun&) {
    const char message[] = "kez: the interactive display is not available yet; use -b\n";
    ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    (void)written;
    return false;
}

void announceNames(const CompareRun&) {}

void waitForAnyKey() {}

void runMainLoop(CompareRun& run) {
    run.result = 1;
}

void closeInteractive(CompareRun&) {}
