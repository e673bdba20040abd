#include "app/view_position.h"

#include <algorithm>

#include "app/view_options.h"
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
            return {fold->first, 0, fold->count, {}};
        }
    }
    return {row, 0, 0, {}};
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
    run.topPart = 0;
}

// Whether long lines wrap now (text mode only: hex records fit the panes).
bool wrapping(const CompareRun& run) {
    return optionBit(run.settings, kWrappingBit) && run.settings.hexMode == 0 && run.rows;
}

int wrapWidth(const CompareRun& run) {
    int width = textAreaOf(run.geometry, rowFormatOf(run)).textWidth;
    return width > 0 ? width : 1;
}

// The screen lines a row takes: those of its longer side.
uint64_t wrappedLines(const CompareRun& run, uint32_t row) {
    return run.wrapPoints.lineCount(rowView(run), row, rowFormatOf(run), wrapWidth(run));
}

// The row's screen line `part`, where each side's text starts on it.
ScreenLine wrappedLine(const CompareRun& run, uint32_t row, uint64_t part) {
    ScreenLine line{row, part, 0, {}};
    run.wrapPoints.starts(rowView(run), row, part, rowFormatOf(run), wrapWidth(run), line.starts);
    return line;
}

bool before(const ScreenLine& a, const ScreenLine& b) {
    return a.row != b.row ? a.row < b.row : a.part < b.part;
}

// The screen line after or before a line; false past either end. The next
// screen line of a wrapped row is found from where this one starts, a
// walk over the cells it shows.
bool nextLine(const CompareRun& run, ScreenLine& line) {
    if (line.folded == 0 && wrapping(run)) {
        RowView rows = rowView(run);
        RowFormat format = rowFormatOf(run);
        int width = wrapWidth(run);
        ScreenLine next{line.row, line.part + 1, 0, {}};
        bool more = false;
        for (int s = 0; s < 2; ++s) {
            LineText text = lineTextOf(rows.line(line.row, s), s, format);
            if (nextWrapStart(text, line.starts[s], width, next.starts[s])) {
                more = true;
            } else {
                next.starts[s] = TextStart{text.length, 0, 0};
            }
        }
        if (more) {
            line = next;
            return true;
        }
    }
    uint64_t next = uint64_t{line.row} + std::max(line.folded, 1u);
    if (next >= run.rowCount) {
        return false;
    }
    line = lineOfRow(run, static_cast<uint32_t>(next));
    return true;
}

// The last screen line of a row's line.
ScreenLine lastLineOfRow(const CompareRun& run, uint32_t row) {
    ScreenLine line = lineOfRow(run, row);
    if (line.folded == 0 && wrapping(run)) {
        line = wrappedLine(run, line.row, wrappedLines(run, line.row) - 1);
    }
    return line;
}

bool previousLine(const CompareRun& run, ScreenLine& line) {
    if (line.part > 0) {
        line = wrappedLine(run, line.row, line.part - 1);
        return true;
    }
    if (line.row == 0) {
        return false;
    }
    line = lastLineOfRow(run, line.row - 1);
    return true;
}

// The screen line `count` lines above a line, or the first one.
ScreenLine linesAbove(const CompareRun& run, ScreenLine line, uint64_t count) {
    while (count > 0) {
        if (line.folded == 0 && line.part > 0) {
            // Within the row: one walk from its nearest resume point.
            uint64_t step = std::min(count, line.part);
            line = wrappedLine(run, line.row, line.part - step);
            count -= step;
            continue;
        }
        if (!previousLine(run, line)) {
            break;
        }
        --count;
    }
    return line;
}

ScreenLine limitLine(const CompareRun& run) {
    ScreenLine limit = lineOfRow(run, run.scrollLimit);
    if (limit.folded == 0 && run.limitPart > 0 && wrapping(run)) {
        limit = wrappedLine(run, limit.row, run.limitPart);
    }
    return limit;
}

// The screen line `count` lines below a line, no further than `limit`.
ScreenLine linesBelow(const CompareRun& run, ScreenLine line, uint64_t count,
                      const ScreenLine& limit) {
    while (count > 0 && before(line, limit)) {
        if (line.folded == 0 && count > 1) {
            // Within the row: one walk from its nearest resume point.
            uint64_t last = wrappedLines(run, line.row) - 1;
            if (limit.row == line.row) {
                last = std::min(last, limit.part);
            }
            if (last > line.part + 1) {
                uint64_t step = std::min(count, last - line.part);
                line = wrappedLine(run, line.row, line.part + step);
                count -= step;
                continue;
            }
        }
        if (!nextLine(run, line)) {
            break;
        }
        --count;
    }
    return line;
}

