/*
 * Puts characters and colour attributes into console cells through console(): characters first,
 * then attributes for the same count at the same place. A markup text is staged whole into a
 * StagedMarkup on the stack, which resolves its colour switches, and is then handed over in two
 * calls. The InRow variants first cut the count with cellsInRow, against the buffer size read at
 * that moment. clearScreen blanks the whole buffer and resets the text attribute and the cursor.
 */
#include "screen/draw.h"

#include "platform/console/console.h"

namespace {
// A markup text is staged whole and handed to the console in two calls.
constexpr uint32_t kStagingCells = 8000;
constexpr uint32_t kMarkupCellLimit = 7998;

struct StagedMarkup {
    Char characters[kStagingCells];
    uint16_t attributes[kStagingCells];
    uint32_t count;
};

// Stages the markup's cells; false when it has more than the limit.
bool stageMarkup(const Char* markup, const Palette& palette, StagedMarkup& staged) {
    // Text starts in colour word colourText until a switch.
    uint16_t colour = palette[colourText];
    uint32_t n = 0;
    for (const Char* p = markup; *p != 0; ++p) {
        if (*p == Char('%')) {
            // A switch needs its digit; a '%' that ends the text ends it, and
            // a switch to a word that does not exist keeps the colour.
            Char c = p[1];
            // A '%' at the very end is dropped with nothing after it.
            if (c == 0) {
                break;
            }
            // Any other character after '%' is skipped with the '%' and leaves the colour as it
            // was: "%7x" shows "x" in the current colour.
            if (c >= Char('0') && c <= Char('6')) {
                colour = palette[c - Char('0')];
            }
            ++p;
            continue;
        }
        // Past the limit the whole text is refused and nothing is written, not even the part that
        // fits.
        if (n >= kMarkupCellLimit) {
            return false;
        }
        staged.characters[n] = *p;
        staged.attributes[n] = colour;
        ++n;
    }
    staged.count = n;
    return true;
}

// How many of `count` cells from (row, column) on stay in that buffer row.
uint32_t cellsInRow(uint32_t count, int row, int column) {
    ConsoleSize size = console().bufferInfo().size;
    if (row < 0 || column < 0 || row >= size.rows || column >= size.columns) {
        return 0;
    }
    // Buffer 80 columns wide, column 75, count 10: room 5, so 5 cells go out.
    uint32_t room = static_cast<uint32_t>(size.columns - column);
    return count < room ? count : room;
}
}  // namespace

Char* fillChars(Char* buffer, Char value, uint32_t count) {
    for (uint32_t k = 0; k < count; ++k) {
        buffer[k] = value;
    }
    return buffer;
}

int writeMarkup(const Char* markup, int row, int column, const Palette& palette) {
    StagedMarkup staged;
    if (!stageMarkup(markup, palette, staged)) {
        return 1;
    }
    // The full count is passed uncut, unlike writeMarkupInRow.
    console().writeCharacters(staged.characters, staged.count, row, column);
    console().writeAttributes(staged.attributes, staged.count, row, column);
    return 0;
}

int writeMarkupInRow(const Char* markup, int row, int column, const Palette& palette) {
    StagedMarkup staged;
    if (!stageMarkup(markup, palette, staged)) {
        return 1;
    }
    uint32_t n = cellsInRow(staged.count, row, column);
    if (n > 0) {
        console().writeCharacters(staged.characters, n, row, column);
        console().writeAttributes(staged.attributes, n, row, column);
    }
    return 0;
}

void writeCells(const Char* characters, const uint16_t* attributes, uint32_t count, int row,
                int column) {
    console().writeCharacters(characters, count, row, column);
    console().writeAttributes(attributes, count, row, column);
}

void writeText(const Char* characters, uint32_t count, int row, int column, uint16_t attribute) {
    console().writeCharacters(characters, count, row, column);
    console().fillAttribute(attribute, count, row, column);
}

void writeGlyphCells(const CellGlyph* glyphs, const uint16_t* attributes, uint32_t count, int row,
                     int column) {
    console().writeGlyphs(glyphs, count, row, column);
    console().writeAttributes(attributes, count, row, column);
}

void writeGlyphText(const CellGlyph* glyphs, uint32_t count, int row, int column,
                    uint16_t attribute) {
    console().writeGlyphs(glyphs, count, row, column);
    console().fillAttribute(attribute, count, row, column);
}

void writeGlyphTextInRow(const CellGlyph* glyphs, uint32_t count, int row, int column,
                         uint16_t attribute) {
    count = cellsInRow(count, row, column);
    if (count > 0) {
        writeGlyphText(glyphs, count, row, column, attribute);
    }
}

void writeText8(const char* characters, uint32_t count, int row, int column, uint16_t attribute) {
    console().writeCharacters8(characters, count, row, column);
    console().fillAttribute(attribute, count, row, column);
}

void writeTextInRow(const Char* characters, uint32_t count, int row, int column,
                    uint16_t attribute) {
    count = cellsInRow(count, row, column);
    if (count > 0) {
        writeText(characters, count, row, column, attribute);
    }
}

void writeText8InRow(const char* characters, uint32_t count, int row, int column,
                     uint16_t attribute) {
    count = cellsInRow(count, row, column);
    if (count > 0) {
        writeText8(characters, count, row, column, attribute);
    }
}

void setCursorVisible(bool visible) {
    // The size read back through cursorInfo is passed on, so only visibility changes. 25 goes on
    // if the call leaves it as it was.
    uint32_t size = 25;
    bool shown = true;
    console().cursorInfo(size, shown);
    console().setCursorInfo(size, visible);
}

void clearScreen(uint16_t attribute) {
    ConsoleSize size = console().bufferInfo().size;
    // A negative size counts as 0, so nothing is filled instead of a wrapped huge count.
    uint32_t cells = static_cast<uint32_t>(size.columns > 0 ? size.columns : 0) *
                     static_cast<uint32_t>(size.rows > 0 ? size.rows : 0);
    console().fillCharacter(Char(' '), cells, 0, 0);
    console().fillAttribute(attribute, cells, 0, 0);
    console().setTextAttribute(attribute);
    console().setCursorPosition(0, 0);
    setCursorVisible(true);
}
