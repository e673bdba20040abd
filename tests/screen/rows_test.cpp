#include "screen/rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compare/align_support.h"
#include "compare/encoding.h"
#include "platform/console/cell_console.h"
#include "platform/console/memory_console.h"
#include "platform/text/codepages.h"
#include "support/layer_state.h"
#include "support/test_files.h"

namespace {

constexpr uint16_t kText = 0x1E;
constexpr uint16_t kMatch = 0x4F;
constexpr uint16_t kDiffer = 0x4E;
constexpr uint16_t kNumbers = 0x17;

struct Line {
    std::string text;
    uint32_t number;  // 0: absent
};

class RowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetPlatformState();
        view.palette.words[colourIdentical] = kText;
        view.palette.words[colourMatchChars] = kMatch;
        view.palette.words[colourDiffering] = kDiffer;
        view.palette.words[colourLineNumbers] = kNumbers;
        setConsole(&screen);
    }
    void TearDown() override {
        setConsole(nullptr);
        resetPlatformState();
    }

    // Rows of (left, right, match), texts kept alive by the fixture.
    void addRow(const Line& left, const Line& right, int match) {
        texts.push_back(left.text);
        texts.push_back(right.text);
        specs.push_back({left.number, right.number, match});
    }

    void render(const PaneGeometry& g, unsigned mask, uint32_t offset = 0,
                int32_t recordLength = 16) {
        // Text decoded to UTF-16 counts its lengths in units.
        uint32_t unit = format.encodingFlags != 0 && view.hexMode == 0 ? 2 : 1;
        // Each side's lines one after the other in a text of the side.
        std::vector<size_t> starts[2];
        std::vector<LineRecord> tables[2];
        std::string notation;
        for (int s = 0; s < 2; ++s) {
            sideTexts[s].clear();
        }
        for (size_t k = 0; k < specs.size(); ++k) {
            const uint32_t numbers[2] = {specs[k].left, specs[k].right};
            for (int s = 0; s < 2; ++s) {
                const std::string& text = texts[2 * k + s];
                if (numbers[s] != 0) {
                    starts[s].push_back(sideTexts[s].size());
                    sideTexts[s] += text;
                    tables[s].push_back(
                        LineRecord{nullptr, static_cast<uint32_t>(text.size()) / unit, numbers[s]});
                }
            }
            notation += notation.empty() ? "" : ", ";
            if (numbers[0] != 0 && numbers[1] != 0) {
                notation += "P " + std::to_string(numbers[0]) + "/" + std::to_string(numbers[1]) +
                            (specs[k].match != 0 ? " =" : "");
            } else {
                notation += numbers[0] != 0 ? "L " + std::to_string(numbers[0])
                                            : "R " + std::to_string(numbers[1]);
            }
        }
        for (int s = 0; s < 2; ++s) {
            const auto* base = reinterpret_cast<const uint8_t*>(sideTexts[s].data());
            for (size_t k = 0; k < tables[s].size(); ++k) {
                tables[s][k].text = base + starts[s][k];
            }
            sideLines[s] = tableOfLines(base, unit == 2 ? kSplitUtf16 : kSplit8Bit,
                                        tables[s].data(), static_cast<uint32_t>(tables[s].size()));
        }
        rowsOf(notation, sideLines[0].lines(), sideLines[1].lines(), rows);
        format.recordLength = recordLength;
        renderRows(g, RowView(rows, sideLines[0].lines(), sideLines[1].lines()),
                   lines.lines.empty() ? consecutiveRows(0, g.paneHeight - 2) : lines, offset, mask,
                   format);
    }

    struct Spec {
        uint32_t left, right;
        int match;
    };
    MemoryConsole screen{80, 25};
    RowFormat format{0, 1, 1, 16, 0, 0, ViewOptions{}, StatusRow{0, 0, 0}};
    ViewOptions& view = format.view;
    std::vector<std::string> texts;
    std::vector<Spec> specs;
    std::string sideTexts[2];
    LineTable sideLines[2];
    RowRuns rows;
    ScreenSpan lines;  // the screen lines drawn; none: a row on each
};

