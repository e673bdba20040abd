/*
 * Writes an alignment's rows as runs into a RowRuns table that grows by doubling. close() appends
 * the open run, and finish() then stores one closing run at the total row, left and right counts,
 * without counting it. reserve() keeps room for that extra slot.
 */
#include "compare/row_writer.h"

#include <cstring>

RowWriter::RowWriter(RowRuns& rows) : rows_(rows) {
    rows_.reset();
}

bool RowWriter::reserve() {
    if (failed_) {
        return false;
    }
    // One run more and the one that ends them.
    if (rows_.runs_ && rows_.runCount_ + 1 < rows_.capacity_) {
        return true;
    }
    // Capacity goes 0 → 64 → 128 → 256, capped at 0xFFFFFFFF.
    uint64_t capacity = rows_.capacity_ == 0 ? 64 : uint64_t{rows_.capacity_} * 2;
    if (capacity > 0xFFFFFFFFu) {
        capacity = 0xFFFFFFFFu;
    }
    Table<RowRun> grown = allocateRecords<RowRun>(capacity);
    if (!grown || capacity <= uint64_t{rows_.runCount_} + 1) {
        failed_ = true;
        rows_.reset();
        return false;
    }
    if (rows_.runCount_ > 0) {
        std::memcpy(grown.get(), rows_.runs_.get(), size_t{rows_.runCount_} * sizeof(RowRun));
    }
    rows_.runs_ = std::move(grown);
    rows_.capacity_ = static_cast<uint32_t>(capacity);
    return true;
}

void RowWriter::close() {
    if (!open_) {
        return;
    }
    open_ = false;
    if (reserve()) {
        rows_.runs_[rows_.runCount_++] = RowRun{runFirstRow_, runFirstLeft_, runFirstRight_, kind_};
    }
    // Advances even when the run could not be written, so positions stay counted after failure.
    row_ += rowsInRun_;
}

bool RowWriter::finish() {
    close();
    if (!reserve()) {
        return false;
    }
    rows_.runs_[rows_.runCount_] = RowRun{row_, left_, right_, kPairedEqual};
    return true;
}
