// Drawing the visible aligned rows into both panes: line numbers (hex
// offsets) and texts (hex dumps), coloured by whether the two lines are equal
// and, on request, character by character.
#pragma once

#include <cstdint>

#include "compare/row_view.h"
#include "platform/text/chars.h"
#include "screen/geometry.h"
#include "screen/screen_lines.h"
#include "screen/view.h"

// Work buffers hold this many characters; a text area is at most 316 wide.
inline constexpr int kDisplayLineCapacity = 320;

// What renderRows draws (the RepaintMask bits).
inline constexpr unsigned kRepaintNumbers = 1;  // the line-number or offset columns
inline constexpr unsigned kRepaintText = 2;     // the texts or hex dumps
inline constexpr unsigned kRepaintStatus = 4;   // the status toggles, first

// What the rows of one run look like besides their texts.
struct RowFormat {
    unsigned encodingFlags;    // the EncodingFlag bits of the two loaded texts
    int offsetDigits;          // hex digits of the larger file size, at least 1
    int lineNumberDigits;      // decimal digits of the largest line number, at least 1
    int32_t recordLength;      // bytes per hex record
    uint32_t largestFileSize;  // bytes of the larger file
    unsigned utf8Sides;        // bit 0: the left file is UTF-8 text, bit 1: the right one
    ViewOptions view;          // the colours and the display options
    StatusRow status;          // where kRepaintStatus draws the status toggles
};

// Where the text lies in each pane row: after the number column (the cells
// from the pane's column + 1 on), that many cells.
struct TextArea {
    int numberWidth;
    int textWidth;
    bool tightHex = false;  // the hex line has no blank before its characters
};
TextArea textAreaOf(const PaneGeometry& geometry, const RowFormat& format);

// Where a hex row shows byte `index` of its record, in cells of the text
// area: the first of its hex digits (two digits; a UTF-16 file shows a unit's
// low byte first) and the cell of its character. False when the width
// leaves the byte out.
struct HexByteCells {
    int digits;
    int character;
};
bool hexByteCells(const TextArea& area, bool utf16File, uint32_t index, HexByteCells& cells);

// How the panes lay out a side's line in text mode: the form of its text
// (UTF-16, bytes shown as glyphs, plain bytes), tab width and compression.
LineText lineTextOf(const LineRecord& line, int side, const RowFormat& format);

// Draws the screen lines of `lines` into the panes' text rows from the top,
// the parts that `mask` names; a pane row past the span's end or showing no
// row (past the last one) is blank. A screen line past a wrapped row's first
// is its continuation: its number column carries a mark instead of the line
// number.
void renderRows(const PaneGeometry& geometry, const RowView& rows, const ScreenSpan& lines,
                uint32_t columnOffset, unsigned mask, const RowFormat& format);

// Exactly `width` characters, those from cell `firstCell` on of the source
// laid out: tabs expanded to stops counted from the source's start, under
// compression a run of blanks and tabs shown as its first character; blanks
// past the end of the source.
char* expandTabs8(char* destination, int64_t firstCell, int width, const uint8_t* source,
                  int64_t sourceLength, int tabWidth, bool compress);
// The same from a character past the source's start: `from` says which, the
// cell it starts in and the first cell kept.
char* expandTabs8(char* destination, const TextStart& from, int width, const uint8_t* source,
                  int64_t sourceLength, int tabWidth, bool compress);
char* formatHex8(char* destination, int width, const uint8_t* bytes, uint32_t count);
char16_t* formatHex16(char16_t* destination, int width, const uint8_t* units, uint32_t count);
