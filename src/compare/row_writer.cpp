#include "compare/row_writer.h"

#include <cstring>

namespace {

// The row table's memory is made present this far ahead of the rows written,
// on the second core, when the sure part of the table is at least
// kRowsAheadFrom bytes. The distance keeps the rows from outgrowing the line
// tables that the alignment gives back as it goes.
constexpr size_t kRowsAheadFrom = size_t{16} << 20;
constexpr size_t kRowsAhead = size_t{16} << 20;

}  // namespace

size_t RowWriter::sureBytes(uint32_t leftCount, uint32_t rightCount) {
    // Every line is in one row, so the rows of the larger file are sure to be
    // written.
    uint64_t sureRows = leftCount > rightCount ? leftCount : rightCount;
    return sureRows * sizeof(AlignedRow);
}

RowWriter::RowWriter(const LineRecord* left, uint32_t leftCount, const LineRecord* right,
                     uint32_t rightCount, AlignedRow* rows, bool freeingLines)
    : lines_{left, right},
      rows_(rows),
      leftPassed_(freeingLines ? left : nullptr),
      rightPassed_(freeingLines ? right : nullptr),
      // Small tables are not worth a thread.
      rowsAhead_(sureBytes(leftCount, rightCount) >= kRowsAheadFrom ? rows : nullptr,
                 sureBytes(leftCount, rightCount), kRowsAhead) {}

uint32_t RowWriter::finish() {
    std::memset(&rows_[count_], 0, sizeof(AlignedRow));
    return count_;
}
