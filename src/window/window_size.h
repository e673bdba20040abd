// The console sizes an interactive run remembers.
#pragma once

#include "platform/console/console.h"

// The largest window size computed from the window's pixels where the
// console's own answer cannot be trusted, kept while the console gives the
// answer it was computed for (valid while its column count is positive).
struct LargestSizeFallback {
    ConsoleSize size{0, 0};
    ConsoleSize computedFor{0, 0};
};

struct WindowSizeState {
    ConsoleSize startSize{0, 0};          // the window at start-up, restored at exit
    ConsoleSize requestedSize{0, 0};      // what the panes are laid out for
    ConsoleSize sizeBeforeMaximum{0, 0};  // where the maximum toggle returns to
    bool resizePending = false;
    PixelRect startWindowRect{0, 0, 0, 0};  // the window's place at start, restored at exit
    // A resized window is given a moment to settle before it is kept on the
    // screen; scripted runs (tests) go on at once.
    bool settleWaits = true;
    LargestSizeFallback fallback;
};