void setTop(CompareRun& run, const ScreenLine& line) {
    if (line.row != run.topRow || line.part != run.topPart) {
        run.topRow = line.row;
        run.topPart = line.part;
        run.repaintMask = kRepaintNumbers | kRepaintText;
    }
}

// The wrapped forms of the scroll limit and of moves by lines.
void applyWrappedScrollLimit(CompareRun& run, uint64_t kept) {
    ScreenLine limit{0, 0, 0, {}};
    if (run.rowCount > 0) {
        limit = linesAbove(run, lastLineOfRow(run, run.rowCount - 1), kept - 1);
    }
    run.scrollLimit = limit.row;
    run.limitPart = limit.part;
    ScreenLine top = lineOfRow(run, std::min(run.topRow, run.rowCount > 0 ? run.rowCount - 1 : 0));
    if (top.folded == 0) {
        top.part = std::min(run.topPart, wrappedLines(run, top.row) - 1);
    }
    if (before(limit, top)) {
        top = limit;
    }
    run.topRow = top.row;
    run.topPart = top.part;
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
    if (wrapping(run)) {
        applyWrappedScrollLimit(run, kept);
        return;
    }
    run.topPart = 0;
    run.limitPart = 0;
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
    ScreenLine top = lineOfRow(run, run.topRow);
    if (top.folded == 0 && run.topPart > 0 && wrapping(run)) {
        top = wrappedLine(run, top.row, run.topPart);
    }
    return top;
}

ScreenSpan shownLines(const CompareRun& run) {
    ScreenSpan span;
    span.wrapped = wrapping(run);
    int shown = run.geometry.paneHeight - 2;
    ScreenLine line = topScreenLine(run);
    if (line.row >= run.rowCount) {
        return span;
    }
    for (int i = 0; i < shown; ++i) {
        span.lines.push_back(line);
        if (!nextLine(run, line)) {
            break;
        }
    }
    return span;
}

namespace {

// While lines wrap the scroll indicator counts rows in shares: a row is
// kRowShares (fewer on files of very many rows), and a screen line of a row
// that wraps its share of them. Counting every screen line above the top one
// would lay out every line above it at each key; within a row, the share
// follows the screen lines.
constexpr uint64_t kRowShares = 1024;

// The shares of a row that one of its screen lines takes.
uint64_t lineShare(const CompareRun& run, const ScreenLine& line, uint64_t share) {
    if (line.folded != 0) {
        return share;
    }
    return std::max<uint64_t>(1, share / wrappedLines(run, line.row));
}

// Where a screen line stands in shares of a row.
uint64_t wrappedPosition(const CompareRun& run, const ScreenLine& line, uint64_t share) {
    uint64_t position = lineIndexOf(run, line.row) * share;
    if (line.folded == 0 && line.part > 0) {
        position += line.part * share / wrappedLines(run, line.row);
    }
    return position;
}

}  // namespace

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
    if (wrapping(run)) {
        // In shares of a row: the rows above, and the part of the top row's
        // screen lines above the top line.
        uint64_t share = std::clamp<uint64_t>(UINT32_MAX / (total + 2), 1, kRowShares);
        top = wrappedPosition(run, topScreenLine(run), share);
        total = wrappedPosition(run, limitLine(run), share);
        ScreenSpan shown = shownLines(run);
        if (!shown.lines.empty()) {
            const ScreenLine& last = shown.lines.back();
            uint64_t end = wrappedPosition(run, last, share) + lineShare(run, last, share);
            visible = narrow(std::max<uint64_t>(end > top ? end - top : 0, 1));
        }
    }
    if (run.settings.horizontalSplit == 0) {
        drawScrollIndicator(g.leftColumn + 1, indicatorRow, g.paneWidth - 2, 1, narrow(total),
                            visible, narrow(top), palette);
    }
    drawScrollIndicator(g.rightColumn + 1, indicatorRow, g.paneWidth - 2, 1, narrow(total), visible,
                        narrow(top), palette);
}

void moveTopRow(CompareRun& run, uint32_t row) {
    if (row != run.topRow || run.topPart != 0) {
        run.topRow = row;
        run.topPart = 0;
        run.repaintMask = kRepaintNumbers | kRepaintText;
    }
}

