// The types that the alignment and the making of its index share: what the
// alignment is asked to do, the keys the split may hand over, and the index
// itself. compare/align.h publishes the alignment, compare/align_index.h the
// index's internals; both build on these.
#pragma once

#include <cstdint>

#include "compare/equality.h"
#include "platform/system/memory.h"

// What the alignment is asked to do: the method, the line test, the block of lines that
// must agree where the files meet again (4 when 0 or less), how far it looks
// ahead (200 lines; 2400 with wideSyncScan; without limit with both
// wideSyncScan and unlimitedSyncScan), and whether the lines are hex records,
// which are paired by position without any search.
struct AlignOptions {
    LineTestOptions lineTest{false, false, false, ByteFold::eachByte};
    int32_t matchBlockSize = 0;
    bool wideSyncScan = false;
    bool unlimitedSyncScan = false;
    bool hexRecords = false;
    // The accurate method (compare/align_accurate.h) rather than the
    // windowed one; hex records are paired by position under either.
    bool accurate = false;

    bool operator==(const AlignOptions&) const = default;
};

// The keys of the lines that the split made (splitAndKeyLines) under the
// line test of the options, both or neither; the alignment then need not make
// them. They are used up: they hold other values afterwards.
struct LineKeys {
    uint32_t* left = nullptr;
    uint32_t* right = nullptr;
};

// What the searches look lines up in, made once per alignment from the hashes
// of the lines under the options in force.
//
// Marks, one byte per line: lines that can be equal by the line test have
// equal marks, and a line marked as found only in its own file (a mark that no
// line of the other file has) occurs nowhere in the other file. Most such
// lines are so marked; the few that are not cost searching time, not rows.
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
