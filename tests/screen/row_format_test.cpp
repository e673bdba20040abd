#include <gtest/gtest.h>

#include <string>

#include "screen/cell_text.h"
#include "screen/frame.h"
#include "screen/rows.h"
#include "support/test_files.h"

namespace {

std::string expand8(const std::string& source, int width, int tab, bool compress, int offset = 0) {
    char out[320];
    expandTabs8(out, width,
                reinterpret_cast<const uint8_t*>(source.data()) +
                    (offset < static_cast<int>(source.size()) ? offset : 0),
                static_cast<int64_t>(source.size()) - offset, tab, compress);
    return std::string(out, static_cast<size_t>(width));
}

// The same through the cell layout of decoded text, read back as ASCII.
std::string expand16(const std::string& ascii, int width, int tab, bool compress) {
    std::string bytes;
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    CellGlyph cells[320];
    layoutText16(cells, width, reinterpret_cast<const uint8_t*>(bytes.data()),
                 static_cast<int64_t>(ascii.size()), tab, compress);
    std::string narrowed;
    for (int k = 0; k < width; ++k) {
        narrowed += static_cast<char>(cells[k].base);
    }
    return narrowed;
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
