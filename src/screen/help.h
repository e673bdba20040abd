// The help viewer: pages of fixed text, 80 characters a row, paged with the
// keyboard until Esc.
#pragma once

#include "platform/text/chars.h"
#include "screen/view.h"
#include "window/window_size.h"

// Page lists end with a null entry. Each page is an 8-bit text without line
// breaks; every 80 characters make one screen row.
extern const char* const mainHelpPages[];
// The main help of a pair opened from the list of two trees: its first page
// says that the keys that would end kez go back to the list.
extern const char* const pairFromListHelpPages[];
extern const char* const colourHelpPages[];

inline constexpr int kHelpRowWidth = 80;

// Shows page 0 of `pages` and pages through them until Esc. The separator and
// the key line take the two last rows of a screen `screenHeight` rows high.
// A terminal resize makes the screen the terminal's size, and with
// `heightFollowsTerminal` the help takes the terminal's new height.
// The window sizes are the run's: a resize follows the terminal through them.
// A name from outside (a path) that one row of one page shows from column
// 4 on, as names are shown (writeNameInRow); the page leaves that row blank.
struct HelpName {
    int page = -1;  // none
    int row = 0;    // screen row
    const Char* name = nullptr;
};

void showHelp(const char* const* pages, int screenHeight, const Palette& palette,
              WindowSizeState& sizes, bool heightFollowsTerminal = false,
              const HelpName& name = HelpName{});
