// The console sizes an interactive run remembers.
#pragma once

#include "platform/console/console.h"

struct WindowSizeState {
    ConsoleSize startSize{0, 0};          // the window at start-up, restored at exit
    ConsoleSize requestedSize{0, 0};      // what the panes are laid out for
    ConsoleSize sizeBeforeMaximum{0, 0};  // where the maximum toggle returns to
    bool resizePending = false;
};
