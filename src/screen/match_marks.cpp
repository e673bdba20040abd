#include "screen/match_marks.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/console/console.h"
#include "platform/text/char_unicode.h"
#include "platform/text/codepages.h"
#include "platform/text/utf16.h"

namespace {

constexpr uint16_t kMarkOnYellow = 0xE0;  // black on bright yellow
constexpr uint16_t kMarkOnBlack = 0x0E;   // bright yellow on black

// One character of a row as shown: its first cell and its cells.
struct ShownCharacter {
    char32_t character;
    int cell;
    int cells;
};

char32_t foldShown(char32_t c, bool fold) {
    return fold && c <= 0xFFFF ? lowerUnit(static_cast<char16_t>(c)) : c;
}

// The characters of a row read back: a wide character counts once, over
// both its cells (drawn as a glyph, its right half reads 0; drawn as plain
// units, both halves read the same), and a surrogate pair drawn as plain
// units is the one character it encodes.
std::vector<ShownCharacter> shownCharacters(const char32_t* cells, int width, bool fold) {
    std::vector<ShownCharacter> shown;
    for (int k = 0; k < width; ++k) {
        char32_t c = cells[k];
        int span = 1;
        if (k + 1 < width && characterColumns(c) == 2 && (cells[k + 1] == 0 || cells[k + 1] == c)) {
            span = 2;
        } else if (k + 1 < width && isHighSurrogate(c) && isLowSurrogate(cells[k + 1])) {
            c = joinSurrogates(static_cast<char16_t>(c), static_cast<char16_t>(cells[k + 1]));
            span = 2;
        }
        shown.push_back({foldShown(c, fold), k, span});
        k += span - 1;
    }
    return shown;
}

// Gives the cells flagged in `marked` (from `column` on) the mark colour.
void applyMarks(int row, int column, const std::vector<bool>& marked) {
    uint32_t width = static_cast<uint32_t>(marked.size());
    std::vector<uint16_t> attributes(width);
    console().readAttributes(attributes.data(), width, row, column);
    for (size_t k = 0; k < attributes.size(); ++k) {
        if (marked[k]) {
            attributes[k] = matchMarkColour(attributes[k]);
        }
    }
    console().writeAttributes(attributes.data(), width, row, column);
}

// One pane row of a run of them that shows a row's text on.
struct ShownRow {
    int row;
    int cells;  // of the text: the rest of the row is left blank by a wrap
};

// Marks every place where the characters shown on the pane rows, read on
// from one to the next (a wrapped row's screen lines), read `pattern`.
void markRows(const std::vector<ShownRow>& rows, int column, int width,
              const std::u32string& pattern, bool fold) {
    std::vector<char32_t> cells;
    std::vector<int> rowOfCell;
    for (size_t r = 0; r < rows.size(); ++r) {
        std::vector<char32_t> read(static_cast<size_t>(width));
        console().readShown(read.data(), static_cast<uint32_t>(width), rows[r].row, column);
        cells.insert(cells.end(), read.begin(), read.begin() + rows[r].cells);
        rowOfCell.insert(rowOfCell.end(), static_cast<size_t>(rows[r].cells), static_cast<int>(r));
    }
    std::vector<ShownCharacter> shown =
        shownCharacters(cells.data(), static_cast<int>(cells.size()), fold);
    std::vector<bool> marked(cells.size(), false);
    bool any = false;
    size_t m = pattern.size();
    for (size_t start = 0; start + m <= shown.size(); ++start) {
        size_t k = 0;
        while (k < m && shown[start + k].character == pattern[k]) {
            ++k;
        }
        if (k < m) {
            continue;
        }
        any = true;
        for (size_t j = start; j < start + m; ++j) {
            for (int c = 0; c < shown[j].cells; ++c) {
                marked[static_cast<size_t>(shown[j].cell + c)] = true;
            }
        }
    }
    if (!any) {
        return;
    }
    size_t first = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        std::vector<bool> row(static_cast<size_t>(width), false);
        std::copy(marked.begin() + static_cast<std::ptrdiff_t>(first),
                  marked.begin() + static_cast<std::ptrdiff_t>(first) + rows[r].cells, row.begin());
        first += static_cast<size_t>(rows[r].cells);
        if (std::find(row.begin(), row.end(), true) != row.end()) {
            applyMarks(rows[r].row, column, row);
        }
    }
}

