// The alignment of two line tables into the rows that the panes show: a
// greedy, windowed block match. Equal lines are paired; at a difference the
// method looks ahead within a window for the offset at which a block of
// following lines agrees best, and shows the lines it skips as one-sided rows.
#pragma once

#include <cstdint>

#include "compare/align_types.h"
#include "compare/equality.h"
#include "compare/lines.h"
#include "compare/row_view.h"
#include "platform/system/memory.h"

// Aligns the lines into rows (compare/row_view.h), which refer to the lines
// by their index in each table: the rows are valid while the tables are.
// False when memory runs out; the rows are then empty.
// With `made` (the left and the right table of keys) the split's keys are
// taken and freed as the alignment passes them. With `kept`, marks kept there
// are used when they fit, and the marks of this alignment (the windowed
// method's) are kept there for the next; hex records, paired by position,
// neither use nor replace them.
struct KeptMarks;
bool alignLines(const Lines& left, const Lines& right, const AlignOptions& options, RowRuns& rows,
                Table<uint32_t>* made = nullptr, KeptMarks* kept = nullptr);

// The marks of an alignment's index, kept for the next alignment of the same
// line tables: under the same line test they are the same whatever the block
// size and the window, so a new block size or window (other than the
// unlimited one, which needs the occurrences as well) is aligned without
// hashing a line.
struct KeptMarks {
    Table<uint8_t> marks;
    LineTestOptions lineTest{false, false, false};
    uint32_t leftCount = 0;
    uint32_t rightCount = 0;
};

// The steps of the windowed alignment, apart so that the benchmark driver
// can time them.
//
// 1. The index. False when memory runs out; nothing is then left allocated.
// The two files' halves of the work run on a thread each.
bool indexLines(const Lines& left, const Lines& right, const AlignOptions& options,
                LineIndex& index, LineKeys made = {});

// 2. The rows under the same options. Uses up the index. False when memory
// runs out.
bool fillRows(const Lines& left, const Lines& right, const AlignOptions& options, LineIndex& index,
              RowRuns& rows);