void scrollLines(CompareRun& run, int64_t lines) {
    if (wrapping(run)) {
        ScreenLine top = topScreenLine(run);
        if (lines > 0) {
            top = linesBelow(run, top, static_cast<uint64_t>(lines), limitLine(run));
        } else {
            top = linesAbove(run, top, static_cast<uint64_t>(-lines));
        }
        setTop(run, top);
        return;
    }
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
    if (wrapping(run)) {
        if (before(topScreenLine(run), limitLine(run))) {
            setTop(run, limitLine(run));
        }
        return;
    }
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

// The top line that shows `row` with its context above it.
ScreenLine topShowing(const CompareRun& run, uint32_t row) {
    uint32_t context = contextAbove(run);
    if (wrapping(run)) {
        ScreenLine top = linesAbove(run, lineOfRow(run, row), context);
        ScreenLine limit = limitLine(run);
        return before(limit, top) ? limit : top;
    }
    uint64_t index = lineIndexOf(run, row);
    uint64_t top = index > context ? index - context : 0;
    return lineOfRow(run, rowAtLine(run, std::min(top, limitIndex(run))));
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

// The first character in which the two lines of a row differ; 0 when a
// side has no line.
uint64_t firstDifferingCharacter(const CompareRun& run, uint32_t row) {
    RowView rows = rowView(run);
    if (!rows.has(row, 0) || !rows.has(row, 1)) {
        return 0;
    }
    LineRecord left = rows.line(row, 0);
    LineRecord right = rows.line(row, 1);
    size_t unit = run.encodingFlags != 0 ? 2 : 1;
    size_t shorter = std::min(left.length, right.length) * unit;
    const uint8_t* differs = std::mismatch(left.text, left.text + shorter, right.text).first;
    return static_cast<uint64_t>(differs - left.text) / unit;
}

// Brings the first differing character of a row into view.
void showFirstDifference(CompareRun& run, uint32_t row) {
    uint64_t k = firstDifferingCharacter(run, row);
    showCharacter(run, row, {k, k});
}

void goToDifference(CompareRun& run, uint32_t row) {
    run.difference = {true, row};
    setTop(run, topShowing(run, row));
    showFirstDifference(run, row);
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
        if (!rows.matches(from)) {
            // The last difference stays: its first differing character
            // comes into view (a pair of one long line each has no other).
            showFirstDifference(run, from);
        }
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
    ScreenLine top = topShowing(run, row);
    run.topRow = top.row;
    run.topPart = top.part;
    run.repaintMask = kRepaintNumbers | kRepaintText;
}

void showColumn(CompareRun& run, uint64_t character) {
    if (run.settings.hexMode != 0 || optionBit(run.settings, kWrappingBit)) {
        return;
    }
    int shown = textAreaOf(run.geometry, rowFormatOf(run)).textWidth;
    if (shown <= 0) {
        return;
    }
    uint64_t width = static_cast<uint64_t>(shown);
    uint64_t offset = run.columnOffset;
    if (character >= offset && character < offset + width) {
        return;
    }
    // A quarter of the width stays to the left of it, what leads to it.
    uint64_t from = character > width / 4 ? character - width / 4 : 0;
    run.columnOffset = static_cast<uint32_t>(std::min<uint64_t>(from, UINT32_MAX));
    run.repaintMask |= kRepaintNumbers | kRepaintText;
}

void showCharacter(CompareRun& run, uint32_t row, const std::array<uint64_t, 2>& characters) {
    if (!wrapping(run)) {
        uint64_t first = std::min(characters[0], characters[1]);
        if (first != kNoCharacter) {
            showColumn(run, first);
        }
        return;
    }
    RowView rows = rowView(run);
    if (row >= rows.count() || lineOfRow(run, row).folded != 0) {
        return;
    }
    // The screen line on which either side shows its character first.
    uint64_t part = UINT64_MAX;
    for (int s = 0; s < 2; ++s) {
        if (characters[s] != kNoCharacter && rows.has(row, s)) {
            int64_t index = static_cast<int64_t>(std::min<uint64_t>(characters[s], INT64_MAX));
            part = std::min(
                part, run.wrapPoints.partOf(rows, row, s, index, rowFormatOf(run), wrapWidth(run)));
        }
    }
    if (part == UINT64_MAX) {
        return;
    }
    ScreenLine target = wrappedLine(run, row, part);
    for (const ScreenLine& shown : shownLines(run).lines) {
        if (shown.row == row && shown.folded == 0 && shown.part == part) {
            return;
        }
    }
    ScreenLine top = linesAbove(run, target, contextAbove(run));
    ScreenLine limit = limitLine(run);
    setTop(run, before(limit, top) ? limit : top);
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

RowFormat rowFormatOf(const CompareRun& run) {
    return RowFormat{run.encodingFlags,           run.offsetDigits,    run.lineNumberDigits,
                     run.hexRecordLength,         run.largestFileSize, utf8SidesOf(run),
                     viewOptionsOf(run.settings), run.statusRow};
}