// Whether a side's text goes on from one screen line to the next: the next
// shows more of the same row from a cell further on.
bool continues(const ScreenSpan& lines, size_t index, int side) {
    if (!lines.wrapped || index + 1 >= lines.lines.size()) {
        return false;
    }
    const ScreenLine& line = lines.lines[index];
    const ScreenLine& next = lines.lines[index + 1];
    return line.folded == 0 && next.folded == 0 && next.row == line.row &&
           next.part == line.part + 1 && next.starts[side].firstCell > line.starts[side].firstCell;
}

}  // namespace

uint16_t matchMarkColour(uint16_t attribute) {
    return (attribute & 0xF0) == 0xE0 ? kMarkOnBlack : kMarkOnYellow;
}

void markMatches(const PaneGeometry& g, const RowFormat& format, const ScreenSpan& lines,
                 const std::u32string& text, bool fold) {
    TextArea area = textAreaOf(g, format);
    int contentRows = g.paneHeight - 2;
    if (text.empty() || area.textWidth <= 0 || contentRows <= 0) {
        return;
    }
    std::u32string pattern;
    for (char32_t c : text) {
        pattern.push_back(foldShown(c, fold));
    }
    const int panes[2][2] = {{g.leftRow, g.leftColumn}, {g.rightRow, g.rightColumn}};
    for (int side = 0; side < 2; ++side) {
        const auto& pane = panes[side];
        for (int i = 0; i < contentRows; ++i) {
            size_t index = static_cast<size_t>(i);
            if (index < lines.lines.size() && lines.lines[index].folded > 0) {
                continue;
            }
            // The screen lines of a wrapped row are read as one text, so
            // that a match that a break splits is marked on both.
            std::vector<ShownRow> rows;
            int width = area.textWidth;
            while (i + 1 < contentRows && continues(lines, static_cast<size_t>(i), side)) {
                const ScreenLine& line = lines.lines[static_cast<size_t>(i)];
                const ScreenLine& next = lines.lines[static_cast<size_t>(i) + 1];
                int64_t shown = next.starts[side].firstCell - line.starts[side].firstCell;
                rows.push_back(
                    {pane[0] + 1 + i, static_cast<int>(std::min<int64_t>(shown, width))});
                ++i;
            }
            rows.push_back({pane[0] + 1 + i, width});
            markRows(rows, pane[1] + 1 + area.numberWidth, width, pattern, fold);
        }
    }
}

void markHexBytes(const PaneGeometry& g, const RowFormat& format, int pane, int contentRow,
                  bool utf16File, const std::vector<bool>& bytes) {
    TextArea area = textAreaOf(g, format);
    if (area.textWidth <= 0 || contentRow < 0 || contentRow >= g.paneHeight - 2) {
        return;
    }
    std::vector<bool> marked(static_cast<size_t>(area.textWidth), false);
    bool any = false;
    for (uint32_t k = 0; k < bytes.size(); ++k) {
        HexByteCells cells;
        if (!bytes[k] || !hexByteCells(area, utf16File, k, cells)) {
            continue;
        }
        for (int c : {cells.digits, cells.digits + 1, cells.character}) {
            if (c >= 0 && c < area.textWidth) {
                marked[static_cast<size_t>(c)] = true;
                any = true;
            }
        }
    }
    if (any) {
        int row = (pane == 0 ? g.leftRow : g.rightRow) + 1 + contentRow;
        int column = (pane == 0 ? g.leftColumn : g.rightColumn) + 1 + area.numberWidth;
        applyMarks(row, column, marked);
    }
}
