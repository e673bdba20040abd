#include "app/compare_run.h"

#include <cstring>

#include "app/compare_options.h"
#include "app/messages.h"
#include "app/view_position.h"
#include "compare/equality.h"
#include "platform/system/files.h"
#include "platform/system/threads.h"
#include "window/sizing.h"

SplitOptions textSplitFor(const CompareRun& run, unsigned sideBits) {
    return splitOptionsFor(run.settings,
                           (run.encodingFlags & sideBits) != 0 ? kSplitUtf16 : kSplit8Bit);
}

namespace {

// Files of fewer bytes than this together are decoded and split on the
// calling thread alone.
constexpr uint64_t kBytesWorthAThread = 256 * 1024;

// The rows go with the tables: they refer to the tables' lines by index.
void dropLineTables(CompareRun& run) {
    run.rows.reset();
    run.rowCount = 0;
    run.leftLines.reset();
    run.rightLines.reset();
    run.hashes[0].reset();
    run.hashes[1].reset();
}

// The record length of line tables split now: that of the hex records, 0 for
// lines of text.
int32_t recordLengthOfSplit(const CompareRun& run) {
    if (!run.settings.hexMode) {
        return 0;
    }
    return run.hexRecordLength > 0 ? run.hexRecordLength : kBatchHexRecordLength;
}

// Splits one file (0 left, 1 right) as the settings and the encoding flags
// say: the raw bytes into hex records, or the decoded text into lines. With
// `keyed` every line of text is also hashed as its end is found, into the
// keys the alignment looks lines up by (batch mode never aligns, so it does
// without them). `sharedBytes`: the bytes the texts of both files start with
// (sharedStartOf). False when memory runs out.
bool splitSide(CompareRun& run, int side, const LineTestOptions& options, bool keyed = true,
               uint32_t sharedBytes = 0) {
    FileText& file = run.files[side];
    LineTable& lines = side == 0 ? run.leftLines : run.rightLines;
    Table<uint32_t>& hashes = run.hashes[side];
    const uint8_t* text = file.decoded;
    uint32_t size = file.decodedSize;
    SplitOptions split;
    if (run.settings.hexMode) {
        text = file.raw.get();
        size = file.rawSize;
        split = splitOptionsFor(run.settings, -recordLengthOfSplit(run));
    } else {
        split = textSplitFor(run, side == 0 ? kLeftEncodingBits : kRightEncodingBits);
    }
    // Hex records are paired by position: the alignment looks nothing up.
    keyed = keyed && !run.settings.hexMode;
    // The load counted the lines of the bytes as 8-bit text.
    bool counted = file.rawScanned && text == file.raw.get() && size == file.rawSize &&
                   split.mode == kSplit8Bit;
    lines = keyed ? splitAndKeyLines(text, size, split, options, hashes, sharedBytes,
                                     counted ? file.rawLines : kUncounted)
                  : splitLines(text, size, split);
    return static_cast<bool>(lines);
}

// The bytes the decoded texts of both files start with, when both are split
// alike into lines of text; else 0. The texts must be final (widened).
uint32_t sharedStartOf(const CompareRun& run) {
    int32_t mode = textSplitFor(run, kLeftEncodingBits).mode;
    if (run.settings.hexMode || mode != textSplitFor(run, kRightEncodingBits).mode) {
        return 0;
    }
    const FileText& left = run.files[0];
    const FileText& right = run.files[1];
    return sharedTextBytes(left.decoded, left.decodedSize, right.decoded, right.decodedSize, mode);
}

}  // namespace

ExitCode reportOutOfMemory(const SettingsBlock& settings) {
    printMessage(settings, "\nOut of memory\n");
    return ExitCode::outOfMemory;
}

bool filesIdentical(const CompareRun& run) {
    const FileText& a = run.files[0];
    const FileText& b = run.files[1];
    return a.rawSize == b.rawSize && std::memcmp(a.raw.get(), b.raw.get(), a.rawSize) == 0;
}

LoadResult loadBothFiles(CompareRun& run, const LoadWay& way) {
    const Char* names[2] = {run.firstName.c_str(), run.secondName.c_str()};
    bool loaded[2] = {false, false};
    auto load = [&](int side) {
        loaded[side] = loadFile(names[side], run.files[side], way.kinds[side]);
    };
    // A file that must be regular is refused, not waited for, when it is not.
    auto neverWaits = [&](int side) {
        return way.kinds[side] == FileKinds::regularOnly || isRegularFile(names[side]);
    };
    if (neverWaits(0) && neverWaits(1)) {
        forBothFiles(load, way.onThreads);
    } else {
        load(0);
        if (loaded[0]) {
            load(1);
        }
    }
    if (!loaded[0] || !loaded[1]) {
        return {loaded[0] ? 1 : 0};
    }
    uint32_t larger =
        run.files[0].rawSize > run.files[1].rawSize ? run.files[0].rawSize : run.files[1].rawSize;
    run.offsetDigits = hexDigitCount(larger);
    run.largestFileSize = larger;
    return {};
}