const PaneGeometry kSideBySide{0, 0, 40, 0, 11, 40};  // nine content rows

TEST_F(RowsTest, RowsAfterTheLastAreBlank) {
    format.lineNumberDigits = 1;
    addRow({"one", 1}, {"one", 1}, 1);
    addRow({"two", 2}, {"2", 2}, 0);
    addRow({"three", 3}, {"three", 3}, 1);
    render(kSideBySide, 3);
    EXPECT_EQ(screen.rowText(1).substr(1, 6), "1 one ");
    EXPECT_EQ(screen.attributeAt(1, 1), kNumbers);
    EXPECT_EQ(screen.attributeAt(1, 3), kText);
    EXPECT_EQ(screen.attributeAt(2, 3), kDiffer);
    EXPECT_EQ(screen.rowText(2).substr(41, 4), "2 2 ");
    for (int row = 4; row <= 9; ++row) {
        EXPECT_EQ(screen.rowText(row).substr(1, 38), std::string(38, ' ')) << row;
        EXPECT_EQ(screen.attributeAt(row, 1), kNumbers);
        EXPECT_EQ(screen.attributeAt(row, 3), kText);
        EXPECT_EQ(screen.attributeAt(row, 43), kText);
    }
    EXPECT_EQ(screen.outsideWrites(), 0);
}

// A fold line stands across the number column and the text of both panes,
// in the frame's colours, saying how many lines (records) it hides.
TEST_F(RowsTest, FoldLines) {
    constexpr uint16_t kFrame = 0x1B;
    view.palette.words[colourFrame] = kFrame;
    format.lineNumberDigits = 2;
    for (uint32_t k = 1; k <= 8; ++k) {
        addRow({"same", k}, {"same", k}, 1);
    }
    addRow({"old", 9}, {"new", 9}, 0);
    const std::string rule = "\u2500";  // the frame's horizontal line
    const struct {
        bool hex;
        uint32_t folded;
        const char* label;
    } cases[] = {
        {false, 7, " 7 identical lines "},
        {false, 1, " 1 identical line "},
        {true, 7, " 7 identical records "},
    };
    for (const auto& c : cases) {
        view.hexMode = c.hex;
        lines.lines = {{0, 0, c.folded, {}}, {7, 0, 0, {}}, {8, 0, 0, {}}};
        render(kSideBySide, 3);
        std::string label(c.label);
        std::string fold = rule + rule + label;
        for (size_t k = 2 + label.size(); k < 38; ++k) {
            fold += rule;
        }
        EXPECT_EQ(screen.rowText(1), " " + fold + "  " + fold + " ");
        for (int column : {1, 41}) {
            for (int k = 0; k < 38; ++k) {
                EXPECT_EQ(screen.attributeAt(1, column + k), kFrame) << k;
            }
        }
        if (!c.hex) {
            // The rows after the fold keep their numbers and colours.
            EXPECT_EQ(screen.rowText(2).substr(1, 8), " 8 same ");
            EXPECT_EQ(screen.attributeAt(3, 4), kDiffer);
        }
        EXPECT_EQ(screen.rowText(4).substr(1, 38), std::string(38, ' '));
    }
}

TEST_F(RowsTest, OneSidedRowsAndCharacterHighlighting) {
    format.lineNumberDigits = 2;
    addRow({"ab", 12}, {"", 0}, 0);
    render(kSideBySide, 3);
    EXPECT_EQ(screen.rowText(1).substr(41, 3), "  -");
    EXPECT_EQ(screen.attributeAt(1, 4), kDiffer);
    EXPECT_EQ(screen.attributeAt(1, 44), kDiffer);

    view.highlightDiffChars = 1;
    render(kSideBySide, 2);
    EXPECT_EQ(screen.attributeAt(1, 4), kDiffer);  // 'a' against a blank
    EXPECT_EQ(screen.attributeAt(1, 6), kMatch);   // blank against blank
    EXPECT_EQ(screen.attributeAt(1, 44), kDiffer);
    EXPECT_EQ(screen.attributeAt(1, 46), kMatch);
}

