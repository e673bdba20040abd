#include "app/view_position.h"

#include <algorithm>

#include "screen/scroll_indicator.h"

namespace {

// Rows shown above a row that a search or a go-to brings into view.
constexpr int kContextRows = 3;

}  // namespace

void applyScrollLimit(CompareRun& run) {
    // Five rows stay in view at the end of the range; a pane that shows fewer
    // keeps what it shows, so that the last row can always be reached.
    int shown = run.geometry.paneHeight - 2;
    uint32_t kept = shown > 0 && shown < 5 ? static_cast<uint32_t>(shown) : 5;
    if (run.rowCount <= kept) {
        run.scrollLimit = 0;
        run.topRow = 0;
    } else {
        run.scrollLimit = run.rowCount - kept;
        if (run.topRow >= run.scrollLimit) {
            run.topRow = run.scrollLimit;
        }
    }
}

ScreenLine topScreenLine(const CompareRun& run) {
    return firstScreenLineOf(run.topRow);
}

ScreenSpan shownLines(const CompareRun& run) {
    return {topScreenLine(run), run.geometry.paneHeight - 2};
}

void drawScrollPosition(const CompareRun& run, const Palette& palette) {
    const PaneGeometry& g = run.geometry;
    int rows = run.windowSizes.requestedSize.rows;
    int indicatorRow = run.settings.menuHidden ? rows - 1 : rows - 4;
    if (indicatorRow < 0) {
        return;
    }
    // Each row takes one screen line, so the screen lines above the top one
    // are the rows above it, and the last top line is the scroll limit.
    uint32_t top = topScreenLine(run).row;
    uint32_t visible = static_cast<uint32_t>(std::max(g.paneHeight, 0));
    if (run.settings.horizontalSplit == 0) {
        drawScrollIndicator(g.leftColumn + 1, indicatorRow, g.paneWidth - 2, 1, run.scrollLimit,
                            visible, top, palette);
    }
    drawScrollIndicator(g.rightColumn + 1, indicatorRow, g.paneWidth - 2, 1, run.scrollLimit,
                        visible, top, palette);
}

void moveTopRow(CompareRun& run, uint32_t row) {
    if (row != run.topRow) {
        run.topRow = row;
        run.repaintMask = kRepaintNumbers | kRepaintText;
    }
}

void nextDifference(CompareRun& run) {
    moveTopRow(run, rowView(run).nextDifference(run.topRow, run.scrollLimit));
}

void previousDifference(CompareRun& run) {
    moveTopRow(run, rowView(run).previousDifference(run.topRow));
}

uint32_t pageStep(const CompareRun& run) {
    int step = run.geometry.paneHeight - 3;
    return step > 0 ? static_cast<uint32_t>(step) : 1;
}

void bringIntoView(CompareRun& run, uint32_t row) {
    int shown = run.geometry.paneHeight - 2;
    uint32_t context = static_cast<uint32_t>(std::clamp(shown / 3, 0, kContextRows));
    uint32_t top = row > context ? row - context : 0;
    run.topRow = std::min(top, run.scrollLimit);
    run.repaintMask = kRepaintNumbers | kRepaintText;
}

uint32_t searchOrigin(const CompareRun& run) {
    // A pane too low for a text row still counts its top row as in view.
    ScreenSpan shown = shownLines(run);
    shown.count = std::max(shown.count, 1);
    if (run.search.haveRow && spanShowsRow(shown, run.search.row)) {
        return run.search.row;
    }
    return shown.first.row;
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
        run.topRow = std::min(r, run.scrollLimit);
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
    run.topRow = k < run.scrollLimit ? k : run.scrollLimit;
}
