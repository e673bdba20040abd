/*
 * Extends the cell buffer with an ordered map, glyphs_, which holds the whole glyph (base, marks,
 * wide flag) by cell index for each cell whose content one plain character cannot carry.
 * writeGlyphs puts into characters_ the character that read-back should give, and adds a map entry
 * only when plainGlyph says that character alone loses something. Every other character write or
 * fill first erases the map entries of its cells through forgetGlyphs, so no entry outlives an
 * overwrite. glyphText and readShown use the map entry when there is one and fall back to
 * characters_. Resizing moves both arrays and the map together.
 */
#include "platform/console/cell_console.h"

#include <algorithm>

#include "platform/text/codepages.h"
#include "platform/text/utf16.h"

void CellConsole::startCells(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    characters_.assign(static_cast<size_t>(columns_) * rows_, Char(' '));
    attributes_.assign(characters_.size(), 7);
    window_ = {0, 0, static_cast<int16_t>(columns_ - 1), static_cast<int16_t>(rows_ - 1)};
    // A fresh buffer carries no glyphs, since old entries would point at cells of the old size.
    glyphs_.clear();
}

uint32_t CellConsole::cellSpan(int row, int column, uint32_t count, size_t& start) const {
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_) {
        start = 0;
        return 0;
    }
    start = static_cast<size_t>(row) * columns_ + column;
    return static_cast<uint32_t>(std::min<size_t>(count, characters_.size() - start));
}

namespace {

bool plainGlyph(const CellGlyph& glyph) {
    if (glyph.wide || glyph.base == 0 || glyph.marks[0] != 0) {
        return false;
    }
#ifdef KEZ_NARROW
    // kez8 keeps a glyph plain only when its base has an OEM byte that converts back to the same
    // character.
    int byte = glyph.base < 0x10000 ? unicodeToOem(static_cast<char16_t>(glyph.base)) : -1;
    return byte >= 0 && oemToUnicode(static_cast<uint8_t>(byte), true) == glyph.base;
#else
    // A character the terminal shows otherwise (controls, direction
    // controls) keeps its glyph, so that read-back shows what the terminal does.
    bool unit = glyph.base < 0xD800 || (glyph.base >= 0xE000 && glyph.base < 0x10000);
    return unit && oneColumnOrStandIn(glyph.base) == glyph.base;
#endif
}

// The character read-back gives for glyph k of a write.
Char glyphCharacter(const CellGlyph* glyphs, uint32_t k) {
    bool rightHalf = glyphs[k].base == 0;
    if (rightHalf && (k == 0 || !glyphs[k - 1].wide)) {
        return static_cast<Char>(kWideBuild ? kStandIn : '?');
    }
    char32_t base = rightHalf ? glyphs[k - 1].base : glyphs[k].base;
#ifdef KEZ_NARROW
    int byte = base < 0x10000 ? unicodeToOem(static_cast<char16_t>(base)) : -1;
    return static_cast<Char>(byte < 0 ? '?' : byte);
#else
    if (base < 0x10000) {
        return static_cast<Char>(base);
    }
    // A character beyond the BMP puts one surrogate in each half. U+1F600 reads back as 0xD83D in
    // its left cell and 0xDE00 in its right.
    return static_cast<Char>(rightHalf ? lowSurrogateOf(base) : highSurrogateOf(base));
#endif
}

}  // namespace

char32_t oneColumnOrStandIn(char32_t c) {
    if (char32_t standIn = directionControlStandIn(c)) {
        return standIn;
    }
    // Any width other than exactly 1 column, such as 2 or 0, gives kStandIn.
    return characterColumns(c) == 1 ? c : kStandIn;
}

void CellConsole::forgetGlyphs(size_t start, uint32_t count) {
    if (!glyphs_.empty() && count > 0) {
        // Erases the half-open key range [start, start + count). Start 160 with count 5 removes
        // cells 160 to 164.
        glyphs_.erase(glyphs_.lower_bound(start), glyphs_.lower_bound(start + count));
    }
}

const CellGlyph* CellConsole::glyphAt(size_t index) const {
    if (glyphs_.empty()) {
        return nullptr;
    }
    auto found = glyphs_.find(index);
    return found == glyphs_.end() ? nullptr : &found->second;
}

