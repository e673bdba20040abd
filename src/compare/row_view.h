// What the rest of the program reads of the aligned rows: how many there are,
// the line of each side that a row holds, whether its lines match, and where
// a line or a difference is. Every reader goes through this view, so that
// the rows may take another form behind it.
#pragma once

#include <cstdint>

#include "compare/align.h"
#include "compare/lines.h"

class RowView {
  public:
    RowView() = default;
    // The `count` rows of a table that alignLines made (null: no rows).
    RowView(const AlignedRow* rows, uint32_t count)
        : rows_(rows), count_(rows != nullptr ? count : 0) {}

    uint32_t count() const { return count_; }
    bool empty() const { return count_ == 0; }

    // The line of a side (0 left, 1 right) that row k (below count) holds:
    // emptyText, length 0 and line number 0 where it holds none.
    LineRecord line(uint32_t k, int side) const {
        const AlignedRow& row = rows_[k];
        return side == 0 ? LineRecord{row.leftText, row.leftLength, row.leftLineNumber}
                         : LineRecord{row.rightText, row.rightLength, row.rightLineNumber};
    }
    uint32_t lineNumber(uint32_t k, int side) const {
        return side == 0 ? rows_[k].leftLineNumber : rows_[k].rightLineNumber;
    }
    bool has(uint32_t k, int side) const { return lineNumber(k, side) != 0; }

    // Whether row k holds two lines that the line test found equal; false
    // past the last row.
    bool matches(uint32_t k) const { return k < count_ && rows_[k].match != 0; }

    // The first row that holds line `lineNumber` (from 1) of a side or a
    // later line of it; count() when the side has no such line.
    uint32_t rowOfLine(int side, uint64_t lineNumber) const;

    // The first row of the next difference below row `from`, past the rows
    // of the difference `from` is in: the first row not matching after a
    // matching one. `limit` (the last row a scroll can reach) when there is
    // none before it; `from` itself when it is at or past the limit.
    uint32_t nextDifference(uint32_t from, uint32_t limit) const;
    // The last row of the previous difference above row `from`, past the
    // rows of the difference `from` is in; 0 when there is none.
    uint32_t previousDifference(uint32_t from) const;

    // The largest line number of either side.
    uint32_t largestLineNumber() const;

  private:
    const AlignedRow* rows_ = nullptr;
    uint32_t count_ = 0;
};
