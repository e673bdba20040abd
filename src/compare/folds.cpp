/*
 * Keeps the stretches of matching rows that a context view hides as folds sorted by first row,
 * together with a running total of the rows hidden before each fold. build makes the folds from
 * the runs of equal pairs. Every change to the folds ends in countHidden, because the line
 * arithmetic relies on those totals. linesBefore and rowOfLine convert between rows and shown
 * lines in both directions, by binary search over fold starts, with each fold counting as one
 * line. openAround splits a fold to show a hidden row.
 */
#include "compare/folds.h"

#include <algorithm>

void FoldMap::build(const RowView& rows, uint32_t context) {
    clear();
    uint32_t count = rows.count();
    // A run of equal pairs is a whole stretch of matching rows: the runs
    // beside it are of other kinds.
    for (uint32_t r = 0; r < rows.runCount(); ++r) {
        if (rows.run(r).kind != kPairedEqual) {
            continue;
        }
        uint32_t start = rows.run(r).firstRow;
        uint32_t k = rows.run(r + 1).firstRow;
        // Context stays only next to a difference.
        uint64_t first = start > 0 ? uint64_t{start} + context : start;
        uint64_t end = k < count ? (k > context ? k - context : 0) : k;
        if (end > first) {
            folds_.push_back({static_cast<uint32_t>(first), static_cast<uint32_t>(end - first)});
        }
    }
    countHidden();
}

void FoldMap::clear() {
    folds_.clear();
    hiddenBefore_.clear();
}

// Prefix sums: hiddenBefore_[i] is the number of rows hidden by folds 0 to i-1, so it must be
// rebuilt after any change to folds_.
void FoldMap::countHidden() {
    hiddenBefore_.resize(folds_.size());
    uint64_t hidden = 0;
    for (size_t i = 0; i < folds_.size(); ++i) {
        hiddenBefore_[i] = hidden;
        hidden += folds_[i].count;
    }
}

size_t FoldMap::foldAfter(uint32_t row) const {
    auto it = std::upper_bound(folds_.begin(), folds_.end(), row,
                               [](uint32_t r, const Fold& f) { return r < f.first; });
    return static_cast<size_t>(it - folds_.begin());
}

const Fold* FoldMap::foldOf(uint32_t row) const {
    size_t i = foldAfter(row);
    if (i == 0) {
        return nullptr;
    }
    const Fold& f = folds_[i - 1];
    return row - f.first < f.count ? &f : nullptr;
}

uint64_t FoldMap::linesBefore(uint32_t row) const {
    size_t i = foldAfter(row);
    if (i == 0) {
        return row;
    }
    const Fold& f = folds_[i - 1];
    if (row - f.first < f.count) {
        // A hidden row: the fold's line stands where its first row would.
        return f.first - hiddenBefore_[i - 1] + (i - 1);
    }
    // The rows before this one, less the rows hidden so far, plus one line for each fold passed.
    // With the single fold {13, 14}, row 27 gives 27 - 14 + 1 = 14.
    return row - (hiddenBefore_[i - 1] + f.count) + i;
}

uint64_t FoldMap::lineCount(uint32_t rowCount) const {
    return linesBefore(rowCount);
}

uint32_t FoldMap::rowOfLine(uint64_t index, uint32_t rowCount) const {
    // The folds whose line comes before the index: fold i's line is at
    // f.first - hiddenBefore_[i] + i.
    size_t low = 0;
    size_t high = folds_.size();
    while (low < high) {
        size_t mid = low + (high - low) / 2;
        uint64_t line = folds_[mid].first - hiddenBefore_[mid] + mid;
        if (line <= index) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    if (low == 0) {
        return index < rowCount ? static_cast<uint32_t>(index) : rowCount;
    }
    const Fold& f = folds_[low - 1];
    uint64_t foldLine = f.first - hiddenBefore_[low - 1] + (low - 1);
    if (index == foldLine) {
        return f.first;
    }
    // The index lies among the shown rows after this fold. With the fold {13, 14}, index 14 maps
    // to row 27.
    uint64_t row = uint64_t{f.first} + f.count + (index - foldLine - 1);
    return row < rowCount ? static_cast<uint32_t>(row) : rowCount;
}

void FoldMap::openAround(uint32_t row, uint32_t context) {
    const Fold* fold = foldOf(row);
    if (fold == nullptr) {
        return;
    }
    size_t i = static_cast<size_t>(fold - folds_.data());
    Fold f = *fold;
    uint64_t end = uint64_t{f.first} + f.count;
    uint64_t openFirst = row > f.first + context ? row - context : f.first;
    uint64_t openEnd = std::min(end, uint64_t{row} + context + 1);
    // The parts keep the rows before and after the opened window. For the fold {13, 14}, row 20
    // and context 3, they are {13, 4} and {24, 3}, which shows rows 17 to 23.
    Fold parts[2] = {{f.first, static_cast<uint32_t>(openFirst - f.first)},
                     {static_cast<uint32_t>(openEnd), static_cast<uint32_t>(end - openEnd)}};
    folds_.erase(folds_.begin() + static_cast<std::ptrdiff_t>(i));
    for (const Fold& part : parts) {
        if (part.count > 0) {
            // Inserting at the advancing index keeps folds_ sorted by first row.
            folds_.insert(folds_.begin() + static_cast<std::ptrdiff_t>(i), part);
            ++i;
        }
    }
    countHidden();
}
