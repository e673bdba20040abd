/*
 * Keeps, for up to 16 recently met rows, the resume points of their wrapped sides, keyed by width
 * and both sides' line texts. rowOf finds or makes a row's entry; extend walks nextWrapStart on
 * from a side's last mark and keeps a mark every stride screen lines. startOf, sideParts and
 * partOf then walk only from the nearest mark.
 */
#include "screen/wrap_points.h"

#include <algorithm>

namespace {

// Rows whose screen lines are kept: those around the top line and the
// scroll limit.
constexpr size_t kKeptRows = 16;

// A resume point every this many cells of screen lines at least: a screen
// line is found by walking at most that many cells (and 16 screen lines),
// and the points of a line take a few bytes per 4,096 of its cells.
constexpr uint64_t kCellsBetweenMarks = 4096;

// Two texts count as the same only when every field that shapes their layout matches; otherwise
// the row's points are made afresh.
bool sameText(const LineText& a, const LineText& b) {
    return a.text == b.text && a.length == b.length && a.form == b.form &&
           a.reading.utf8 == b.reading.utf8 && a.reading.ansiCharset == b.reading.ansiCharset &&
           a.reading.tabWidth == b.reading.tabWidth && a.reading.compress == b.reading.compress;
}

}  // namespace

void WrapPoints::clear() {
    rows_.clear();
    next_ = 0;
}

WrapPoints::Row& WrapPoints::rowOf(const RowView& rows, uint32_t row, const RowFormat& format,
                                   int width) {
    // A width below 1 is taken as 1, which also keeps the stride's division from dividing by zero.
    width = std::max(width, 1);
    LineText texts[2];
    for (int s = 0; s < 2; ++s) {
        texts[s] = lineTextOf(rows.line(row, s), s, format);
    }
    for (Row& kept : rows_) {
        if (kept.width == width && sameText(kept.sides[0].text, texts[0]) &&
            sameText(kept.sides[1].text, texts[1])) {
            return kept;
        }
    }
    Row made;
    made.width = width;
    // Width 80 gives 4096 / 80 = 51 screen lines between marks; width 1000 gives 4, raised to 16.
    made.stride = std::max<uint64_t>(16, kCellsBetweenMarks / static_cast<uint64_t>(width));
    for (int s = 0; s < 2; ++s) {
        made.sides[s].text = texts[s];
        // Each side starts with a mark at its text's start, so marks is never empty and
        // marks.size() - 1 cannot wrap.
        made.sides[s].marks.push_back(TextStart{});
    }
    if (rows_.size() < kKeptRows) {
        rows_.push_back(std::move(made));
        return rows_.back();
    }
    // Once 16 rows are kept, entries are overwritten in turn, with next_ cycling from 0 to 15. A
    // returned reference holds only until the next rowOf call.
    Row& replaced = rows_[next_];
    next_ = (next_ + 1) % kKeptRows;
    replaced = std::move(made);
    return replaced;
}

void WrapPoints::extend(Row& row, Side& side, uint64_t part, int64_t index) {
    // Each pass walks one stride from the last mark. It stops when the marks cover `part`, when
    // the last mark lies past `index`, or when the text ends.
    while (!side.complete && (side.marks.size() - 1) * row.stride < part &&
           side.marks.back().index <= index) {
        uint64_t base = (side.marks.size() - 1) * row.stride;
        TextStart at = side.marks.back();
        for (uint64_t k = 1; k <= row.stride; ++k) {
            TextStart next;
            if (!nextWrapStart(side.text, at, row.width, next)) {
                side.complete = true;
                // With stride 16 and two marks, a failure at k 3 gives 16 + 3 = 19 screen lines:
                // parts 0 to 18.
                side.parts = base + k;
                break;
            }
            at = next;
        }
        if (!side.complete) {
            side.marks.push_back(at);
        }
    }
}

TextStart WrapPoints::startOf(Row& row, Side& side, uint64_t part) {
    extend(row, side, part, INT64_MAX);
    // This is the mark at or before `part`, clamped to the last one when the text ended earlier.
    uint64_t mark = std::min<uint64_t>(part / row.stride, side.marks.size() - 1);
    TextStart at = side.marks[mark];
    for (uint64_t k = mark * row.stride; k < part; ++k) {
        TextStart next;
        if (!nextWrapStart(side.text, at, row.width, next)) {
            return TextStart{side.text.length, 0, 0};  // past its last screen line
        }
        at = next;
    }
    return at;
}

uint64_t WrapPoints::sideParts(Row& row, Side& side) {
    extend(row, side, UINT64_MAX, INT64_MAX);
    return side.parts;
}

uint64_t WrapPoints::lineCount(const RowView& rows, uint32_t row, const RowFormat& format,
                               int width) {
    Row& kept = rowOf(rows, row, format, width);
    return std::max(sideParts(kept, kept.sides[0]), sideParts(kept, kept.sides[1]));
}

void WrapPoints::starts(const RowView& rows, uint32_t row, uint64_t part, const RowFormat& format,
                        int width, TextStart out[2]) {
    Row& kept = rowOf(rows, row, format, width);
    for (int s = 0; s < 2; ++s) {
        out[s] = startOf(kept, kept.sides[s], part);
    }
}

uint64_t WrapPoints::partOf(const RowView& rows, uint32_t row, int side, int64_t index,
                            const RowFormat& format, int width) {
    Row& kept = rowOf(rows, row, format, width);
    Side& walked = kept.sides[side];
    // This walks until a mark lies past `index`, so the search below finds the nearest mark at or
    // before it.
    extend(kept, walked, UINT64_MAX, index);
    // The last resume point at or before the unit, then on from it.
    auto after =
        std::upper_bound(walked.marks.begin(), walked.marks.end(), index,
                         [](int64_t value, const TextStart& start) { return value < start.index; });
    size_t mark =
        after == walked.marks.begin() ? 0 : static_cast<size_t>(after - walked.marks.begin()) - 1;
    uint64_t part = mark * kept.stride;
    TextStart at = walked.marks[mark];
    TextStart next;
    // This counts steps while the next start is still at or before the unit; past the text's end
    // it stops on the side's last screen line.
    while (nextWrapStart(walked.text, at, kept.width, next) && next.index <= index) {
        at = next;
        ++part;
    }
    return part;
}
