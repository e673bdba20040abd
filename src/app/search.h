// Finding one's way in the aligned rows: searching both files for a text
// and going to a line (in hex mode an offset) of either file. The search
// runs on the loaded texts in place.
#pragma once

#include <cstdint>
#include <string>

#include "app/compare_run.h"
#include "screen/rows.h"

enum class SearchOutcome { found, wrapped, notFound, cancelled };

struct SearchResult {
    SearchOutcome outcome;
    uint32_t row;          // the row found (not for notFound or cancelled)
    bool resized = false;  // the terminal's size changed during the search
};

// The next row after `origin` (forward) or the last row before it
// (backward) in which the left or the right line holds `text`, wrapping
// once round the end of the rows. Case is ignored under ignoreCase. In hex
// mode the text's bytes are looked for in the records. A search that runs
// longer than run.searchWatchMilliseconds reads the keys typed
// meanwhile: Esc cancels it (cancelled), the other keys are dropped.
SearchResult findRow(const CompareRun& run, const std::u32string& text, bool forward,
                     uint32_t origin);

// What the go-to prompt asks for: a line of the left file, or with a
// trailing "r" of the right one; in hex mode a hexadecimal byte offset.
struct LineTarget {
    bool valid = false;
    int side = 0;
    uint64_t number = 0;  // a line number (from 1), or a byte offset
};
LineTarget parseLineTarget(const std::u32string& text, bool hex);

// Hex mode: marks the bytes of the records in view where the text last
// searched for lies (wholly or in part, when it runs on into the next
// record), in the hex digits and the characters alike. The bytes are looked
// for as search looks for them: the characters shown need not read as the
// text typed.
void markFoundBytes(const CompareRun& run, const RowFormat& format);

// The search and go-to commands on their keys: / and ? (prompt, then search
// forward or backward; Enter alone repeats the last search), F3 and Shift+F3
// (repeat forward, backward), g and : (go to a line). False for other keys.
bool findCommand(int code, CompareRun& run);
