// The alignment of two line tables into the rows that the panes show: a
// greedy, windowed block match. Equal lines are paired; at a difference the
// method looks ahead within a window for the offset at which a block of
// following lines agrees best, and shows the lines it skips as one-sided rows.
#pragma once

#include <cstdint>

#include "compare/equality.h"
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

// What the alignment is asked to do: the line test, the block of lines that
// must agree where the files meet again (4 when 0 or less), how far it looks
// ahead (200 lines; 2400 with wideSyncScan; without limit with both
// wideSyncScan and unlimitedSyncScan), and whether the lines are hex records,
// which are paired by position without any search.
struct AlignOptions {
    LineTestOptions lineTest{false, false, false};
    int32_t matchBlockSize = 0;
    bool wideSyncScan = false;
    bool unlimitedSyncScan = false;
    bool hexRecords = false;
};

// The hashes of the lines that the split made (splitAndHashLines) under the
// line test of the options, both or neither; the alignment then need not make
// them. They are used up: they hold other values afterwards.
struct LineHashes {
    uint64_t* left = nullptr;
    uint64_t* right = nullptr;
};

// Aligns the tables. Returns an empty table and a count of 0 when memory runs
// out (or a table is missing). With `made` (the left and the right table of
// hashes) the split's hashes are taken and freed as soon as the index is
// made, before the rows are written.
Table<AlignedRow> alignLines(const LineRecord* left, const LineRecord* right,
                             const AlignOptions& options, uint32_t& rowCount,
                             Table<uint64_t>* made = nullptr);

// What the searches look lines up in, made once per alignment from the hashes
// of the lines under the options in force.
//
// Marks, one byte per line: lines that can be equal by the line test have
// equal marks, and a line whose text occurs nowhere in the other file has a
// mark that no line of the other file has.
//
// Occurrences, only for the unlimited window: the lines whose text occurs in
// both files are numbered by their text (a class), each such line knows the
// next line of its file with the same class, and each class the first line of
// each file that the alignment has not passed yet.
struct LineIndex {
    Table<uint8_t> marks;  // the left lines' marks, then the right lines'
    Table<uint32_t> occurrences;
    uint32_t leftCount = 0;
    uint32_t rightCount = 0;
    uint32_t classCount = 0;
};

// The steps of alignLines, apart so that the benchmark driver can time them.
//
// 1. The row table at its largest size, left count + right count + 1 rows.
Table<AlignedRow> allocateRows(const LineRecord* left, const LineRecord* right);

// 2. The index. The memory of the row table, whose rows are not written yet,
// serves as scratch space. False when memory runs out; nothing is then left
// allocated.
bool indexLines(const LineRecord* left, const LineRecord* right, const AlignOptions& options,
                AlignedRow* rows, LineIndex& index, LineHashes made = {});

// 3. The rows and the terminator, under the same options; returns the count.
// Uses up the index.
uint32_t fillRows(const LineRecord* left, const LineRecord* right, const AlignOptions& options,
                  LineIndex& index, AlignedRow* rows);
