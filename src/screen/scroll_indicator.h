// The scroll position shown on a pane's bottom border: a track of single
// lines with a thumb of double lines.
#pragma once

#include <cstdint>

#include "screen/view.h"

void drawScrollIndicator(int column, int row, int width, int colourIndex, uint32_t total,
                         uint32_t visible, uint32_t top, const Palette& palette);
