#include "app/interactive.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/messages.h"
#include "app/search.h"
#include "app/view_options.h"
#include "app/view_position.h"
#include "platform/console/console.h"
#include "platform/console/interactive_console.h"
#include "platform/console/keyboard.h"
#include "screen/draw.h"
#include "screen/frame.h"
#include "screen/match_marks.h"
#include "screen/product.h"
#include "screen/rows.h"
#include "settings/settings_file.h"
#include "window/sizing.h"

namespace {

constexpr uint64_t kWaitNoticeThreshold = 200000;

void layOut(CompareRun& run) {
    const ConsoleSize& size = run.windowSizes.requestedSize;
    ViewOptions view = viewOptionsOf(run.settings);
    view.leavesToList = run.pairsFromList;
    ScreenLayout layout = layoutScreen(size.columns, size.rows, run.settings.horizontalSplit != 0,
                                       run.firstTitle.c_str(), run.secondTitle.c_str(), view);
    run.geometry = layout.geometry;
    run.statusRow = layout.status;
    run.screenDrawn = true;
    run.relayoutPending = false;
    run.repaintMask = kRepaintNumbers | kRepaintText;
    run.hexRecordLength =
        hexRecordLengthFor(run.geometry.paneWidth, run.offsetDigits, run.encodingFlags);
    if (run.rows && run.recomputeMask == 0) {
        applyScrollLimit(run);  // the pane height may have changed
    }
}

// Notices of the comparison go inside a pane of what the terminal shows.
void showNotice(const CompareRun& run, const Char* markup, int row, int column) {
    ConsoleSize visible = currentWindowSize();
    const ConsoleSize& laidOut = run.windowSizes.requestedSize;
    visible.columns = std::min(visible.columns, laidOut.columns);
    visible.rows = std::min(visible.rows, laidOut.rows);
    writeNotice(markup, row, column, run.geometry, visible, paletteOf(run.settings));
}

// A notice shown on the bottom row of what the terminal shows (a menu row,
// or the frame's last row without the menu), where it cannot be read as part
// of a file. The row is kept as it was and given back at the next key.
class ShownNotice {
  public:
    void show(const CompareRun& run, const Char* markup) {
        ConsoleSize visible = currentWindowSize();
        const ConsoleSize& laidOut = run.windowSizes.requestedSize;
        width_ = std::min(visible.columns, laidOut.columns);
        row_ = std::min(visible.rows, laidOut.rows) - 1;
        if (row_ < 0 || width_ <= 0) {
            row_ = -1;
            return;
        }
        characters_.resize(static_cast<size_t>(width_));
        attributes_.resize(static_cast<size_t>(width_));
        console().readCharacters(characters_.data(), static_cast<uint32_t>(width_), row_, 0);
        console().readAttributes(attributes_.data(), static_cast<uint32_t>(width_), row_, 0);
        writeNoticeRow(markup, row_, width_, paletteOf(run.settings));
    }

    // The row as it was, unless the screen is to be laid out again anyway.
    void takeAway(const CompareRun& run) {
        if (row_ >= 0 && !run.windowSizes.resizePending) {
            console().writeCharacters(characters_.data(), static_cast<uint32_t>(width_), row_, 0);
            console().writeAttributes(attributes_.data(), static_cast<uint32_t>(width_), row_, 0);
        }
        row_ = -1;
    }

