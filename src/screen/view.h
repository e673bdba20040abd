// What the screen is drawn with, given to it by the run: the colours, and the
// options that change what the panes and the status row show. The run makes
// them from its settings block (viewOptionsOf in app/view_options.h); the
// screen keeps no settings of its own. A view made with no values is the
// start: no colours, every option off, tab stops 4 apart.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "settings/settings_block.h"

// The colour attributes, in the order of the settings block's colour words
// (ColourWord); the markup's "%0" to "%6" pick them.
struct Palette {
    uint16_t words[7] = {};
    uint16_t operator[](int word) const { return words[word]; }
};

// The palette of a block's colour words, and back (the colour setup edits a
// palette).
inline Palette paletteOf(const SettingsBlock& block) {
    Palette palette;
    std::copy(std::begin(block.colourWords), std::end(block.colourWords), palette.words);
    return palette;
}
inline void storePalette(SettingsBlock& block, const Palette& palette) {
    std::copy(std::begin(palette.words), std::end(palette.words), block.colourWords);
}

struct ViewOptions {
    Palette palette;
    bool menuHidden = false;          // no menu rows below the panes
    bool hexMode = false;             // hex dumps and offsets instead of lines and numbers
    bool hideLineNumbers = false;     // text lines without their number column
    bool highlightDiffChars = false;  // the differing characters of differing rows marked
    bool alignedHighlight = false;    // ... after aligning the two lines
    bool ignoreCase = false;          // letters marked alike when they differ in case only
    bool compressWhiteSpace = false;  // a run of blanks and tabs shown as its first character
    int ansiCharset = 0;              // 8-bit text shown through Windows-1252 rather than 437
    int tabWidth = 4;                 // tab stops, 1 to 9 columns apart
    // Shown in the status row only.
    bool persistentMode = false;
    bool wideSyncScan = false;
    bool suppressEmptyLines = false;
    int matchBlockSize = 0;  // a digit from 1 to 9, else nothing shown
    bool accurateAlignment = false;
    bool folding = false;   // only the changes with context shown
    bool wrapping = false;  // long lines go on in the screen rows below
    // The menu names what the keys that leave do: end kez, or go back to
    // the list of two trees the pair was opened from.
    bool leavesToList = false;
};

// The status row of the menu, where the last layout placed it; a width of 0
// when no menu is shown.
struct StatusRow {
    int row;
    int column;
    int width;
};
