// The rows that the panes show, and what the rest of the program reads of
// them: how many there are, the line of each side that a row holds, whether
// its lines match, and where a line or a difference is.
//
// Rows are kept as runs: a run is a stretch of rows of one kind (left lines
// alone, right lines alone, pairs of equal lines, pairs of differing lines)
// that take the next lines of their sides in order. A row's lines are read
// from the line tables the rows were aligned from, so the rows cost memory in
// proportion to the differences, not to the lines. Every reader goes through
// a RowView.
#pragma once

#include <cstdint>

#include "compare/lines.h"
#include "platform/system/memory.h"

// The shared text of every absent side.
extern const uint8_t emptyText[2];

enum RowKind : uint32_t {
    kLeftAlone = 0,
    kRightAlone = 1,
    kPairedEqual = 2,
    kPairedDiffering = 3,
};

// Rows [firstRow, next run's firstRow): row firstRow + i holds left line
// firstLeft + i (unless the run is of right lines alone) and right line
// firstRight + i (unless it is of left lines alone). Line numbers here are
// indexes into the line tables, from 0.
struct RowRun {
    uint32_t firstRow;
    uint32_t firstLeft;
    uint32_t firstRight;
    uint32_t kind;  // RowKind
};

// The runs of an alignment, owned: `runCount` runs and one more that ends
// them, whose firstRow is the number of rows and whose firstLeft and
// firstRight are the line counts of the two sides.
class RowRuns {
  public:
    explicit operator bool() const { return static_cast<bool>(runs_); }
    void reset() { *this = RowRuns(); }

    uint32_t rowCount() const { return runs_ ? runs_[runCount_].firstRow : 0; }
    uint32_t runCount() const { return runCount_; }
    const RowRun* runs() const { return runs_.get(); }

  private:
    friend class RowWriter;

    Table<RowRun> runs_;
    uint32_t runCount_ = 0;
    uint32_t capacity_ = 0;
};

class RowView {
  public:
    RowView() = default;
    // The rows of `rows`, aligned from the lines `left` and `right` (no
    // rows: an empty view).
    RowView(const RowRuns& rows, const Lines& left, const Lines& right)
        : runs_(rows ? rows.runs() : nullptr),
          runCount_(rows ? rows.runCount() : 0),
          count_(rows.rowCount()),
          lines_{left, right} {}

    uint32_t count() const { return count_; }
    bool empty() const { return count_ == 0; }

    // The line of a side (0 left, 1 right) that row k (below count) holds:
    // emptyText, length 0 and line number 0 where it holds none.
    LineRecord line(uint32_t k, int side) const {
        uint32_t index = lineIndex(k, side);
        if (index == kNoLine) {
            return LineRecord{emptyText, 0, 0};
        }
        return lines_[side][index];
    }
    uint32_t lineNumber(uint32_t k, int side) const {
        uint32_t index = lineIndex(k, side);
        return index == kNoLine ? 0 : lines_[side].lineNumber(index);
    }
    bool has(uint32_t k, int side) const { return lineIndex(k, side) != kNoLine; }

    // Whether row k holds two lines that the line test found equal; false
    // past the last row.
    bool matches(uint32_t k) const { return k < count_ && runs_[runOf(k)].kind == kPairedEqual; }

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

    // The runs, for readers that go through stretches of rows at once.
    uint32_t runCount() const { return runCount_; }
    const RowRun& run(uint32_t r) const { return runs_[r]; }
    // The run that holds row k (below count).
    uint32_t runOf(uint32_t k) const;

  private:
    static constexpr uint32_t kNoLine = 0xFFFFFFFFu;

    uint32_t firstMatchingFrom(uint32_t t) const;
    uint32_t firstDifferingAfter(uint32_t t) const;
    uint32_t lastMatchingUpTo(uint32_t t) const;
    uint32_t lastDifferingBefore(uint32_t t) const;

    // The index in its side's table of the line row k holds, or kNoLine.
    uint32_t lineIndex(uint32_t k, int side) const {
        const RowRun& r = runs_[runOf(k)];
        uint32_t alone = side == 0 ? kRightAlone : kLeftAlone;
        if (r.kind == alone) {
            return kNoLine;
        }
        return (side == 0 ? r.firstLeft : r.firstRight) + (k - r.firstRow);
    }

    const RowRun* runs_ = nullptr;
    uint32_t runCount_ = 0;
    uint32_t count_ = 0;
    Lines lines_[2];
    // The run found last: readers mostly ask for rows near the one before.
    mutable uint32_t lastRun_ = 0;
};