TEST_F(RowsTest, HighlightingFoldsCaseWhenAsked) {
    view.highlightDiffChars = 1;
    view.ignoreCase = 1;
    addRow({"Abc", 1}, {"abd", 1}, 0);
    render(kSideBySide, 2);
    EXPECT_EQ(screen.attributeAt(1, 3), kMatch);
    EXPECT_EQ(screen.attributeAt(1, 4), kMatch);
    EXPECT_EQ(screen.attributeAt(1, 5), kDiffer);
    EXPECT_EQ(screen.attributeAt(1, 43), kMatch);
    EXPECT_EQ(screen.attributeAt(1, 45), kDiffer);
}

TEST_F(RowsTest, MaskSelectsWhatIsDrawn) {
    addRow({"x", 1}, {"x", 1}, 1);
    render(kSideBySide, 1);
    EXPECT_EQ(screen.rowText(1).substr(1, 4), "1   ");  // the text area untouched
    render(kSideBySide, 2, 0);
    EXPECT_EQ(screen.rowText(1).substr(1, 4), "1 x ");
    screen.resetWriteCalls();
    render(kSideBySide, 0);
    EXPECT_EQ(screen.writeCalls(), 0);
}

TEST_F(RowsTest, HiddenLineNumbersAndColumnOffset) {
    view.hideLineNumbers = 1;
    addRow({"abcdef", 1}, {"ab", 1}, 0);
    render(kSideBySide, 3, 3);
    EXPECT_EQ(screen.rowText(1).substr(1, 4), "def ");
    EXPECT_EQ(screen.rowText(1).substr(41, 4), "    ");  // shorter than the offset
}

TEST_F(RowsTest, HexOffsetsAndWholeRecords) {
    view.hexMode = 1;
    format.offsetDigits = 5;
    std::string record = "ABCDEFGH";
    addRow({record, 3}, {record, 3}, 1);
    render(kSideBySide, 3, 0, 8);  // T = 40 - 6 - 2 = 32 = 4 x 8: T 33, N 5
    std::string row = screen.rowText(1);
    EXPECT_EQ(row.substr(1, 5), "0010 ");
    EXPECT_EQ(row.substr(6, 33), "41 42 43 44 45 46 47 48  ABCDEFGH");
}

TEST_F(RowsTest, HexOfUtf16Files) {
    if (!kWideBuild) {
        GTEST_SKIP() << "kez8 has no UTF-16 files";
    }
    view.hexMode = 1;
    format.encodingFlags = leftUtf16 | rightUtf16;
    format.offsetDigits = 2;
    std::string record("A\0B\0C\0D\0E\0F\0G\0H\0", 16);
    addRow({record, 1}, {record.substr(0, 5), 1}, 0);
    render(PaneGeometry{0, 0, 0, 11, 11, 52}, 2, 0, 16);  // T = 52 - 3 - 2 = 47: room for 7 units
    std::string row = screen.rowText(1);
    EXPECT_EQ(row.substr(4, 36), "4100 4200 4300 4400 4500 4600 4700  ");
    EXPECT_EQ(screen.rowText(12).substr(4, 12), "4100 4200   ");  // 5 bytes: 2 units
}

TEST_F(RowsTest, PaneHeightTwoDrawsNothing) {
    addRow({"x", 1}, {"x", 1}, 1);
    screen.resetWriteCalls();
    render(PaneGeometry{0, 0, 40, 0, 2, 40}, 3);
    render(PaneGeometry{0, 0, 40, 0, -4, 40}, 3);
    render(PaneGeometry{0, 0, 1, 0, 10, 1}, 3);
    EXPECT_EQ(screen.writeCalls(), 0);
}

