// The state of one run: the two files, their line tables, the aligned rows,
// the scroll position and the work the main loop still has to do.
#pragma once

#include <cstdint>
#include <string>

#include "compare/align.h"
#include "compare/encoding.h"
#include "compare/lines.h"
#include "console/window_size.h"
#include "platform/chars.h"
#include "platform/memory.h"
#include "screen/geometry.h"

// RecomputeMask bits.
inline constexpr unsigned kRecomputeSplit = 1;
inline constexpr unsigned kRecomputeAlign = 2;
inline constexpr unsigned kRecomputeStatus = 4;
// Decode both files again first (the character set changed how one is read).
inline constexpr unsigned kRecomputeDecode = 8;
// RepaintMask bits.
inline constexpr unsigned kRepaintNumbers = 1;
inline constexpr unsigned kRepaintText = 2;
inline constexpr unsigned kRepaintStatus = 4;

struct CompareRun {
    std::basic_string<Char> firstName;
    std::basic_string<Char> secondName;
    FileText files[2];
    Table<LineRecord> leftLines;
    Table<LineRecord> rightLines;
    Table<AlignedRow> rows;
    uint32_t rowCount = 0;
    uint32_t scrollLimit = 0;
    uint32_t topRow = 0;
    uint32_t columnOffset = 0;
    int32_t hexRecordLength = 16;
    unsigned encodingFlags = 0;  // how the two files were decoded (EncodingFlag)
    // Digits of the larger file size in hexadecimal, and of the largest line
    // number of the last alignment in decimal; both at least 1.
    int offsetDigits = 1;
    int lineNumberDigits = 1;
    PaneGeometry geometry{0, 0, 0, 0, 0, 0};
    WindowSizeState windowSizes;
    unsigned recomputeMask = 3;
    unsigned repaintMask = 3;
    bool relayoutPending = true;
    bool screenDrawn = false;
    uint32_t textRowBeforeHex = 0;
    int result = 0;
};

int hexDigitCount(uint32_t value);
int decimalDigitCount(uint32_t value);

// The scroll limit and the line-number width that follow a new alignment;
// pulls topRow back to the new limit.
void acceptAlignment(CompareRun& run);

// Every program-wide record back to its start value (tests start from here).
void resetProgramState();
