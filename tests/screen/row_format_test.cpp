#include <gtest/gtest.h>

#include <string>

#include "screen/cell_text.h"
#include "screen/frame.h"
#include "screen/rows.h"
#include "support/test_files.h"

namespace {

std::string expand8(const std::string& source, int width, int tab, bool compress, int offset = 0,
                    int64_t first = 0) {
    char out[320];
    expandTabs8(out, first, width,
                reinterpret_cast<const uint8_t*>(source.data()) +
                    (offset < static_cast<int>(source.size()) ? offset : 0),
                static_cast<int64_t>(source.size()) - offset, tab, compress);
    return std::string(out, static_cast<size_t>(width));
}

// Cells read back as ASCII; anything else (a stand-in, a wide character or
// its right half) as '?'.
std::string narrowCells(const CellGlyph* cells, int width) {
    std::string narrowed;
    for (int k = 0; k < width; ++k) {
        char32_t base = cells[k].base;
        narrowed += base > 0 && base < 0x80 ? static_cast<char>(base) : '?';
    }
    return narrowed;
}

std::string utf16Of(const std::string& ascii) {
    std::string bytes;
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// The same through the cell layout of decoded text, read back as ASCII.
std::string expand16(const std::string& ascii, int width, int tab, bool compress,
                     int64_t first = 0) {
    std::string bytes = utf16Of(ascii);
    CellGlyph cells[320];
    layoutText16(cells, first, width, reinterpret_cast<const uint8_t*>(bytes.data()),
                 static_cast<int64_t>(ascii.size()), tab, compress);
    return narrowCells(cells, width);
}

// The same through the cell layout of a line's bytes, read as UTF-8 or not.
std::string expandBytes(const std::string& line, int width, int tab, bool compress, bool utf8,
                        int64_t first = 0) {
    CellGlyph cells[320];
    layoutText8(cells, first, width, reinterpret_cast<const uint8_t*>(line.data()),
                static_cast<int64_t>(line.size()), 0, Text8Reading{utf8, 0, tab, compress});
    return narrowCells(cells, width);
}

TEST(ExpandTabs, TabsCompressionAndOffsets) {
    struct Case {
        std::string source;
        int width, tab;
        bool compress;
        int offset;
        std::string shown;
    };
    const Case cases[] = {
        {"a\tb", 8, 4, false, 0, "a   b   "},
        {"a  \t b", 6, 4, true, 0, "a b   "},
        {"a\t\tb", 10, 4, true, 0, "a   b     "},  // a run shows as its first character
        {"abc", 2, 4, false, 0, "ab"},
        {"", 3, 4, false, 0, "   "},
        {"abc", 4, 4, false, 5, "    "},      // offset beyond the line
        {"xx\ty", 6, 4, false, 2, "    y "},  // tab stops count from the offset
        {"\t", 3, 8, false, 0, "   "},        // a tab never runs past the width
        {" \tz", 4, 2, true, 1, "  z "},      // the character before the offset is not looked at
    };
    for (const Case& c : cases) {
        EXPECT_EQ(expand8(c.source, c.width, c.tab, c.compress, c.offset), c.shown) << c.source;
        if (c.offset == 0) {
            EXPECT_EQ(expand16(c.source, c.width, c.tab, c.compress), c.shown) << c.source;
        }
    }
}

// A line shown from a first cell shows the cells of the whole line's layout
// from that cell on: a tab's width depends on where it falls in the line, not
// in the part shown.
TEST(ExpandTabs, FromAFirstCellTabStopsCountFromTheLineStart) {
    struct Case {
        std::string line;
        int tab;
        bool compress;
        int64_t first;
        std::string shown;
    };
    const int width = 8;
    const Case cases[] = {
        {"ab\tc\tde", 4, false, 0, "ab  c   "}, {"ab\tc\tde", 4, false, 1, "b  c   d"},
        {"ab\tc\tde", 4, false, 3, " c   de "},  // in the middle of the first tab
        {"ab\tc\tde", 4, false, 4, "c   de  "},  // at the tab's stop
        {"\t\tx", 8, false, 13, "   x    "},     // in the middle of the second tab
        {"a  \t b", 4, true, 1, " b      "},     // a compressed run is one cell wherever it falls
        {"ab\tc", 4, false, 20, "        "},     // past the end of the line
    };
    for (const Case& c : cases) {
        std::string whole = expand8(c.line, static_cast<int>(c.first) + width, c.tab, c.compress);
        EXPECT_EQ(whole.substr(static_cast<size_t>(c.first)), c.shown) << c.line << " " << c.first;
        EXPECT_EQ(expand8(c.line, width, c.tab, c.compress, 0, c.first), c.shown)
            << c.line << " " << c.first;
        EXPECT_EQ(expand16(c.line, width, c.tab, c.compress, c.first), c.shown)
            << c.line << " " << c.first;
        for (bool utf8 : {false, true}) {
            EXPECT_EQ(expandBytes(c.line, width, c.tab, c.compress, utf8, c.first), c.shown)
                << c.line << " " << c.first << (utf8 ? " as UTF-8" : "");
        }
    }
}

// What the first cell cuts: a wide character shows its right half as a
// stand-in, and the marks of a character before the first cell are not
// shown, as neither can be drawn whole.
TEST(ExpandTabs, FromAFirstCellThatCutsACharacter) {
    const std::string wideThenX =
        "\xE4\xB8\xAD"
        "x";  // U+4E2D, two cells
    CellGlyph cells[4];
    layoutText8(cells, 1, 3, reinterpret_cast<const uint8_t*>(wideThenX.data()),
                static_cast<int64_t>(wideThenX.size()), 0, Text8Reading{true, 0, 4, false});
    EXPECT_EQ(cells[0].base, kStandIn);
    EXPECT_FALSE(cells[0].wide);
    EXPECT_EQ(narrowCells(cells + 1, 2), "x ");
    const uint8_t wide16[] = {0x2D, 0x4E, 'x', 0};
    layoutText16(cells, 1, 3, wide16, 2, 4, false);
    EXPECT_EQ(cells[0].base, kStandIn);
    EXPECT_EQ(narrowCells(cells + 1, 2), "x ");
    // e, a combining acute accent, x: from cell 1 the accent is not shown.
    const uint8_t marked16[] = {'e', 0, 0x01, 0x03, 'x', 0};
    layoutText16(cells, 1, 2, marked16, 3, 4, false);
    EXPECT_EQ(narrowCells(cells, 2), "x ");
    EXPECT_EQ(cells[0].marks[0], 0u);
    layoutText16(cells, 0, 2, marked16, 3, 4, false);  // from the start it joins the e
    EXPECT_EQ(narrowCells(cells, 2), "ex");
    EXPECT_EQ(cells[0].marks[0], 0x301u);
}

TEST(FormatHex, EightBitAndUtf16Records) {
    char line[32];
    formatHex8(line, 17, reinterpret_cast<const uint8_t*>("ABC"), 3);
    EXPECT_EQ(std::string(line, 17), "41 42 43     ABC ");
    const uint8_t units[] = {'A', 0, 0x3A, 0x26, 'z', 0};
    char16_t wide[32];
    formatHex16(wide, 20, units, 3);
    std::u16string shown(wide, 20);
    EXPECT_EQ(shown, u"4100 3A26 7A00  A\u263Az ");
    formatHex16(wide, 7, units, 3);  // room for one group
    EXPECT_EQ(std::u16string(wide, 7), u"4100  A");
    formatHex16(wide, 6, units, 3);  // room for none
    EXPECT_EQ(std::u16string(wide, 6), u"      ");
    formatHex8(line, 0, units, 3);  // no room: nothing written, nothing overrun
}

}  // namespace
