/*
 * Exercises MemoryConsole, an in-memory Console whose cell grid, sizes, cursor, title and input
 * script can be inspected directly. Writes, fills and reads run on from the end of a row into the
 * next one and are cut at the end of the buffer. A start outside the buffer does nothing, and both
 * kinds of call are counted by outsideWrites. 8-bit text goes through code page 437, and buffer
 * and window sizes are kept consistent with each other. Scripted input is consumed in order and
 * then yields Escape for ever. Glyph cells hold wide characters and combining marks, and rowText
 * reports the grid back as UTF-8. Every test builds its own console.
 */
#include "platform/console/memory_console.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console/keyboard.h"
#include "platform/text/chars.h"
#include "support/test_files.h"

namespace {

// Starting at column 8 of a 10-wide row leaves room for "ab"; the remaining three characters wrap
// to the start of row 1. That is not counted as an outside write.
TEST(MemoryConsoleTest, WritesContinueOnTheNextRowAndStopAtTheEndOfTheBuffer) {
    MemoryConsole screen(10, 3);
    auto word = toName("abcdefghijkl");
    screen.writeCharacters(word.data(), 5, 0, 8);
    EXPECT_EQ(screen.rowText(0), "        ab");
    EXPECT_EQ(screen.rowText(1), "cde       ");
    EXPECT_EQ(screen.outsideWrites(), 0);

    // From column 4 of the last row only 6 cells remain, so 6 of the 12 characters land and the
    // call counts once as outside.
    screen.writeCharacters(word.data(), 12, 2, 4);
    EXPECT_EQ(screen.rowText(2), "    abcdef");
    EXPECT_EQ(screen.outsideWrites(), 1);  // ran past the last cell
}

TEST(MemoryConsoleTest, AStartOutsideTheBufferWritesNothing) {
    MemoryConsole screen(10, 3);
    auto word = toName("xy");
    const struct {
        int row;
        int column;
    } starts[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 10}};
    for (const auto& start : starts) {
        screen.writeCharacters(word.data(), 2, start.row, start.column);
        screen.fillAttribute(0x1F, 2, start.row, start.column);
    }
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(screen.rowText(r), "          ");
        EXPECT_EQ(screen.attributeAt(r, 0), 7);
    }
    // Four starts times two calls give 8. Every one is refused, counted as outside, and still
    // counted by writeCalls.
    EXPECT_EQ(screen.outsideWrites(), 8);
    EXPECT_EQ(screen.writeCalls(), 8);
}

TEST(MemoryConsoleTest, FillsAndAttributesFollowTheSameRules) {
    MemoryConsole screen(4, 2);
    // Six dashes from (0,1) fill the last three cells of row 0 and the first three of row 1. The
    // 100-cell attribute fill from (1,2) reaches only columns 2 and 3 before the buffer ends.
    screen.fillCharacter(Char('-'), 6, 0, 1);
    screen.fillAttribute(0x4E, 100, 1, 2);
    EXPECT_EQ(screen.rowText(0), " ---");
    EXPECT_EQ(screen.rowText(1), "--- ");
    EXPECT_EQ(screen.attributeAt(1, 1), 7);
    EXPECT_EQ(screen.attributeAt(1, 2), 0x4E);
    EXPECT_EQ(screen.attributeAt(1, 3), 0x4E);

    uint16_t attributes[3] = {1, 2, 3};
    // Three attributes from (0,3): one lands on the last cell of row 0 and two wrap onto (1,0) and
    // (1,1), replacing the fill's 7 there.
    screen.writeAttributes(attributes, 3, 0, 3);
    EXPECT_EQ(screen.attributeAt(0, 3), 1);
    EXPECT_EQ(screen.attributeAt(1, 0), 2);
    EXPECT_EQ(screen.attributeAt(1, 1), 3);
}

TEST(MemoryConsoleTest, ReadBackStopsAtTheEndAndLeavesTheRestAlone) {
    MemoryConsole screen(3, 2);
    auto word = toName("abcdef");
    screen.writeCharacters(word.data(), 6, 0, 0);
    Char characters[5] = {Char('?'), Char('?'), Char('?'), Char('?'), Char('?')};
    // From (1,0) only three cells remain in the 3x2 buffer, so elements 3 and 4 keep their '?'.
    // Likewise only one attribute is read from (1,2), and the second entry keeps 99.
    screen.readCharacters(characters, 5, 1, 0);
    EXPECT_EQ(characters[0], Char('d'));
    EXPECT_EQ(characters[2], Char('f'));
    EXPECT_EQ(characters[3], Char('?'));
    uint16_t attributes[2] = {99, 99};
    screen.readAttributes(attributes, 2, 1, 2);
    EXPECT_EQ(attributes[0], 7);
    EXPECT_EQ(attributes[1], 99);
}

