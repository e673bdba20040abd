// The aligned differing-character highlight, drawn by renderRows on the
// in-memory console and read back cell by cell.
#include "screen/char_diff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare/align_support.h"
#include "compare/encoding.h"
#include "platform/console/memory_console.h"
#include "screen/rows.h"
#include "support/layer_state.h"
#include "support/test_files.h"

namespace {

constexpr uint16_t kText = 0x1E;
constexpr uint16_t kMatch = 0x4F;
constexpr uint16_t kDiffer = 0x4E;

class AlignedHighlightTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetPlatformState();
        view.palette.words[colourIdentical] = kText;
        view.palette.words[colourMatchChars] = kMatch;
        view.palette.words[colourDiffering] = kDiffer;
        view.highlightDiffChars = 1;
        view.alignedHighlight = 1;
        view.hideLineNumbers = 1;
        setConsole(&screen);
    }
    void TearDown() override {
        setConsole(nullptr);
        resetPlatformState();
    }

    // One differing row of the two texts (bytes of the text's encoding),
    // in stacked panes of the screen's width: the left text on row 1, the
    // right one on row `rightRow` + 1, both from column 1.
    // `utf8Sides` as RowFormat has it: kez8 shows UTF-8 files as characters.
    void render(const std::string& left, const std::string& right, unsigned flags = 0,
                unsigned utf8Sides = 0) {
        left_ = left;
        right_ = right;
        SplitOptions split{flags != 0 ? kSplitUtf16 : kSplit8Bit};
        leftLines_ = splitLines(reinterpret_cast<const uint8_t*>(left_.data()),
                                static_cast<uint32_t>(left_.size()), split);
        rightLines_ = splitLines(reinterpret_cast<const uint8_t*>(right_.data()),
                                 static_cast<uint32_t>(right_.size()), split);
        ASSERT_EQ(leftLines_.count(), 1u);
        ASSERT_EQ(rightLines_.count(), 1u);
        rowsOf("P 1/1", leftLines_.lines(), rightLines_.lines(), rows_);
        PaneGeometry g{0, 0, 0, 5, 5, console().bufferInfo().size.columns};
        renderRows(g, RowView(rows_, leftLines_.lines(), rightLines_.lines()),
                   consecutiveRows(0, g.paneHeight - 2), 0, 2,
                   RowFormat{flags, 1, 1, 16, 0, utf8Sides, view, StatusRow{0, 0, 0}});
    }

    // "m" for a cell in the matching colour, "d" for the differing one,
    // for `count` cells of the text from column 1 of the row.
    std::string colours(int row, int count) const {
        std::string out;
        for (int c = 1; c <= count; ++c) {
            uint16_t a = screen.attributeAt(row, c);
            out += a == kMatch ? 'm' : a == kDiffer ? 'd' : '?';
        }
        return out;
    }

    MemoryConsole screen{80, 25};
    ViewOptions view;
    std::string left_;
    std::string right_;
    LineTable leftLines_;
    LineTable rightLines_;
    RowRuns rows_;
};

constexpr int kLeftRow = 1;
constexpr int kRightRow = 6;

// Windows-1252 bytes, shown through the ANSI character set in both builds.
const std::string kGruesse8 =
    "Gr\xFC\xDF"
    "e aus K\xF6ln";
const std::string kGruesse8Spelled = "Gr\xFCsse aus K\xF6ln";

TEST_F(AlignedHighlightTest, AnInsertionMarksOnlyWhatWasInserted) {
    view.ansiCharset = 1;
    render(kGruesse8, kGruesse8Spelled);
    // Only the sharp s and the two letters written for it differ.
    EXPECT_EQ(colours(kLeftRow, 16), "mmmdmmmmmmmmmmmm");
    EXPECT_EQ(colours(kRightRow, 16), "mmmddmmmmmmmmmmm");

    // Position by position everything after it differs.
    view.alignedHighlight = 0;
    render(kGruesse8, kGruesse8Spelled);
    EXPECT_EQ(colours(kLeftRow, 16), "mmmddddddddddddm");
    EXPECT_EQ(colours(kRightRow, 16), colours(kLeftRow, 16));
}

