// A console for the tests of the full-screen views (help viewer, colour
// setup): it keeps a copy of the screen each time the view waits for a key,
// then scribbles over the whole buffer, so that the next copy shows only what
// the view drew again after that key.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/console/memory_console.h"
#include "screen/help.h"

struct ScreenCopy {
    // Each cell's character as UTF-8, and its attribute.
    std::vector<std::vector<std::string>> cells;
    std::vector<std::vector<uint16_t>> attributes;

    int rows() const { return static_cast<int>(cells.size()); }
    int columns() const { return cells.empty() ? 0 : static_cast<int>(cells[0].size()); }
    const std::string& cell(int r, int c) const {
        return cells[static_cast<size_t>(r)][static_cast<size_t>(c)];
    }
    uint16_t attribute(int r, int c) const {
        return attributes[static_cast<size_t>(r)][static_cast<size_t>(c)];
    }
    std::string text(int r, int from, int count) const {
        std::string out;
        for (int c = from; c < from + count; ++c) {
            out += cell(r, c);
        }
        return out;
    }
};

class RecordingConsole : public MemoryConsole {
  public:
    static constexpr uint16_t kScribble = 0xEE;

    RecordingConsole(int columns, int rows) : MemoryConsole(columns, rows) {}

    InputRecord readInput() override {
        copies.push_back(copyScreen());
        ConsoleSize size = bufferSize();
        uint32_t cells = static_cast<uint32_t>(size.columns) * static_cast<uint32_t>(size.rows);
        fillCharacter(Char('#'), cells, 0, 0);
        fillAttribute(kScribble, cells, 0, 0);
        return MemoryConsole::readInput();
    }

    ScreenCopy copyScreen() const {
        ScreenCopy copy;
        ConsoleSize size = bufferSize();
        for (int r = 0; r < size.rows; ++r) {
            copy.cells.push_back(splitCells(rowText(r)));
            std::vector<uint16_t> line;
            for (int c = 0; c < size.columns; ++c) {
                line.push_back(attributeAt(r, c));
            }
            copy.attributes.push_back(line);
        }
        return copy;
    }

    // One copy per key read, in order.
    std::vector<ScreenCopy> copies;

  private:
    // One UTF-8 character per cell.
    static std::vector<std::string> splitCells(const std::string& row) {
        std::vector<std::string> cells;
        for (size_t k = 0; k < row.size();) {
            size_t n = 1;
            while (k + n < row.size() && (static_cast<unsigned char>(row[k + n]) & 0xC0) == 0x80) {
                ++n;
            }
            cells.push_back(row.substr(k, n));
            k += n;
        }
        return cells;
    }
};

// `count` repetitions of a UTF-8 character.
inline std::string repeated(const std::string& character, int count) {
    std::string out;
    for (int k = 0; k < count; ++k) {
        out += character;
    }
    return out;
}

inline std::string padded(const std::string& text, size_t width) {
    std::string out = text;
    out.resize(width, ' ');
    return out;
}

// Row r (from 0) of a help page, 80 characters, a short last row filled up
// with blanks; an empty text past the page's end.
inline std::string helpPageRow(const char* page, int r) {
    size_t length = std::strlen(page);
    size_t start = static_cast<size_t>(r) * kHelpRowWidth;
    if (start >= length) {
        return std::string();
    }
    return padded(std::string(page + start, std::min<size_t>(kHelpRowWidth, length - start)),
                  kHelpRowWidth);
}

inline int helpPageRows(const char* page) {
    return static_cast<int>((std::strlen(page) + kHelpRowWidth - 1) / kHelpRowWidth);
}

inline const char* const kHelpKeyLine =
    "   PAGEUP  previous page      PAGEDOWN  next page              ESC  exit help  ";

// The whole screen as the help viewer draws page `page` of `pages` for a
// screen `screenHeight` rows high: header, body, separator, key line, and
// blanks in the frame colour everywhere else.
inline void expectHelpPage(const ScreenCopy& copy, const char* const* pages, int page,
                           int screenHeight, uint16_t frame, uint16_t text) {
    const char* body = pages[page];
    int bodyRows = helpPageRows(body);
    for (int r = 0; r < copy.rows(); ++r) {
        std::string expected;
        uint16_t colour = frame;
        if (r == 0) {
            expected = padded("  Page " + std::to_string(page), kHelpRowWidth);
        } else if (r <= bodyRows) {
            expected = helpPageRow(body, r - 1);
            colour = text;
        } else if (r == screenHeight - 2) {
            expected = repeated("\u2500", kHelpRowWidth);
        } else if (r == screenHeight - 1) {
            expected = padded(kHelpKeyLine, kHelpRowWidth);
        } else {
            expected = padded("", kHelpRowWidth);
        }
        std::string shown = copy.text(r, 0, kHelpRowWidth);
        ASSERT_EQ(shown, expected) << "row " << r << " of page " << page;
        for (int c = kHelpRowWidth; c < copy.columns(); ++c) {
            ASSERT_EQ(copy.cell(r, c), " ") << "row " << r << " column " << c;
            ASSERT_EQ(copy.attribute(r, c), frame) << "row " << r << " column " << c;
        }
        if (r == screenHeight - 1) {
            continue;  // the key line has its own colours
        }
        for (int c = 0; c < std::min(copy.columns(), kHelpRowWidth); ++c) {
            ASSERT_EQ(copy.attribute(r, c), colour) << "row " << r << " column " << c;
        }
    }
}