TEST(MemoryConsoleTest, EightBitCharactersGoThroughCodePage437) {
    MemoryConsole screen(6, 1);
    const char bytes[] = {'A', '\xC4', '\xCD', '\x01', '\x82', '\x00'};
    // The wide build stores the Unicode character for each code page 437 byte; the narrow build
    // stores the byte unchanged.
    screen.writeCharacters8(bytes, 6, 0, 0);
    if (kWideBuild) {
        EXPECT_EQ(screen.characterAt(0, 1), Char(0x2500));
        EXPECT_EQ(screen.characterAt(0, 2), Char(0x2550));
        EXPECT_EQ(screen.characterAt(0, 3), Char(0x263A));
    } else {
        EXPECT_EQ(screen.characterAt(0, 1), '\xC4');
        EXPECT_EQ(screen.characterAt(0, 3), '\x01');
    }
    // Read back as text, both builds show the code page 437 shapes.
    EXPECT_EQ(screen.rowText(0).substr(0, 12), "A\u2500\u2550\u263A\u00E9");
}

TEST(MemoryConsoleTest, BufferSizeKeepsTheContentAndNeverCutsTheWindow) {
    MemoryConsole screen(10, 5);
    auto word = toName("abc");
    screen.writeCharacters(word.data(), 3, 1, 0);
    // A buffer narrower than the current window is refused. Growing it keeps the existing cells at
    // their positions.
    EXPECT_FALSE(screen.setBufferSize({9, 5}));  // the window is 10 wide
    EXPECT_TRUE(screen.setBufferSize({20, 8}));
    EXPECT_EQ(screen.rowText(1).substr(0, 4), "abc ");
    EXPECT_EQ(screen.bufferInfo().size.columns, 20);

    screen.setLargestWindowSize({15, 8});
    // A window must start at (0,0) and fit within the largest window size: 15x8 allows right 14
    // and bottom 7, not right 15.
    EXPECT_FALSE(screen.setWindowRect({0, 0, 15, 4}));  // wider than the largest
    EXPECT_FALSE(screen.setWindowRect({1, 0, 10, 4}));  // not at the top-left
    EXPECT_TRUE(screen.setWindowRect({0, 0, 14, 7}));
    ScreenBufferInfo info = screen.bufferInfo();
    EXPECT_EQ(info.window.right, 14);
    EXPECT_EQ(info.window.bottom, 7);
    // With the window now 15 wide, a 14-column buffer would cut it and is refused.
    EXPECT_FALSE(screen.setBufferSize({14, 8}));
}

TEST(MemoryConsoleTest, CursorTitleAndTextAttribute) {
    MemoryConsole screen(10, 5);
    screen.setCursorInfo(50, false);
    uint32_t size = 0;
    bool visible = true;
    screen.cursorInfo(size, visible);
    EXPECT_EQ(size, 50u);
    EXPECT_FALSE(visible);
    screen.setCursorPosition(4, 9);
    screen.setCursorPosition(5, 0);  // outside: ignored
    EXPECT_EQ(screen.cursorRow(), 4);
    EXPECT_EQ(screen.cursorColumn(), 9);
    screen.setTextAttribute(0x17);
    EXPECT_EQ(screen.textAttribute(), 0x17);
    auto title = toName("kez - a b");
    screen.setTitle(title.c_str());
    EXPECT_EQ(screen.titleText(), "kez - a b");
}

TEST(MemoryConsoleTest, ScriptedInputThenEscapeForEver) {
    MemoryConsole screen(80, 25);
    screen.pushCharacter(u'x');
    screen.pushResize(100, 40);
    screen.pushOther();
    EXPECT_EQ(screen.readInput().key.character, u'x');
    EXPECT_EQ(screen.largestWindowSize().columns, 80);  // not before it is read
    EXPECT_EQ(screen.readInput().kind, InputKind::resize);
    EXPECT_EQ(screen.largestWindowSize().columns, 100);
    EXPECT_EQ(screen.largestWindowSize().rows, 40);
    EXPECT_EQ(screen.readInput().kind, InputKind::other);
    EXPECT_EQ(screen.exhaustedReads(), 0);
    // Each read past the end of the script gives an Escape key record and adds one to
    // exhaustedReads.
    for (int k = 0; k < 3; ++k) {
        InputRecord record = screen.readInput();
        EXPECT_EQ(record.kind, InputKind::key);
        EXPECT_EQ(keyCodeFor(record.key), kKeyEscape);
    }
    EXPECT_EQ(screen.exhaustedReads(), 3);

    // A terminal that shrinks takes the window with it; the buffer stays.
    screen.pushResize(60, 20);
    screen.readInput();
    ScreenBufferInfo info = screen.bufferInfo();
    EXPECT_EQ(info.window.right, 59);
    EXPECT_EQ(info.window.bottom, 19);
    EXPECT_EQ(info.size.columns, 80);
}