bool CellConsole::glyphText(size_t index, size_t rowEnd, std::u32string& text) const {
    const CellGlyph* glyph = glyphAt(index);
    text.clear();
    if (glyph == nullptr) {
        return false;
    }
    if (glyph->base == 0) {
        const CellGlyph* left = index > 0 && index % columns_ != 0 ? glyphAt(index - 1) : nullptr;
        if (left == nullptr || !left->wide) {
            text += kStandIn;
        }
        return true;
    }
    if (glyph->wide) {
        const CellGlyph* right = index + 1 < rowEnd ? glyphAt(index + 1) : nullptr;
        if (right == nullptr || right->base != 0) {
            text += kStandIn;
            return true;
        }
        text += glyph->base;
    } else {
        text += oneColumnOrStandIn(glyph->base);
    }
    // Marks whose width terminals disagree on are kept but not shown, and a
    // direction control never reaches the terminal.
    for (int m = 0; m < kMostMarks && glyph->marks[m] != 0; ++m) {
        char32_t mark = glyph->marks[m];
        if (!neverSentToTerminal(mark) && directionControlStandIn(mark) == 0) {
            text += mark;
        }
    }
    return true;
}

void CellConsole::writeGlyphs(const CellGlyph* glyphs, uint32_t count, int row, int column) {
    size_t start;
    uint32_t n = cellSpan(row, column, count, start);
    // Old glyphs of these cells are erased first, so a cell that is now plain keeps no earlier
    // glyph. Glyphs that are not plain are added back below.
    forgetGlyphs(start, n);
    for (uint32_t k = 0; k < n; ++k) {
        characters_[start + k] = glyphCharacter(glyphs, k);
        if (!plainGlyph(glyphs[k])) {
            glyphs_[start + k] = glyphs[k];
        }
    }
    cellsWritten(row, column, count, n);
}

void CellConsole::writeCharacters(const Char* characters, uint32_t count, int row, int column) {
    size_t start;
    uint32_t n = cellSpan(row, column, count, start);
    forgetGlyphs(start, n);
    std::copy(characters, characters + n, characters_.begin() + static_cast<ptrdiff_t>(start));
    cellsWritten(row, column, count, n);
}

void CellConsole::writeCharacters8(const char* characters, uint32_t count, int row, int column) {
    size_t start;
    uint32_t n = cellSpan(row, column, count, start);
    forgetGlyphs(start, n);
    for (uint32_t k = 0; k < n; ++k) {
#ifdef KEZ_NARROW
        characters_[start + k] = characters[k];
#else
        characters_[start + k] = oemToUnicode(static_cast<uint8_t>(characters[k]), true);
#endif
    }
    cellsWritten(row, column, count, n);
}

void CellConsole::writeAttributes(const uint16_t* attributes, uint32_t count, int row, int column) {
    size_t start;
    uint32_t n = cellSpan(row, column, count, start);
    // Attributes do not change what a cell shows as text, so the glyphs of these cells stay.
    std::copy(attributes, attributes + n, attributes_.begin() + static_cast<ptrdiff_t>(start));
    cellsWritten(row, column, count, n);
}

void CellConsole::fillCharacter(Char character, uint32_t count, int row, int column) {
    size_t start;
    uint32_t n = cellSpan(row, column, count, start);
    forgetGlyphs(start, n);
    std::fill_n(characters_.begin() + static_cast<ptrdiff_t>(start), n, character);
    cellsWritten(row, column, count, n);
}

void CellConsole::fillAttribute(uint16_t attribute, uint32_t count, int row, int column) {
    size_t start;
    uint32_t n = cellSpan(row, column, count, start);
    std::fill_n(attributes_.begin() + static_cast<ptrdiff_t>(start), n, attribute);
    cellsWritten(row, column, count, n);
}

void CellConsole::readCharacters(Char* characters, uint32_t count, int row, int column) {
    size_t start;
    uint32_t n = cellSpan(row, column, count, start);
    std::copy_n(characters_.begin() + static_cast<ptrdiff_t>(start), n, characters);
}

void CellConsole::readAttributes(uint16_t* attributes, uint32_t count, int row, int column) {
    size_t start;
    uint32_t n = cellSpan(row, column, count, start);
    std::copy_n(attributes_.begin() + static_cast<ptrdiff_t>(start), n, attributes);
}

