// The lines of a pane's text area and the part of the rows each one shows.
// A screen line shows one row from a first cell of that row's laid-out text
// on. Each row takes exactly one screen line from its first cell: screen line
// k shows row k from cell 0. Code that walks the screen lines goes through
// these functions, so that a row may come to take several.
#pragma once

#include <cstdint>
#include <limits>

// One screen line: the row it shows and the first cell of the row's text
// shown on it.
struct ScreenLine {
    uint32_t row = 0;
    uint32_t firstCell = 0;

    bool operator==(const ScreenLine&) const = default;
};

// The screen lines of a pane: `count` of them from `first` on.
struct ScreenSpan {
    ScreenLine first;
    int count = 0;
};

// The first screen line of a row.
inline ScreenLine firstScreenLineOf(uint32_t row) {
    return {row, 0};
}

// The screen line after `line`. A row past any row count (the largest
// index) stays there, so that a walk past the last row never comes back to
// the first.
inline ScreenLine nextScreenLine(ScreenLine line) {
    return {line.row < std::numeric_limits<uint32_t>::max() ? line.row + 1 : line.row, 0};
}

// Whether the span shows (part of) the row.
inline bool spanShowsRow(const ScreenSpan& span, uint32_t row) {
    return span.count > 0 && row >= span.first.row &&
           row - span.first.row < static_cast<uint32_t>(span.count);
}
