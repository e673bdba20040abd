#include "screen/cell_text.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/text/codepages.h"
#include "platform/text/utf16.h"

namespace {

char16_t unitAt(const uint8_t* source, int64_t index) {
    return utf16UnitAt(source, static_cast<size_t>(index));
}

CellGlyph glyphOf(char32_t c) {
    CellGlyph glyph{};
    glyph.base = c;
    return glyph;
}

void addMark(CellGlyph& glyph, char32_t mark) {
    for (char32_t& slot : glyph.marks) {
        if (slot == 0) {
            slot = mark;
            return;
        }
    }
    // marks beyond kMostMarks are left out
}

// One character of a name with the columns it takes.
struct NameCharacter {
    CellGlyph glyph;
    int columns;
};

std::vector<NameCharacter> nameCharacters(const char16_t* name, size_t count) {
    std::vector<NameCharacter> characters;
    for (size_t k = 0; k < count; ++k) {
        char32_t c = name[k];
        if (isHighSurrogate(c) && k + 1 < count && isLowSurrogate(name[k + 1])) {
            c = joinSurrogates(name[k], name[k + 1]);
            ++k;
        }
        int columns = cellColumns(c);
        if (columns == 0 && !characters.empty()) {
            addMark(characters.back().glyph, c);
            continue;
        }
        if (columns != 2 && columns != 1) {
            c = kStandIn;  // control characters, bytes that are not UTF-8, lone marks
            columns = 1;
        }
        CellGlyph glyph = glyphOf(c);
        glyph.wide = columns == 2;
        characters.push_back({glyph, columns});
    }
    return characters;
}

void putName(CellGlyph* cells, int& used, const NameCharacter& character) {
    cells[used++] = character.glyph;
    if (character.columns == 2) {
        cells[used++] = glyphOf(0);
    }
}

// The cells of a line laid out from its start, of which the `width` from
// cell `first` on are kept. Tab stops and the edges count in the whole
// line's cells; a wide character that the first cell cuts shows its right
// half as a stand-in, and combining marks of a character before the first
// cell are not shown. Laying out may begin at a character past the line's
// start, at the cell it starts in (`startCell`, at most `first`). A wrapped
// line moves a wide character that the right edge would cut to the next
// screen line, leaving its cell blank.
class LineCells {
  public:
    LineCells(CellGlyph* cells, int64_t first, int width, int64_t startCell = 0,
              bool wrapped = false)
        : cells_(cells),
          first_(first),
          end_(first + std::max(width, 0)),
          column_(startCell),
          wrapped_(wrapped) {}

    bool full() const { return column_ >= end_; }
    // Whether the line took its last character: a wrap moved the next one on.
    bool closed() const { return closed_; }
    int64_t column() const { return column_; }

    // Places one character that takes `columns` cells (0 for a combining
    // mark, 2 for a wide character) after the cells placed so far. A full
    // line takes nothing.
    void placeCharacter(char32_t c, int columns) {
        // A full line still takes the marks of its last character.
        if (closed_ || (full() && columns != 0)) {
            return;
        }
        switch (columns) {
            case 0:
                if (column_ == 0) {
                    placeCell(glyphOf(kStandIn));  // no character before it in the line
                } else if (lastCharacter_ >= first_) {
                    addMark(cells_[lastCharacter_ - first_], c);
                }
                return;
            case 2:
                if (column_ + 2 > end_) {
                    if (wrapped_ && column_ > first_) {
                        fillBlanks();  // it goes whole to the next screen line
                        closed_ = true;
                        return;
                    }
                    placeCell(glyphOf(kStandIn));  // cut by the right edge
                    return;
                }
                if (column_ + 1 == first_) {
                    lastCharacter_ = column_++;  // its marks stay out of view with its left half
                    put(glyphOf(kStandIn));      // cut by the left edge
                    return;
                }
                lastCharacter_ = column_;
                put(wideGlyphOf(c));
                put(glyphOf(0));
                return;
            default:
                // Control characters, lone surrogates and direction controls
                // keep their cell; the console shows them as stand-ins. NUL
                // becomes the stand-in here, as a base of 0 marks the right
                // half of a wide character.
                placeCell(glyphOf(c == 0 ? kStandIn : c));
                return;
        }
    }

