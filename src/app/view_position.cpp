#include "app/view_position.h"

#include <algorithm>

#include "screen/scroll_indicator.h"

namespace {

// Rows shown above a row that a search, a go-to or a difference key brings
// into view.
constexpr int kContextRows = 3;

// Whether identical stretches are folded now.
bool foldsShown(const CompareRun& run) {
    return optionBit(run.settings, kFoldingBit) && !run.folds.empty();
}

// The line that shows the row: its fold's line when a fold hides it.
ScreenLine lineOfRow(const CompareRun& run, uint32_t row) {
    if (foldsShown(run)) {
        if (const Fold* fold = run.folds.foldOf(row)) {
            return {fold->first, 0, fold->count};
        }
    }
    return {row, 0, 0};
}

// Where the line of a row stands among the lines shown, from 0.
uint64_t lineIndexOf(const CompareRun& run, uint32_t row) {
    return foldsShown(run) ? run.folds.linesBefore(row) : row;
}

uint64_t lineTotal(const CompareRun& run) {
    return foldsShown(run) ? run.folds.lineCount(run.rowCount) : run.rowCount;
}

// The first row of the line at the index.
uint32_t rowAtLine(const CompareRun& run, uint64_t index) {
    if (foldsShown(run)) {
        return run.folds.rowOfLine(index, run.rowCount);
    }
    return index < run.rowCount ? static_cast<uint32_t>(index) : run.rowCount;
}

uint64_t limitIndex(const CompareRun& run) {
    return lineIndexOf(run, run.scrollLimit);
}

// The top row becomes the first row of the line at the index, within the
// scroll limit.
void setTopLine(CompareRun& run, uint64_t index) {
    run.topRow = rowAtLine(run, std::min(index, limitIndex(run)));
}

}  // namespace

void refreshFolds(CompareRun& run) {
    if (optionBit(run.settings, kFoldingBit) && run.rows) {
        run.folds.build(rowView(run), foldContextRows(run.settings));
    } else {
        run.folds.clear();
    }
}

void applyScrollLimit(CompareRun& run) {
    // Five lines stay in view at the end of the range; a pane that shows
    // fewer keeps what it shows, so that the last row can always be reached.
    int shown = run.geometry.paneHeight - 2;
    uint64_t kept = shown > 0 && shown < 5 ? static_cast<uint64_t>(shown) : 5;
    uint64_t total = lineTotal(run);
    if (total <= kept) {
        run.scrollLimit = 0;
        run.topRow = 0;
        return;
    }
    uint64_t limit = total - kept;
    run.scrollLimit = rowAtLine(run, limit);
    uint64_t top = lineIndexOf(run, run.topRow);
    run.topRow = rowAtLine(run, std::min(top, limit));
}

ScreenLine topScreenLine(const CompareRun& run) {
    return lineOfRow(run, run.topRow);
}

ScreenSpan shownLines(const CompareRun& run) {
    ScreenSpan span;
    int shown = run.geometry.paneHeight - 2;
    ScreenLine line = topScreenLine(run);
    for (int i = 0; i < shown && line.row < run.rowCount; ++i) {
        span.lines.push_back(line);
        uint64_t next = uint64_t{line.row} + std::max(line.folded, 1u);
        if (next >= run.rowCount) {
            break;
        }
        line = lineOfRow(run, static_cast<uint32_t>(next));
    }
    return span;
}

void drawScrollPosition(const CompareRun& run, const Palette& palette) {
    const PaneGeometry& g = run.geometry;
    int rows = run.windowSizes.requestedSize.rows;
    int indicatorRow = run.settings.menuHidden ? rows - 1 : rows - 4;
    if (indicatorRow < 0) {
        return;
    }
    // The lines shown (a fold counts as its line) above the top one, among
    // those a scroll can bring to the top.
    uint64_t top = lineIndexOf(run, topScreenLine(run).row);
    uint64_t total = limitIndex(run);
    auto narrow = [](uint64_t v) {
        return static_cast<uint32_t>(std::min<uint64_t>(v, UINT32_MAX));
    };
    uint32_t visible = static_cast<uint32_t>(std::max(g.paneHeight, 0));
    if (run.settings.horizontalSplit == 0) {
        drawScrollIndicator(g.leftColumn + 1, indicatorRow, g.paneWidth - 2, 1, narrow(total),
                            visible, narrow(top), palette);
    }
    drawScrollIndicator(g.rightColumn + 1, indicatorRow, g.paneWidth - 2, 1, narrow(total), visible,
                        narrow(top), palette);
}

void moveTopRow(CompareRun& run, uint32_t row) {
    if (row != run.topRow) {
        run.topRow = row;
        run.repaintMask = kRepaintNumbers | kRepaintText;
    }
}

void scrollLines(CompareRun& run, int64_t lines) {
    uint64_t top = lineIndexOf(run, run.topRow);
    uint64_t limit = limitIndex(run);
    uint64_t target;
    if (lines < 0) {
        uint64_t up = static_cast<uint64_t>(-lines);
        target = top > up ? top - up : 0;
    } else {
        if (top >= limit) {
            return;
        }
        target = std::min(limit, top + static_cast<uint64_t>(lines));
    }
    moveTopRow(run, rowAtLine(run, target));
}