void CellConsole::readShown(char32_t* characters, uint32_t count, int row, int column) {
    size_t start;
    uint32_t n = cellSpan(row, column, count, start);
    for (uint32_t k = 0; k < n; ++k) {
        if (const CellGlyph* glyph = glyphAt(start + k)) {
            // A stored glyph gives its base alone, without marks, so a right half stored with base
            // 0 reads as 0.
            characters[k] = glyph->base;
            continue;
        }
#ifdef KEZ_NARROW
        // kez8 cells hold OEM bytes, so they are turned back into characters here.
        characters[k] = oemToUnicode(static_cast<uint8_t>(characters_[start + k]), true);
#else
        characters[k] = characters_[start + k];
#endif
    }
}

ScreenBufferInfo CellConsole::bufferInfo() {
    return {{static_cast<int16_t>(columns_), static_cast<int16_t>(rows_)}, window_};
}

bool CellConsole::setBufferSize(ConsoleSize size) {
    // The buffer must stay at least as large as the window. With the window's right edge at 79, 80
    // columns pass and 79 fail.
    if (size.columns <= window_.right || size.rows <= window_.bottom) {
        return false;
    }
    std::vector<Char> characters(static_cast<size_t>(size.columns) * size.rows, Char(' '));
    std::vector<uint16_t> attributes(characters.size(), textAttribute_);
    int keepColumns = std::min<int>(columns_, size.columns);
    int keepRows = std::min<int>(rows_, size.rows);
    for (int r = 0; r < keepRows; ++r) {
        size_t from = static_cast<size_t>(r) * columns_;
        size_t to = static_cast<size_t>(r) * size.columns;
        std::copy_n(characters_.begin() + static_cast<ptrdiff_t>(from), keepColumns,
                    characters.begin() + static_cast<ptrdiff_t>(to));
        std::copy_n(attributes_.begin() + static_cast<ptrdiff_t>(from), keepColumns,
                    attributes.begin() + static_cast<ptrdiff_t>(to));
    }
    std::map<size_t, CellGlyph> glyphs;
    for (const auto& [index, glyph] : glyphs_) {
        int r = static_cast<int>(index / columns_);
        int c = static_cast<int>(index % columns_);
        if (r < keepRows && c < keepColumns) {
            glyphs[static_cast<size_t>(r) * size.columns + c] = glyph;
        }
    }
    glyphs_.swap(glyphs);
    characters_.swap(characters);
    attributes_.swap(attributes);
    columns_ = size.columns;
    rows_ = size.rows;
    // The cursor is clamped only after columns_ and rows_ change, so it never points past the new
    // buffer.
    cursorRow_ = std::min(cursorRow_, rows_ - 1);
    cursorColumn_ = std::min(cursorColumn_, columns_ - 1);
    return true;
}

bool CellConsole::setWindowRect(ConsoleRect window) {
    ConsoleSize largest = largestWindowSize();
    // A negative right or bottom is refused, so the window always covers at least one cell.
    if (window.left != 0 || window.top != 0 || window.right < 0 || window.bottom < 0 ||
        window.right >= columns_ || window.bottom >= rows_ || window.right >= largest.columns ||
        window.bottom >= largest.rows) {
        return false;
    }
    window_ = window;
    return true;
}

void CellConsole::cursorInfo(uint32_t& size, bool& visible) {
    size = cursorSize_;
    visible = cursorVisible_;
}

void CellConsole::setCursorInfo(uint32_t size, bool visible) {
    // A size outside 1..100 is ignored whole, and the visibility given with it is not applied
    // either.
    if (size < 1 || size > 100) {
        return;
    }
    cursorSize_ = size;
    cursorVisible_ = visible;
}

void CellConsole::setCursorPosition(int row, int column) {
    // A position outside the buffer is dropped, and the cursor stays where it was.
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_) {
        return;
    }
    cursorRow_ = row;
    cursorColumn_ = column;
}

void CellConsole::setTextAttribute(uint16_t attribute) {
    textAttribute_ = attribute;
}

void CellConsole::setTitle(const Char* title) {
    title_ = title;
}
