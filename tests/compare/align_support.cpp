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
    int32_t mode = kSplit8Bit;
    if (kind == TextKind::utf16) {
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
    if (kind == TextKind::hex) {
        options_.lineTest.compress = false;
        suppressBlankLines = false;
        mode = -recordLength;
    }
    SplitOptions split{mode, suppressBlankLines};
    left_ = splitLines(leftBytes_.data(), static_cast<uint32_t>(leftBytes_.size()), split);
    right_ = splitLines(rightBytes_.data(), static_cast<uint32_t>(rightBytes_.size()), split);
}

std::string linesOf(const std::string& words) {
    std::istringstream in(words);
    std::string text;
    std::string word;
    while (in >> word) {
        text += word + "\n";
    }
    return text;
}

std::string describeRows(const AlignedRow* rows, uint32_t count) {
    std::string out;
    for (uint32_t k = 0; k < count; ++k) {
        const AlignedRow& row = rows[k];
        if (!out.empty()) {
            out += ", ";
        }
        if (row.rightLineNumber == 0) {
            out += "L " + std::to_string(row.leftLineNumber);
        } else if (row.leftLineNumber == 0) {
            out += "R " + std::to_string(row.rightLineNumber);
        } else {
            out += "P " + std::to_string(row.leftLineNumber) + "/" +
                   std::to_string(row.rightLineNumber) + (row.match ? " =" : "");
        }
    }
    return out;
}

Table<AlignedRow> rowsOf(const std::string& notation, const LineRecord* left,
                         const LineRecord* right, uint32_t& count) {
    uint32_t leftCount = countRecords(left);
    uint32_t rightCount = countRecords(right);
    Table<AlignedRow> rows = allocateRows(leftCount, rightCount);
    RowWriter writer(left, leftCount, right, rightCount, rows.get(), false);
    std::istringstream in(notation);
    std::string item;
    while (std::getline(in, item, ',')) {
        std::istringstream words(item);
        std::string kind;
        std::string numbers;
        std::string equal;
        words >> kind >> numbers >> equal;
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
            ADD_FAILURE() << "no row for '" << item << "'";
        }
    }
    EXPECT_EQ(writer.leftWritten(), leftCount) << notation;
    EXPECT_EQ(writer.rightWritten(), rightCount) << notation;
    count = writer.finish();
    return rows;
}

std::string alignedRows(const LinePair& pair) {
    return alignedRows(pair, pair.alignOptions());
}

std::string alignedRows(const LinePair& pair, const AlignOptions& options) {
    uint32_t count = 12345;
    Table<AlignedRow> rows = alignLines(pair.left(), pair.right(), options, count);
    if (!rows) {
        ADD_FAILURE() << "alignLines failed";
        return "(failed)";
    }
    expectRowInvariants(options.lineTest, pair.left(), pair.right(), rows.get(), count);
    return describeRows(rows.get(), count);
}

void expectRowInvariants(const LineTestOptions& lineTest, const LineRecord* left,
                         const LineRecord* right, const AlignedRow* rows, uint32_t count) {
    uint32_t leftCount = countRecords(left);
    uint32_t rightCount = countRecords(right);
    EXPECT_LE(count, leftCount + rightCount);
    uint32_t l = 0;
    uint32_t r = 0;
    for (uint32_t k = 0; k < count; ++k) {
        const AlignedRow& row = rows[k];
        bool hasLeft = row.leftLineNumber != 0;
        bool hasRight = row.rightLineNumber != 0;
        ASSERT_TRUE(hasLeft || hasRight) << "row " << k << " has no side";
        if (hasLeft) {
            ASSERT_LT(l, leftCount) << "row " << k;
            EXPECT_EQ(row.leftText, left[l].text) << "row " << k;
            EXPECT_EQ(row.leftLength, left[l].length) << "row " << k;
            EXPECT_EQ(row.leftLineNumber, left[l].lineNumber) << "row " << k;
            ++l;
        } else {
            EXPECT_EQ(row.leftText, emptyText) << "row " << k;
            EXPECT_EQ(row.leftLength, 0u) << "row " << k;
        }
        if (hasRight) {
            ASSERT_LT(r, rightCount) << "row " << k;
            EXPECT_EQ(row.rightText, right[r].text) << "row " << k;
            EXPECT_EQ(row.rightLength, right[r].length) << "row " << k;
            EXPECT_EQ(row.rightLineNumber, right[r].lineNumber) << "row " << k;
            ++r;
        } else {
            EXPECT_EQ(row.rightText, emptyText) << "row " << k;
            EXPECT_EQ(row.rightLength, 0u) << "row " << k;
        }
        int expected =
            hasLeft && hasRight ? linesEqualWith(lineTest, left[l - 1], right[r - 1]) : 0;
        EXPECT_EQ(row.match, expected) << "row " << k;
    }
    EXPECT_EQ(l, leftCount) << "left lines missing from the rows";
    EXPECT_EQ(r, rightCount) << "right lines missing from the rows";
    const AlignedRow& end = rows[count];
    EXPECT_TRUE(end.leftText == nullptr && end.leftLength == 0 && end.leftLineNumber == 0 &&
                end.rightText == nullptr && end.rightLength == 0 && end.rightLineNumber == 0 &&
                end.match == 0)
        << "terminator not all zero";
}
