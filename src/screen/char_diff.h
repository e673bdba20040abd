// The aligned form of the differing-character highlight: the two shown
// lines are aligned before they are coloured, so that a character inserted
// or removed marks only itself and not everything after it. The characters
// of a longest common subsequence count as matching: first whole words are
// paired, then the characters of the stretches between paired words.
#pragma once

#include "platform/console/console.h"
#include "screen/rows.h"

// The largest alignment table, in cells: the changed middles of the two
// lines (what lies between their common start and common end) may hold at
// most this many character pairs, and as many word pairs. Lines beyond it
// keep the position-by-position highlight. With at most 316 characters
// shown per line it is reached only by panes wider than 258 columns whose
// lines differ almost everywhere.
inline constexpr int kAlignmentCells = 65536;

// same[s][k]: cell k of line s counts as matching. False (nothing set) when
// the lines are too long to align; the caller then compares by position.
// The blanks after each line's last character count as matching.
bool alignShownLines(const Char lines[2][kDisplayLineCapacity], int width, bool fold,
                     bool same[2][kDisplayLineCapacity]);
// The same for lines laid out in glyph cells; both halves of a wide
// character get the answer of the character.
bool alignShownGlyphs(const CellGlyph lines[2][kDisplayLineCapacity], int width, bool fold,
                      bool same[2][kDisplayLineCapacity]);