void scrollToEnd(CompareRun& run) {
    if (lineIndexOf(run, run.topRow) < limitIndex(run)) {
        moveTopRow(run, run.scrollLimit);
    }
}

namespace {

// Rows of context above a row brought into view: up to three, fewer in a
// low pane, so that the row itself stays in the upper part of the pane.
uint32_t contextAbove(const CompareRun& run) {
    int shown = run.geometry.paneHeight - 2;
    return static_cast<uint32_t>(std::clamp(shown / 3, 0, kContextRows));
}

// The top row that shows `row` with its context above it.
uint32_t topShowing(const CompareRun& run, uint32_t row) {
    uint64_t index = lineIndexOf(run, row);
    uint32_t context = contextAbove(run);
    uint64_t top = index > context ? index - context : 0;
    return rowAtLine(run, std::min(top, limitIndex(run)));
}

// Where the next or the previous difference is looked for from: the
// difference the last of these keys went to while it is still in view (it
// may stand below the top row, with its context above it), else the top row.
uint32_t differenceOrigin(const CompareRun& run) {
    if (run.difference.have && spanShowsRow(shownLines(run), run.difference.row)) {
        return run.difference.row;
    }
    return topScreenLine(run).row;
}

void goToDifference(CompareRun& run, uint32_t row) {
    run.difference = {true, row};
    moveTopRow(run, topShowing(run, row));
}

}  // namespace

void nextDifference(CompareRun& run) {
    RowView rows = rowView(run);
    uint32_t from = differenceOrigin(run);
    if (rows.empty() || from >= rows.count()) {
        return;
    }
    uint32_t next = rows.nextDifference(from, rows.count());
    if (next >= rows.count()) {
        scrollToEnd(run);  // none below: to the end, as the End key goes
        return;
    }
    goToDifference(run, next);
}

void previousDifference(CompareRun& run) {
    RowView rows = rowView(run);
    uint32_t from = differenceOrigin(run);
    if (rows.empty() || from == 0) {
        return;
    }
    uint32_t last = rows.previousDifference(std::min(from, rows.count() - 1));
    if (rows.matches(last)) {
        moveTopRow(run, 0);  // none above: to the first row
        return;
    }
    // The difference is shown from its first row.
    uint32_t first = last;
    while (first > 0 && !rows.matches(first - 1)) {
        --first;
    }
    goToDifference(run, first);
}

uint32_t pageStep(const CompareRun& run) {
    int step = run.geometry.paneHeight - 3;
    return step > 0 ? static_cast<uint32_t>(step) : 1;
}

void bringIntoView(CompareRun& run, uint32_t row) {
    if (foldsShown(run) && run.folds.foldOf(row) != nullptr) {
        run.folds.openAround(row, foldContextRows(run.settings));
        applyScrollLimit(run);
    }
    run.topRow = topShowing(run, row);
    run.repaintMask = kRepaintNumbers | kRepaintText;
}

uint32_t searchOrigin(const CompareRun& run) {
    // A pane too low for a text row still counts its top row as in view.
    ScreenSpan shown = shownLines(run);
    if (shown.lines.empty()) {
        shown.lines.push_back(topScreenLine(run));
    }
    if (run.search.haveRow && spanShowsRow(shown, run.search.row)) {
        return run.search.row;
    }
    return shown.lines.front().row;
}

TopLine topLineOf(const CompareRun& run) {
    RowView rows = rowView(run);
    uint32_t top = topScreenLine(run).row;
    if (top >= rows.count()) {
        return {-1, 0};
    }
    int side = rows.has(top, 0) ? 0 : 1;
    return {side, rows.lineNumber(top, side)};
}

void returnToLine(CompareRun& run, TopLine line) {
    if (line.side < 0) {
        return;
    }
    RowView rows = rowView(run);
    uint32_t r = rows.rowOfLine(line.side, line.lineNumber);
    if (r < rows.count()) {
        setTopLine(run, lineIndexOf(run, r));
    }
}

HexPosition hexPositionToKeep(const CompareRun& run) {
    HexPosition position;
    int32_t next = run.hexRecordLength > 0 ? run.hexRecordLength : kBatchHexRecordLength;
    RowView rows = rowView(run);
    if (!run.settings.hexMode || run.splitRecordLength <= 0 || run.splitRecordLength == next ||
        rows.empty()) {
        return position;
    }
    uint32_t top = std::min(topScreenLine(run).row, rows.count() - 1);
    int side = rows.has(top, 0) ? 0 : 1;
    uint32_t record = rows.lineNumber(top, side);
    if (record == 0) {
        return position;
    }
    position.kept = true;
    position.side = side;
    position.offset = uint64_t{record - 1} * static_cast<uint32_t>(run.splitRecordLength);
    return position;
}

void returnToHexPosition(CompareRun& run, const HexPosition& position) {
    if (!position.kept || !run.rows || run.splitRecordLength <= 0) {
        return;
    }
    uint64_t record = position.offset / static_cast<uint32_t>(run.splitRecordLength) + 1;
    uint32_t k = rowView(run).rowOfLine(position.side, record);
    setTopLine(run, lineIndexOf(run, std::min(k, run.scrollLimit)));
}