// kez8 shows UTF-8 files as their characters and aligns what it shows.
TEST_F(AlignedHighlightTest, Utf8TextInTheNarrowBuild) {
    if (!narrowBuildUnderTest()) {
        GTEST_SKIP() << "kez decodes UTF-8 text to UTF-16";
    }
    render("Grüße aus Köln", "Grüsse aus Köln", 0, 3);
    EXPECT_EQ(colours(kLeftRow, 16), "mmmdmmmmmmmmmmmm");
    EXPECT_EQ(colours(kRightRow, 16), "mmmddmmmmmmmmmmm");
    render("東京 tower", "東京 big tower", 0, 3);
    EXPECT_EQ(colours(kLeftRow, 12), "mmmmmmmmmmmm");
    EXPECT_EQ(colours(kRightRow, 16), "mmmmmddddmmmmmmm");
}

TEST_F(AlignedHighlightTest, DecodedTextAndWideCharacters) {
    if (narrowBuildUnderTest()) {
        GTEST_SKIP() << "kez8 has no decoded text";
    }
    unsigned flags = leftUtf16 | rightUtf16;
    render(utf16Bytes("Grüße aus Köln", false), utf16Bytes("Grüsse aus Köln", false), flags);
    EXPECT_EQ(colours(kLeftRow, 16), "mmmdmmmmmmmmmmmm");
    EXPECT_EQ(colours(kRightRow, 16), "mmmddmmmmmmmmmmm");

    // A word inserted after wide characters: both halves of each wide
    // character count as matching, only the word and a blank differ.
    render(utf16Bytes("東京 tower", false), utf16Bytes("東京 big tower", false), flags);
    EXPECT_EQ(colours(kLeftRow, 12), "mmmmmmmmmmmm");
    EXPECT_EQ(colours(kRightRow, 16), "mmmmmddddmmmmmmm");
}

TEST_F(AlignedHighlightTest, ReflowedCommentMarksTheWordsMovedOut) {
    render("// the quick brown fox jumps over", "// quick brown fox jumps over the lazy");
    EXPECT_EQ(colours(kLeftRow, 40), std::string("mmmdddd") + std::string(33, 'm'));
    EXPECT_EQ(colours(kRightRow, 40), std::string(29, 'm') + std::string(9, 'd') + "mm");

    // Case folds as the comparison does.
    view.ignoreCase = 1;
    render("Quick Brown", "quick brown fox");
    EXPECT_EQ(colours(kRightRow, 16), std::string(11, 'm') + "ddddm");
}

// Lines whose changed middles are too large for the alignment table keep the
// position-by-position highlight; one just under the limit is aligned.
TEST_F(AlignedHighlightTest, LinesOverTheLimitFallBackToPositions) {
    MemoryConsole wide(320, 25);
    setConsole(&wide);
    auto differing = [&](int row, int count) {
        int n = 0;
        for (int c = 1; c <= count; ++c) {
            n += wide.attributeAt(row, c) == kDiffer ? 1 : 0;
        }
        return n;
    };
    auto pairs = [](const char* unit, int count) {
        std::string text;
        for (int k = 0; k < count; ++k) {
            text += unit;
        }
        return text;
    };
    // 302 characters a side that share no start or end: 303 x 303 cells.
    std::string longLeft = "<" + pairs("ab", 150) + ">";
    std::string longRight = "[" + pairs("ba", 150) + "]";
    ASSERT_GT(303 * 303, kAlignmentCells);
    render(longLeft, longRight);
    EXPECT_EQ(differing(kLeftRow, 302), 302);
    EXPECT_EQ(differing(kRightRow, 302), 302);

    std::string shortLeft = "<" + pairs("ab", 100) + ">";
    std::string shortRight = "[" + pairs("ba", 100) + "]";
    ASSERT_LT(203 * 203, kAlignmentCells);
    render(shortLeft, shortRight);
    EXPECT_LT(differing(kLeftRow, 202), 4);
    EXPECT_LT(differing(kRightRow, 202), 4);
    setConsole(&screen);
}

}  // namespace
