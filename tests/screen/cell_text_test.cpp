#include "screen/cell_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/console/cell_console.h"
#include "platform/text/codepages.h"

namespace {

// A laid-out name as the terminal shows it: each glyph's base and marks,
// nothing for the right half of a wide character.
std::string shownName(const std::string& utf8Name, int limit) {
    std::u16string name = bytesToName(utf8Name.data(), utf8Name.size());
    std::vector<CellGlyph> cells(static_cast<size_t>(limit) + 4);
    int used = layoutName(name.data(), name.size(), limit, cells.data());
    EXPECT_LT(used, std::max(limit, 1)) << utf8Name;
    std::string shown;
    for (int k = 0; k < used; ++k) {
        const CellGlyph& glyph = cells[static_cast<size_t>(k)];
        if (glyph.base != 0) {
            appendUtf8(shown, glyph.base);
        }
        for (char32_t mark : glyph.marks) {
            if (mark != 0) {
                appendUtf8(shown, mark);
            }
        }
    }
    return shown;
}

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int k = 0; k < times; ++k) {
        out += piece;
    }
    return out;
}

// Names keep to limit - 1 columns: the head of limit / 4 columns, "...", the
// tail of 3 * limit / 4 - 4 columns; a wide character crossing a bound is
// left out.
TEST(LayoutName, HeadEllipsisTailInColumns) {
    std::string sixty;
    for (int k = 0; k < 60; ++k) {
        sixty += static_cast<char>('a' + k % 26);
    }
    struct Case {
        std::string name;
        int limit;
        std::string shown;
    };
    const Case cases[] = {
        {sixty, 40, sixty.substr(0, 10) + "..." + sixty.substr(60 - 26)},
        {std::string(38, 'x'), 39, std::string(38, 'x')},
        {std::string(39, 'x'), 39, std::string(9, 'x') + "..." + std::string(25, 'x')},
        {"abcdefgh", 5, "a..."},
        {"abcdefgh", 4, ""},
        {"报告.txt", 39, "报告.txt"},
        {repeat("中", 30), 40, repeat("中", 5) + "..." + repeat("中", 13)},
        {repeat("中", 30), 42, repeat("中", 5) + "..." + repeat("中", 13)},
        {"a" + repeat("中", 30), 40, "a中中中中..." + repeat("中", 13)},
        {"caf\xC3\xA9\xCC\x81.txt", 39, "caf\xC3\xA9\xCC\x81.txt"},
        {"e\xCC\x81", 39, "e\xCC\x81"},
        {"\xCC\x81x", 39, "\uFFFDx"},
        {"a\xFF"
         "b\x1b"
         "c",
         39, "a\uFFFDb\uFFFDc"},
        {"😀.log", 39, "😀.log"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shownName(c.name, c.limit), c.shown) << c.name << " limit " << c.limit;
    }
}

}  // namespace
