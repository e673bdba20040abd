// The line test: are two lines equal under case folding and white-space
// compression? Two variants: 8-bit text (and hex records) and UTF-16 text.
#pragma once

#include <cstdint>

#include "compare/lines.h"

// What folding compares in the 8-bit variant, so that it never looks inside
// a character: each byte as a character of its own (kez: U+0000-U+00FF,
// kez8: Windows-1252) where both files are 8-bit text; whole UTF-8
// characters where both are UTF-8 (kez8); only ASCII letters where a byte
// may be part of a multi-byte character on one side and not on the other
// (and in hex records of UTF-8 files, which cut characters); the UTF-16 units
// of hex records of two UTF-16 files.
enum class ByteFold : uint8_t { eachByte, utf8Characters, asciiLetters, utf16Units };

struct LineTestOptions {
    bool fold;      // ignoreCase
    bool compress;  // compressWhiteSpace, never in hex mode
    bool wide;      // the UTF-16 variant
    ByteFold byteFold = ByteFold::eachByte;

    // Whole values: a field added later takes part without further code.
    bool operator==(const LineTestOptions&) const = default;
};

bool linesEqual8(const uint8_t* a, uint32_t m, const uint8_t* b, uint32_t n, bool fold,
                 bool compress, ByteFold byteFold = ByteFold::eachByte);
bool linesEqual16(const uint8_t* a, uint32_t m, const uint8_t* b, uint32_t n, bool fold,
                  bool compress);

// 1 when equal under the options, else 0; a terminator equals nothing.
int linesEqualWith(const LineTestOptions& options, const LineRecord& a, const LineRecord& b);

// Same number of records and every pair equal.
bool tablesSimilar(const LineTestOptions& options, const Lines& left, const Lines& right);

// A hash of the line as the line test sees it (folded and compressed the
// same way), so that equal lines always have equal hashes.
uint64_t lineHash(const LineTestOptions& options, const LineRecord& line);

// The 32 bits of lineHash that the alignment keeps per line.
inline uint32_t lineKey(const LineTestOptions& options, const LineRecord& line) {
    return static_cast<uint32_t>(lineHash(options, line) >> 32);
}