bool decodeAndSplit(CompareRun& run, bool batch) {
    bool decoded[2] = {false, false};
    unsigned bits[2] = {0, 0};
    auto decodeOwn = [&](int side) {
        decoded[side] =
            decodeOwnEncoding(run.files[side], side, run.settings.ansiCharset, bits[side]);
    };
    // Small files are decoded and split in less time than a thread takes
    // to start.
    bool concurrently = uint64_t{run.files[0].rawSize} + run.files[1].rawSize >= kBytesWorthAThread;
    forBothFiles(decodeOwn, concurrently);
    unsigned flags = bits[0] | bits[1];
    if (!decoded[0] || !decoded[1]) {
        return false;
    }
    // Batch mode compares the texts a stretch of lines at a time instead.
    bool splitNow = !batch && run.settings.hexMode == 0;
    if (batch) {
        run.hexRecordLength = kBatchHexRecordLength;
    }
    // The split reads the final flags of both files, so they are set before
    // the threads start.
    run.encodingFlags = flags | widenedBits(flags);
    LineTestOptions options = lineTestOptionsFor(run.settings, run.encodingFlags, utf8SidesOf(run));
    bool ready[2] = {false, false};
    unsigned widened[2] = {0, 0};
    // The texts are final here unless one of them is widened on its thread.
    uint32_t shared = splitNow && widenedBits(flags) == 0 ? sharedStartOf(run) : 0;
    auto widenAndSplit = [&](int side) {
        ready[side] = widenBesideOther(run.files[side], side, flags, run.settings.ansiCharset,
                                       widened[side]) &&
                      (!splitNow || splitSide(run, side, options, !batch, shared));
    };
    forBothFiles(widenAndSplit, concurrently);
    if (!ready[0] || !ready[1]) {
        dropLineTables(run);
        return false;
    }
    run.hashOptions = options;
    run.splitAhead = splitNow;
    run.splitRecordLength = splitNow ? recordLengthOfSplit(run) : 0;
    return true;
}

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
    // Leaving blank lines out (e) splits anew too: the split hashes each
    // line as it finds it, which costs less than dropping lines from the
    // tables held and hashing them afterwards.
    //
    // The kept marks stay: they fit only tables of text of the same counts
    // and line test, and a split of the same texts that gives the same
    // counts gives the same tables (blank lines left out or not, there were
    // none). Hex records neither use nor replace them, so they outlast a
    // visit to hex mode.
    dropLineTables(run);
    LineTestOptions options = lineTestOptionsFor(run.settings, run.encodingFlags, utf8SidesOf(run));
    bool split[2] = {false, false};
    uint32_t shared = sharedStartOf(run);
    auto splitOne = [&](int side) { split[side] = splitSide(run, side, options, true, shared); };
    forBothFiles(splitOne);
    if (!split[0] || !split[1]) {
        dropLineTables(run);
        return false;
    }
    run.hashOptions = options;
    run.splitRecordLength = recordLengthOfSplit(run);
    return true;
}

int compareOutcome(const CompareRun& run) {
    if (run.settings.hexMode) {
        return 1;
    }
    LineTestOptions options = lineTestOptionsFor(run.settings, run.encodingFlags, utf8SidesOf(run));
    bool similar = run.leftLines && run.rightLines &&
                   tablesSimilar(options, run.leftLines.lines(), run.rightLines.lines());
    return similar ? 0 : 1;
}

bool alignFiles(CompareRun& run) {
    run.rows.reset();
    run.rowCount = 0;
    if (!run.leftLines || !run.rightLines) {
        return false;
    }
    AlignOptions options = alignOptionsFor(run.settings, run.encodingFlags, utf8SidesOf(run));
    bool hashed = run.hashes[0] && run.hashes[1] && run.hashOptions == options.lineTest;
    bool aligned = alignLines(run.leftLines.lines(), run.rightLines.lines(), options, run.rows,
                              hashed ? run.hashes : nullptr, &run.keptMarks);
    // Used up by the alignment, or made under other options.
    run.hashes[0].reset();
    run.hashes[1].reset();
    if (!aligned) {
        return false;
    }
    run.rowCount = run.rows.rowCount();
    run.rowsAlignedWith = options;
    acceptAlignment(run);
    return true;
}

bool rowsStillAligned(const CompareRun& run) {
    return run.rows && alignOptionsFor(run.settings, run.encodingFlags, utf8SidesOf(run)) ==
                           run.rowsAlignedWith;
}

void acceptAlignment(CompareRun& run) {
    run.lineNumberDigits = decimalDigitCount(rowView(run).largestLineNumber());
    run.difference.have = false;
    refreshFolds(run);
    applyScrollLimit(run);
}

void followTerminalSize(CompareRun& run) {
    run.windowSizes.requestedSize = largestWindowSize(run.windowSizes);
    run.windowSizes.resizePending = true;
    if (run.settings.hexMode) {
        run.recomputeMask |= kRecomputeSplit;  // the record length follows the width
    }
}

// Hex records are never found similar; text is compared without line
// tables of the whole files.
ExitCode similarityOutcome(CompareRun& run) {
    run.hexRecordLength = kBatchHexRecordLength;
    int similar = 0;
    if (!run.settings.hexMode) {
        const FileText& left = run.files[0];
        const FileText& right = run.files[1];
        similar =
            textsSimilar(left.decoded, left.decodedSize, textSplitFor(run, kLeftEncodingBits),
                         right.decoded, right.decodedSize, textSplitFor(run, kRightEncodingBits),
                         lineTestOptionsFor(run.settings, run.encodingFlags, utf8SidesOf(run)));
    }
    if (similar < 0) {
        return ExitCode::outOfMemory;
    }
    return similar == 1 ? ExitCode::same : ExitCode::different;
}
