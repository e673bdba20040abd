// The screen of the comparison: two framed panes (one above the other or side
// by side) with the file names on their top borders, and below them, unless
// hidden, a three-row menu whose middle row is the status line.
#pragma once

#include <cstdint>

#include "platform/console/console.h"
#include "platform/text/chars.h"
#include "screen/geometry.h"

// Panes never grow wider than this in total; wider consoles keep the rest blank.
inline constexpr int kMaximumFrameWidth = 318;
inline constexpr int kMenuWidth = 80;

PaneGeometry drawPaneFrame(int width, int height, bool stacked, const Char* leftTitle,
                           const Char* rightTitle);
PaneGeometry layoutScreen(int width, int height, bool stacked, const Char* leftTitle,
                          const Char* rightTitle);
void drawStatusToggles();

// Writes a one-row notice (colour markup of at most 80 cells) at the wanted
// position, moved the least distance needed to lie inside the content area
// of one pane (the one that holds the position, else the other) and inside
// the visible screen, and cut to that area's width. Nothing is written when
// no pane shows a content cell.
void writeNotice(const Char* markup, int row, int column, const PaneGeometry& geometry,
                 ConsoleSize visible);

// The status row (row, then column) as the last layout placed it.
struct StatusPosition {
    int row;
    int column;
};
extern StatusPosition statusPosition;

// The status row's place and width back to their start values.
void resetStatusPlacement();
