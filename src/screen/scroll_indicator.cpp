/*
 * Draws a pane's scroll position as one row of track characters with a thumb whose length and
 * place scale the visible rows and the top row against the total; a colour index outside 0 to 6
 * draws nothing.
 */
#include "screen/scroll_indicator.h"

#include <algorithm>

#include "screen/draw.h"
#include "screen/frame.h"

namespace {
constexpr Char kTrack = oemOrUnicode(196, u'\u2500');
constexpr Char kThumb = oemOrUnicode(205, u'\u2550');
}  // namespace

void drawScrollIndicator(int column, int row, int width, int colourIndex, uint32_t total,
                         uint32_t visible, uint32_t top, const Palette& palette) {
    if (width <= 0 || colourIndex < 0 || colourIndex > 6) {
        return;
    }
    int w = std::min(width, kMaximumFrameWidth);
    // 64-bit products: w × pos overflows 32 bits on files of many million rows.
    uint64_t range = total == 0 ? 1 : total;
    // The thumb never spans more than four fifths of the range, so some track always shows, and it
    // is at least one unit.
    uint64_t limit = 4 * range / 5;
    uint64_t thumb = std::min<uint64_t>(visible, limit);
    if (thumb == 0) {
        thumb = 1;
    }
    uint64_t pos = std::min<uint64_t>(top, range - thumb);
    // For example, width 40, total 1000, visible 50 and top 500 give start 20 and length 2.
    uint64_t start = w * pos / range;
    uint64_t length = w * thumb / range;
    if (length == 0) {
        length = 1;
    }
    Char bar[kMaximumFrameWidth];
    fillChars(bar, kTrack, static_cast<uint32_t>(w));
    for (uint64_t k = start; k < start + length && k < static_cast<uint64_t>(w); ++k) {
        bar[k] = kThumb;
    }
    writeText(bar, static_cast<uint32_t>(w), row, column, palette[colourIndex]);
}
