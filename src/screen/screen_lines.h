// The lines of a pane's text area and the part of the rows each one shows.
// A screen line shows one row, or one part of a row that wraps onto several
// screen lines (from where each side's text starts on it), or stands for a
// stretch of identical rows that the view hides (a fold line). Which screen lines follow one
// another is the run's to say (app/view_position.cpp): it hands the renderer the span the panes
// show.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/cell_text.h"

// One screen line: the row it shows and which of the row's screen lines it
// is (past 0 only while long lines wrap), with where each side's text starts
// on it; a fold line stands for `folded` rows from `row` on instead.
struct ScreenLine {
    uint32_t row = 0;
    uint64_t part = 0;
    uint32_t folded = 0;
    TextStart starts[2];

    bool operator==(const ScreenLine&) const = default;
};

// The screen lines of a pane, from its top text row down; the rows below
// the last one are blank.
struct ScreenSpan {
    std::vector<ScreenLine> lines;
    bool wrapped = false;  // long lines wrap: each side's text from its start
};

// `count` rows from `first` on, each on one screen line from cell 0.
inline ScreenSpan consecutiveRows(uint32_t first, int count) {
    ScreenSpan span;
    for (int i = 0; i < count; ++i) {
        span.lines.push_back({first + static_cast<uint32_t>(i), 0, 0, {}});
    }
    return span;
}

// Whether the span shows (part of) the row on a line of its own.
inline bool spanShowsRow(const ScreenSpan& span, uint32_t row) {
    for (const ScreenLine& line : span.lines) {
        if (line.row == row && line.folded == 0) {
            return true;
        }
    }
    return false;
}
