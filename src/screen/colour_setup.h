// The colour setup screen: two small sample panes that use every colour of
// the comparison screen and a three-row menu. Upper-case letters step the
// foreground of one colour word, lower-case letters its background. Edits the
// palette in place and returns what should happen to kez.ini (a
// ColourFileAction): Enter saves, Esc discards the edits (and asks for the
// deletion that k requested).
#pragma once

#include <string>

#include "platform/text/chars.h"
#include "screen/view.h"
#include "window/window_size.h"

// The colours the setup can go back to: those of the settings files (Esc,
// and k) and the built-in scheme (R).
// With them, the kez.ini that Enter writes (empty when the run has none),
// which the help names.
struct ColourSources {
    Palette saved;
    Palette builtIn;
    std::basic_string<Char> settingsFile;
};

// The window sizes are the run's: a resize follows the terminal through them.
int colourSetup(Palette& palette, const ColourSources& sources, WindowSizeState& sizes);
