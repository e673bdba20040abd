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

namespace {

// The screen lines of a wrapped line, each found from where the one before
// it starts and laid out from there, read back as text: glyphs with their
// marks, nothing for the right half of a wide character.
std::vector<std::string> wrappedLines(const LineText& line, int width) {
    std::vector<std::string> lines;
    TextStart start;
    for (;;) {
        std::vector<CellGlyph> cells(static_cast<size_t>(width));
        layoutWrappedLine(cells.data(), start, width, line);
        std::string shown;
        for (const CellGlyph& glyph : cells) {
            if (glyph.base != 0) {
                appendUtf8(shown, glyph.base);
            }
            for (char32_t mark : glyph.marks) {
                if (mark != 0) {
                    appendUtf8(shown, mark);
                }
            }
        }
        lines.push_back(shown);
        TextStart next;
        if (!nextWrapStart(line, start, width, next) || lines.size() > 100) {
            return lines;
        }
        EXPECT_TRUE(next.index > start.index || next.firstCell > start.firstCell);
        start = next;
    }
}

std::string utf16Bytes(const std::string& utf8) {
    std::u16string units = bytesToName(utf8.data(), utf8.size());
    std::string bytes;
    for (char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

}  // namespace

// A wrapped line breaks every `width` cells, before a wide character that
// the break would cut (its cell left blank), never between a character and
// its combining marks; a tab that the break cuts goes on on the next line.
// UTF-8 bytes and UTF-16 text wrap alike.
TEST(WrappedLine, BreaksBeforeAWideCharacterAndKeepsMarksOnTheirCharacter) {
    const std::string wide = "\xE6\xBC\xA2";  // U+6F22, two cells
    const std::string acute = "\xCC\x81";     // a combining acute accent
    struct Case {
        std::string text;
        int width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"abcdefg", 3, {"abc", "def", "g  "}},
        {"abc", 3, {"abc"}},
        {"", 4, {"    "}},
        {"abcd" + wide + "ef", 5, {"abcd ", wide + "ef "}},
        {"abc" + wide + "ef", 5, {"abc" + wide, "ef   "}},
        {"a" + wide + wide + wide, 4, {"a" + wide + " ", wide + wide}},
        {"abcde" + acute + "f", 5, {"abcde" + acute, "f    "}},
        {"abcd" + wide + acute + "x", 5, {"abcd ", wide + acute + "x  "}},
        {"ab\tc", 5, {"ab   ", "   c "}},        // tab stops every 8 cells
        {wide + "a", 1, {"\xEF\xBF\xBD", "a"}},  // a width of one cell shows its stand-in
    };
    for (const Case& c : cases) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(c.text.data());
        LineText utf8{bytes, static_cast<int64_t>(c.text.size()), LineText::Form::text8,
                      Text8Reading{true, 0, 8, false}};
        EXPECT_EQ(wrappedLines(utf8, c.width), c.lines) << c.text << " in " << c.width;
        std::string units = utf16Bytes(c.text);
        LineText utf16{reinterpret_cast<const uint8_t*>(units.data()),
                       static_cast<int64_t>(units.size() / 2), LineText::Form::utf16,
                       Text8Reading{false, 0, 8, false}};
        EXPECT_EQ(wrappedLines(utf16, c.width), c.lines) << c.text << " as UTF-16";
    }
}

// Plain bytes take a cell each, so their lines break every `width` cells;
// the starts found walk on from the one before, and under compression a run
// of blanks shows as its first one across a break too.
TEST(WrappedLine, PlainBytesBreakEveryWidthCells) {
    const std::string text = "abcd    efgh\tij";
    LineText line{reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()),
                  LineText::Form::plain8, Text8Reading{false, 0, 4, true}};
    std::vector<TextStart> starts{TextStart{}};
    TextStart next;
    while (nextWrapStart(line, starts.back(), 3, next)) {
        starts.push_back(next);
    }
    // "abcd efgh" + a tab to cell 12 + "ij": 14 cells, five screen lines.
    std::vector<TextStart> expected{{0, 0, 0}, {3, 3, 3}, {9, 6, 6}, {12, 9, 9}, {13, 12, 12}};
    EXPECT_EQ(starts, expected);
}
