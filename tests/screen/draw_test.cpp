/*
 * Tests for the low-level drawing calls against an 80x25 memory console: writeMarkup, which turns
 * "%digit" switches into palette colour words, the per-cell and single-attribute writers,
 * fillChars and the cursor toggle. Each test reads back characters, attributes and the console's
 * write count, pinning both what lands in the buffer and how many console calls it took.
 */
#include "screen/draw.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console/memory_console.h"
#include "support/layer_state.h"
#include "support/test_files.h"

namespace {

class DrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetPlatformState();
        // Colour word k becomes 0x10+k, so an attribute read back names the switch that chose it:
        // %2 shows as 0x12.
        for (int k = 0; k < 7; ++k) {
            view.palette.words[k] = static_cast<uint16_t>(0x10 + k);
        }
        setConsole(&screen);
    }
    void TearDown() override { setConsole(nullptr); }

    MemoryConsole screen{80, 25};
    ViewOptions view;
};

TEST_F(DrawTest, MarkupSwitchesColourWords) {
    // From row 3, column 5, the switches take no cells: a and b land in 5 and 6 with 0x11, c in 7
    // with 0x12; columns 4 and 8 keep the default 7, and the whole run costs two console calls.
    EXPECT_EQ(writeMarkup(toName("%1ab%2c").c_str(), 3, 5, view.palette), 0);
    EXPECT_EQ(screen.rowText(3).substr(4, 5), " abc ");
    EXPECT_EQ(screen.attributeAt(3, 4), 7);
    EXPECT_EQ(screen.attributeAt(3, 5), 0x11);
    EXPECT_EQ(screen.attributeAt(3, 6), 0x11);
    EXPECT_EQ(screen.attributeAt(3, 7), 0x12);
    EXPECT_EQ(screen.attributeAt(3, 8), 7);
    EXPECT_EQ(screen.writeCalls(), 2);
}

TEST_F(DrawTest, MarkupWithoutSwitchesIsInColourWordZero) {
    writeMarkup(toName("plain").c_str(), 0, 0, view.palette);
    EXPECT_EQ(screen.rowText(0).substr(0, 6), "plain ");
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(screen.attributeAt(0, c), 0x10);
    }
}

TEST_F(DrawTest, MarkupContinuesOnTheNextRow) {
    // From column 76 of an 80-wide row four cells fit; the rest goes on at column 0 of the next
    // row, still in colour word 5.
    writeMarkup(toName("%5wrapped").c_str(), 0, 76, view.palette);
    EXPECT_EQ(screen.rowText(0).substr(76), "wrap");
    EXPECT_EQ(screen.rowText(1).substr(0, 4), "ped ");
    EXPECT_EQ(screen.attributeAt(1, 2), 0x15);
}

TEST_F(DrawTest, MarkupOf7998CellsIsWrittenAnd7999Refused) {
    MemoryConsole large(100, 100);
    setConsole(&large);
    // The switch takes no cell, so 7998 cells end at index 7997, which on a 100-wide console is
    // row 79, column 97.
    std::basic_string<Char> longest = toName("%2") + std::basic_string<Char>(7998, Char('x'));
    EXPECT_EQ(writeMarkup(longest.c_str(), 0, 0, view.palette), 0);
    EXPECT_EQ(large.characterAt(79, 97), Char('x'));
    EXPECT_EQ(large.characterAt(79, 98), Char(' '));

    MemoryConsole other(100, 100);
    setConsole(&other);
    std::basic_string<Char> tooLong = std::basic_string<Char>(7999, Char('y')) + toName("%1");
    // One cell more and writeMarkup returns 1 before any console call, leaving the buffer blank.
    EXPECT_EQ(writeMarkup(tooLong.c_str(), 0, 0, view.palette), 1);
    EXPECT_EQ(other.writeCalls(), 0);
    EXPECT_EQ(other.characterAt(0, 0), Char(' '));
}

TEST_F(DrawTest, BrokenSwitchesNeverReadPastTheText) {
    // A '%' that ends the text, and a switch to a colour word that does not
    // exist: the text ends there, the colour stays.
    writeMarkup(toName("%2ab%").c_str(), 0, 0, view.palette);
    EXPECT_EQ(screen.rowText(0).substr(0, 3), "ab ");
    writeMarkup(toName("%2a%9b%zc").c_str(), 1, 0, view.palette);
    EXPECT_EQ(screen.rowText(1).substr(0, 4), "abc ");
    EXPECT_EQ(screen.attributeAt(1, 1), 0x12);
    EXPECT_EQ(screen.attributeAt(1, 2), 0x12);
}

TEST_F(DrawTest, EachPrimitiveMakesTwoConsoleCalls) {
    auto word = toName("abcd");
    uint16_t attributes[4] = {1, 2, 3, 4};
    writeCells(word.data(), attributes, 4, 2, 0);
    EXPECT_EQ(screen.writeCalls(), 2);
    EXPECT_EQ(screen.rowText(2).substr(0, 4), "abcd");
    EXPECT_EQ(screen.attributeAt(2, 3), 4);

    screen.resetWriteCalls();
    // Three characters at row 4, column 78: a and b fill 78 and 79, c wraps to row 5, column 0;
    // the cell after it keeps 7.
    writeText(word.data(), 3, 4, 78, 0x2F);
    EXPECT_EQ(screen.writeCalls(), 2);
    EXPECT_EQ(screen.rowText(5).substr(0, 2), "c ");
    EXPECT_EQ(screen.attributeAt(5, 0), 0x2F);
    EXPECT_EQ(screen.attributeAt(5, 1), 7);

    screen.resetWriteCalls();
    const char bytes[] = {'1', '\xB3', '2'};
    writeText8(bytes, 3, 6, 0, 0x30);
    EXPECT_EQ(screen.writeCalls(), 2);
    // Three cells give five bytes here because the widened byte takes three UTF-8 bytes in
    // rowText.
    EXPECT_EQ(screen.rowText(6).substr(0, 5), "1\u25022");
    EXPECT_EQ(screen.attributeAt(6, 2), 0x30);
    // Nothing of the console besides the cells changed.
    EXPECT_EQ(screen.cursorRow(), 0);
    EXPECT_EQ(screen.textAttribute(), 7);
}

TEST_F(DrawTest, FillCharsWithCountZeroLeavesTheBuffer) {
    Char buffer[4] = {Char('a'), Char('b'), Char('c'), Char('d')};
    // A count of zero writes nothing and still returns the buffer; a count of 3 stops before the
    // fourth element.
    EXPECT_EQ(fillChars(buffer, Char('-'), 0), buffer);
    EXPECT_EQ(buffer[0], Char('a'));
    fillChars(buffer, Char('-'), 3);
    EXPECT_EQ(buffer[2], Char('-'));
    EXPECT_EQ(buffer[3], Char('d'));
}

TEST_F(DrawTest, CursorVisibilityKeepsItsSize) {
    screen.setCursorInfo(70, true);
    setCursorVisible(false);
    EXPECT_FALSE(screen.cursorVisible());
    setCursorVisible(true);
    EXPECT_TRUE(screen.cursorVisible());
    EXPECT_EQ(screen.cursorSize(), 70u);
}

TEST_F(DrawTest, DrawingWithoutAConsoleGoesNowhere) {
    setConsole(nullptr);
    // With no console set, writeMarkup still returns 0.
    EXPECT_EQ(writeMarkup(toName("%1x").c_str(), 0, 0, view.palette), 0);
}

}  // namespace
