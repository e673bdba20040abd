// The options of the comparison engine, made from the settings block at the
// moment of each use, so that a changed option takes effect at its next use.
#pragma once

#include <cstdint>

#include "compare/align.h"
#include "compare/equality.h"
#include "compare/lines.h"

// The split of one side's text: `mode` is kSplit8Bit, kSplitUtf16 or -N for
// hex records of N bytes.
SplitOptions splitOptionsFor(int32_t mode);
// The line test for texts decoded as `encodingFlags` says; `utf8Sides` has
// bit 0 set when the left file is UTF-8 text, bit 1 for the right one.
LineTestOptions lineTestOptionsFor(unsigned encodingFlags, unsigned utf8Sides);
AlignOptions alignOptionsFor(unsigned encodingFlags, unsigned utf8Sides);
