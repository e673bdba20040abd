// The row renderer on any row contents, column offset, tab width, record
// length and console size: the panes are laid out on an in-memory console of
// that size and the rows drawn into them. Nothing may be drawn outside the
// buffer, and nothing outside the panes' insides (the status row aside, when
// it is asked for) may change.
//
// Input: 12 header bytes, then one part per row (up to the next 0xFF): its
// first byte says which sides are present and whether they match, the rest
// is the left text up to a byte 0xFE and the right text after it. Most
// consoles are small (up to 80 x 25), so that many inputs run a second;
// one width value in 64 gives a console of up to 400 x 64 (wider than the
// widest frame; more rows would only repeat what the first ones show).
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "app/commands.h"
#include "app/compare_run.h"
#include "app/view_options.h"
#include "compare/align.h"
#include "compare/encoding.h"
#include "compare/row_writer.h"
#include "fuzz_support.h"
#include "platform/console/memory_console.h"
#include "screen/frame.h"
#include "screen/rows.h"
#include "settings/settings_block.h"

namespace {

constexpr size_t kMaximumRows = 300;

// The columns [from, to) of `row` inside a pane (none when from >= to).
void paneInside(int row, int paneRow, int paneColumn, const PaneGeometry& g, int& from, int& to) {
    bool inside = row > paneRow && row < paneRow + g.paneHeight - 1;
    from = inside ? paneColumn + 1 : 0;
    to = inside ? paneColumn + g.paneWidth - 1 : 0;
}

// The cells of the whole console, to compare rows against afterwards.
struct Cells {
    std::vector<Char> characters;
    std::vector<uint16_t> attributes;
    int columns;

    Cells(const MemoryConsole& screen, int columns, int rows)
        : characters(screen.rowCharacters(0),
                     screen.rowCharacters(0) + static_cast<size_t>(columns) * rows),
          attributes(screen.rowAttributes(0),
                     screen.rowAttributes(0) + static_cast<size_t>(columns) * rows),
          columns(columns) {}

    // Columns [from, to) of the row are as they were.
    bool sameAs(const MemoryConsole& screen, int row, int from, int to) const {
        if (from >= to) {
            return true;
        }
        size_t at = static_cast<size_t>(row) * columns + from;
        size_t count = static_cast<size_t>(to - from);
        return std::memcmp(characters.data() + at, screen.rowCharacters(row) + from,
                           count * sizeof(Char)) == 0 &&
               std::memcmp(attributes.data() + at, screen.rowAttributes(row) + from,
                           count * sizeof(uint16_t)) == 0;
    }
};

// The texts of the rows, all in one buffer: each starts on an 8-byte boundary
// and is followed by bytes that AddressSanitizer is told are out of bounds,
// so that a read past a line's end is caught as in a buffer of the line's
// own size, for one allocation per input instead of one per text.
class TextStore {
  public:
    explicit TextStore(const std::vector<std::string_view>& texts) {
        std::vector<size_t> offsets;
        size_t end = 0;
        for (std::string_view text : texts) {
            offsets.push_back(end);
            end = (end + text.size() + 8 + 7) & ~size_t{7};
        }
        bytes_.resize(end);
        for (size_t k = 0; k < texts.size(); ++k) {
            if (!texts[k].empty()) {
                std::memcpy(bytes_.data() + offsets[k], texts[k].data(), texts[k].size());
            }
            uint8_t* after = bytes_.data() + offsets[k] + texts[k].size();
            size_t next = k + 1 < texts.size() ? offsets[k + 1] : end;
            ASAN_POISON_MEMORY_REGION(after, bytes_.data() + next - after);
            starts_.push_back(bytes_.data() + offsets[k]);
        }
    }
    ~TextStore() { ASAN_UNPOISON_MEMORY_REGION(bytes_.data(), bytes_.size()); }
    TextStore(const TextStore&) = delete;
    TextStore& operator=(const TextStore&) = delete;

    const uint8_t* text(size_t k) const { return starts_[k]; }
    const uint8_t* base() const { return bytes_.data(); }

  private:
    std::vector<uint8_t> bytes_;
    std::vector<const uint8_t*> starts_;
};

// A row as the input gives it: which sides are present, whether they match,
// and the two texts (in place in the input).
struct RowPart {
    uint8_t kind;
    std::string_view texts[2];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    uint8_t flags = in.byte();
    // The options as a run holds them, given to the screen through the same
    // adapter (a damaged kez.ini's tab width among them).
    SettingsBlock settings = startSettings();
    settings.hexMode = flags & 1;
    settings.hideLineNumbers = (flags >> 1) & 1;
    settings.highlightDiffChars = (flags >> 2) & 1;
    settings.ignoreCase = (flags >> 3) & 1;
    settings.compressWhiteSpace = (flags >> 4) & 1;
    settings.ansiCharset = (flags >> 5) & 1;
    settings.horizontalSplit = (flags >> 6) & 1;
    settings.menuHidden = (flags >> 7) & 1;
    uint8_t more = in.byte();
    unsigned mask = more & 7;
    unsigned encodingFlags = 0;
    if (kWideBuild) {
        // kez8 never decodes; in kez both 8-bit files stay bytes, else both
        // sides are UTF-16 (read as such, converted or widened).
        encodingFlags = (more >> 3) & 0x77;
        if (encodingFlags != 0 && (encodingFlags & kLeftEncodingBits) == 0) {
            encodingFlags |= leftWidened;
        }
        if (encodingFlags != 0 && (encodingFlags & kRightEncodingBits) == 0) {
            encodingFlags |= rightWidened;
        }
    }
    int widthValue = in.byte() << 8 | in.byte();
    bool large = widthValue >> 10 == 0;
    int width = 1 + widthValue % (large ? 400 : 80);
    int height = 1 + in.byte() % (large ? 64 : 25);
    settings.tabWidth = static_cast<int8_t>(in.byte());
    uint32_t columnOffset = (in.byte() << 8 | in.byte()) % 8300;
    uint8_t record = in.byte();
    int offsetDigits = 1 + in.byte() % 8;
    uint32_t largestFileSize = static_cast<uint32_t>(in.byte()) << (4 * (offsetDigits - 1));
    int lineNumberDigits = 1 + in.byte() % 10;
    uint32_t firstNumber = static_cast<uint32_t>(in.byte()) << 24;

