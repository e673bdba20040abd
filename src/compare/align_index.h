// Internals shared by the alignment and the making of its index.
#pragma once

#include <cstdint>

#include "compare/align_types.h"

// A left line whose text the right file lacks is marked kOnlyLeft, a right
// line whose text the left file lacks kOnlyRight; every other line gets a
// value from kFirstShared up, taken from its hash. A line marked "only" can
// never add to a score.
inline constexpr uint8_t kOnlyLeft = 0;
inline constexpr uint8_t kOnlyRight = 1;
inline constexpr uint8_t kFirstShared = 2;

// No line, and no class.
inline constexpr uint32_t kNone = 0xFFFFFFFFu;

// The searches walk the candidates of each line of the block as a stream,
// for blocks of the sizes the options offer; a larger block (which only a
// damaged settings block could ask for) is scored by chunks of candidates.
inline constexpr uint32_t kLargestStreamedBlock = 16;

// Tables with fewer lines than this in all are indexed on one thread: a
// thread costs more than it saves there.
inline constexpr uint64_t kLinesWorthAThread = 65536;

struct AlignParameters {
    uint32_t blockSize;
    uint64_t syncWindow;
    bool followOccurrences;  // the window is unlimited: follow the occurrences
};

// The parameters the options ask for: matchBlockSize, or 4 when it is 0 or
// less; the window of 200 lines, 2400 with wideSyncScan, 0x7FFFFFFF with
// wideSyncScan and unlimitedSyncScan.
AlignParameters alignParametersFor(const AlignOptions& options);

// The parts of LineIndex::occurrences.
struct Occurrences {
    uint32_t* leftClass;   // per left line; kNone for lines marked "only"
    uint32_t* rightClass;  // per right line
    uint32_t* leftNext;    // the next left line of the same class, or kNone
    uint32_t* rightNext;
    uint32_t* leftFirst;  // per class: the first left line not passed yet
    uint32_t* rightFirst;
    uint32_t* leftClassSize;  // per class: its number of left lines
    uint32_t* rightClassSize;
};

Occurrences occurrencesOf(LineIndex& index);

// The keys of one file's lines: `made` (the split's) when there are any,
// else made into `scratch` (count entries) and that returned.
uint32_t* keysOf(const Lines& lines, const LineTestOptions& lineTest, uint32_t* made,
                 uint32_t* scratch);