    // A tab: blanks to the next stop of the line, at least one.
    void placeTab(int tabWidth) {
        if (full()) {
            return;
        }
        placeCell(glyphOf(' '));
        while (column_ % tabWidth != 0 && !full()) {
            placeCell(glyphOf(' '));
        }
    }

    // Blanks to the end, past the end of the source.
    void fillBlanks() {
        for (int64_t k = std::max(column_, first_); k < end_; ++k) {
            cells_[k - first_] = glyphOf(' ');
        }
        column_ = std::max(column_, end_);
    }

  private:
    static CellGlyph wideGlyphOf(char32_t c) {
        CellGlyph glyph = glyphOf(c);
        glyph.wide = true;
        return glyph;
    }

    // One cell that takes the marks after it.
    void placeCell(const CellGlyph& glyph) {
        lastCharacter_ = column_;
        put(glyph);
    }

    void put(const CellGlyph& glyph) {
        if (column_ >= first_) {
            cells_[column_ - first_] = glyph;
        }
        ++column_;
    }

    CellGlyph* cells_;
    int64_t first_;
    int64_t end_;
    int64_t column_;              // cells of the whole line placed
    int64_t lastCharacter_ = -1;  // the cell of the last character placed
    bool wrapped_;
    bool closed_ = false;
};

// The bytes at the start of a line shown from `offset` that continue a
// UTF-8 character begun before it; 0 when the offset starts a character.
int64_t cutCharacterRest(const uint8_t* line, int64_t length, int64_t offset) {
    for (int64_t back = 1; back <= 3 && back <= offset; ++back) {
        uint8_t byte = line[offset - back];
        if ((byte & 0xC0) != 0x80) {
            char32_t c;
            size_t sequence = utf8SequenceAt(line, static_cast<size_t>(length),
                                             static_cast<size_t>(offset - back), c);
            return static_cast<int64_t>(sequence) > back ? static_cast<int64_t>(sequence) - back
                                                         : 0;
        }
    }
    return 0;
}

// What the text holds at one place: a character, a tab, or a blank of a run
// that compression hides.
struct TextStep {
    enum Kind : uint8_t { character, tab, hidden } kind;
    char32_t c;
    int columns;  // of a character: 0 (a combining mark), 1 or 2
    bool mark;    // a combining mark, which joins its character past a full line
    int64_t next;
};

int columnsOf(char32_t c) {
    int columns = cellColumns(c);
    return columns == 0 || columns == 2 ? columns : 1;
}

bool blankOrTab(char32_t c) {
    return c == ' ' || c == '\t';
}

// UTF-16 text read a character at a time.
struct Reader16 {
    const uint8_t* source;
    int64_t n;
    bool compress;

    TextStep at(int64_t j) const {
        char16_t unit = unitAt(source, j);
        if (compress && j > 0 && blankOrTab(unit) && blankOrTab(unitAt(source, j - 1))) {
            return {TextStep::hidden, 0, 0, false, j + 1};
        }
        if (unit == '\t') {
            return {TextStep::tab, '\t', 0, false, j + 1};
        }
        char32_t c = unit;
        int64_t next = j + 1;
        if (isHighSurrogate(unit) && j + 1 < n && isLowSurrogate(unitAt(source, j + 1))) {
            c = joinSurrogates(unit, unitAt(source, j + 1));
            next = j + 2;
        }
        int columns = columnsOf(c);
        return {TextStep::character, c, columns, cellColumns(unit) == 0, next};
    }
};

// A line's bytes read a character at a time: valid UTF-8 sequences as their
// characters under `utf8`, other bytes through the legacy code page; under
// `plain` every byte is one cell, as the 8-bit panes show it.
struct Reader8 {
    const uint8_t* source;
    int64_t n;
    Text8Reading reading;
    bool plain;

