#include "app/search.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "app/view_options.h"
#include "app/view_position.h"
#include "compare/text_search.h"
#include "platform/console/keyboard.h"
#include "platform/system/system.h"
#include "platform/text/char_unicode.h"
#include "platform/text/codepages.h"
#include "platform/text/utf16.h"
#include "screen/match_marks.h"
#include "screen/prompt.h"
#include "window/sizing.h"

namespace {

constexpr uint32_t kNoRow = UINT32_MAX;
constexpr uint32_t kCancelled = UINT32_MAX - 1;
// A search looks at the keys between pieces of this many bytes of text.
constexpr size_t kPieceBytes = size_t{4} << 20;
constexpr int kKeyF3 = kVirtualKeyBase + 114;

// One side of the rows as the search sees it.
struct SideView {
    RowView rows;
    int side;
    size_t unit;  // bytes per character of the side's text

    uint32_t count() const { return rows.count(); }
    bool has(uint32_t r) const { return rows.has(r, side); }
    const uint8_t* start(uint32_t r) const { return rows.line(r, side).text; }
    const uint8_t* end(uint32_t r) const {
        LineRecord line = rows.line(r, side);
        return line.text + size_t{line.length} * unit;
    }
};

// The byte a character has in an 8-bit text shown through the character
// set in use (code page 437, or Windows-1252 under ANSI); none when the code
// page lacks it.
std::optional<uint8_t> codePageByte(char32_t typed, int ansiCharset) {
    if (typed > 0xFFFF) {
        return std::nullopt;
    }
    char16_t unit = static_cast<char16_t>(typed);
    int byte = ansiCharset ? unicodeToAnsi(unit) : unicodeToOem(unit);
    if (byte < 0) {
        return std::nullopt;
    }
    return static_cast<uint8_t>(byte);
}

// The UTF-8 bytes of a typed character, one pattern unit each.
void appendUtf8Bytes(std::vector<char16_t>& out, char32_t character) {
    std::string bytes;
    appendUtf8(bytes, character);
    for (char byte : bytes) {
        out.push_back(static_cast<uint8_t>(byte));
    }
}

// The UTF-16 units of a typed character: one, or a surrogate pair.
void appendUtf16Units(std::vector<char16_t>& out, char32_t character) {
    if (character > 0xFFFF) {
        out.push_back(highSurrogateOf(character));
        out.push_back(lowSurrogateOf(character));
    } else {
        out.push_back(static_cast<char16_t>(character));
    }
}

// A search that runs long: once it has run past its time, the keys typed
// meanwhile are read between the pieces of text it looks at; Esc (or Alt
// with a key) cancels it, other keys are dropped (never run as commands), a resize is noted for
// the screen to follow.
class SearchWatch {
  public:
    explicit SearchWatch(unsigned afterMilliseconds)
        : start_(monotonicMilliseconds()), after_(afterMilliseconds) {}

    bool cancelled() {
        if (!cancelled_ && (watching_ || monotonicMilliseconds() - start_ >= after_)) {
            watching_ = true;
            readTypedKeys();
        }
        return cancelled_;
    }
    bool resized() const { return resized_; }
    // The keys typed up to the end of a watched search are dropped too.
    void finish() {
        if (watching_) {
            readTypedKeys();
        }
    }

  private:
    void readTypedKeys() {
        InputRecord record;
        while (console().pollInput(record)) {
            if (record.kind == InputKind::resize) {
                resized_ = true;
            } else if (record.kind == InputKind::key && record.key.keyDown) {
                // Esc and a key typed soon after it, both waiting here, come
                // as Alt with that key: the bytes cannot tell them apart.
                int code = keyCodeFor(record.key);
                cancelled_ = cancelled_ || code == kKeyEscape || (code & kKeyAlt) != 0;
            }
        }
    }

