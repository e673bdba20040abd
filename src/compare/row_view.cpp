#include "compare/row_view.h"

const uint8_t emptyText[2] = {0, 0};

uint32_t RowView::runOf(uint32_t k) const {
    uint32_t r = lastRun_;
    if (r < runCount_ && runs_[r].firstRow <= k) {
        // The same run or one of the next two: a reader going down the rows.
        for (uint32_t step = 0; step < 3 && r < runCount_; ++step, ++r) {
            if (k < runs_[r + 1].firstRow) {
                lastRun_ = r;
                return r;
            }
        }
    }
    // The last run that starts at or before row k.
    uint32_t low = 0;
    uint32_t high = runCount_;
    while (high - low > 1) {
        uint32_t mid = low + (high - low) / 2;
        if (runs_[mid].firstRow <= k) {
            low = mid;
        } else {
            high = mid;
        }
    }
    lastRun_ = low;
    return low;
}

uint32_t RowView::rowOfLine(int side, uint64_t lineNumber) const {
    uint32_t index = lines_[side].indexOfNumber(lineNumber);
    if (index >= lines_[side].count()) {
        return count_;
    }
    // The runs that hold lines of the side take them in order: the last run
    // holding one, starting at or before `index`, holds it.
    auto firstOf = [side](const RowRun& r) { return side == 0 ? r.firstLeft : r.firstRight; };
    uint32_t alone = side == 0 ? kRightAlone : kLeftAlone;
    uint32_t low = 0;
    uint32_t high = runCount_;
    while (high - low > 1) {
        uint32_t mid = low + (high - low) / 2;
        if (firstOf(runs_[mid]) <= index) {
            low = mid;
        } else {
            high = mid;
        }
    }
    // Runs of the other side alone take none of the side's lines; the one
    // holding the line is at or before `low`.
    while (low > 0 && (runs_[low].kind == alone || firstOf(runs_[low]) > index)) {
        --low;
    }
    while (runs_[low].kind == alone ||
           index - firstOf(runs_[low]) >= runs_[low + 1].firstRow - runs_[low].firstRow) {
        ++low;  // cannot pass the last run: the line is in some run
    }
    return runs_[low].firstRow + (index - firstOf(runs_[low]));
}

namespace {

constexpr uint32_t kNoRow = 0xFFFFFFFFu;

}  // namespace

// The first matching row at or after row t; kNoRow when there is none.
uint32_t RowView::firstMatchingFrom(uint32_t t) const {
    if (t >= count_) {
        return kNoRow;
    }
    uint32_t r = runOf(t);
    if (runs_[r].kind == kPairedEqual) {
        return t;
    }
    for (++r; r < runCount_; ++r) {
        if (runs_[r].kind == kPairedEqual) {
            return runs_[r].firstRow;
        }
    }
    return kNoRow;
}

// The first row after row t that does not match; rows past the last one
// match nothing.
uint32_t RowView::firstDifferingAfter(uint32_t t) const {
    uint32_t k = t + 1;
    if (k >= count_) {
        return k;
    }
    uint32_t r = runOf(k);
    if (runs_[r].kind != kPairedEqual) {
        return k;
    }
    for (++r; r < runCount_; ++r) {
        if (runs_[r].kind != kPairedEqual) {
            return runs_[r].firstRow;
        }
    }
    return count_;
}

uint32_t RowView::nextDifference(uint32_t from, uint32_t limit) const {
    if (from >= limit) {
        return from;
    }
    // Past the differing rows `from` is in, stopping a row short of the
    // limit; then the first differing row after that.
    uint32_t matching = firstMatchingFrom(from);
    uint32_t t = matching < limit - 1 ? matching : limit - 1;
    uint32_t next = firstDifferingAfter(t);
    return next < limit ? next : limit;
}

// The last matching row at or before row t; kNoRow when there is none.
uint32_t RowView::lastMatchingUpTo(uint32_t t) const {
    if (count_ == 0) {
        return kNoRow;
    }
    if (t >= count_) {
        t = count_ - 1;
    }
    uint32_t r = runOf(t);
    if (runs_[r].kind == kPairedEqual) {
        return t;
    }
    while (r-- > 0) {
        if (runs_[r].kind == kPairedEqual) {
            return runs_[r + 1].firstRow - 1;
        }
    }
    return kNoRow;
}

// The last row before row t that does not match; kNoRow when there is none.
uint32_t RowView::lastDifferingBefore(uint32_t t) const {
    if (t == 0) {
        return kNoRow;
    }
    uint32_t k = t - 1;
    if (k >= count_) {
        return k;
    }
    uint32_t r = runOf(k);
    if (runs_[r].kind != kPairedEqual) {
        return k;
    }
    while (r-- > 0) {
        if (runs_[r].kind != kPairedEqual) {
            return runs_[r + 1].firstRow - 1;
        }
    }
    return kNoRow;
}

uint32_t RowView::previousDifference(uint32_t from) const {
    if (from == 0) {
        return 0;
    }
    // Back over the differing rows `from` is in, stopping at row 1; then the
    // last differing row above that, or row 0.
    uint32_t matching = lastMatchingUpTo(from);
    uint32_t t = matching != kNoRow && matching >= 1 ? matching : 1;
    uint32_t previous = lastDifferingBefore(t);
    return previous != kNoRow && previous >= 1 ? previous : 0;
}

uint32_t RowView::largestLineNumber() const {
    // Line numbers grow down each side, so the largest of a side is that of
    // its last line.
    uint32_t largest = 0;
    if (count_ == 0) {
        return 0;
    }
    for (const Lines& lines : lines_) {
        if (lines.count() > 0 && lines.lineNumber(lines.count() - 1) > largest) {
            largest = lines.lineNumber(lines.count() - 1);
        }
    }
    return largest;
}