    TextStep at(int64_t j) const {
        uint8_t byte = source[j];
        if (reading.compress && j > 0 && blankOrTab(byte) && blankOrTab(source[j - 1])) {
            return {TextStep::hidden, 0, 0, false, j + 1};
        }
        if (byte == '\t') {
            return {TextStep::tab, '\t', 0, false, j + 1};
        }
        if (plain) {
            return {TextStep::character, byte, 1, false, j + 1};
        }
        char32_t c = 0;
        size_t length =
            reading.utf8 ? utf8SequenceAt(source, static_cast<size_t>(n), static_cast<size_t>(j), c)
                         : 0;
        if (length > 1) {
            int columns = columnsOf(c);
            return {TextStep::character, c, columns, columns == 0,
                    j + static_cast<int64_t>(length)};
        }
        // A single byte (ASCII in UTF-8 text too) through the legacy code page.
        c = legacyByteShown(byte, reading.ansiCharset);
        return {TextStep::character, c, columnsOf(c), false, j + 1};
    }
};

// Places the characters of the text from index `j` on until the line is
// full or the text ends; false when the line filled first.
template <typename Reader>
bool placeText(LineCells& line, const Reader& reader, int64_t j, int tabWidth) {
    for (;;) {
        if (j >= reader.n) {
            return !line.full();
        }
        TextStep step = reader.at(j);
        if (line.closed() || (line.full() && !step.mark)) {
            return false;  // only combining marks go on past the end
        }
        if (step.kind == TextStep::tab) {
            line.placeTab(tabWidth);
        } else if (step.kind == TextStep::character) {
            line.placeCharacter(step.c, step.columns);
        }
        j = step.next;
    }
}

// Where the screen line after the one that starts at `from` starts: the
// first character that does not fit in its `width` cells, or a wide
// character that its last cell would cut (unless it is the line's first),
// or a tab that the edge cuts, shown on from the edge on.
template <typename Reader>
bool nextStart(const Reader& reader, int tabWidth, const TextStart& from, int width,
               TextStart& next) {
    int64_t end = from.firstCell + std::max(width, 1);
    int64_t j = from.index;
    int64_t cell = from.cell;
    while (j < reader.n) {
        TextStep step = reader.at(j);
        bool joins = step.kind == TextStep::character && step.columns == 0 && cell > 0 &&
                     (step.mark || cell < end);
        if (step.kind == TextStep::hidden || joins) {
            j = step.next;  // shows nothing, or a mark on the character before it
            continue;
        }
        if (cell >= end) {
            next = {j, cell, cell};
            return true;
        }
        if (step.kind == TextStep::tab) {
            int64_t after = cell + 1;
            after += (tabWidth - after % tabWidth) % tabWidth;
            if (after > end) {
                next = {j, cell, end};
                return true;
            }
            cell = after;
        } else {
            int columns = step.columns == 2 ? 2 : 1;
            if (columns == 2 && cell + 2 > end && cell > from.firstCell) {
                next = {j, cell, cell};
                return true;
            }
            cell += columns;
        }
        j = step.next;
    }
    return false;
}

Reader8 reader8Of(const LineText& line) {
    return {line.text, line.length, line.reading, line.form == LineText::Form::plain8};
}

// A line that never fills and keeps no cells: for counting them.
constexpr int64_t kNoEnd = INT64_MAX / 2;

}  // namespace

void layoutText16(CellGlyph* cells, int64_t firstCell, int width, const uint8_t* source, int64_t n,
                  int tabWidth, bool compress) {
    LineCells line(cells, firstCell, width);
    if (placeText(line, Reader16{source, n, compress}, 0, tabWidth)) {
        line.fillBlanks();
    }
}

int64_t textCells16(const uint8_t* source, int64_t n, int tabWidth, bool compress) {
    LineCells line(nullptr, kNoEnd, 0);
    placeText(line, Reader16{source, n, compress}, 0, tabWidth);
    return line.column();
}

