/*
 * Holds the console screen in memory as two row-major arrays, one character and one attribute per
 * cell, with cell (row, column) at index row * columns_ + column. Every read and write asks
 * cellSpan for its start and for a count cut at the buffer's end, so a run flows onto the
 * following rows and stops at the last cell. Each write or fill reports the cells wanted and the
 * cells changed through cellsWritten. Resizing rebuilds both arrays and keeps the top-left cells
 * that fit, while the window, cursor and title are plain state checked against the current size.
 */
#include "platform/cell_console.h"

#include <algorithm>

#include "platform/codepages.h"

// The window starts out covering the whole buffer, so 80 x 25 gives window {0, 0, 79, 24}.
void CellConsole::startCells(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    characters_.assign(static_cast<size_t>(columns_) * rows_, Char(' '));
    attributes_.assign(characters_.size(), 7);
    window_ = {0, 0, static_cast<int16_t>(columns_ - 1), static_cast<int16_t>(rows_ - 1)};
}

// Example with 80 x 25 cells (2000 in all): row 24, column 75, count 10 gives start 1995 and 5
// cells. A start outside the buffer, including a negative row or column, gives start 0 and count
// 0, so callers copy nothing.
uint32_t CellConsole::cellSpan(int row, int column, uint32_t count, size_t& start) const {
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_) {
        start = 0;
        return 0;
    }
    start = static_cast<size_t>(row) * columns_ + column;
    return static_cast<uint32_t>(std::min<size_t>(count, characters_.size() - start));
}

void CellConsole::writeCharacters(const Char* characters, uint32_t count, int row, int column) {
    size_t start;
    uint32_t n = cellSpan(row, column, count, start);
    std::copy(characters, characters + n, characters_.begin() + static_cast<ptrdiff_t>(start));
    cellsWritten(row, column, count, n);
}

void CellConsole::writeCharacters8(const char* characters, uint32_t count, int row, int column) {
    size_t start;
    uint32_t n = cellSpan(row, column, count, start);
    for (uint32_t k = 0; k < n; ++k) {
#ifdef KEZ_NARROW
        characters_[start + k] = characters[k];
#else
        // Each byte goes through oemToUnicode with its second argument true, one byte to one cell.
        characters_[start + k] = oemToUnicode(static_cast<uint8_t>(characters[k]), true);
#endif
    }
    cellsWritten(row, column, count, n);
}

void CellConsole::writeAttributes(const uint16_t* attributes, uint32_t count, int row, int column) {
    size_t start;
    uint32_t n = cellSpan(row, column, count, start);
    std::copy(attributes, attributes + n, attributes_.begin() + static_cast<ptrdiff_t>(start));
    cellsWritten(row, column, count, n);
}

void CellConsole::fillCharacter(Char character, uint32_t count, int row, int column) {
    size_t start;
    uint32_t n = cellSpan(row, column, count, start);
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
    // Rows are copied one at a time because the row length changes. Going from 80 to 100 columns,
    // old cell 165 (row 2, column 5) lands at 205.
    for (int r = 0; r < keepRows; ++r) {
        size_t from = static_cast<size_t>(r) * columns_;
        size_t to = static_cast<size_t>(r) * size.columns;
        std::copy_n(characters_.begin() + static_cast<ptrdiff_t>(from), keepColumns,
                    characters.begin() + static_cast<ptrdiff_t>(to));
        std::copy_n(attributes_.begin() + static_cast<ptrdiff_t>(from), keepColumns,
                    attributes.begin() + static_cast<ptrdiff_t>(to));
    }
    characters_.swap(characters);
    attributes_.swap(attributes);
    columns_ = size.columns;
    rows_ = size.rows;
    // The cursor is clamped after the size changes, so it never points past the new buffer.
    cursorRow_ = std::min(cursorRow_, rows_ - 1);
    cursorColumn_ = std::min(cursorColumn_, columns_ - 1);
    return true;
}

bool CellConsole::setWindowRect(ConsoleRect window) {
    // Only a window anchored at the top-left corner is taken. Right and bottom must be 0 or more,
    // so the window covers at least one cell.
    ConsoleSize largest = largestWindowSize();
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

// Encodes one code point as UTF-8 in 1 to 4 bytes, chosen by its range. U+00E9 becomes 0xC3 0xA9,
// from 0xC0 | (0xE9 >> 6) and 0x80 | (0xE9 & 0x3F).
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
