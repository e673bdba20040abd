// The state of one run: the session (its settings, window and layout) and
// the pair of files it shows (the two files, their line tables, the aligned
// rows, the scroll position and the work the main loop still has to do).
#pragma once

#include <cstdint>
#include <string>

#include "compare/align.h"
#include "compare/encoding.h"
#include "compare/equality.h"
#include "compare/folds.h"
#include "compare/lines.h"
#include "compare/row_view.h"
#include "platform/system/files.h"
#include "platform/system/memory.h"
#include "platform/text/chars.h"
#include "screen/geometry.h"
#include "screen/rows.h"
#include "screen/view.h"
#include "screen/wrap_points.h"
#include "settings/settings_block.h"
#include "settings/settings_file.h"
#include "window/window_size.h"

// RecomputeMask bits.
inline constexpr unsigned kRecomputeSplit = 1;
inline constexpr unsigned kRecomputeAlign = 2;
inline constexpr unsigned kRecomputeStatus = 4;
// Decode both files again first (the character set changed how one is read).
inline constexpr unsigned kRecomputeDecode = 8;
// RepaintMask bits: kRepaintNumbers, kRepaintText, kRepaintStatus (screen/rows.h).

// Batch mode lays nothing out, so hex records get a fixed length there; the
// outcome of a hex comparison does not depend on it.
inline constexpr int32_t kBatchHexRecordLength = 16;

// How long a search runs before Esc can cancel it.
inline constexpr unsigned kSearchWatchMilliseconds = 250;

// The search of a run: the last text looked for (marked wherever it shows),
// the row its last match was found in, and a notice for the next turn.
struct SearchState {
    std::u32string text;  // Unicode characters, as typed, in both builds
    bool haveRow = false;
    uint32_t row = 0;
    const Char* notice = nullptr;  // colour markup, drawn once after the next paint
    // A prompt that a resize interrupted: its command's key, run again once
    // the screen follows the new size, and the text typed so far.
    int reopenKey = 0;
    std::u32string reopenText;
};

struct CompareRun;
// Tests and benchmarks: called with the run each time the main loop is about
// to wait for a key, after any paint.
using MainLoopObserver = void (*)(const CompareRun& run);

// What lives for the whole program run, whatever pair of files it shows: the
// options and where they are kept, the window and the panes' layout, and
// what the main loop reports to.
struct RunSession {
    // kez.ini's values with the command line applied, changed by the option
    // keys; saved at the end in persistent mode. Everything the run does reads
    // its options here; the screen gets them as values (app/view_options.h).
    SettingsBlock settings = startSettings();
    // Where kez.ini and crv.ini are, and what was loaded.
    SettingsFiles settingsFiles;
    WindowSizeState windowSizes;
    PaneGeometry geometry{0, 0, 0, 0, 0, 0};
    StatusRow statusRow{0, 0, 0};  // where the last layout put the status row
    bool screenDrawn = false;
    // A search that runs longer than this reads the keys typed meanwhile:
    // Esc cancels it, the others are dropped.
    unsigned searchWatchMilliseconds = kSearchWatchMilliseconds;
    MainLoopObserver observer = nullptr;  // none in the program itself
    // The pairs are opened from the list of two trees: the keys that would
    // end kez go back to the list instead.
    bool pairsFromList = false;
};

// One pair of files: their names, texts, line tables and rows, the position
// the panes show, and the work the main loop still has to do for them. A
// pair opened after another starts from a FilePair of its own in the same
// session, with all of that work to do.
struct FilePair {
    // The names the files are opened under ("-" is standard input).
    std::basic_string<Char> firstName;
    std::basic_string<Char> secondName;
    // What the titles and sentences show for them: the names, or the texts
    // of --label (git hands over temporary files under names of its own).
    std::basic_string<Char> firstTitle;
    std::basic_string<Char> secondTitle;
    FileText files[2];
    // The lines of each file as the last split made them. The rows refer to
    // their lines by index, so a new split drops the rows with the tables.
    LineTable leftLines;
    LineTable rightLines;
    //
    // The hashes (lineKey) of the lines that the last split made, under
    // hashOptions, for the alignment that follows it; the alignment uses
    // them up.
    Table<uint32_t> hashes[2];
    LineTestOptions hashOptions{false, false, false, ByteFold::eachByte};
    // The marks of the last alignment, while the line tables stay those of
    // the same split (1 byte per line; one table only, as the index is made
    // at the peak of memory).
    KeptMarks keptMarks;
    // The line tables were made before the main loop began (text mode), so
    // its first split is done already.
    bool splitAhead = false;
    RowRuns rows;
    uint32_t rowCount = 0;  // rows.rowCount()
    // The options the rows were aligned under; the rows are always of the
    // line tables held beside them.
    AlignOptions rowsAlignedWith;
    // The stretches of identical rows hidden while folding is on.
    FoldMap folds;
    // The first row of the last line a scroll brings to the top, and of the
    // line at the top (a fold's first row where a fold hides the row).
    uint32_t scrollLimit = 0;
    uint32_t topRow = 0;
    // While lines wrap: which screen line of its row the top line is, and
    // the scroll limit's.
    uint64_t topPart = 0;
    uint64_t limitPart = 0;
    // Where the screen lines of the wrapped rows met last start: a row's
    // count and a screen line deep in a long line cost a walk over the line,
    // and a long line is met again at each key that moves near it. Forgotten
    // whenever the rows are made again.
    mutable WrapPoints wrapPoints;
    uint32_t columnOffset = 0;
    int32_t hexRecordLength = 16;
    int32_t splitRecordLength = 0;  // record length of the line tables; 0 for lines of text
    unsigned encodingFlags = 0;     // how the two files were decoded (EncodingFlag)
    // Digits of the larger file size in hexadecimal, and of the largest line
    // number of the last alignment in decimal; both at least 1.
    int offsetDigits = 1;
    int lineNumberDigits = 1;
    uint32_t largestFileSize = 0;  // bytes of the larger file
    unsigned recomputeMask = kRecomputeSplit | kRecomputeAlign;
    unsigned repaintMask = kRepaintNumbers | kRepaintText;
    // The titles are laid out with the pair.
    bool relayoutPending = true;
    uint32_t textRowBeforeHex = 0;
    SearchState search;
    // The first row of the difference that Space, + or - last went to.
    struct {
        bool have = false;
        uint32_t row = 0;
    } difference;
};

