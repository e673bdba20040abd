// Writing the rows of an alignment. An alignment method decides which lines
// go into which rows; the RowWriter writes them, in file order, as runs
// (compare/row_view.h): consecutive steps of one kind make one run.
//
// A method calls, in file order, any sequence of
//   leftAlone(n)       the next n left lines, each in a row of its own
//   rightAlone(n)      the next n right lines, each in a row of its own
//   paired(n, match)   n rows, each pairing the next left and right line
// until every line of both tables is in a row, then finish(), which ends the
// runs. The rows then hold every line of both tables in order.
//
// The runs grow as they are written; when memory runs out the writer keeps
// count of the lines but writes nothing more, and finish() says so.
#pragma once

#include <cstddef>
#include <cstdint>

#include "compare/row_view.h"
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
    // Writes into `rows` (emptied first).
    explicit RowWriter(RowRuns& rows);
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    void leftAlone(uint32_t n) {
        add(kLeftAlone, n);
        left_ += n;
    }
    void rightAlone(uint32_t n) {
        add(kRightAlone, n);
        right_ += n;
    }
    // match: 1 when the lines are equal under the line test, else 0.
    void paired(uint32_t n, int match) {
        add(match != 0 ? kPairedEqual : kPairedDiffering, n);
        left_ += n;
        right_ += n;
    }

    // The lines of each side in rows so far.
    uint32_t leftWritten() const { return left_; }
    uint32_t rightWritten() const { return right_; }

    // Ends the runs; false when memory ran out on the way (the rows are then
    // empty).
    bool finish();

  private:
    void add(uint32_t kind, uint32_t n) {
        if (n == 0) {
            return;
        }
        if (open_ && kind == kind_) {
            rowsInRun_ += n;
            return;
        }
        close();
        open_ = true;
        kind_ = kind;
        runFirstRow_ = row_;
        runFirstLeft_ = left_;
        runFirstRight_ = right_;
        rowsInRun_ = n;
    }
    // Writes the open run.
    void close();
    // Room for one more run; false when memory ran out.
    bool reserve();

    RowRuns& rows_;
    uint32_t left_ = 0;
    uint32_t right_ = 0;
    uint32_t row_ = 0;  // rows in closed runs
    bool open_ = false;
    uint32_t kind_ = 0;
    uint32_t runFirstRow_ = 0;
    uint32_t runFirstLeft_ = 0;
    uint32_t runFirstRight_ = 0;
    uint32_t rowsInRun_ = 0;
    bool failed_ = false;
};
