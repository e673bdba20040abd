#include "compare/row_view.h"

uint32_t RowView::rowOfLine(int side, uint64_t lineNumber) const {
    // The side's line numbers rise from row to row where it has a line; a
    // probe that meets a row without one looks at the next row that has one.
    uint32_t low = 0;
    uint32_t high = count_;
    while (low < high) {
        uint32_t mid = low + (high - low) / 2;
        uint32_t probe = mid;
        while (probe < high && !has(probe, side)) {
            ++probe;
        }
        if (probe == high) {
            high = mid;
        } else if (this->lineNumber(probe, side) < lineNumber) {
            low = probe + 1;
        } else {
            high = mid;
        }
    }
    while (low < count_ && !has(low, side)) {
        ++low;
    }
    return low;
}

uint32_t RowView::nextDifference(uint32_t from, uint32_t limit) const {
    uint32_t t = from;
    if (t >= limit) {
        return from;
    }
    while (t + 1 < limit && !matches(t)) {
        ++t;
    }
    for (;;) {
        ++t;
        if (t >= limit) {
            return limit;
        }
        if (!matches(t)) {
            return t;
        }
    }
}

uint32_t RowView::previousDifference(uint32_t from) const {
    uint32_t t = from;
    if (t == 0) {
        return 0;
    }
    while (t > 1 && !matches(t)) {
        --t;
    }
    for (;;) {
        --t;
        if (t == 0 || !matches(t)) {
            return t;
        }
    }
}

uint32_t RowView::largestLineNumber() const {
    // Line numbers grow down the rows on each side, so the largest of a side
    // is its last one; the last row may hold a line of one side only.
    uint32_t left = 0;
    uint32_t right = 0;
    for (uint32_t k = count_; k > 0 && (left == 0 || right == 0); --k) {
        if (left == 0) {
            left = lineNumber(k - 1, 0);
        }
        if (right == 0) {
            right = lineNumber(k - 1, 1);
        }
    }
    return left > right ? left : right;
}
