// Marking the places where the text last searched for shows in the panes,
// in colours that stay readable whatever the colour scheme.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/chars.h"
#include "screen/geometry.h"
#include "screen/rows.h"
#include "screen/screen_lines.h"

// The mark for a cell drawn in `attribute`: black on bright yellow, or bright
// yellow on black where the cell already has a bright yellow background. Both
// colours are fixed, so the mark is readable on every scheme.
uint16_t matchMarkColour(uint16_t attribute);

// Marks every place in the text areas of both panes' content rows where the
// shown characters read `text` (case-insensitively with `fold`). Works on
// what the rows show, so it runs after they are drawn; fold lines of `lines`
// are left alone.
void markMatches(const PaneGeometry& geometry, const RowFormat& format, const ScreenSpan& lines,
                 const std::u32string& text, bool fold);

// Marks the cells of a hex row that show the bytes of its record flagged in
// `bytes` (by their place in the record): their hex digits and their
// characters. `pane` is 0 (left) or 1, `contentRow` counts from the pane's
// first text row. In hex mode the bytes found are marked this way, as the
// characters shown need not read as the text typed (UTF-8 bytes show as
// code page characters).
void markHexBytes(const PaneGeometry& geometry, const RowFormat& format, int pane, int contentRow,
                  bool utf16File, const std::vector<bool>& bytes);
