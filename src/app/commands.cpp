#include "app/commands.h"

#include "console/sizing.h"
#include "screen/colour_setup.h"
#include "screen/help.h"
#include "settings/settings_block.h"
#include "settings/settings_file.h"

namespace {

constexpr uint32_t kMaximumColumnOffset = 8192;
constexpr uint32_t kWideStep = 20;

bool isMatch(const CompareRun& run, uint32_t t) {
    return t < run.rowCount && run.rows[t].match != 0;
}

void nextDifference(CompareRun& run) {
    uint32_t t = run.topRow;
    uint32_t limit = run.scrollLimit;
    if (t >= limit) {
        return;
    }
    while (t + 1 < limit && !isMatch(run, t)) {
        ++t;
    }
    for (;;) {
        ++t;
        if (t >= limit) {
            t = limit;
            break;
        }
        if (!isMatch(run, t)) {
            break;
        }
    }
    if (t != run.topRow) {
        run.topRow = t;
        run.repaintMask = 3;
    }
}

void previousDifference(CompareRun& run) {
    uint32_t t = run.topRow;
    if (t == 0) {
        return;
    }
    while (t > 1 && !isMatch(run, t)) {
        --t;
    }
    for (;;) {
        --t;
        if (t == 0 || !isMatch(run, t)) {
            break;
        }
    }
    if (t != run.topRow) {
        run.topRow = t;
        run.repaintMask = 3;
    }
}

// Rows a page moves: the pane's text rows less one, so one row stays visible.
uint32_t pageStep(const CompareRun& run) {
    int step = run.geometry.paneHeight - 3;
    return step > 0 ? static_cast<uint32_t>(step) : 1;
}

void switchHexMode(CompareRun& run) {
    settings.hexMode ^= 1;
    run.recomputeMask = 3;
    if (!run.rows || run.rowCount == 0) {
        return;
    }
    if (settings.hexMode) {
        run.textRowBeforeHex = run.topRow;
        const AlignedRow& row = run.rows[run.topRow < run.rowCount ? run.topRow : run.rowCount - 1];
        uint64_t distance;
        if (row.leftLineNumber != 0) {
            distance = static_cast<uint64_t>(row.leftText - run.files[0].decoded);
            if (run.encodingFlags & (leftUtf8 | leftWidened)) {
                distance /= 2;
            }
        } else {
            distance = static_cast<uint64_t>(row.rightText - run.files[1].decoded);
            if (run.encodingFlags & (rightUtf8 | rightWidened)) {
                distance /= 2;
            }
        }
        uint32_t recordLength =
            run.hexRecordLength > 0 ? static_cast<uint32_t>(run.hexRecordLength) : 1;
        run.topRow = static_cast<uint32_t>(distance / recordLength);
    } else if (run.textRowBeforeHex < run.scrollLimit) {
        run.topRow = run.textRowBeforeHex;
    }
    run.columnOffset &= ~1u;
    run.relayoutPending = true;
}

void switchPaneArrangement(CompareRun& run) {
    settings.horizontalSplit ^= 1;
    if (settings.hexMode) {
        // The records take the new pane width; the next comparison finds the
        // top row's byte offset again.
        run.recomputeMask = 3;
    }
    run.relayoutPending = true;
}

// A side read as UTF-8 under one character set and as 8-bit text under the
// other is decoded, split and aligned again; otherwise only the widened
// files change their characters, in place.
void switchCharacterSet(CompareRun& run) {
    settings.ansiCharset ^= 1;
    if (decodingChanges(run.files[0], run.files[1], run.encodingFlags, settings.ansiCharset)) {
        run.recomputeMask = kRecomputeDecode | kRecomputeStatus | kRecomputeAlign | kRecomputeSplit;
        return;
    }
    rewidenTexts(run.files[0], run.files[1], run.encodingFlags, settings.ansiCharset);
    run.repaintMask = 6;
}

void switchPersistentMode(CompareRun& run) {
    if (settings.persistentMode) {
        storeColourFile(colourFileWrite);
    }
    settings.persistentMode ^= 1;
    run.repaintMask = 4;
}

// The help and the colour setup answer a terminal resize themselves; the
// comparison screen then follows the terminal's new size.
void followResizeDuring(CompareRun& run, ConsoleSize before) {
    ConsoleSize now = largestWindowSize();
    if (now.columns != before.columns || now.rows != before.rows) {
        followTerminalSize(run);
    }
}

void requestResize(CompareRun& run, bool recompute) {
    run.windowSizes.resizePending = true;
    if (recompute) {
        run.recomputeMask = settings.hexMode ? 1 : 2;
    }
}

bool scrollCommand(int code, CompareRun& run) {
    bool text = settings.hexMode == 0;
    switch (code) {
        case 32:
        case 43:
            nextDifference(run);
            return true;
        case 45:
            previousDifference(run);
            return true;
        case 294:
            if (run.topRow > 0) {
                --run.topRow;
                run.repaintMask = 3;
            }
            return true;
        case 296:
            if (run.topRow < run.scrollLimit) {
                ++run.topRow;
                run.repaintMask = 3;
            }
            return true;
        case 289:
            if (run.topRow > 0) {
                run.topRow = run.topRow > pageStep(run) ? run.topRow - pageStep(run) : 0;
                run.repaintMask = 3;
            }
            return true;
        case 290:
            if (run.topRow < run.scrollLimit) {
                uint64_t t = uint64_t{run.topRow} + pageStep(run);
                run.topRow = t > run.scrollLimit ? run.scrollLimit : static_cast<uint32_t>(t);
                run.repaintMask = 3;
            }
            return true;
        case 291:
            if (run.topRow < run.scrollLimit) {
                run.topRow = run.scrollLimit;
                run.repaintMask = 3;
            }
            return true;
        case 292:
            if (run.columnOffset != 0) {
                run.columnOffset = 0;
                run.repaintMask = 3;
            } else if (run.topRow != 0) {
                run.topRow = 0;
                run.repaintMask = 3;
            }
            return true;
        case 293:
            if (text && run.columnOffset > 0) {
                --run.columnOffset;
                run.repaintMask = 2;
            }
            return true;
        case 295:
            if (text && run.columnOffset < kMaximumColumnOffset) {
                ++run.columnOffset;
                run.repaintMask = 2;
            }
            return true;
        case 2341:
            if (text) {
                run.columnOffset = run.columnOffset > kWideStep ? run.columnOffset - kWideStep : 0;
                run.repaintMask = 2;
            }
            return true;
        case 2343:
            if (text && run.columnOffset < kMaximumColumnOffset + kWideStep) {
                run.columnOffset += kWideStep;
                run.repaintMask = 2;
            }
            return true;
        default:
            return false;
    }
}

void optionCommand(int code, CompareRun& run) {
    switch (code) {
        case 'C':
        case 'c':
            settings.ignoreCase ^= 1;
            run.recomputeMask = 6;
            break;
        case 'D':
        case 'd':
            settings.highlightDiffChars ^= 1;
            run.repaintMask = 6;
            break;
        case 'E':
        case 'e':
            settings.suppressEmptyLines ^= 1;
            run.recomputeMask = 7;
            break;
        case 'H':
        case 'h':
            switchHexMode(run);
            break;
        case 'L':
        case 'N':
        case 'l':
        case 'n':
            if (settings.hexMode == 0) {
                settings.hideLineNumbers ^= 1;
                run.repaintMask = 3;
            }
            break;
        case 'M':
        case 'm':
            settings.menuHidden ^= 1;
            run.windowSizes.resizePending = true;
            break;
        case 'O':
        case 'o':
            switchCharacterSet(run);
            break;
        case 'P':
        case 'p':
            switchPersistentMode(run);
            break;
        case 'S':
        case 's':
            switchPaneArrangement(run);
            break;
        case 'T':
        case 't':
            toggleTallDisplay(run.windowSizes);
            run.windowSizes.resizePending = true;
            break;
        case 'W':
        case 'w':
            settings.compressWhiteSpace ^= 1;
            run.recomputeMask = 6;
            break;
        case 368: {
            ConsoleSize before = largestWindowSize();
            showHelp(mainHelpPages, run.windowSizes.requestedSize.rows);
            run.relayoutPending = true;
            followResizeDuring(run, before);
            break;
        }
        case 374:
        case 1398:
            toggleMaximumSize(run.windowSizes);
            requestResize(run, true);
            break;
        case 375:
        case 1399:
            cycleWidth(run.windowSizes);
            requestResize(run, true);
            break;
        case 376:
        case 1400:
            cycleHeight(run.windowSizes);
            requestResize(run, false);
            break;
        case 1139:
            settings.wideSyncScan ^= 1;
            run.recomputeMask = 6;
            break;
        case 1401: {
            ConsoleSize before = largestWindowSize();
            int action = colourSetup();
            if (action != colourFileNothing) {
                storeColourFile(action);
            }
            run.relayoutPending = true;
            followResizeDuring(run, before);
            break;
        }
        default:
            if (code >= '1' && code <= '9') {
                settings.tabWidth = code - '0';
                run.repaintMask = 2;
            } else if (code >= 1073 && code <= 1081) {
                settings.matchBlockSize = code & 0x4F;
                run.recomputeMask = 6;
            }
            break;
    }
}

}  // namespace

void followTerminalSize(CompareRun& run) {
    run.windowSizes.requestedSize = largestWindowSize();
    run.windowSizes.resizePending = true;
    if (settings.hexMode) {
        run.recomputeMask |= kRecomputeSplit;  // the record length follows the width
    }
}

int32_t hexRecordLengthFor(int paneWidth, int offsetDigits, unsigned encodingFlags) {
    int base = paneWidth - offsetDigits - 3;
    bool bothUtf16 = (encodingFlags & leftUtf16) && (encodingFlags & rightUtf16);
    base = bothUtf16 ? base / 3 : base / 4;
    int step = paneWidth < 80 ? 4 : 8;
    int length = base - base % step;
    // Panes too narrow for one group still split into records that are shown
    // cut; a record length must stay positive.
    return length > 0 ? length : step;
}

bool dispatchKey(int code, CompareRun& run) {
    if (code == 13 || code == 27 || code == 'Q' || code == 'q') {
        return true;
    }
    if (!scrollCommand(code, run)) {
        optionCommand(code, run);
    }
    return false;
}