  private:
    int row_ = -1;
    int width_ = 0;
    std::vector<Char> characters_;
    std::vector<uint16_t> attributes_;
};

// What a recompute left on the screen.
enum class Recomputed {
    rows,          // rows to paint
    similarFiles,  // the files are similar: the notice is up, nothing to paint
    outOfMemory,   // the loop must end
};

Recomputed recompute(CompareRun& run) {
    // The screen lines of wrapped rows are found again in the new rows.
    run.wrapPoints.clear();
    HexPosition position;
    if (run.recomputeMask & kRecomputeSplit) {
        position = hexPositionToKeep(run);
    }
    TopLine keep{-1, 0};
    if (run.recomputeMask & kRecomputeDecode) {
        keep = topLineOf(run);
        // The tables point into the texts that are replaced.
        run.rows.reset();
        run.rowCount = 0;
        run.leftLines.reset();
        run.rightLines.reset();
        run.keptMarks.marks.reset();
        run.recomputeMask &= ~kRecomputeDecode;
        run.splitAhead = false;
        if (!redecodeTexts(run.files[0], run.files[1], run.settings.ansiCharset,
                           run.encodingFlags)) {
            return Recomputed::outOfMemory;
        }
    }
    // The first split may have been made with the decoding already.
    if ((run.recomputeMask & kRecomputeSplit) && !run.splitAhead && !splitFiles(run)) {
        return Recomputed::outOfMemory;
    }
    run.splitAhead = false;
    if (rowsStillAligned(run)) {
        // A new alignment would give the same rows (they were found to
        // differ when they were made, from the same lines).
        acceptAlignment(run);
        run.repaintMask = (run.recomputeMask & kRecomputeStatus) | kRepaintNumbers | kRepaintText;
        run.recomputeMask = 0;
        return Recomputed::rows;
    }
    const ConsoleSize& size = run.windowSizes.requestedSize;
    if (compareOutcome(run) == 0) {
        layOut(run);
        showNotice(run, KEZ_TEXT("%5Files are similar"), size.rows / 2, size.columns / 2 - 8);
        run.relayoutPending = true;
        run.repaintMask = 0;
        // Nothing to scroll while the notice is up: the position follows the
        // limit, as after any comparison.
        run.scrollLimit = 0;
        run.topRow = 0;
        return Recomputed::similarFiles;
    }
    uint64_t decoded = uint64_t{run.files[0].decodedSize} + run.files[1].decodedSize;
    if (decoded > kWaitNoticeThreshold) {
        showNotice(run, KEZ_TEXT("%5Wait for Comparison"), size.rows / 3, 9);
        console().flush();
    }
    if (!alignFiles(run)) {
        return Recomputed::outOfMemory;
    }
    returnToLine(run, keep);
    returnToHexPosition(run, position);
    run.repaintMask = (run.recomputeMask & kRecomputeStatus) | kRepaintNumbers | kRepaintText;
    run.recomputeMask = 0;
    return Recomputed::rows;
}

void paint(CompareRun& run) {
    const PaneGeometry& g = run.geometry;
    RowFormat format = rowFormatOf(run);
    ScreenSpan lines = shownLines(run);
    // Wrapped lines show from their start: the sideways offset waits.
    uint32_t columnOffset = optionBit(run.settings, kWrappingBit) ? 0 : run.columnOffset;
    renderRows(g, rowView(run), lines, columnOffset, run.repaintMask, format);
    if ((run.repaintMask & kRepaintText) && !run.search.text.empty()) {
        if (run.settings.hexMode) {
            markFoundBytes(run, format);
        } else {
            markMatches(g, format, lines, run.search.text, run.settings.ignoreCase != 0);
        }
    }
    drawScrollPosition(run, format.view.palette);
    run.repaintMask = 0;
}

}  // namespace

bool openInteractive(CompareRun& run) {
    std::string refusal;
    if (!openInteractiveConsole(run.settings.recoverNames != 0, refusal)) {
        writeStandardError(refusal.c_str());
        return false;
    }
    initialWindowSize(run.windowSizes, {run.settings.requestedWidth, run.settings.requestedHeight});
    return true;
}

void announceNames(CompareRun& run) {
    findConsoleWindow(run.windowSizes);
    std::basic_string<Char> first = run.firstTitle;
    std::basic_string<Char> second = run.secondTitle;
    if (kWideBuild) {
        first = first.substr(0, 255);
        second = second.substr(0, 255);
    }
    std::basic_string<Char> title = KEZ_TEXT(KEZ_PRODUCT_TITLE "   - ");
    title += first;
    title += ' ';
    title += second;
    console().setTitle(title.c_str());
}

void waitForAnyKey() {
    readKey();
}

LoopEnd runMainLoop(CompareRun& run) {
    ShownNotice notice;
    for (;;) {
        if (run.windowSizes.resizePending) {
            applyPendingResize(run.windowSizes);
            layOut(run);
        } else if (run.relayoutPending) {
            layOut(run);
        }
        Recomputed recomputed = run.recomputeMask != 0 ? recompute(run) : Recomputed::rows;
        if (recomputed == Recomputed::outOfMemory) {
            return LoopEnd::outOfMemory;
        }
        bool similar = recomputed == Recomputed::similarFiles;
        if (!similar && run.repaintMask != 0) {
            paint(run);
        }
        if (!similar && run.search.notice != nullptr) {
            notice.show(run, run.search.notice);
        }
        run.search.notice = nullptr;
        if (run.observer != nullptr) {
            run.observer(run);
        }
        int key = run.search.reopenKey != 0 ? run.search.reopenKey : readKeyOrResize();
        if (key == kResizeEvent) {
            followTerminalSize(run);
        }
        notice.takeAway(run);
        if (key == kResizeEvent) {
            continue;
        }
        if (dispatchKey(key & 0xFFFF, run)) {
            return LoopEnd::quitKey;
        }
    }
}

void closeInteractive(CompareRun& run) {
    setWindowAndBufferSize(run.windowSizes.startSize);
    restoreWindowPosition(run.windowSizes);
    if (run.settings.persistentMode) {
        saveSettingsIfChanged(run.settings, run.settingsFiles);
    }
    if (run.screenDrawn && run.settings.recoverNames == 0) {
        clearScreen(7);
    }
    closeInteractiveConsole();
}
