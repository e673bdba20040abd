/*
 * Builds the line tables a test aligns and checks what an alignment writes. LinePair turns two
 * texts into bytes of the chosen kind and splits them with the options that kind needs;
 * describeRows and rowsOf convert between row tables and the notation "P 1/1 =, R 2, L 3";
 * alignedRows runs alignLines, checks the result with expectRowInvariants and describes it. The
 * invariant check walks the rows with one cursor per table, so it also proves that rows take lines
 * in order.
 */
#include "compare/align_support.h"

#include <gtest/gtest.h>

#include <sstream>

#include "compare/encoding.h"
#include "compare/equality.h"
#include "compare/row_writer.h"
#include "support/test_files.h"

namespace {

std::vector<uint8_t> bytesOf(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace

LinePair::LinePair(const std::string& left, const std::string& right, TextKind kind,
                   int32_t recordLength, AlignOptions options, bool suppressBlankLines)
    : options_(options) {
    // 8-bit lines unless the kind says otherwise.
    int32_t mode = kSplit8Bit;
    if (kind == TextKind::utf16) {
        // The texts arrive as UTF-8 and are stored as UTF-16 bytes; the encoding flags mark both
        // sides as UTF-16.
        leftBytes_ = bytesOf(utf16Bytes(left));
        rightBytes_ = bytesOf(utf16Bytes(right));
        encodingFlags_ = leftUtf16 | rightUtf16;
        mode = kSplitUtf16;
    } else {
        leftBytes_ = bytesOf(left);
        rightBytes_ = bytesOf(right);
    }
    options_.lineTest.wide = kind == TextKind::utf16;
    options_.hexRecords = kind == TextKind::hex;
    // Hex records: no compression and no blank-line suppression whatever the caller asked; the
    // record length reaches the split as a negative mode, e.g. -4 for four-byte records.
    if (kind == TextKind::hex) {
        options_.lineTest.compress = false;
        suppressBlankLines = false;
        mode = -recordLength;
    }
    SplitOptions split{mode, suppressBlankLines};
    // The tables point into leftBytes_ and rightBytes_, so those are filled first and left alone
    // afterwards.
    left_ = splitLines(leftBytes_.data(), static_cast<uint32_t>(leftBytes_.size()), split);
    right_ = splitLines(rightBytes_.data(), static_cast<uint32_t>(rightBytes_.size()), split);
}

std::string linesOf(const std::string& words) {
    std::istringstream in(words);
    std::string text;
    std::string word;
    // Any white space separates words, so "" or blanks alone give an empty text; each word gets
    // its own "\n", the last one included.
    while (in >> word) {
        text += word + "\n";
    }
    return text;
}

std::string describeRows(const RowView& rows) {
    std::string out;
    for (uint32_t k = 0; k < rows.count(); ++k) {
        if (!out.empty()) {
            out += ", ";
        }
        uint32_t left = rows.lineNumber(k, 0);
        uint32_t right = rows.lineNumber(k, 1);
        // Line number 0 marks a missing side: right 0 gives a left-only row, left 0 a right-only
        // one.
        if (right == 0) {
            out += "L " + std::to_string(left);
        } else if (left == 0) {
            out += "R " + std::to_string(right);
        } else {
            out += "P " + std::to_string(left) + "/" + std::to_string(right) +
                   (rows.matches(k) ? " =" : "");
        }
    }
    return out;
}

void rowsOf(const std::string& notation, const Lines& left, const Lines& right, RowRuns& rows) {
    uint32_t leftCount = left.count();
    uint32_t rightCount = right.count();
    RowWriter writer(rows);
    std::istringstream in(notation);
    std::string item;
    // Items are split at commas; >> skips the blank after each comma, and the third word stays
    // empty unless the pair matches.
    while (std::getline(in, item, ',')) {
        std::istringstream words(item);
        std::string kind;
        std::string numbers;
        std::string equal;
        words >> kind >> numbers >> equal;
        // The writer's counts index the next unwritten line of each side, so the notation's
        // numbers must be those lines' numbers; after suppressed blank lines they can jump, e.g.
        // "P 4/2".
        uint32_t l = writer.leftWritten();
        uint32_t r = writer.rightWritten();
        if (kind == "L" && l < leftCount) {
            EXPECT_EQ(numbers, std::to_string(left[l].lineNumber)) << item;
            writer.leftAlone(1);
        } else if (kind == "R" && r < rightCount) {
            EXPECT_EQ(numbers, std::to_string(right[r].lineNumber)) << item;
            writer.rightAlone(1);
        } else if (kind == "P" && l < leftCount && r < rightCount) {
            EXPECT_EQ(numbers, std::to_string(left[l].lineNumber) + "/" +
                                   std::to_string(right[r].lineNumber))
                << item;
            writer.paired(1, equal == "=" ? 1 : 0);
        } else {
            // An unknown kind, or a row past the end of a table, writes nothing and fails the
            // test.
            ADD_FAILURE() << "no row for '" << item << "'";
        }
    }
    // The notation must use up both tables before the writer is finished.
    EXPECT_EQ(writer.leftWritten(), leftCount) << notation;
    EXPECT_EQ(writer.rightWritten(), rightCount) << notation;
    EXPECT_TRUE(writer.finish());
}

std::string alignedRows(const LinePair& pair) {
    return alignedRows(pair, pair.alignOptions());
}

std::string alignedRows(const LinePair& pair, const AlignOptions& options) {
    RowRuns rows;
    if (!alignLines(pair.left(), pair.right(), options, rows)) {
        ADD_FAILURE() << "alignLines failed";
        // "(failed)" never equals a notation, so the caller's comparison fails as well.
        return "(failed)";
    }
    expectRowInvariants(options.lineTest, pair.left(), pair.right(), rows);
    return describeRows(RowView(rows, pair.left(), pair.right()));
}

void expectRowInvariants(const LineTestOptions& lineTest, const Lines& left, const Lines& right,
                         const RowRuns& rows) {
    // A failed table leaves nothing to check, so this ends the function.
    ASSERT_TRUE(rows);
    uint32_t leftCount = left.count();
    uint32_t rightCount = right.count();
    RowView view(rows, left, right);
    uint32_t count = view.count();
    // Each row takes at least one line, so there are never more rows than lines.
    EXPECT_LE(count, leftCount + rightCount);
    uint32_t l = 0;
    uint32_t r = 0;
    for (uint32_t k = 0; k < count; ++k) {
        bool hasLeft = view.has(k, 0);
        bool hasRight = view.has(k, 1);
        ASSERT_TRUE(hasLeft || hasRight) << "row " << k << " has no side";
        for (int side = 0; side < 2; ++side) {
            LineRecord shown = view.line(k, side);
            // l and r are the next unused line of each table; a present side must show exactly
            // that line.
            uint32_t& next = side == 0 ? l : r;
            const Lines& lines = side == 0 ? left : right;
            if (side == 0 ? hasLeft : hasRight) {
                ASSERT_LT(next, lines.count()) << "row " << k;
                LineRecord expected = lines[next];
                EXPECT_EQ(shown.text, expected.text) << "row " << k;
                EXPECT_EQ(shown.length, expected.length) << "row " << k;
                EXPECT_EQ(shown.lineNumber, expected.lineNumber) << "row " << k;
                EXPECT_EQ(view.lineNumber(k, side), expected.lineNumber) << "row " << k;
                ++next;
            } else {
                EXPECT_EQ(shown.text, emptyText) << "row " << k;
                EXPECT_EQ(shown.length, 0u) << "row " << k;
                EXPECT_EQ(shown.lineNumber, 0u) << "row " << k;
            }
        }
        // l and r were just advanced, so l - 1 and r - 1 are the row's lines; the && skips them
        // for a one-sided row, where a cursor may still be 0.
        bool expected =
            hasLeft && hasRight && linesEqualWith(lineTest, left[l - 1], right[r - 1]) != 0;
        EXPECT_EQ(view.matches(k), expected) << "row " << k;
    }
    EXPECT_EQ(l, leftCount) << "left lines missing from the rows";
    EXPECT_EQ(r, rightCount) << "right lines missing from the rows";
    const RowRun* runs = rows.runs();
    // runs holds runCount + 1 entries, the last closing the table; runs[i + 1] reaches it for the
    // final run, so every run is checked for at least one row.
    for (uint32_t i = 0; i < rows.runCount(); ++i) {
        EXPECT_LT(runs[i].firstRow, runs[i + 1].firstRow) << "empty run " << i;
        if (i > 0) {
            EXPECT_NE(runs[i].kind, runs[i - 1].kind) << "runs " << i - 1 << " and " << i;
        }
    }
    // The closing entry holds the row count and both line counts.
    const RowRun& end = runs[rows.runCount()];
    EXPECT_EQ(end.firstRow, count);
    EXPECT_EQ(end.firstLeft, leftCount);
    EXPECT_EQ(end.firstRight, rightCount);
}