// A run: the session and the pair of files it shows.
struct CompareRun : RunSession, FilePair {};

// What the run's rows show, read through one view (compare/row_view.h).
inline RowView rowView(const CompareRun& run) {
    return RowView(run.rows, run.leftLines.lines(), run.rightLines.lines());
}

// Bit 0 when the left file is UTF-8 text, bit 1 for the right one.
inline unsigned utf8SidesOf(const CompareRun& run) {
    return (run.files[0].utf8 ? 1u : 0u) | (run.files[1].utf8 ? 2u : 0u);
}

// The program's exit codes.
enum class ExitCode : int {
    same = 0,       // the files are identical or similar (or --help, --version answered)
    different = 1,  // they differ (and the interactive program ended)
    trouble = 2,    // a bad command line, no terminal, a file not loaded, a write error
    outOfMemory = 3,
};

// The steps of a run, in the order the program takes them (compare_run.cpp).
// They report what they came to; the program flow says it and sets the exit
// code.

// What loading both files came to: the file that could not be loaded (0
// first, 1 second; its FileText's loadError says why), or -1 when both were.
struct LoadResult {
    int failedSide = -1;
    bool loaded() const { return failedSide < 0; }
};

// How loadBothFiles takes the two files.
struct LoadWay {
    // What each file may be: anything, or only a regular file (a name found
    // in a directory as a file, which may have been replaced since).
    FileKinds kinds[2] = {FileKinds::any, FileKinds::any};
    // Two regular files are read at the same time, a thread each, unless
    // the caller is already one of several threads that share the work.
    bool onThreads = true;
};

// Loads both files. Regular files are read at the same time; anything else
// (a pipe may block until its writer is ready) one after the other, the
// second only when the first could be loaded. When both fail, the first file
// is the one reported.
LoadResult loadBothFiles(CompareRun& run, const LoadWay& way = LoadWay());

// Says that the run ends for want of memory, "Out of memory"; returns its
// exit code.
ExitCode reportOutOfMemory(const SettingsBlock& settings);

// Both files hold the same bytes.
bool filesIdentical(const CompareRun& run);

// Decodes both files at the same time and, where the split does not wait for
// the layout (text mode, and batch mode where hex records have a fixed
// length), splits them on the same threads. False when memory runs out.
bool decodeAndSplit(CompareRun& run, bool batch);

// Splits both files again (text lines or hex records); when only blank
// lines are to be left out, takes the lines the rows hold less the blank
// ones instead. False when memory runs out.
bool splitFiles(CompareRun& run);

// Batch mode's test of two decoded texts: same when they are similar
// under the run's options (never in hex mode), different, or outOfMemory.
// Text is compared without line tables of the whole files.
ExitCode similarityOutcome(CompareRun& run);

// 0 when the line tables are similar (text mode only), else 1.
int compareOutcome(const CompareRun& run);

// Aligns the line tables into new rows. False when memory runs out.
bool alignFiles(CompareRun& run);
// Whether the rows are what alignFiles would make now: they are of the
// current split and were aligned under the options now in force (a resize,
// or a key that set an option back to what it was when the rows were made).
bool rowsStillAligned(const CompareRun& run);

// How the text of a side is split: UTF-16 units or 8-bit bytes.
SplitOptions textSplitFor(const CompareRun& run, unsigned sideBits);

int hexDigitCount(uint32_t value);
int decimalDigitCount(uint32_t value);

// The scroll limit and the line-number width that follow a new alignment;
// pulls topRow back to the new limit.
void acceptAlignment(CompareRun& run);

// A terminal resize asks for exactly the terminal's new size.
void followTerminalSize(CompareRun& run);
