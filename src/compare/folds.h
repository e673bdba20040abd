// The stretches of identical rows that a view of the changes with context
// hides: each one shows as a single fold line. Made from the runs of equal
// pairs in one pass; every question after that is a binary search, so that
// moving through millions of rows never walks them.
#pragma once

#include <cstdint>
#include <vector>

#include "compare/row_view.h"

// Rows [first, first + count) hidden behind one fold line.
struct Fold {
    uint32_t first;
    uint32_t count;
};

class FoldMap {
  public:
    // Hides, in each stretch of matching rows, all but `context` rows next
    // to each difference around it: a stretch between two differences longer
    // than twice the context, one at the start or the end of the rows longer
    // than the context (with no difference at all, the whole stretch).
    void build(const RowView& rows, uint32_t context);
    void clear();

    bool empty() const { return folds_.empty(); }
    const std::vector<Fold>& folds() const { return folds_; }

    // The fold that hides the row, or null.
    const Fold* foldOf(uint32_t row) const;
    // The lines shown before the line of the row (a fold's line for a
    // hidden row): rows shown and fold lines.
    uint64_t linesBefore(uint32_t row) const;
    // The lines shown for `rowCount` rows.
    uint64_t lineCount(uint32_t rowCount) const;
    // The first row of the line shown at `index` (the fold's first row for a
    // fold line); `rowCount` past the last one.
    uint32_t rowOfLine(uint64_t index, uint32_t rowCount) const;

    // Shows the row that a fold hides, with `context` rows either side:
    // the fold gives up those rows, and parts of it too short to hide a row
    // go. Nothing when the row is not hidden.
    void openAround(uint32_t row, uint32_t context);

  private:
    // The index of the first fold that starts after the row.
    size_t foldAfter(uint32_t row) const;
    void countHidden();

    std::vector<Fold> folds_;
    std::vector<uint64_t> hiddenBefore_;  // rows hidden by the folds before each one
};
