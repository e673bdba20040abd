// The screen of the comparison: two framed panes (one above the other or side
// by side) with the file names on their top borders, and below them, unless
// hidden, a three-row menu whose middle row is the status line.
#pragma once

#include <cstdint>

#include "platform/console/console.h"
#include "platform/text/chars.h"
#include "screen/geometry.h"
#include "screen/view.h"

// Panes never grow wider than this in total; wider consoles keep the rest blank.
inline constexpr int kMaximumFrameWidth = 318;
inline constexpr int kMenuWidth = 80;

// The frame of the two panes over the whole screen, or over all but the three
// menu rows at the bottom unless `menuHidden`.
PaneGeometry drawPaneFrame(int width, int height, bool stacked, bool menuHidden,
                           const Char* leftTitle, const Char* rightTitle, const Palette& palette);

// One line of a single frame over `width` cells from column 0 of `row`:
// its top border, a side row (blank inside) or its bottom border.
enum class BoxLine { top, side, bottom };
void drawBoxLine(int row, int width, BoxLine line, const Palette& palette);

// The comparison screen without its rows: the frame and, unless hidden, the
// menu with its status toggles.
struct ScreenLayout {
    PaneGeometry geometry;
    StatusRow status;
};
ScreenLayout layoutScreen(int width, int height, bool stacked, const Char* leftTitle,
                          const Char* rightTitle, const ViewOptions& view);
// The hex-record length for a pane width: whole groups of 4 or 8 bytes that
// fit beside the offset column (of `offsetDigits`); UTF-16 records when both
// files are UTF-16 (`encodingFlags`).
int32_t hexRecordLengthFor(int paneWidth, int offsetDigits, unsigned encodingFlags);

// The toggles of the status row as the options stand: the letters P, S, the
// block size and A, and the words of the options that are on coloured as
// differing.
void drawStatusToggles(const StatusRow& status, const ViewOptions& view);

// Writes a one-row notice (colour markup of at most 80 cells) at the wanted
// position, moved the least distance needed to lie inside the content area
// of one pane (the one that holds the position, else the other) and inside
// the visible screen, and cut to that area's width. Nothing is written when
// no pane shows a content cell.
void writeNotice(const Char* markup, int row, int column, const PaneGeometry& geometry,
                 ConsoleSize visible, const Palette& palette);

// Writes a one-row notice (colour markup of at most 80 cells, starting with
// its colour switch) as a row of its own: cells 0 to `width` - 1 of `row` in
// the notice's colour, the text in their middle, cut to the width. The
// answers of the search take the bottom row this way, never a row of a
// file's text.
void writeNoticeRow(const Char* markup, int row, int width, const Palette& palette);

// Names are shortened to fit this many columns at most.
inline constexpr int kLongestShownName = 132;

// A name from outside (a file name, a path) in at most `limit` - 1 cells of
// one row, as the pane titles show names: its characters, control
// characters and bytes that are not UTF-8 as stand-ins, a long one
// shortened in the middle.
void writeNameInRow(const Char* name, int row, int column, int limit, uint16_t attribute);
