// The alignment of two line tables into the rows that the panes show: a
// greedy, windowed block match. Equal lines are paired; at a difference the
// method looks ahead within a window for the offset at which a block of
// following lines agrees best, and shows the lines it skips as one-sided rows.
#pragma once

#include <cstdint>

#include "compare/lines.h"
#include "platform/memory.h"

struct AlignedRow {
    const uint8_t* leftText;  // emptyText when absent; null only in the terminator
    uint32_t leftLength;
    uint32_t leftLineNumber;  // 0 when the row has no left line
    const uint8_t* rightText;
    uint32_t rightLength;
    uint32_t rightLineNumber;
    int32_t match;  // 1 when both lines are present and equal
};

// The shared text of every absent side.
extern const uint8_t emptyText[2];

// Aligns the tables under the current settings. Returns an empty table and a
// count of 0 when memory runs out (or a table is missing).
Table<AlignedRow> alignLines(const LineRecord* left, const LineRecord* right, uint32_t& rowCount);

// The two steps of alignLines, apart so that the benchmark driver can time
// them. The marks hold one byte per line, derived from the line's hash under
// the current options: lines that can be equal by the line test have equal
// marks, and a line whose text occurs nowhere in the other file has a mark
// that no line of the other file has.
struct LineMarks {
    Table<uint8_t> left;
    Table<uint8_t> right;
};

// False when memory runs out; nothing is then left allocated.
bool markLines(const LineRecord* left, const LineRecord* right, LineMarks& marks);

// alignLines over marks made by markLines with the same settings.
Table<AlignedRow> alignMarkedLines(const LineRecord* left, const LineRecord* right,
                                   const LineMarks& marks, uint32_t& rowCount);
