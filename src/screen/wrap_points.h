// Where the screen lines of wrapped rows start. Each side of a row breaks on
// its own (a wide character that would straddle a break moves to the next
// screen line), so the start of a screen line deep in a long line is known
// only by walking the line from an earlier one. The walk keeps a resume
// point every few screen lines, so that finding a screen line costs a few
// screen lines' walk from the nearest one, and a row's count of screen lines
// is walked once. Kept for the rows met last.
#pragma once

#include <cstdint>
#include <vector>

#include "compare/row_view.h"
#include "screen/cell_text.h"
#include "screen/rows.h"

class WrapPoints {
  public:
    // Forgets every row: the texts or the rows were made again.
    void clear();

    // The screen lines the row takes wrapped `width` cells wide: those of
    // its longer side, at least one.
    uint64_t lineCount(const RowView& rows, uint32_t row, const RowFormat& format, int width);

    // Where each side's text starts on the row's screen line `part`; a side
    // whose text ended on an earlier one starts at its end (blank).
    void starts(const RowView& rows, uint32_t row, uint64_t part, const RowFormat& format,
                int width, TextStart out[2]);

    // The screen line of the row that shows the side's unit (or byte)
    // `index` of its line; the last one of the side past its end.
    uint64_t partOf(const RowView& rows, uint32_t row, int side, int64_t index,
                    const RowFormat& format, int width);

  private:
    // One side of a row: the start of every `stride`-th screen line walked so
    // far, and once walked to the end, how many it takes.
    struct Side {
        LineText text{};
        std::vector<TextStart> marks;
        bool complete = false;
        uint64_t parts = 0;
    };
    struct Row {
        int width = 0;
        uint64_t stride = 1;
        Side sides[2];
    };

    Row& rowOf(const RowView& rows, uint32_t row, const RowFormat& format, int width);
    // Walks on until the side's marks reach the screen line `part` (or the
    // unit `index`), or its text ends.
    static void extend(Row& row, Side& side, uint64_t part, int64_t index);
    static TextStart startOf(Row& row, Side& side, uint64_t part);
    static uint64_t sideParts(Row& row, Side& side);

    std::vector<Row> rows_;
    size_t next_ = 0;
};
