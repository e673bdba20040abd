// The options of the comparison engine, made from a run's settings block at the
// moment of each use, so that a changed option takes effect at its next use.
#pragma once

#include <cstdint>

#include "compare/align.h"
#include "compare/equality.h"
#include "compare/lines.h"
#include "settings/settings_block.h"

// The split of one side's text: `mode` is kSplit8Bit, kSplitUtf16 or -N for
// hex records of N bytes.
SplitOptions splitOptionsFor(const SettingsBlock& settings, int32_t mode);
// The line test for texts decoded as `encodingFlags` says; `utf8Sides` has
// bit 0 set when the left file is UTF-8 text, bit 1 for the right one.
LineTestOptions lineTestOptionsFor(const SettingsBlock& settings, unsigned encodingFlags,
                                   unsigned utf8Sides);
AlignOptions alignOptionsFor(const SettingsBlock& settings, unsigned encodingFlags,
                             unsigned utf8Sides);
