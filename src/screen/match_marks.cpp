#include "screen/match_marks.h"

#include <vector>

#include "platform/console/console.h"
#include "platform/text/char_unicode.h"
#include "platform/text/codepages.h"

namespace {

constexpr uint16_t kMarkOnYellow = 0xE0;  // black on bright yellow
constexpr uint16_t kMarkOnBlack = 0x0E;   // bright yellow on black

// One character of a row as shown: its first cell and its cells.
struct ShownCharacter {
    char16_t unit;
    int cell;
    int cells;
};

// What a cell or a character of the pattern is compared as. The control
// bytes of kez8 compare as their glyphs, which no other byte shows.
char16_t foldShown(Char c, bool fold) {
    char16_t unit = static_cast<char16_t>(cellCharacter(c));
    return fold ? lowerUnit(unit) : unit;
}

// The characters of a row read back: a wide character reads the same in
// both its cells and counts once.
std::vector<ShownCharacter> shownCharacters(const Char* cells, int width, bool fold) {
    std::vector<ShownCharacter> shown;
    for (int k = 0; k < width; ++k) {
        int span = 1;
        if (kWideBuild && k + 1 < width && cells[k + 1] == cells[k] &&
            characterColumns(static_cast<char32_t>(cells[k])) == 2) {
            span = 2;
        }
        shown.push_back({foldShown(cells[k], fold), k, span});
        k += span - 1;
    }
    return shown;
}

void markRow(int row, int column, int width, const std::vector<char16_t>& pattern, bool fold) {
    std::vector<Char> cells(static_cast<size_t>(width));
    console().readCharacters(cells.data(), static_cast<uint32_t>(width), row, column);
    std::vector<ShownCharacter> shown = shownCharacters(cells.data(), width, fold);
    std::vector<bool> marked(static_cast<size_t>(width), false);
    bool any = false;
    size_t m = pattern.size();
    for (size_t start = 0; start + m <= shown.size(); ++start) {
        size_t k = 0;
        while (k < m && shown[start + k].unit == pattern[k]) {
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
    std::vector<uint16_t> attributes(static_cast<size_t>(width));
    console().readAttributes(attributes.data(), static_cast<uint32_t>(width), row, column);
    for (size_t k = 0; k < attributes.size(); ++k) {
        if (marked[k]) {
            attributes[k] = matchMarkColour(attributes[k]);
        }
    }
    console().writeAttributes(attributes.data(), static_cast<uint32_t>(width), row, column);
}

}  // namespace

uint16_t matchMarkColour(uint16_t attribute) {
    return (attribute & 0xF0) == 0xE0 ? kMarkOnBlack : kMarkOnYellow;
}

void markMatches(const PaneGeometry& g, const RowFormat& format, const Char* text, size_t length,
                 bool fold) {
    TextArea area = textAreaOf(g, format);
    int contentRows = g.paneHeight - 2;
    if (length == 0 || area.textWidth <= 0 || contentRows <= 0) {
        return;
    }
    std::vector<char16_t> pattern;
    for (size_t k = 0; k < length; ++k) {
        pattern.push_back(foldShown(text[k], fold));
    }
    const int panes[2][2] = {{g.leftRow, g.leftColumn}, {g.rightRow, g.rightColumn}};
    for (const auto& pane : panes) {
        for (int i = 0; i < contentRows; ++i) {
            markRow(pane[0] + 1 + i, pane[1] + 1 + area.numberWidth, area.textWidth, pattern, fold);
        }
    }
}
