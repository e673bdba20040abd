#include "app/commands.h"

#include "app/search.h"
#include "app/view_options.h"
#include "app/view_position.h"
#include "platform/console/keyboard.h"
#include "screen/colour_setup.h"
#include "screen/help.h"
#include "settings/settings_block.h"
#include "settings/settings_file.h"
#include "window/sizing.h"

namespace {

constexpr uint32_t kMaximumColumnOffset = 8192;
constexpr uint32_t kWideStep = 20;

// Moves the column offset of the texts (never in hex mode, where the
// records fit the panes).
void moveColumnOffset(CompareRun& run, uint32_t offset) {
    if (run.settings.hexMode == 0 && offset != run.columnOffset) {
        run.columnOffset = offset;
        run.repaintMask = kRepaintText;
    }
}

void switchHexMode(CompareRun& run) {
    run.settings.hexMode ^= 1;
    run.recomputeMask = kRecomputeSplit | kRecomputeAlign;
    RowView rows = rowView(run);
    if (rows.empty()) {
        return;
    }
    if (run.settings.hexMode) {
        run.textRowBeforeHex = run.topRow;
        uint32_t top = run.topRow < rows.count() ? run.topRow : rows.count() - 1;
        // The record that holds the first byte of the top line as the file
        // stores it.
        int side = rows.has(top, 0) ? 0 : 1;
        uint64_t distance = storedOffset(run.files[side], rows.line(top, side).text);
        uint32_t recordLength =
            run.hexRecordLength > 0 ? static_cast<uint32_t>(run.hexRecordLength) : 1;
        run.topRow = static_cast<uint32_t>(distance / recordLength);
        run.topPart = 0;
    } else {
        // The scroll limit is still hex mode's: the alignment of the text
        // that follows pulls the row back within its own.
        run.topRow = run.textRowBeforeHex;
        run.topPart = 0;
    }
    run.columnOffset &= ~1u;
    run.relayoutPending = true;
}

void switchPaneArrangement(CompareRun& run) {
    run.settings.horizontalSplit ^= 1;
    if (run.settings.hexMode) {
        // The records take the new pane width; the next comparison finds the
        // top row's byte offset again.
        run.recomputeMask = kRecomputeSplit | kRecomputeAlign;
    }
    run.relayoutPending = true;
}

// Hex records are paired by position under either method: only the status
// row changes there.
void switchAlignmentMethod(CompareRun& run) {
    setAccurateAlignment(run.settings, !accurateAlignment(run.settings));
    if (run.settings.hexMode) {
        run.repaintMask = kRepaintStatus;
    } else {
        run.recomputeMask = kRecomputeAlign | kRecomputeStatus;
    }
}

// Folding shows only the changes with context; the top row stays where it
// was, or the fold that now hides it comes to the top.
void switchFolding(CompareRun& run) {
    setOptionBit(run.settings, kFoldingBit, !optionBit(run.settings, kFoldingBit));
    refreshFolds(run);
    if (run.rows) {
        applyScrollLimit(run);
    }
    run.repaintMask = kRepaintNumbers | kRepaintText | kRepaintStatus;
}

// Wrapping long lines: the top row stays, from its first screen line.
void switchWrapping(CompareRun& run) {
    setOptionBit(run.settings, kWrappingBit, !optionBit(run.settings, kWrappingBit));
    run.topPart = 0;
    if (run.rows) {
        applyScrollLimit(run);
    }
    run.repaintMask = kRepaintNumbers | kRepaintText | kRepaintStatus;
}

void switchPersistentMode(CompareRun& run) {
    if (run.settings.persistentMode) {
        storeColourFile(run.settings, run.settingsFiles, colourFileWrite);
    }
    run.settings.persistentMode ^= 1;
    run.repaintMask = kRepaintStatus;
}

// The help and the colour setup answer a terminal resize themselves (the
// console takes the terminal's size); the comparison screen then follows the
// terminal's new size, or takes its own size back when the terminal kept its
// size.
void followResizeDuring(CompareRun& run, ConsoleSize before) {
    ConsoleSize now = largestWindowSize(run.windowSizes);
    if (now.columns != before.columns || now.rows != before.rows) {
        followTerminalSize(run);
        return;
    }
    ConsoleSize shown = currentWindowSize();
    const ConsoleSize& requested = run.windowSizes.requestedSize;
    if (shown.columns != requested.columns || shown.rows != requested.rows) {
        run.windowSizes.resizePending = true;
    }
}

void requestResize(CompareRun& run, bool recompute) {
    run.windowSizes.resizePending = true;
    if (recompute) {
        run.recomputeMask = run.settings.hexMode ? kRecomputeSplit : kRecomputeAlign;
    }
}

bool scrollCommand(int code, CompareRun& run) {
    uint32_t offset = run.columnOffset;
    switch (code) {
        case ' ':
        case '+':
            nextDifference(run);
            return true;
        case '-':
            previousDifference(run);
            return true;
        case kKeyUp:
        case 'k':
            scrollLines(run, -1);
            return true;
        case kKeyDown:
        case 'j':
            scrollLines(run, 1);
            return true;
        case kKeyPageUp:
            scrollLines(run, -static_cast<int64_t>(pageStep(run)));
            return true;
        case kKeyPageDown:
            scrollLines(run, pageStep(run));
            return true;
        case kKeyEnd:
            scrollToEnd(run);
            return true;
        case kKeyHome:
            // The start of the lines first, then the first row.
            if (offset != 0) {
                run.columnOffset = 0;
                run.repaintMask = kRepaintNumbers | kRepaintText;
            } else {
                moveTopRow(run, 0);
            }
            return true;
        case kKeyLeft:
            moveColumnOffset(run, offset > 0 ? offset - 1 : 0);
            return true;
        case kKeyRight:
            moveColumnOffset(run, offset < kMaximumColumnOffset ? offset + 1 : offset);
            return true;
        case kKeyCtrl + kKeyLeft:
            if (run.settings.hexMode == 0) {
                run.columnOffset = offset > kWideStep ? offset - kWideStep : 0;
                run.repaintMask = kRepaintText;
            }
            return true;
        case kKeyCtrl + kKeyRight:
            moveColumnOffset(
                run, offset < kMaximumColumnOffset + kWideStep ? offset + kWideStep : offset);
            return true;
        default:
            return false;
    }
}

// A key that flips one field of the settings, and what follows from it: the
// new recompute and repaint masks (when not 0) and a step of its own.
struct OptionKey {
    int code;  // an upper-case letter stands for the lower-case one too
    int32_t SettingsBlock::*field;
    bool textModeOnly;  // ignored in hex mode
    unsigned recompute;
    unsigned repaint;
    void (*then)(CompareRun& run);
};

void redoLayout(CompareRun& run) {
    run.windowSizes.resizePending = true;
}

// After the character set changed: when a file reads otherwise (a widened
// file takes the characters of the other code page) the files are decoded,
// split and aligned again, keeping the top line; 8-bit texts compare as
// bytes and are only drawn again.
void followCharacterSet(CompareRun& run) {
    if (decodingChanges(run.files[0], run.files[1], run.encodingFlags)) {
        run.recomputeMask = kRecomputeDecode | kRecomputeSplit | kRecomputeAlign | kRecomputeStatus;
        return;
    }
    rewidenTexts(run.files[0], run.files[1], run.encodingFlags, run.settings.ansiCharset);
    run.repaintMask = kRepaintText | kRepaintStatus;
}

constexpr unsigned kRealign = kRecomputeAlign | kRecomputeStatus;
constexpr unsigned kSplitAgain = kRecomputeSplit | kRecomputeAlign | kRecomputeStatus;
constexpr unsigned kRows = kRepaintNumbers | kRepaintText;
constexpr unsigned kTextsAndStatus = kRepaintText | kRepaintStatus;

const OptionKey kOptionKeys[] = {
    {'C', &SettingsBlock::ignoreCase, false, kRealign, 0, nullptr},
    {'D', &SettingsBlock::highlightDiffChars, false, 0, kTextsAndStatus, nullptr},
    {'E', &SettingsBlock::suppressEmptyLines, false, kSplitAgain, 0, nullptr},
    {'L', &SettingsBlock::hideLineNumbers, true, 0, kRows, nullptr},
    {'N', &SettingsBlock::hideLineNumbers, true, 0, kRows, nullptr},
    {'M', &SettingsBlock::menuHidden, false, 0, 0, redoLayout},
    {'O', &SettingsBlock::ansiCharset, false, 0, 0, followCharacterSet},
    {'W', &SettingsBlock::compressWhiteSpace, false, kRealign, 0, nullptr},
    {kKeyAlt + 's', &SettingsBlock::wideSyncScan, false, kRealign, 0, nullptr},
};

bool isKeyOf(const OptionKey& key, int code) {
    bool letter = key.code >= 'A' && key.code <= 'Z';
    return code == key.code || (letter && code == key.code - 'A' + 'a');
}

// Carries out an option key of the table; false for other keys.
bool toggleOption(int code, CompareRun& run) {
    for (const OptionKey& key : kOptionKeys) {
        if (!isKeyOf(key, code)) {
            continue;
        }
        if (key.textModeOnly && run.settings.hexMode != 0) {
            return true;
        }
        run.settings.*key.field ^= 1;
        if (key.then != nullptr) {
            key.then(run);
        }
        if (key.recompute != 0) {
            run.recomputeMask = key.recompute;
        }
        if (key.repaint != 0) {
            run.repaintMask = key.repaint;
        }
        return true;
    }
    return false;
}

void showMainHelp(CompareRun& run) {
    ConsoleSize before = largestWindowSize(run.windowSizes);
    showHelp(run.pairsFromList ? pairFromListHelpPages : mainHelpPages,
             run.windowSizes.requestedSize.rows, paletteOf(run.settings), run.windowSizes, true);
    run.relayoutPending = true;
    followResizeDuring(run, before);
}

void runColourSetup(CompareRun& run) {
    ConsoleSize before = largestWindowSize(run.windowSizes);
    // Esc and k go back to the colours of the settings files, R to the
    // built-in scheme.
    SettingsBlock saved = run.settings;
    loadColours(saved, run.settingsFiles, false);
    SettingsBlock builtIn = run.settings;
    loadColours(builtIn, run.settingsFiles, true);
    Palette palette = paletteOf(run.settings);
    int action = colourSetup(
        palette,
        ColourSources{paletteOf(saved), paletteOf(builtIn), settingsWritePath(run.settingsFiles)},
        run.windowSizes);
    storePalette(run.settings, palette);
    if (action == colourFileWrite) {
        saveColours(run.settings, run.settingsFiles);
    } else if (action != colourFileNothing) {
        storeColourFile(run.settings, run.settingsFiles, action);
    }
    run.relayoutPending = true;
    followResizeDuring(run, before);
}

void optionCommand(int code, CompareRun& run) {
    if (toggleOption(code, run)) {
        return;
    }
    switch (code) {
        case 'H':
        case 'h':
            switchHexMode(run);
            break;
        case 'F':
        case 'f':
            switchFolding(run);
            break;
        case 'R':
        case 'r':
            switchWrapping(run);
            break;
        case 'P':
        case 'p':
            switchPersistentMode(run);
            break;
        case 'A':
        case 'a':
            run.settings.alignedHighlight = run.settings.alignedHighlight == 1 ? 0 : 1;
            run.repaintMask = kTextsAndStatus;
            break;
        case 'S':
        case 's':
            switchPaneArrangement(run);
            break;
        case 'X':
        case 'x':
            switchAlignmentMethod(run);
            break;
        case 'T':
        case 't':
            toggleTallDisplay(run.windowSizes);
            run.windowSizes.resizePending = true;
            break;
        case kKeyF1:
            showMainHelp(run);
            break;
        case kKeyF7:
        case kKeyAlt + kKeyF7:
            toggleMaximumSize(run.windowSizes);
            requestResize(run, true);
            break;
        case kKeyF8:
        case kKeyAlt + kKeyF8:
            cycleWidth(run.windowSizes);
            requestResize(run, true);
            break;
        case kKeyF9:
        case kKeyAlt + kKeyF9:
            cycleHeight(run.windowSizes);
            requestResize(run, false);
            break;
        case kKeyAlt + kKeyF10:
            runColourSetup(run);
            break;
        default:
            if (code >= '1' && code <= '9') {
                run.settings.tabWidth = code - '0';
                run.repaintMask = kRepaintText;
            } else if (code >= kKeyAlt + '1' && code <= kKeyAlt + '9') {
                run.settings.matchBlockSize = code - kKeyAlt - '0';
                run.recomputeMask = kRealign;
            }
            break;
    }
}

}  // namespace

bool dispatchKey(int code, CompareRun& run) {
    if (code == kKeyEnter || code == kKeyEscape || code == 'Q' || code == 'q') {
        return true;
    }
    if (!scrollCommand(code, run) && !findCommand(code, run)) {
        optionCommand(code, run);
    }
    return false;
}
