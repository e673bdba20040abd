// The cell buffer both consoles hold: characters and attributes, the window
// onto its top-left part, the cursor, the text attribute and the title.
// Writes continue on the next row and stop at the buffer's end; a start
// outside the buffer writes nothing. The window always starts at the
// buffer's top-left corner and is never larger than the largest window size.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/console/console.h"

class CellConsole : public Console {
  public:
    void writeCharacters(const Char* characters, uint32_t count, int row, int column) override;
    // kez: the bytes are shown through code page 437 (control bytes as its
    // screen glyphs); kez8: the bytes are stored as they are.
    void writeCharacters8(const char* characters, uint32_t count, int row, int column) override;
    // Cells whose glyph is one plain character keep only that character.
    void writeGlyphs(const CellGlyph* glyphs, uint32_t count, int row, int column) override;
    void writeAttributes(const uint16_t* attributes, uint32_t count, int row, int column) override;
    void fillCharacter(Char character, uint32_t count, int row, int column) override;
    void fillAttribute(uint16_t attribute, uint32_t count, int row, int column) override;
    void readCharacters(Char* characters, uint32_t count, int row, int column) override;
    void readAttributes(uint16_t* attributes, uint32_t count, int row, int column) override;
    void readShown(char32_t* characters, uint32_t count, int row, int column) override;

    ScreenBufferInfo bufferInfo() override;
    // Keeps the cells that still fit; new cells are blanks in the text
    // attribute, and the cursor moves back inside.
    bool setBufferSize(ConsoleSize size) override;
    // Fails unless the window starts at the top-left corner and fits both
    // the buffer and largestWindowSize().
    bool setWindowRect(ConsoleRect window) override;

    void cursorInfo(uint32_t& size, bool& visible) override;
    void setCursorInfo(uint32_t size, bool visible) override;
    void setCursorPosition(int row, int column) override;
    void setTextAttribute(uint16_t attribute) override;
    void setTitle(const Char* title) override;

  protected:
    // A buffer and window of columns x rows blank cells in attribute 7.
    void startCells(int columns, int rows);

    // Every write and fill reports here: `wanted` cells from (row, column),
    // of which the first `written` were in the buffer and changed.
    virtual void cellsWritten(int row, int column, uint32_t wanted, uint32_t written) = 0;

    // The cells a call at (row, column) may touch: start index and count,
    // cut at the buffer's end; 0 cells for a start outside the buffer.
    uint32_t cellSpan(int row, int column, uint32_t count, size_t& start) const;

    // Cell writes other than glyphs end the glyphs of their cells.
    void forgetGlyphs(size_t start, uint32_t count);
    // The glyph of the cell at `index`, or null for a cell of one plain
    // character.
    const CellGlyph* glyphAt(size_t index) const;
    // What the cell at `index` of a row shows, as text: a glyph whole (base
    // and the marks that are sent to a terminal) in its first cell and nothing in the right half of
    // a wide character; a half whose other half was overwritten or lies beyond `rowEnd` (the index
    // after the row's last cell) is the stand-in. Null for a cell of one plain character.
    bool glyphText(size_t index, size_t rowEnd, std::u32string& text) const;

    int columns_ = 0;
    int rows_ = 0;
    std::vector<Char> characters_;
    std::vector<uint16_t> attributes_;
    ConsoleRect window_{0, 0, 0, 0};
    uint32_t cursorSize_ = 25;
    bool cursorVisible_ = true;
    int cursorRow_ = 0;
    int cursorColumn_ = 0;
    uint16_t textAttribute_ = 7;
    std::basic_string<Char> title_;
    std::map<size_t, CellGlyph> glyphs_;  // by cell index
};

// A character that takes exactly one column, else the stand-in; a direction
// control gives its own visible stand-in.
char32_t oneColumnOrStandIn(char32_t c);
