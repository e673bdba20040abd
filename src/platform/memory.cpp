/*
 * Wraps malloc behind a countdown that tests set to make one chosen allocation fail.
 */
#include "platform/memory.h"

namespace {
long failureCountdown = -1;
}

void setAllocationFailureCountdown(long countdown) {
    failureCountdown = countdown;
}

void* allocateTable(size_t bytes) {
    // A countdown of 2 lets two calls succeed and fails the third; after that the countdown
    // returns to -1, which never fails.
    if (failureCountdown == 0) {
        failureCountdown = -1;
        return nullptr;
    }
    if (failureCountdown > 0) {
        --failureCountdown;
    }
    // A request for zero bytes asks for one, so a successful call is never null.
    return std::malloc(bytes == 0 ? 1 : bytes);
}
