#include "app/program_flow.h"

#include <cstring>

#include "app/compare_options.h"
#include "app/file_names.h"
#include "app/interactive.h"
#include "app/messages.h"
#include "app/options.h"
#include "compare/equality.h"
#include "console/sizing.h"
#include "platform/files.h"
#include "platform/system.h"
#include "settings/settings_block.h"
#include "settings/settings_file.h"

static std::basic_string<Char> programDirectoryForTest;

namespace {

// Batch mode lays nothing out, so hex records get a fixed length there; the
// outcome of a hex comparison does not depend on it.
constexpr int32_t kBatchHexRecordLength = 16;

SplitOptions textSplitFor(const CompareRun& run, unsigned sideBits) {
    return splitOptionsFor((run.encodingFlags & sideBits) != 0 ? kSplitUtf16 : kSplit8Bit);
}

bool filesIdentical(const CompareRun& run) {
    const FileText& a = run.files[0];
    const FileText& b = run.files[1];
    return a.rawSize == b.rawSize && std::memcmp(a.raw.get(), b.raw.get(), a.rawSize) == 0;
}

const Char* displayName(const std::basic_string<Char>& name) {
    return name.c_str();
}

// Loads both files; prints the load error and sets the result on failure.
bool loadBothFiles(CompareRun& run) {
    if (!loadFile(run.firstName.c_str(), run.files[0])) {
        printMessage("\nCan't load file 1 (%S)\n", displayName(run.firstName));
        run.result = 2;
        return false;
    }
    if (!loadFile(run.secondName.c_str(), run.files[1])) {
        printMessage("\nCan't load file 2 (%S)\n", displayName(run.secondName));
        run.result = 2;
        return false;
    }
    uint32_t larger =
        run.files[0].rawSize > run.files[1].rawSize ? run.files[0].rawSize : run.files[1].rawSize;
    run.offsetDigits = hexDigitCount(larger);
    run.largestFileSize = larger;
    return true;
}

void runBatch(CompareRun& run) {
    run.hexRecordLength = kBatchHexRecordLength;
    if (!splitFiles(run)) {
        printMessage("\nOut of memory\n");
        run.result = 3;
        return;
    }
    run.result = compareOutcome(run);
    printMessage("\n%S and %S are %s \n\n", displayName(run.firstName), displayName(run.secondName),
                 run.result == 0 ? "similar" : "different");
}

// Everything after the names: loading, the identical-bytes test, decoding and
// the main loop. Returns with run.result set.
void compareFiles(CompareRun& run) {
    bool batch = settings.batchMode != 0;
    if (!batch) {
        announceNames(run);
    }
    // Two regular files of the same bytes are recognised without loading
    // them; everything else is loaded and tested below.
    bool identical = compareFileContents(run.firstName.c_str(), run.secondName.c_str()) == 1;
    if (!identical && !loadBothFiles(run)) {
        return;
    }
    if (identical || filesIdentical(run)) {
        printMessage("\n%S and %S are identical\n\n", displayName(run.firstName),
                     displayName(run.secondName));
        run.result = 0;
        if (!batch) {
            printMessage("\nPress any key to exit!\n");
            waitForAnyKey();
        }
        return;
    }
    run.result = 1;
    if (!decodeTexts(run.files[0], run.files[1], settings.ansiCharset, run.encodingFlags)) {
        printMessage("\nOut of memory\n");
        run.result = 3;
        return;
    }
    if (batch) {
        runBatch(run);
    } else {
        runMainLoop(run);
    }
}

}  // namespace

int hexDigitCount(uint32_t value) {
    int digits = 1;
    while ((value >>= 4) != 0) {
        ++digits;
    }
    return digits;
}

int decimalDigitCount(uint32_t value) {
    int digits = 1;
    while ((value /= 10) != 0) {
        ++digits;
    }
    return digits;
}

bool splitFiles(CompareRun& run) {
    run.leftLines.reset();
    run.rightLines.reset();
    FileText& left = run.files[0];
    FileText& right = run.files[1];
    run.splitRecordLength = 0;
    if (settings.hexMode) {
        int32_t length = run.hexRecordLength > 0 ? run.hexRecordLength : kBatchHexRecordLength;
        SplitOptions records = splitOptionsFor(-length);
        run.splitRecordLength = length;
        run.leftLines = splitLines(left.raw.get(), left.rawSize, records);
        if (run.leftLines) {
            run.rightLines = splitLines(right.raw.get(), right.rawSize, records);
        }
    } else {
        run.leftLines =
            splitLines(left.decoded, left.decodedSize, textSplitFor(run, kLeftEncodingBits));
        if (run.leftLines) {
            run.rightLines =
                splitLines(right.decoded, right.decodedSize, textSplitFor(run, kRightEncodingBits));
        }
    }
    return run.leftLines && run.rightLines;
}

