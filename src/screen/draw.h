// Drawing primitives: characters and colour attributes put straight into
// console cells, and the colour markup of the program's fixed texts, in which
// "%1" to "%6" switch to colour word 1 to 6 (colour word 0 at the start) of the
// palette given.
#pragma once

#include <cstdint>

#include "platform/console/console.h"
#include "platform/text/chars.h"
#include "screen/view.h"

Char* fillChars(Char* buffer, Char value, uint32_t count);
// 0 written, 1 refused (more than 7998 cells).
int writeMarkup(const Char* markup, int row, int column, const Palette& palette);
void writeCells(const Char* characters, const uint16_t* attributes, uint32_t count, int row,
                int column);
void writeText(const Char* characters, uint32_t count, int row, int column, uint16_t attribute);
// Cells laid out as glyphs (wide and combining characters), with one
// attribute each or all in one attribute.
void writeGlyphCells(const CellGlyph* glyphs, const uint16_t* attributes, uint32_t count, int row,
                     int column);
void writeGlyphText(const CellGlyph* glyphs, uint32_t count, int row, int column,
                    uint16_t attribute);
// 8-bit characters through the console's output code page; in kez8 the same
// as writeText.
void writeText8(const char* characters, uint32_t count, int row, int column, uint16_t attribute);
void setCursorVisible(bool visible);
// The whole buffer blank in `attribute`, the cursor shown at the top left.
void clearScreen(uint16_t attribute);

// The same writes cut at the end of the buffer row they start in, nothing
// when they start outside the buffer. Screens laid out for a fixed size (the
// help, the colour setup, the frame and the notices) use them, so that on a
// smaller buffer they show their top-left part instead of running on into
// the next rows and past the buffer's end.
int writeMarkupInRow(const Char* markup, int row, int column, const Palette& palette);
void writeTextInRow(const Char* characters, uint32_t count, int row, int column,
                    uint16_t attribute);
void writeGlyphTextInRow(const CellGlyph* glyphs, uint32_t count, int row, int column,
                         uint16_t attribute);
void writeText8InRow(const char* characters, uint32_t count, int row, int column,
                     uint16_t attribute);
