// Cutting a text into a table of line records (or, in hex mode, fixed-size
// byte records). Records point into the text; nothing is copied.
#pragma once

#include <cstdint>

#include "platform/system/memory.h"

struct LineRecord {
    const uint8_t* text;  // first character; null only in the terminator
    uint32_t length;      // characters without the break: bytes, or UTF-16 units
    uint32_t lineNumber;  // 1-based, counting lines left out by suppression
};

// Split modes: 1 8-bit text, 3 UTF-16 text, -N records of N bytes.
inline constexpr int32_t kSplit8Bit = 1;
inline constexpr int32_t kSplitUtf16 = 3;

// How a text is cut: the split mode, and whether lines of nothing but white
// space are left out (only ever of text lines, never of hex records).
struct SplitOptions {
    int32_t mode;
    bool suppressBlankLines = false;

    bool operator==(const SplitOptions&) const = default;
};

// The records a table of the text needs, without its terminator: of text,
// every line before any blank line is left out; of hex records, one more
// than the records when the size is a whole number of them.
uint64_t countLines(const uint8_t* text, uint32_t size, int32_t splitMode);

// A line table ends with an all-zero record. Empty when memory runs out.
Table<LineRecord> splitLines(const uint8_t* text, uint32_t size, SplitOptions options);

struct LineTestOptions;

// splitLines that also hashes every line of the table as its end is found:
// keys[k] is lineKey(lineTest, record k). Both tables are empty when memory
// runs out.
Table<LineRecord> splitAndKeyLines(const uint8_t* text, uint32_t size, SplitOptions options,
                                   const LineTestOptions& lineTest, Table<uint32_t>& keys);

// Leaves out of a table of text lines, in place, the lines of nothing but
// white space, as a split with suppressBlankLines does; the line numbers of
// the lines kept stay theirs.
void dropBlankLines(LineRecord* table, int32_t splitMode);

// Number of records before the terminator.
uint32_t countRecords(const LineRecord* table);

// tablesSimilar on the line tables of two texts, without making them whole:
// each text is split a stretch of lines at a time, so the memory used does
// not grow with the number of lines, and the test stops at the first pair
// that differs. 1 similar, 0 not, -1 when memory runs out.
int textsSimilar(const uint8_t* left, uint32_t leftSize, SplitOptions leftSplit,
                 const uint8_t* right, uint32_t rightSize, SplitOptions rightSplit,
                 const LineTestOptions& lineTest);