namespace {

bool placeText8(LineCells& shown, const uint8_t* line, int64_t lineLength, int64_t offset,
                const Text8Reading& reading) {
    const uint8_t* source = line + (offset < lineLength ? offset : lineLength);
    int64_t n = lineLength - offset;
    int64_t j = 0;
    if (reading.utf8 && n > 0) {
        int64_t cut = cutCharacterRest(line, lineLength, offset);
        if (cut > 0) {
            shown.placeCharacter(kStandIn, 1);  // cut by the column offset
            j = cut;
        }
    }
    return placeText(shown, Reader8{source, std::max<int64_t>(n, 0), reading, false}, j,
                     reading.tabWidth);
}

}  // namespace

int64_t textCells8(const uint8_t* line, int64_t lineLength, const Text8Reading& reading) {
    LineCells shown(nullptr, kNoEnd, 0);
    placeText8(shown, line, lineLength, 0, reading);
    return shown.column();
}

void layoutText8(CellGlyph* cells, int64_t firstCell, int width, const uint8_t* line,
                 int64_t lineLength, int64_t offset, const Text8Reading& reading) {
    LineCells shown(cells, firstCell, width);
    if (placeText8(shown, line, lineLength, offset, reading)) {
        shown.fillBlanks();
    }
}

void layoutWrappedLine(CellGlyph* cells, const TextStart& from, int width, const LineText& line) {
    LineCells shown(cells, from.firstCell, width, from.cell, true);
    bool ended = line.form == LineText::Form::utf16
                     ? placeText(shown, Reader16{line.text, line.length, line.reading.compress},
                                 from.index, line.reading.tabWidth)
                     : placeText(shown, reader8Of(line), from.index, line.reading.tabWidth);
    if (ended || shown.closed()) {
        shown.fillBlanks();
    }
}

bool nextWrapStart(const LineText& line, const TextStart& from, int width, TextStart& next) {
    if (line.form == LineText::Form::utf16) {
        return nextStart(Reader16{line.text, line.length, line.reading.compress},
                         line.reading.tabWidth, from, width, next);
    }
    return nextStart(reader8Of(line), line.reading.tabWidth, from, width, next);
}

void showControlsAsGlyphs(CellGlyph* cells, int width) {
    for (int k = 0; k < width; ++k) {
        char32_t base = cells[k].base;
        if ((base > 0 && base < 0x20) || base == 0x7F) {
            cells[k].base = oemToUnicode(static_cast<uint8_t>(base), true);
        }
    }
}

int layoutName(const char16_t* name, size_t count, int limit, CellGlyph* cells) {
    if (limit < 5) {
        return 0;
    }
    std::vector<NameCharacter> characters = nameCharacters(name, count);
    int total = 0;
    for (const NameCharacter& character : characters) {
        total += character.columns;
    }
    int used = 0;
    if (total < limit) {
        for (const NameCharacter& character : characters) {
            putName(cells, used, character);
        }
        return used;
    }
    int headColumns = limit / 4;
    int tailColumns = std::max(0, 3 * limit / 4 - 4);
    size_t head = 0;
    for (int columns = 0; head < characters.size(); ++head) {
        columns += characters[head].columns;
        if (columns > headColumns) {
            break;
        }
    }
    size_t tail = characters.size();
    for (int columns = 0; tail > head; --tail) {
        columns += characters[tail - 1].columns;
        if (columns > tailColumns) {
            break;
        }
    }
    for (size_t k = 0; k < head; ++k) {
        putName(cells, used, characters[k]);
    }
    for (int k = 0; k < 3; ++k) {
        cells[used++] = glyphOf('.');
    }
    for (size_t k = tail; k < characters.size(); ++k) {
        putName(cells, used, characters[k]);
    }
    return used;
}

bool sameGlyph(const CellGlyph& a, const CellGlyph& b, bool fold) {
    if (a.wide != b.wide) {
        return false;
    }
    for (int m = 0; m < kMostMarks; ++m) {
        if (a.marks[m] != b.marks[m]) {
            return false;
        }
    }
    if (a.base == b.base) {
        return true;
    }
    return fold && a.base < 0x10000 && b.base < 0x10000 &&
           lowerUnit(static_cast<char16_t>(a.base)) == lowerUnit(static_cast<char16_t>(b.base));
}
