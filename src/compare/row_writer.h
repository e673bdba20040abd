// Writing the rows of an alignment. An alignment method decides which lines
// go into which rows; the RowWriter writes them, in file order, into the row
// table that allocateRows made, and keeps the alignment's memory low on the
// way: it backs the row table with memory ahead of the rows written, and,
// when the line tables are not needed afterwards, gives back the memory of
// the lines it has written.
//
// A method calls, in file order, any sequence of
//   leftAlone(n)       the next n left lines, each in a row of its own
//   rightAlone(n)      the next n right lines, each in a row of its own
//   paired(n, match)   n rows, each pairing the next left and right line
// until every line of both tables is in a row, then finish(), which writes
// the terminator and returns the number of rows. The rows then hold every
// line of both tables in order (linesOfRows relies on it).
//
// With freeing lines, the records of the lines written are given back (2 MiB
// at a time): the method must not read a line of either table before
// leftWritten() and rightWritten() after a step, and the tables must be freed
// unread afterwards.
#pragma once

#include <cstddef>
#include <cstdint>

#include "compare/align.h"
#include "compare/lines.h"
#include "platform/system/memory.h"

// Gives back the memory of a table that is read once from its start, 2 MiB
// at a time (a huge page of the large tables) behind the reading.
class PassedMemory {
  public:
    explicit PassedMemory(const void* table) : base_(static_cast<const uint8_t*>(table)) {}

    // Everything before byte `offset` is read for the last time.
    void passTo(uint64_t offset) {
        uint64_t upTo = offset & ~(kStep - 1);
        if (base_ != nullptr && upTo > freed_) {
            releasePages(base_ + freed_, base_ + upTo);
            freed_ = upTo;
        }
    }

  private:
    static constexpr uint64_t kStep = uint64_t{2} << 20;
    const uint8_t* base_;
    uint64_t freed_ = 0;
};

class RowWriter {
  public:
    // `rows` has room for leftCount + rightCount + 1 rows (allocateRows).
    RowWriter(const LineRecord* left, uint32_t leftCount, const LineRecord* right,
              uint32_t rightCount, AlignedRow* rows, bool freeingLines);
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    void leftAlone(uint32_t n) {
        if (n == 0) {
            return;
        }
        for (uint32_t end = left_ + n; left_ < end; ++left_) {
            AlignedRow& row = next();
            setLeft(row, lines_[0][left_]);
        }
        passed();
    }

    void rightAlone(uint32_t n) {
        if (n == 0) {
            return;
        }
        for (uint32_t end = right_ + n; right_ < end; ++right_) {
            AlignedRow& row = next();
            setRight(row, lines_[1][right_]);
        }
        passed();
    }

    // match: 1 when the lines are equal under the line test, else 0.
    void paired(uint32_t n, int match) {
        for (uint32_t end = left_ + n; left_ < end; ++left_, ++right_) {
            AlignedRow& row = next();
            setLeft(row, lines_[0][left_]);
            setRight(row, lines_[1][right_]);
            row.match = match;
        }
        passed();
    }

    // The lines of each side in rows so far.
    uint32_t leftWritten() const { return left_; }
    uint32_t rightWritten() const { return right_; }

    // Writes the terminator; returns the number of rows before it.
    uint32_t finish();

  private:
    AlignedRow& next() {
        AlignedRow& row = rows_[count_++];
        row = AlignedRow{emptyText, 0, 0, emptyText, 0, 0, 0};
        return row;
    }
    static void setLeft(AlignedRow& row, const LineRecord& line) {
        row.leftText = line.text;
        row.leftLength = line.length;
        row.leftLineNumber = line.lineNumber;
    }
    static void setRight(AlignedRow& row, const LineRecord& line) {
        row.rightText = line.text;
        row.rightLength = line.length;
        row.rightLineNumber = line.lineNumber;
    }
    // The lines written are read for the last time; the rows written are
    // filled.
    void passed() {
        leftPassed_.passTo(uint64_t{left_} * sizeof(LineRecord));
        rightPassed_.passTo(uint64_t{right_} * sizeof(LineRecord));
        rowsAhead_.reached(size_t{count_} * sizeof(AlignedRow));
    }
    static size_t sureBytes(uint32_t leftCount, uint32_t rightCount);

    const LineRecord* lines_[2];
    AlignedRow* rows_;
    uint32_t left_ = 0;
    uint32_t right_ = 0;
    uint32_t count_ = 0;
    PassedMemory leftPassed_;
    PassedMemory rightPassed_;
    PagesAhead rowsAhead_;
};