TEST_F(RowsTest, MissingLineIsMarkedInEveryNumberColumn) {
    const struct {
        bool hex;
        int digits;  // line-number or offset digits
        uint32_t fileSize;
        int paneWidth;
        const char* column;  // the right pane's number column
    } cases[] = {
        {false, 1, 0, 40, " -"},     // two columns: the hyphen in the last one
        {false, 2, 0, 40, "  -"},    // three: in the last one as well
        {false, 4, 0, 40, "  -  "},  // wider: third position, as before
        {true, 4, 100, 52, "  -  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        view.hexMode = c.hex;
        format.lineNumberDigits = c.digits;
        format.offsetDigits = c.digits;
        format.largestFileSize = c.fileSize;
        texts.clear();
        specs.clear();
        addRow({"12345678", 1}, {"", 0}, 0);
        screen = MemoryConsole(80, 25);
        int32_t recordLength = c.paneWidth == 40 ? 8 : 16;
        render(PaneGeometry{0, 0, 0, 11, 11, c.paneWidth}, 1, 0, recordLength);
        std::string column = std::string(c.column);
        EXPECT_EQ(screen.rowText(12).substr(1, column.size()), column);
        EXPECT_EQ(screen.attributeAt(12, static_cast<int>(column.size())), kNumbers);
    }
}

TEST_F(RowsTest, HexOffsetNeverRunsIntoTheFirstByte) {
    // Panes with 8-byte records whose text area is 4 x 8 = 32 columns, one
    // short of a whole record: 40 columns with five offset digits, 36 with one.
    const struct {
        int digits;
        uint32_t fileSize;
        uint32_t record;  // record number (offset = (record - 1) x 8)
        const char* number;
        const char* text;
    } cases[] = {
        // Every offset fits in four digits: the offset column gives up one.
        {5, 65536, 3, "0010 ", "48 49 4A 4B 4C 4D 4E 4F  HIJKLMNO"},
        // Offsets of five digits keep theirs; the hex line gives up its
        // second blank instead.
        {5, 70000, 8746, "11148 ", "48 49 4A 4B 4C 4D 4E 4F HIJKLMNO"},
        {5, 70000, 3, "00010 ", "48 49 4A 4B 4C 4D 4E 4F HIJKLMNO"},
        // An offset always takes one digit.
        {1, 8, 1, "0 ", "48 49 4A 4B 4C 4D 4E 4F HIJKLMNO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        view.hexMode = 1;
        format.offsetDigits = c.digits;
        format.largestFileSize = c.fileSize;
        texts.clear();
        specs.clear();
        addRow({"HIJKLMNO", c.record}, {"HIJKLMNO", c.record}, 1);
        screen = MemoryConsole(80, 25);
        int width = c.digits == 5 ? 40 : 36;
        render(PaneGeometry{0, 0, width, 0, 11, width}, 3, 0, 8);
        std::string number = c.number;
        std::string text = c.text;
        for (int column : {0, width}) {
            std::string row = screen.rowText(1);
            EXPECT_EQ(row.substr(column + 1, number.size()), number);
            EXPECT_EQ(row.substr(column + 1 + number.size(), text.size()), text);
        }
        EXPECT_EQ(screen.outsideWrites(), 0);
    }
}

TEST_F(RowsTest, HexOffsetOfUtf16FilesNeverRunsIntoTheFirstUnit) {
    if (!kWideBuild) {
        GTEST_SKIP() << "kez8 has no UTF-16 files";
    }
    view.hexMode = 1;
    format.encodingFlags = leftUtf16 | rightUtf16;
    format.offsetDigits = 5;
    format.largestFileSize = 70000;
    // A pane of 32 columns: text area 32 - 6 - 2 = 24 = 3 x 8 bytes.
    std::string record("A\0B\0C\0D\0", 8);
    addRow({record, 3}, {record, 3}, 1);
    render(PaneGeometry{0, 0, 0, 11, 11, 32}, 3, 0, 8);
    std::string row = screen.rowText(1);
    EXPECT_EQ(row.substr(1, 6), "00010 ");
    EXPECT_EQ(row.substr(7, 24), "4100 4200 4300 4400 ABCD");
}

TEST_F(RowsTest, EightBitTextThroughTheCharacterSet) {
    addRow({"\x82\x01", 1}, {"\x82\x01", 1}, 1);
    render(kSideBySide, 2);
    // OEM: code page 437 with glyphs for control bytes; ANSI: Windows-1252.
    EXPECT_EQ(screen.rowText(1).substr(3, 5), "é☺");
    view.ansiCharset = 1;
    render(kSideBySide, 2);
    if (kWideBuild) {
        EXPECT_EQ(screen.rowText(1).substr(3, 3), "‚");  // U+201A
    }
}

// Text decoded to UTF-16 (here both files UTF-8) laid out in cells: what each
// cell of the left pane's text area shows, from its first column (3) on.
class GlyphRowsTest : public RowsTest {
  protected:
    void SetUp() override {
        RowsTest::SetUp();
        if (!kWideBuild) {
            GTEST_SKIP() << "kez8 shows file text as bytes";
        }
        format.encodingFlags = leftUtf8 | rightUtf8;
    }
    void addUtf8Row(const std::string& left, const std::string& right, int match) {
        addRow({utf16Bytes(left, false), 1}, {utf16Bytes(right, false), 1}, match);
    }
    std::vector<std::string> cells(int row, int from, int count) {
        std::vector<std::string> shown;
        for (int c = from; c < from + count; ++c) {
            shown.push_back(screen.cellText(row, c));
        }
        return shown;
    }
};

TEST_F(GlyphRowsTest, WideAndCombiningCharacters) {
    struct Case {
        const char* what;
        std::string text;
        uint32_t offset;
        int from;  // the first screen column read back
        std::vector<std::string> cells;
    };
    const std::string fill(34, 'a');
    const Case cases[] = {
        {"CJK takes two columns", "中文ab", 0, 3, {"中", "", "文", "", "a", "b", " "}},
        {"emoji as a surrogate pair", "😀x", 0, 3, {"😀", "", "x", " "}},
        {"combining accent joins its base", "e\u0301x", 0, 3, {"e\u0301", "x", " "}},
        // Kept in the cell, never shown: terminals disagree on their width.
        {"presentation selector and joiner", "a\u200D\uFE0Fb", 0, 3, {"a", "b", " "}},
        {"combining mark first in view", "e\u0301x", 1, 3, {"\uFFFD", "x", " "}},
        {"offset counts characters", "中文ab", 1, 3, {"文", "", "a", "b", " "}},
        {"offset inside a surrogate pair", "😀x", 1, 3, {"\uFFFD", "x", " "}},
        {"tab stops count columns", "中\tb", 0, 3, {"中", "", " ", " ", "b"}},
        {"wide character at the pane edge", fill + "a中", 0, 37, {"a", "\uFFFD", " ", " "}},
        {"wide character just fitting", fill + "中", 0, 36, {"a", "中", "", " ", " "}},
        {"wide character in the last column", fill + "中中", 0, 37, {"中", "", " "}},
    };
    for (const Case& c : cases) {
        texts.clear();
        specs.clear();
        addUtf8Row(c.text, "", 0);
        render(kSideBySide, 2, c.offset);
        EXPECT_EQ(cells(1, c.from, static_cast<int>(c.cells.size())), c.cells) << c.what;
        // The right pane's text area is where it was.
        EXPECT_EQ(screen.cellText(1, 43), " ") << c.what;
    }
    EXPECT_TRUE(screen.wideAt(1, 37));
    EXPECT_EQ(screen.outsideWrites(), 0);
}

TEST_F(GlyphRowsTest, HighlightingColoursWideCharactersWhole) {
    view.highlightDiffChars = 1;
    struct Case {
        const char* what;
        std::string left, right;
        bool ignoreCase;
        std::vector<bool> same;  // per column from the text area's first
    };
    const Case cases[] = {
        {"same wide character", "中a", "中b", false, {true, true, false}},
        {"different wide characters", "中a", "文a", false, {false, false, true}},
        {"wide against two narrow", "中a", "xya", false, {false, false, true}},
        {"shifted by one column", "a中", "中a", false, {false, false, false}},
        {"combining marks count", "e\u0301x", "ex", false, {false, true}},
        {"case folded with its mark", "E\u0301x", "e\u0301x", true, {true, true}},
        {"emoji pairs", "😀😁", "😀😀", false, {true, true, false, false}},
    };
    for (const Case& c : cases) {
        texts.clear();
        specs.clear();
        view.ignoreCase = c.ignoreCase;
        addUtf8Row(c.left, c.right, 0);
        render(kSideBySide, 2);
        for (size_t k = 0; k < c.same.size(); ++k) {
            uint16_t expected = c.same[k] ? kMatch : kDiffer;
            int column = 3 + static_cast<int>(k);
            EXPECT_EQ(screen.attributeAt(1, column), expected) << c.what << " column " << k;
            EXPECT_EQ(screen.attributeAt(1, column + 40), expected) << c.what << " column " << k;
        }
    }
}

// UTF-8 text in both programs: kez decodes it to UTF-16, kez8 lays out the
// bytes of a UTF-8 file as its characters. The cells must come out the same.
class Utf8CellsTest : public RowsTest {
  protected:
    void SetUp() override {
        RowsTest::SetUp();
        if (kWideBuild) {
            format.encodingFlags = leftUtf8 | rightUtf8;
        } else {
            format.utf8Sides = 3;
        }
    }
    void addUtf8Row(const std::string& left, const std::string& right, int match) {
        if (kWideBuild) {
            addRow({utf16Bytes(left, false), 1}, {utf16Bytes(right, false), 1}, match);
        } else {
            addRow({left, 1}, {right, 1}, match);
        }
    }
    std::vector<std::string> cells(int row, int from, int count) {
        std::vector<std::string> shown;
        for (int c = from; c < from + count; ++c) {
            shown.push_back(screen.cellText(row, c));
        }
        return shown;
    }
};

// Every direction control shows as a visible one-column stand-in of its own,
// and the rest of the row stays where it was; the emoji presentation selector
// and the joiner take no cell and are never shown.
TEST_F(Utf8CellsTest, DirectionControlsShowAsStandInsOfTheirOwn) {
    const char32_t controls[] = {0x061C, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C,
                                 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069};
    std::vector<std::string> standIns;
    for (char32_t control : controls) {
        std::string encoded;
        appendUtf8(encoded, control);
        texts.clear();
        specs.clear();
        addUtf8Row("a" + encoded + "b", "", 0);
        render(kSideBySide, 2);
        std::vector<std::string> shown = cells(1, 3, 3);
        EXPECT_EQ(shown[0], "a");
        EXPECT_EQ(shown[2], "b") << "U+" << std::hex << static_cast<uint32_t>(control);
        EXPECT_EQ(screen.rowText(1).find(encoded), std::string::npos);
        EXPECT_NE(shown[1], "\uFFFD");
        EXPECT_NE(shown[1], " ");
        EXPECT_EQ(std::count(standIns.begin(), standIns.end(), shown[1]), 0)
            << "U+" << std::hex << static_cast<uint32_t>(control) << " shares " << shown[1];
        standIns.push_back(shown[1]);
    }
    EXPECT_EQ(standIns[7], "\u21C7");  // U+202E: leftwards paired arrows

    texts.clear();
    specs.clear();
    addUtf8Row("\u2764\uFE0Fx\u200D\u4E2Dy", "", 0);
    render(kSideBySide, 2);
    EXPECT_EQ(cells(1, 3, 6), (std::vector<std::string>{"\u2764", "x", "\u4E2D", "", "y", " "}));
    EXPECT_EQ(screen.rowText(1).find("\uFE0F"), std::string::npos);
    EXPECT_EQ(screen.rowText(1).find("\u200D"), std::string::npos);
    EXPECT_EQ(screen.outsideWrites(), 0);
}

// A direction control is coloured as a differing character where the other
// line lacks it, and as a matching one where the other line has it too.
TEST_F(Utf8CellsTest, DirectionControlsAreHighlightedWhereTheyDiffer) {
    view.highlightDiffChars = 1;
    addUtf8Row("x\u202Ey", "x y", 0);
    addUtf8Row("x\u202Ey!", "x\u202Ey?", 0);
    render(kSideBySide, 2);
    EXPECT_EQ(screen.attributeAt(1, 3), kMatch);
    EXPECT_EQ(screen.attributeAt(1, 4), kDiffer);
    EXPECT_EQ(screen.attributeAt(1, 44), kDiffer);
    EXPECT_EQ(screen.attributeAt(1, 5), kMatch);
    EXPECT_EQ(screen.attributeAt(2, 4), kMatch);
    EXPECT_EQ(screen.attributeAt(2, 6), kDiffer);
}

// Control characters of UTF-8 text show as the code page 437 glyphs under
// the OEM set, as control bytes of 8-bit files do; kez shows the stand-in
// under ANSI, kez8 shows every byte through 437.
TEST_F(Utf8CellsTest, ControlCharactersUnderEachSet) {
    addUtf8Row("\u00E9\x01\x7F", "", 0);
    render(kSideBySide, 2);
    EXPECT_EQ(cells(1, 3, 3), (std::vector<std::string>{"\u00E9", "\u263A", "\u2302"}));
    view.ansiCharset = 1;
    render(kSideBySide, 2);
    std::string control = kWideBuild ? "\uFFFD" : "\u263A";
    EXPECT_EQ(cells(1, 3, 2), (std::vector<std::string>{"\u00E9", control}));
}

// kez8: a UTF-8 file shows its characters; the column offset counts bytes,
// and the rest of a character it cuts shows as one stand-in. A file that is
// not UTF-8 beside it shows its bytes through the legacy code page.
TEST_F(Utf8CellsTest, NarrowBuildShowsTheCharactersOfUtf8Files) {
    if (kWideBuild) {
        GTEST_SKIP() << "kez decodes UTF-8 files";
    }
    struct Case {
        const char* what;
        std::string text;
        uint32_t offset;
        std::vector<std::string> cells;
    };
    const Case cases[] = {
        {"CJK takes two columns", "\u4E2D\u6587ab", 0, {"\u4E2D", "", "\u6587", "", "a", "b"}},
        {"offset inside a character", "\u4E2D\u6587ab", 1, {"\uFFFD", "\u6587", "", "a", "b", " "}},
        {"offset after a character", "\u4E2D\u6587ab", 3, {"\u6587", "", "a", "b", " ", " "}},
        {"combining accent joins its base", "e\u0301x", 0, {"e\u0301", "x", " ", " ", " ", " "}},
        {"tab stops count columns", "\u4E2D\tb", 0, {"\u4E2D", "", " ", " ", "b", " "}},
        {"emoji", "\U0001F600x", 0, {"\U0001F600", "", "x", " ", " ", " "}},
    };
    for (const Case& c : cases) {
        texts.clear();
        specs.clear();
        addUtf8Row(c.text, "", 0);
        render(kSideBySide, 2, c.offset);
        EXPECT_EQ(cells(1, 3, 6), c.cells) << c.what;
        EXPECT_EQ(screen.cellText(1, 43), " ") << c.what;
    }
    // The right file is not UTF-8: its bytes through 437, also C3 A9.
    format.utf8Sides = 1;
    texts.clear();
    specs.clear();
    view.highlightDiffChars = 1;
    addRow({"\xC3\xA9\x82", 1}, {"\x82\xC3\xA9", 1}, 0);
    render(kSideBySide, 2);
    EXPECT_EQ(cells(1, 3, 2), (std::vector<std::string>{"\u00E9", "\u00E9"}));
    EXPECT_EQ(cells(1, 43, 3), (std::vector<std::string>{"\u00E9", "\u251C", "\u2310"}));
    // Highlighting compares what is shown.
    EXPECT_EQ(screen.attributeAt(1, 3), kMatch);
    EXPECT_EQ(screen.attributeAt(1, 4), kDiffer);
}

}  // namespace
