/*
 * Tests the scroll indicator by drawing it into an in-memory console. The helper draws one bar and
 * reads its row back as '-' for track and '=' for thumb, so each expectation shows the thumb's
 * length and position.
 */
#include "screen/scroll_indicator.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console/memory_console.h"
#include "support/layer_state.h"

namespace {

// The bar as '-' for track and '=' for thumb.
std::string bar(int width, uint32_t total, uint32_t visible, uint32_t top) {
    MemoryConsole screen(80, 3);
    setConsole(&screen);
    drawScrollIndicator(1, 1, width, 1, total, visible, top, Palette{});
    std::string text = screen.rowText(1);
    setConsole(nullptr);
    std::string shown;
    size_t i = 0;
    for (int c = 0; c < 1 + width; ++c) {
        // Box-drawing characters take three UTF-8 bytes, each led by a byte of 0xE0 or more;
        // anything else is read as one byte.
        std::string ch = text.substr(i, static_cast<unsigned char>(text[i]) >= 0xE0 ? 3 : 1);
        i += ch.size();
        // The bar starts at column 1, so column 0 is skipped.
        if (c >= 1) {
            // Any other character becomes '?', so a stray glyph fails visibly.
            shown += ch == "─" ? '-' : (ch == "═" ? '=' : '?');
        }
    }
    return shown;
}

TEST(ScrollIndicator, ThumbPositionAndLength) {
    resetPlatformState();
    EXPECT_EQ(bar(10, 0, 22, 0), "==========");
    EXPECT_EQ(bar(10, 1, 22, 5), "==========");
    EXPECT_EQ(bar(38, 100, 22, 0), std::string(8, '=') + std::string(30, '-'));
    EXPECT_EQ(bar(38, 100, 22, 100), std::string(29, '-') + std::string(8, '=') + "-");
    EXPECT_EQ(bar(38, 10, 22, 0), std::string(30, '=') + std::string(8, '-'));
    EXPECT_EQ(bar(38, 10, 22, 2), std::string(7, '-') + std::string(30, '=') + "-");
    EXPECT_EQ(bar(38, 2, 22, 0), std::string(19, '=') + std::string(19, '-'));
    EXPECT_EQ(bar(38, 2, 22, 1), std::string(19, '-') + std::string(19, '='));
    // Tens of millions of rows: no overflow, the thumb stays inside the bar.
    EXPECT_EQ(bar(38, 40000000, 22, 40000000), std::string(37, '-') + "=");
}

TEST(ScrollIndicator, ColourAndNothingForEmptyBars) {
    resetPlatformState();
    Palette palette;
    palette.words[colourFrame] = 0x1B;
    MemoryConsole screen(80, 3);
    setConsole(&screen);
    drawScrollIndicator(0, 0, 5, 1, 100, 22, 0, palette);
    // Column 4 is the last cell of a five-wide bar drawn from column 0.
    EXPECT_EQ(screen.attributeAt(0, 4), 0x1B);
    screen.resetWriteCalls();
    // A width of zero or below must issue no console writes at all.
    drawScrollIndicator(0, 0, 0, 1, 100, 22, 0, palette);
    drawScrollIndicator(0, 0, -3, 1, 100, 22, 0, palette);
    EXPECT_EQ(screen.writeCalls(), 0);
    setConsole(nullptr);
    resetPlatformState();
}

}  // namespace