int compareOutcome(const CompareRun& run) {
    if (settings.hexMode) {
        return 1;
    }
    return tablesSimilar(lineTestOptionsFor(run.encodingFlags), run.leftLines.get(),
                         run.rightLines.get())
               ? 0
               : 1;
}

bool alignFiles(CompareRun& run) {
    run.rows.reset();
    run.rowCount = 0;
    run.rows = alignLines(run.leftLines.get(), run.rightLines.get(),
                          alignOptionsFor(run.encodingFlags), run.rowCount);
    if (!run.rows) {
        return false;
    }
    acceptAlignment(run);
    return true;
}

uint32_t largestLineNumber(const AlignedRow* rows, uint32_t rowCount) {
    // Line numbers grow down the rows on each side, so the largest of a side
    // is its last one; the last row may hold a line of one side only.
    uint32_t left = 0;
    uint32_t right = 0;
    for (uint32_t k = rowCount; k > 0 && (left == 0 || right == 0); --k) {
        const AlignedRow& row = rows[k - 1];
        if (left == 0) {
            left = row.leftLineNumber;
        }
        if (right == 0) {
            right = row.rightLineNumber;
        }
    }
    return left > right ? left : right;
}

void acceptAlignment(CompareRun& run) {
    run.lineNumberDigits = decimalDigitCount(largestLineNumber(run.rows.get(), run.rowCount));
    applyScrollLimit(run);
}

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

HexPosition hexPositionToKeep(const CompareRun& run) {
    HexPosition position;
    int32_t next = run.hexRecordLength > 0 ? run.hexRecordLength : kBatchHexRecordLength;
    if (!settings.hexMode || run.splitRecordLength <= 0 || run.splitRecordLength == next ||
        !run.rows || run.rowCount == 0) {
        return position;
    }
    const AlignedRow& top = run.rows[run.topRow < run.rowCount ? run.topRow : run.rowCount - 1];
    uint32_t record = top.leftLineNumber != 0 ? top.leftLineNumber : top.rightLineNumber;
    if (record == 0) {
        return position;
    }
    position.kept = true;
    position.side = top.leftLineNumber != 0 ? 0 : 1;
    position.offset = uint64_t{record - 1} * static_cast<uint32_t>(run.splitRecordLength);
    return position;
}

void returnToHexPosition(CompareRun& run, const HexPosition& position) {
    if (!position.kept || !run.rows || run.splitRecordLength <= 0) {
        return;
    }
    uint64_t record = position.offset / static_cast<uint32_t>(run.splitRecordLength) + 1;
    uint32_t k = 0;
    while (k < run.rowCount) {
        const AlignedRow& row = run.rows[k];
        uint32_t number = position.side == 0 ? row.leftLineNumber : row.rightLineNumber;
        if (number >= record) {
            break;
        }
        ++k;
    }
    run.topRow = k < run.scrollLimit ? k : run.scrollLimit;
}

void resetProgramState() {
    resetSettingsBlock();
    resetConsoleSizing();
    loadedChecksum = 0;
    programDirectory.clear();
}

void setProgramDirectoryForTest(const std::basic_string<Char>& directory) {
    programDirectoryForTest = directory;
}

int runProgram(int argumentCount, Char** arguments) {
    if (kWideBuild && !systemSupportsUnicode()) {
        printAlways(
            "\n\nThis version of Windows does not support Unicode\n\nTry the ANSI version of "
            "KEZ\n");
        sleepMilliseconds(5000);
        return 2;
    }
    resetProgramState();
    programDirectory =
        programDirectoryForTest.empty() ? executableDirectory() : programDirectoryForTest;
    loadSettings();
    applyOptions(argumentCount, arguments);
    if (settings.badOption) {
        printUsage();
        return 2;
    }
    CompareRun run;
    // The names are resolved before the console is opened: that needs no
    // console, and a command line without names then gets its usage text even
    // where there is no terminal.
    resolveFileNames(run.firstName, run.secondName, argumentCount, arguments);
    if (run.firstName.empty() || run.secondName.empty()) {
        printUsage();
        return 2;
    }
    bool batch = settings.batchMode != 0;
    if (!batch && !openInteractive(run)) {
        return 2;
    }
    compareFiles(run);
    if (!batch) {
        closeInteractive(run);
    }
    return run.result;
}
