// The alignment of two line tables into the rows that the panes show: a
// greedy, windowed block match. Equal lines are paired; at a difference the
// method looks ahead within a window for the offset at which a block of
// following lines agrees best, and shows the lines it skips as one-sided rows.
#pragma once

#include <cstdint>

#include "compare/align_types.h"
#include "compare/equality.h"
#include "compare/lines.h"
#include "platform/system/memory.h"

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

// Aligns the tables. Returns an empty table and a count of 0 when memory runs
// out (or a table is missing). With `made` (the left and the right table of
// keys) the split's keys are taken and freed as soon as the index is made,
// before the rows are written.
Table<AlignedRow> alignLines(const LineRecord* left, const LineRecord* right,
                             const AlignOptions& options, uint32_t& rowCount,
                             Table<uint32_t>* made = nullptr);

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

// alignLines for line tables that are not needed afterwards: the memory of
// their lines is given back as the alignment passes them, so that the tables
// and the rows are never held whole at the same time. Both tables are freed
// on return, whatever the outcome. The rows hold every line of both tables in
// order, so linesOfRows can make the tables again.
// With `kept`, marks kept there are used when they fit, and the marks of
// this alignment are kept there for the next; hex records, paired by
// position, neither use nor replace them.
Table<AlignedRow> alignAndFreeLines(Table<LineRecord>& left, Table<LineRecord>& right,
                                    const AlignOptions& options, uint32_t& rowCount,
                                    Table<uint32_t>* made = nullptr, KeptMarks* kept = nullptr);

// The line tables that the rows were aligned from: the left and the right
// lines of the rows in row order. The rows are used up: their memory is given
// back as they are read, and the table is freed. False when memory runs out;
// the rows are then freed all the same and the tables left empty.
bool linesOfRows(Table<AlignedRow>& rows, uint32_t rowCount, Table<LineRecord>& left,
                 Table<LineRecord>& right);

// tablesSimilar on the line tables that the rows were aligned from.
bool rowLinesSimilar(const LineTestOptions& options, const AlignedRow* rows, uint32_t rowCount);

// The steps of alignLines, apart so that the benchmark driver can time them.
//
// 1. The row table at its largest size, left count + right count + 1 rows
// (the counts of records before each table's terminator).
Table<AlignedRow> allocateRows(uint32_t leftCount, uint32_t rightCount);

// 2. The index. The memory of the row table, whose rows are not written yet,
// serves as scratch space. False when memory runs out (or a table is
// missing); nothing is then left allocated. The two files' halves of the work
// run on a thread each.
bool indexLines(const LineRecord* left, uint32_t leftCount, const LineRecord* right,
                uint32_t rightCount, const AlignOptions& options, AlignedRow* rows,
                LineIndex& index, LineKeys made = {});

// 3. The rows and the terminator, under the same options; returns the count.
// Uses up the index. With `freeingLines` the memory of the lines is given back
// as the alignment passes them: the tables must then be freed unread.
uint32_t fillRows(const LineRecord* left, const LineRecord* right, const AlignOptions& options,
                  LineIndex& index, AlignedRow* rows, bool freeingLines = false);
