// Where the panes are in the rows: the top row and the scroll limit, every
// move of them, and the screen lines the panes show from the top row on
// (screen/screen_lines.h), which screen/rows.cpp draws.
#pragma once

#include <array>
#include <cstdint>

#include "app/compare_run.h"
#include "screen/screen_lines.h"
#include "screen/view.h"

// The folds of identical stretches for the rows and the fold settings of
// the run (none when folding is off).
void refreshFolds(CompareRun& run);

// The scroll limit for the lines shown and the pane height of the run; pulls
// the top row back within it (to its fold's first row where a fold hides it).
void applyScrollLimit(CompareRun& run);

// What the rows look like besides their texts, as the panes draw them.
RowFormat rowFormatOf(const CompareRun& run);

// The screen line at the top of the panes.
ScreenLine topScreenLine(const CompareRun& run);
// The screen lines the panes show: one for each text row of a pane.
ScreenSpan shownLines(const CompareRun& run);

// Draws where the top screen line is among them on the bottom border of the
// panes that show it (the lower pane only when they are stacked).
void drawScrollPosition(const CompareRun& run, const Palette& palette);

// Moves the top row; the panes are drawn again when it changed.
void moveTopRow(CompareRun& run, uint32_t row);
// Scrolls by lines shown (up when negative), within the start and the
// scroll limit; down only from above the limit.
void scrollLines(CompareRun& run, int64_t lines);
// To the scroll limit, when above it.
void scrollToEnd(CompareRun& run);
// To the next or the previous difference, shown from its first row with a
// few rows of context above it; past the last one to the end, before the
// first one to the start.
void nextDifference(CompareRun& run);
void previousDifference(CompareRun& run);
// Rows a page moves: the pane's text rows less one, so one row stays visible.
uint32_t pageStep(const CompareRun& run);

// Shows the row with a few rows of context above it; a fold that hides it
// opens around it.
void bringIntoView(CompareRun& run, uint32_t row);
// Scrolls the texts sideways so that the character (of a row's line,
// counted from its start) is in view, when it is not; text mode without
// wrapping only.
void showColumn(CompareRun& run, uint64_t character);
// A character of each side's line of a row (counted from its start, in
// units or bytes; kNoCharacter for none) brought into view, the one shown
// first: sideways without wrapping (as showColumn); while lines wrap, the
// screen line that shows it with a few lines of context above it, when it
// is not in view.
inline constexpr uint64_t kNoCharacter = UINT64_MAX;
void showCharacter(CompareRun& run, uint32_t row, const std::array<uint64_t, 2>& characters);
// Where the next search starts from: the row of the last match while it is
// still in view, else the top row.
uint32_t searchOrigin(const CompareRun& run);

// The line shown in the top row, by side and line number, so that the view
// can come back to it after the rows are made again from other texts.
struct TopLine {
    int side;  // 0 left, 1 right, -1 none
    uint32_t lineNumber;
};
TopLine topLineOf(const CompareRun& run);
// Scrolls to the first row that shows the line (or the next one of its side).
void returnToLine(CompareRun& run, TopLine line);

// The byte offset the top row shows in hex mode, on the side it was taken
// from, so that the view can come back to it after a split into records of
// another length (a new pane width or arrangement).
struct HexPosition {
    bool kept = false;
    int side = 0;  // 0 left, 1 right
    uint64_t offset = 0;
};
// Kept only when the next split makes records of another length.
HexPosition hexPositionToKeep(const CompareRun& run);
// The top row becomes the row that shows the record holding the offset,
// within the scroll limit.
void returnToHexPosition(CompareRun& run, const HexPosition& position);
