#include "platform/console/console.h"

#include "platform/console/memory_console.h"

namespace {
Console* currentConsole = nullptr;

// Answers while no console is set, so that stray drawing goes nowhere.
Console& inertConsole() {
    static MemoryConsole inert(80, 25);
    return inert;
}
}  // namespace

Console& console() {
    return currentConsole != nullptr ? *currentConsole : inertConsole();
}

void setConsole(Console* device) {
    currentConsole = device;
}

bool hasConsole() {
    return currentConsole != nullptr;
}