    uint64_t start_;
    unsigned after_;
    bool watching_ = false;
    bool cancelled_ = false;
    bool resized_ = false;
};

// The search of [begin, end) piece by piece, pieces overlapping by the
// pattern's length less one unit; null when not found or cancelled.
const uint8_t* findForwardWatched(const TextSearcher& searcher, const uint8_t* begin,
                                  const uint8_t* end, SearchWatch& watch) {
    size_t piece = std::max(kPieceBytes, 4 * searcher.patternBytes());
    size_t overlap = searcher.patternBytes() - searcher.unitSize();
    for (const uint8_t* from = begin;;) {
        const uint8_t* to = static_cast<size_t>(end - from) > piece ? from + piece : end;
        if (const uint8_t* found = searcher.findForward(from, to)) {
            return found;
        }
        if (to == end || watch.cancelled()) {
            return nullptr;
        }
        from = to - overlap;
    }
}

const uint8_t* findBackwardWatched(const TextSearcher& searcher, const uint8_t* begin,
                                   const uint8_t* end, SearchWatch& watch) {
    size_t piece = std::max(kPieceBytes, 4 * searcher.patternBytes());
    size_t overlap = searcher.patternBytes() - searcher.unitSize();
    for (const uint8_t* to = end;;) {
        const uint8_t* from = static_cast<size_t>(to - begin) > piece ? to - piece : begin;
        if (const uint8_t* found = searcher.findBackward(from, to)) {
            return found;
        }
        if (from == begin || watch.cancelled()) {
            return nullptr;
        }
        to = from + overlap;
    }
}

// The text in the units of one side's loaded text: UTF-16 units for decoded
// text; in hex mode the bytes the file itself holds (UTF-16 or UTF-8 files
// the encoded text, 8-bit files its code-page bytes); in kez8, which keeps
// every file's bytes, a UTF-8 file's text as UTF-8 bytes. False when the
// side cannot hold the text at all.
bool patternForSide(const CompareRun& run, int side, const std::u32string& text,
                    SearchPattern& pattern) {
    pattern.units.clear();
    pattern.fold = run.settings.ignoreCase != 0;
    unsigned flags = side == 0 ? run.encodingFlags : run.encodingFlags >> 4;
    bool hex = run.settings.hexMode != 0;
    pattern.wide = !hex && run.encodingFlags != 0;
    bool utf16Bytes = hex && kWideBuild && (flags & leftUtf16);
    bool utf8Bytes = kWideBuild ? hex && (flags & leftUtf8) : run.files[side].utf8;
    for (char32_t c : text) {
        if (pattern.wide) {
            appendUtf16Units(pattern.units, c);
        } else if (utf16Bytes) {
            std::vector<char16_t> units;
            appendUtf16Units(units, c);
            for (char16_t unit : units) {
                pattern.units.push_back(unit & 0xFF);
                pattern.units.push_back(unit >> 8);
            }
        } else if (utf8Bytes) {
            appendUtf8Bytes(pattern.units, c);
        } else {
            std::optional<uint8_t> byte = codePageByte(c, run.settings.ansiCharset);
            if (!byte) {
                return false;
            }
            pattern.units.push_back(*byte);
        }
    }
    return !pattern.units.empty();
}

size_t unitSizeOf(const CompareRun& run) {
    return run.settings.hexMode == 0 && run.encodingFlags != 0 ? 2 : 1;
}

// The first row of [from, to) whose line on the side holds the text.
uint32_t firstRowWith(const SideView& view, const TextSearcher& searcher, uint32_t from,
                      uint32_t to, SearchWatch& watch) {
    uint32_t k = from;
    while (k < to && !view.has(k)) {
        ++k;
    }
    uint32_t last = to;
    while (last > k && !view.has(last - 1)) {
        --last;
    }
    if (k >= last) {
        return kNoRow;
    }
    const uint8_t* position = view.start(k);
    const uint8_t* end = view.end(last - 1);
    for (;;) {
        const uint8_t* found = findForwardWatched(searcher, position, end, watch);
        if (found == nullptr) {
            return watch.cancelled() ? kCancelled : kNoRow;
        }
        bool again = false;
        for (; k < last; ++k) {
            if (!view.has(k)) {
                continue;
            }
            if (found < view.start(k)) {
                // In a line no row shows (an empty line left out): look on
                // from this row's line.
                position = view.start(k);
                again = true;
                break;
            }
            if (found < view.end(k)) {
                return k;
            }
        }
        if (!again) {
            return kNoRow;
        }
    }
}

// The last row of [from, to) whose line on the side holds the text.
uint32_t lastRowWith(const SideView& view, const TextSearcher& searcher, uint32_t from, uint32_t to,
                     SearchWatch& watch) {
    uint32_t first = from;
    while (first < to && !view.has(first)) {
        ++first;
    }
    uint32_t k = to;
    while (k > first && !view.has(k - 1)) {
        --k;
    }
    if (first >= k) {
        return kNoRow;
    }
    const uint8_t* begin = view.start(first);
    const uint8_t* end = view.end(k - 1);
    for (;;) {
        const uint8_t* found = findBackwardWatched(searcher, begin, end, watch);
        if (found == nullptr) {
            return watch.cancelled() ? kCancelled : kNoRow;
        }
        bool again = false;
        for (; k > first; --k) {
            uint32_t r = k - 1;
            if (!view.has(r)) {
                continue;
            }
            if (found >= view.end(r)) {
                end = view.end(r);  // in a line no row shows
                again = true;
                break;
            }
            if (found >= view.start(r)) {
                return r;
            }
        }
        if (!again) {
            return kNoRow;
        }
    }
}

struct SideSearch {
    SideView view;
    std::optional<TextSearcher> searcher;
};

// The searchers of both sides; a side that cannot hold the text has none.
void prepareSides(const CompareRun& run, const std::u32string& text,
                  std::optional<SideSearch> (&sides)[2]) {
    for (int s = 0; s < 2; ++s) {
        SearchPattern pattern;
        if (!patternForSide(run, s, text, pattern)) {
            continue;
        }
        SideView view{rowView(run), s, unitSizeOf(run)};
        uint32_t r = 0;
        while (r < view.count() && !view.has(r)) {
            ++r;
        }
        const uint8_t* sample = r < view.count() ? view.start(r) : nullptr;
        size_t sampleBytes = 0;
        if (sample != nullptr) {
            uint32_t last = view.count();
            while (last > r && !view.has(last - 1)) {
                --last;
            }
            sampleBytes = static_cast<size_t>(view.end(last - 1) - sample);
        }
        sides[s].emplace(SideSearch{view, std::nullopt});
        sides[s]->searcher.emplace(pattern, sample, sampleBytes);
    }
}

uint32_t searchRange(std::optional<SideSearch> (&sides)[2], bool forward, uint32_t from,
                     uint32_t to, SearchWatch& watch) {
    uint32_t best = kNoRow;
    for (auto& side : sides) {
        if (!side) {
            continue;
        }
        uint32_t r;
        if (forward) {
            // The other side need only be searched up to the row found.
            r = firstRowWith(side->view, *side->searcher, from, std::min(to, best), watch);
        } else {
            uint32_t lower = best == kNoRow ? from : std::max(from, best + 1);
            r = lastRowWith(side->view, *side->searcher, lower, to, watch);
        }
        if (r == kCancelled) {
            return kCancelled;
        }
        if (r != kNoRow && (best == kNoRow || (forward ? r < best : r > best))) {
            best = r;
        }
    }
    return best;
}

// Brings the first match in the row into view (on the side where it shows
// first): sideways, or while lines wrap, the screen line that shows it.
void showMatch(CompareRun& run, uint32_t row) {
    if (run.settings.hexMode != 0) {
        return;
    }
    RowView rows = rowView(run);
    std::array<uint64_t, 2> found = {kNoCharacter, kNoCharacter};
    for (int s = 0; s < 2; ++s) {
        SearchPattern pattern;
        if (row >= rows.count() || !rows.has(row, s) ||
            !patternForSide(run, s, run.search.text, pattern)) {
            continue;
        }
        SideView view{rows, s, unitSizeOf(run)};
        TextSearcher searcher(pattern, nullptr, 0);
        if (const uint8_t* at = searcher.findForward(view.start(row), view.end(row))) {
            found[s] = static_cast<uint64_t>(at - view.start(row)) / view.unit;
        }
    }
    showCharacter(run, row, found);
}

void search(CompareRun& run, bool forward) {
    if (run.search.text.empty()) {
        return;
    }
    SearchResult result = findRow(run, run.search.text, forward, searchOrigin(run));
    if (result.resized) {
        followTerminalSize(run);
    }
    if (result.outcome == SearchOutcome::cancelled) {
        run.search.notice = KEZ_TEXT("%5Search cancelled");
        run.repaintMask |= kRepaintText;
        return;
    }
    if (result.outcome == SearchOutcome::notFound) {
        // The marks follow the text just searched for: those of an earlier
        // text go.
        run.search.notice = KEZ_TEXT("%5Not found");
        run.repaintMask |= kRepaintText;
        return;
    }
    run.search.haveRow = true;
    run.search.row = result.row;
    bringIntoView(run, result.row);
    showMatch(run, result.row);
    if (result.outcome == SearchOutcome::wrapped) {
        run.search.notice = KEZ_TEXT("%5Search wrapped");
    }
}

// The bottom row of the screen as it shows: where the prompts go.
bool promptRow(const CompareRun& run, int& row, int& width) {
    ConsoleSize visible = currentWindowSize();
    const ConsoleSize& laidOut = run.windowSizes.requestedSize;
    row = std::min(visible.rows, laidOut.rows) - 1;
    width = std::min(visible.columns, laidOut.columns);
    return row >= 0 && width > 0;
}

// Reads a line with the prompt of the command of `key`; false when nothing
// is to be done now (Esc, or a resize). After a resize the screen follows the
// new size, and then the main loop runs the command again, the prompt
// reopened with what was typed: no key meant for the prompt reaches the main
// loop as a command.
bool prompt(CompareRun& run, int key, const Char* label, std::u32string& text) {
    text.clear();
    if (run.search.reopenKey == key) {
        text.swap(run.search.reopenText);
    }
    run.search.reopenKey = 0;
    run.search.reopenText.clear();
    int row;
    int width;
    if (!promptRow(run, row, width)) {
        return false;
    }
    PromptEnd end = readPromptLine(label, row, width, text, paletteOf(run.settings));
    if (end == PromptEnd::resized) {
        followTerminalSize(run);
        run.search.reopenKey = key;
        run.search.reopenText = text;
    }
    return end == PromptEnd::accepted;
}

void searchWithPrompt(CompareRun& run, bool forward) {
    std::u32string text;
    if (!prompt(run, forward ? '/' : '?',
                forward ? KEZ_TEXT("Find: ") : KEZ_TEXT("Find backwards: "), text)) {
        return;
    }
    if (!text.empty()) {
        run.search.text = text;
        run.search.haveRow = false;
    }
    search(run, forward);
}

void goToLine(CompareRun& run) {
    bool hex = run.settings.hexMode != 0;
    std::u32string text;
    if (!prompt(run, 'g', hex ? KEZ_TEXT("Go to offset: ") : KEZ_TEXT("Go to line: "), text)) {
        return;
    }
    LineTarget target = parseLineTarget(text, hex);
    RowView rows = rowView(run);
    if (!target.valid) {
        if (!text.empty()) {
            run.search.notice =
                hex ? KEZ_TEXT("%5Not an offset (hex digits, r for the right file)")
                    : KEZ_TEXT("%5Not a line number (digits, r for the right file)");
        }
        return;
    }
    if (rows.empty()) {
        return;
    }
    uint64_t line = target.number;
    if (hex) {
        uint32_t length = run.hexRecordLength > 0 ? static_cast<uint32_t>(run.hexRecordLength) : 1;
        line = target.number / length + 1;
    }
    uint32_t row = rows.rowOfLine(target.side, line);
    if (row >= rows.count()) {
        run.topRow = run.scrollLimit;
        run.topPart = run.limitPart;
        run.repaintMask = kRepaintNumbers | kRepaintText;
        return;
    }
    bringIntoView(run, row);
}

int digitValue(char32_t c, bool hex) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (hex && c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (hex && c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

SearchResult findRow(const CompareRun& run, const std::u32string& text, bool forward,
                     uint32_t origin) {
    SearchResult none{SearchOutcome::notFound, 0};
    uint32_t count = rowView(run).count();
    if (count == 0 || text.empty()) {
        return none;
    }
    origin = std::min(origin, count - 1);
    std::optional<SideSearch> sides[2];
    prepareSides(run, text, sides);
    SearchWatch watch(run.searchWatchMilliseconds);
    SearchResult result = none;
    uint32_t row = forward ? searchRange(sides, true, origin + 1, count, watch)
                           : searchRange(sides, false, 0, origin, watch);
    if (row == kNoRow) {
        // Once round the end: the rest of the rows, up to the origin itself.
        row = forward ? searchRange(sides, true, 0, origin + 1, watch)
                      : searchRange(sides, false, origin, count, watch);
        result.outcome = SearchOutcome::wrapped;
    } else {
        result.outcome = SearchOutcome::found;
    }
    result.row = row;
    if (row == kNoRow) {
        result = none;
    } else if (row == kCancelled) {
        result = {SearchOutcome::cancelled, 0};
    }
    watch.finish();
    result.resized = watch.resized();
    return result;
}

void markFoundBytes(const CompareRun& run, const RowFormat& format) {
    if (run.search.text.empty()) {
        return;
    }
    RowView rows = rowView(run);
    ScreenSpan lines = shownLines(run);
    int contentRows = std::min(run.geometry.paneHeight - 2, static_cast<int>(lines.lines.size()));
    for (int s = 0; s < 2; ++s) {
        SearchPattern pattern;
        if (!patternForSide(run, s, run.search.text, pattern)) {
            continue;
        }
        TextSearcher searcher(pattern, nullptr, 0);
        const FileText& file = run.files[s];
        const uint8_t* fileBegin = file.raw.get();
        const uint8_t* fileEnd = fileBegin + file.rawSize;
        unsigned flags = s == 0 ? run.encodingFlags : run.encodingFlags >> 4;
        bool utf16 = kWideBuild && (flags & leftUtf16) != 0;
        size_t reach = searcher.patternBytes() - 1;  // a match may start in the record before
        for (int i = 0; i < contentRows; ++i) {
            const ScreenLine& line = lines.lines[static_cast<size_t>(i)];
            if (line.folded > 0 || line.row >= rows.count() || !rows.has(line.row, s)) {
                continue;
            }
            LineRecord record = rows.line(line.row, s);
            const uint8_t* begin = record.text;
            const uint8_t* end = begin + record.length;
            if (begin < fileBegin || end > fileEnd) {
                continue;  // not a record of the file's bytes
            }
            const uint8_t* from =
                static_cast<size_t>(begin - fileBegin) > reach ? begin - reach : fileBegin;
            const uint8_t* to = static_cast<size_t>(fileEnd - end) > reach ? end + reach : fileEnd;
            std::vector<bool> found(record.length, false);
            bool any = false;
            while (const uint8_t* match = searcher.findForward(from, to)) {
                const uint8_t* matchEnd = match + searcher.patternBytes();
                for (const uint8_t* p = std::max(match, begin); p < std::min(matchEnd, end); ++p) {
                    found[static_cast<size_t>(p - begin)] = true;
                    any = true;
                }
                from = match + 1;
            }
            if (any) {
                markHexBytes(run.geometry, format, s, i, utf16, found);
            }
        }
    }
}

LineTarget parseLineTarget(const std::u32string& text, bool hex) {
    LineTarget target;
    size_t k = 0;
    size_t n = text.size();
    while (k < n && text[k] == ' ') {
        ++k;
    }
    while (n > k && text[n - 1] == ' ') {
        --n;
    }
    if (n > k && (text[n - 1] == 'r' || text[n - 1] == 'R')) {
        target.side = 1;
        --n;
    }
    if (hex && n - k > 2 && text[k] == '0' && (text[k + 1] == 'x' || text[k + 1] == 'X')) {
        k += 2;  // an offset written as in C
    }
    if (k >= n) {
        return target;
    }
    uint64_t value = 0;
    for (; k < n; ++k) {
        int digit = digitValue(text[k], hex);
        if (digit < 0) {
            return target;
        }
        uint64_t base = hex ? 16 : 10;
        // A number too large for any file goes past the end all the same.
        value = value > (UINT64_MAX - 15) / base ? UINT64_MAX : value * base + digit;
    }
    target.valid = true;
    target.number = value;
    return target;
}

bool findCommand(int code, CompareRun& run) {
    switch (code) {
        case '/':
            searchWithPrompt(run, true);
            return true;
        case '?':
            searchWithPrompt(run, false);
            return true;
        case kKeyF3:
            search(run, true);
            return true;
        case kKeyShift + kKeyF3:
            search(run, false);
            return true;
        case 'g':
        case ':':
            goToLine(run);
            return true;
        default:
            return false;
    }
}