TEST(MemoryConsoleTest, PushKeyCodeGivesThatCode) {
    // Each code gets a fresh console so the record read is the one just pushed. The list includes
    // codes outside the keyboard table, such as 130 and 3073.
    const int codes[] = {13,   27,   32,   43,   45,   49,   57,  65,  90,   97,   122,
                         289,  296,  301,  302,  368,  374,  376, 880, 1073, 1081, 1107,
                         1139, 1398, 1401, 2049, 2341, 2343, 784, 130, 3073};
    for (int code : codes) {
        MemoryConsole screen(80, 25);
        screen.pushKeyCode(code);
        EXPECT_EQ(keyCodeFor(screen.readInput().key), code) << code;
    }
}

TEST(MemoryConsoleTest, MovesAreRecordedAndMoveTheWindow) {
    MemoryConsole screen(80, 25);
    screen.setWindowPixels({10, 20, 110, 220});
    // moveWindow places the pixel rectangle at the given left and top, keeping its 100x200 size:
    // (10,20)-(110,220) becomes (-5,7)-(95,207). Each move is also recorded.
    screen.moveWindow(-5, 7);
    ASSERT_EQ(screen.moves().size(), 1u);
    EXPECT_EQ(screen.moves()[0].left, -5);
    PixelRect window = screen.windowRect();
    EXPECT_EQ(window.left, -5);
    EXPECT_EQ(window.top, 7);
    EXPECT_EQ(window.right, 95);
    EXPECT_EQ(window.bottom, 207);
}

// Builds a glyph with a base, a wide flag and at most one mark; all other fields stay zero.
CellGlyph glyph(char32_t base, bool wide = false, char32_t mark = 0) {
    CellGlyph g{};
    g.base = base;
    g.wide = wide;
    g.marks[0] = mark;
    return g;
}

// Glyph cells: a wide character is shown once across its two cells and a
// mark with its base; a half whose other half is gone shows the stand-in.
TEST(MemoryConsoleTest, GlyphsAcrossCellsAndBrokenHalves) {
    MemoryConsole screen(6, 3);
    // The row holds a wide 中 in columns 0-1, e with U+0301 in column 2, and a wide U+1F600 in
    // columns 3-4. A second wide 中 starts at column 5, where there is no room for its second half,
    // so it shows U+FFFD and is not marked wide.
    const CellGlyph row[6] = {glyph(U'中', true),   glyph(0), glyph(U'e', false, 0x301),
                              glyph(0x1F600, true), glyph(0), glyph(U'中', true)};
    screen.writeGlyphs(row, 6, 0, 0);
    EXPECT_EQ(screen.rowText(0), "中e\u0301😀\uFFFD");  // the last is cut by the row end
    EXPECT_TRUE(screen.wideAt(0, 0));
    EXPECT_FALSE(screen.wideAt(0, 5));
    EXPECT_EQ(screen.cellText(0, 1), "");
    if (kWideBuild) {
        EXPECT_EQ(screen.characterAt(0, 3), static_cast<Char>(0xD83D));  // halves of U+1F600
        EXPECT_EQ(screen.characterAt(0, 4), static_cast<Char>(0xDE00));
    } else {
        EXPECT_EQ(screen.characterAt(0, 0), '?');
    }
    // Overwriting one half breaks the wide character; the other shows the stand-in.
    auto x = toName("x");
    // Writing at column 1 breaks the first 中, so column 0 shows U+FFFD; writing at column 3 breaks
    // the emoji, so column 4 shows U+FFFD.
    screen.writeCharacters(x.c_str(), 1, 0, 1);
    screen.writeCharacters(x.c_str(), 1, 0, 3);
    EXPECT_EQ(screen.rowText(0), "\uFFFDxe\u0301x\uFFFD\uFFFD");
    // A buffer resize keeps the glyphs that still fit.
    screen.writeGlyphs(row, 2, 1, 2);
    ASSERT_TRUE(screen.setBufferSize({8, 3}));
    EXPECT_EQ(screen.cellText(1, 2), "中");
    EXPECT_TRUE(screen.wideAt(1, 2));
    EXPECT_EQ(screen.cellText(0, 2), "e\u0301");
}

}  // namespace
