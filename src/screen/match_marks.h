// Marking the places where the text last searched for shows in the panes,
// in colours that stay readable whatever the colour scheme.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/text/chars.h"
#include "screen/geometry.h"
#include "screen/rows.h"

// The mark for a cell drawn in `attribute`: black on bright yellow, or bright
// yellow on black where the cell already has a bright yellow background. Both
// colours are fixed, so the mark is readable on every scheme.
uint16_t matchMarkColour(uint16_t attribute);

// Marks every place in the text areas of both panes' content rows where the
// shown characters read `text` (case-insensitively with `fold`). Works on
// what the rows show, so it runs after they are drawn.
void markMatches(const PaneGeometry& geometry, const RowFormat& format, const Char* text,
                 size_t length, bool fold);
