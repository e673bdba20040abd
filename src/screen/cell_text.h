// Unicode text laid out in console cells as a terminal shows it: a wide
// character across two cells, combining marks in the cell of the character
// before them, a one-column stand-in where a character cannot be shown
// whole (the half of a wide character that a pane edge cuts, a combining
// mark with no character before it in view, a name byte that is not UTF-8).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/console/console.h"

// Exactly `width` cells from UTF-16 text (little-endian units), those from
// cell `firstCell` on of the whole source laid out: tab stops every
// `tabWidth` columns from the source's start, under `compress` a run of
// blanks and tabs shown as its first character, blanks past the end of the
// source. A wide character that the first cell cuts shows as a stand-in.
void layoutText16(CellGlyph* cells, int64_t firstCell, int width, const uint8_t* source,
                  int64_t sourceLength, int tabWidth, bool compress);

// How layoutText8 reads the bytes of a line.
struct Text8Reading {
    bool utf8;        // valid UTF-8 sequences show as their characters
    int ansiCharset;  // other bytes: the legacy code page of this set
    int tabWidth;     // tab stops every this many columns from the line's start
    bool compress;    // a run of blanks and tabs shows as its first character
};

// Exactly `width` cells, from cell `firstCell` on, of the bytes of a line
// laid out from byte `offset` on: tabs, compression and the first cell as
// layoutText16, with the cells counted from the offset; under `utf8` each
// valid multi-byte sequence as its character (wide in two cells, combining
// marks joined), the rest of a character that the offset cuts as one
// stand-in; every other byte as the legacy code page shows it.
void layoutText8(CellGlyph* cells, int64_t firstCell, int width, const uint8_t* line,
                 int64_t lineLength, int64_t offset, const Text8Reading& reading);

// The cells a whole line takes laid out as layoutText16 and layoutText8 lay
// it out (from offset 0): where a wrapped line breaks onto its next rows.
int64_t textCells16(const uint8_t* source, int64_t sourceLength, int tabWidth, bool compress);
int64_t textCells8(const uint8_t* line, int64_t lineLength, const Text8Reading& reading);

// Where a screen line of a wrapped line starts: the character laid out
// first (its unit or byte in the line), the cell of the whole line laid out
// in which it starts, and the first cell shown, past that one only within a
// tab that the break cuts. A line's first screen line starts at all zero.
struct TextStart {
    int64_t index = 0;
    int64_t cell = 0;
    int64_t firstCell = 0;

    bool operator==(const TextStart&) const = default;
};

// A line's text as a pane lays it out: UTF-16 units (`length` of them),
// bytes read as layoutText8 reads them, or plain bytes of a cell each, as
// the 8-bit panes show them. The tab width and compression of `reading`
// hold for every form.
struct LineText {
    enum class Form { utf16, text8, plain8 };
    const uint8_t* text;
    int64_t length;
    Form form;
    Text8Reading reading;
};

// Exactly `width` cells of a wrapped line's screen line that starts at
// `from` (utf16 and text8 forms): as layoutText16 and layoutText8 lay them
// out, except that a wide character that the right edge would cut goes
// whole to the next screen line and leaves its cell blank.
void layoutWrappedLine(CellGlyph* cells, const TextStart& from, int width, const LineText& line);

// Where the screen line after the one that starts at `from` starts, when
// the line wraps every `width` cells (or one cell before, where a wide
// character would straddle the break); combining marks stay with their
// character. False when the text ends on the screen line of `from`.
bool nextWrapStart(const LineText& line, const TextStart& from, int width, TextStart& next);

// Control characters (U+0001-U+001F, U+007F) of laid-out cells become the
// screen glyphs of code page 437, as control bytes show in the OEM set.
void showControlsAsGlyphs(CellGlyph* cells, int width);

// A file name in at most `limit` - 1 cells: whole when it is narrower than
// `limit` columns, else the characters of its first limit / 4 columns, "...",
// and those of its last 3 * limit / 4 - 4 columns (a wide character that
// would cross either bound is left out). Name units U+DC80-U+DCFF (bytes that
// are not UTF-8) show as stand-ins. Returns the cells used; none when the
// limit is below 5.
int layoutName(const char16_t* name, size_t count, int limit, CellGlyph* cells);

// Whether two cells show the same thing; with `fold` base characters are
// compared lower-cased.
bool sameGlyph(const CellGlyph& a, const CellGlyph& b, bool fold);