    std::vector<RowPart> parts;
    std::vector<std::string_view> texts;
    while (in.size > 0 && parts.size() < kMaximumRows) {
        std::string_view part = in.partView();
        RowPart row{part.empty() ? uint8_t{3} : static_cast<uint8_t>(part[0]), {}};
        std::string_view body = part.empty() ? part : part.substr(1);
        size_t cut = body.find('\xFE');
        row.texts[0] = body.substr(0, cut);
        row.texts[1] = cut == std::string_view::npos ? std::string_view() : body.substr(cut + 1);
        texts.push_back(row.texts[0]);
        texts.push_back(row.texts[1]);
        parts.push_back(row);
    }
    TextStore store(texts);
    // The lines of each side, then the rows written of them as an alignment
    // writes them.
    std::vector<LineRecord> tables[2];
    uint32_t numbers[2] = {firstNumber, firstNumber};
    for (size_t p = 0; p < parts.size(); ++p) {
        uint8_t kind = parts[p].kind;
        bool present[2] = {(kind & 1) != 0, (kind & 2) != 0 || (kind & 1) == 0};
        for (int s = 0; s < 2; ++s) {
            if (!present[s]) {
                continue;
            }
            unsigned bits = s == 0 ? kLeftEncodingBits : kRightEncodingBits;
            bool utf16 = !settings.hexMode && (encodingFlags & bits) != 0;
            uint32_t length = static_cast<uint32_t>(parts[p].texts[s].size() / (utf16 ? 2 : 1));
            uint32_t number = ++numbers[s] == 0 ? ++numbers[s] : numbers[s];
            tables[s].push_back(LineRecord{store.text(2 * p + s), length, number});
        }
    }
    LineTable lines[2];
    for (int s = 0; s < 2; ++s) {
        unsigned bits = s == 0 ? kLeftEncodingBits : kRightEncodingBits;
        bool utf16 = !settings.hexMode && (encodingFlags & bits) != 0;
        lines[s] = tableOfLines(store.base(), utf16 ? kSplitUtf16 : kSplit8Bit, tables[s].data(),
                                static_cast<uint32_t>(tables[s].size()));
        FUZZ_CHECK(lines[s]);
    }
    RowRuns rows;
    RowWriter writer(rows);
    for (const RowPart& part : parts) {
        bool present[2] = {(part.kind & 1) != 0, (part.kind & 2) != 0 || (part.kind & 1) == 0};
        if (present[0] && present[1]) {
            writer.paired(1, (part.kind & 4) != 0 ? 1 : 0);
        } else if (present[0]) {
            writer.leftAlone(1);
        } else {
            writer.rightAlone(1);
        }
    }
    FUZZ_CHECK(writer.finish());
    uint32_t rowCount = rows.rowCount();
    uint32_t topRow = rowCount == 0 ? 0 : firstNumber % (rowCount + 1);

    ViewOptions view = viewOptionsOf(settings);
    MemoryConsole screen(width, height);
    setConsole(&screen);
    ScreenLayout layout = layoutScreen(width, height, settings.horizontalSplit != 0,
                                       KEZ_TEXT("left"), KEZ_TEXT("right"), view);
    const PaneGeometry& g = layout.geometry;
    FUZZ_CHECK(screen.outsideWrites() == 0);
    int32_t recordLength =
        record == 0 ? hexRecordLengthFor(g.paneWidth, offsetDigits, encodingFlags) : record - 128;
    Cells before(screen, width, height);
    // kez8 lays out the sides of UTF-8 files as characters; any bytes may
    // reach it (a UTF-8 file's line cut by the offset, a malformed byte).
    unsigned utf8Sides = kWideBuild ? 0u : record & 3u;
    renderRows(g, RowView(rows, lines[0].lines(), lines[1].lines()),
               consecutiveRows(topRow, g.paneHeight - 2), columnOffset, mask,
               {encodingFlags, offsetDigits, lineNumberDigits, recordLength, largestFileSize,
                utf8Sides, view, layout.status});
    FUZZ_CHECK(screen.outsideWrites() == 0);
    for (int r = 0; r < height; ++r) {
        if ((mask & 4) && settings.menuHidden == 0 && r == layout.status.row && height >= 3) {
            continue;
        }
        // The insides of the two panes, in column order, are left out.
        int from[2], to[2];
        paneInside(r, g.leftRow, g.leftColumn, g, from[0], to[0]);
        paneInside(r, g.rightRow, g.rightColumn, g, from[1], to[1]);
        int first = from[0] <= from[1] ? 0 : 1;
        int c = 0;
        for (int p : {first, 1 - first}) {
            if (from[p] >= to[p]) {
                continue;
            }
            int start = std::min(from[p], width);
            FUZZ_CHECK(before.sameAs(screen, r, c, start));
            c = std::max(c, std::min(to[p], width));
        }
        FUZZ_CHECK(before.sameAs(screen, r, c, width));
    }
    setConsole(nullptr);
    return 0;
}
