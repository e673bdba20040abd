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
// cell are not shown.
class LineCells {
  public:
    LineCells(CellGlyph* cells, int64_t first, int width)
        : cells_(cells), first_(first), end_(first + std::max(width, 0)) {}

    bool full() const { return column_ >= end_; }
    int64_t column() const { return column_; }

    // Places one character after the cells placed so far. A full line takes
    // nothing.
    void placeCharacter(char32_t c) {
        // A full line still takes the marks of its last character.
        if (full() && cellColumns(c) != 0) {
            return;
        }
        switch (cellColumns(c)) {
            case 0:
                if (column_ == 0) {
                    placeCell(glyphOf(kStandIn));  // no character before it in the line
                } else if (lastCharacter_ >= first_) {
                    addMark(cells_[lastCharacter_ - first_], c);
                }
                return;
            case 2:
                if (column_ + 2 > end_) {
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
    int64_t column_ = 0;          // cells of the whole line placed
    int64_t lastCharacter_ = -1;  // the cell of the last character placed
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

}  // namespace

namespace {

// Places the characters of UTF-16 text until the line is full or the text
// ends; false when the line filled first.
bool placeText16(LineCells& line, const uint8_t* source, int64_t n, int tabWidth, bool compress) {
    auto blankOrTab = [](char16_t c) { return c == ' ' || c == '\t'; };
    for (int64_t j = 0;; ++j) {
        if (j >= n) {
            return !line.full();
        }
        char16_t unit = unitAt(source, j);
        if (line.full() && cellColumns(unit) != 0) {
            return false;  // only combining marks go on past the end
        }
        if (compress && j > 0 && blankOrTab(unit) && blankOrTab(unitAt(source, j - 1))) {
            // the rest of a run shows nothing
        } else if (unit == '\t') {
            line.placeTab(tabWidth);
        } else {
            char32_t c = unit;
            if (isHighSurrogate(unit) && j + 1 < n && isLowSurrogate(unitAt(source, j + 1))) {
                c = joinSurrogates(unit, unitAt(source, j + 1));
                ++j;
            }
            line.placeCharacter(c);
        }
    }
    return false;
}

bool placeText8(LineCells& shown, const uint8_t* line, int64_t lineLength, int64_t offset,
                const Text8Reading& reading) {
    auto blankOrTab = [](uint8_t c) { return c == ' ' || c == '\t'; };
    const uint8_t* source = line + (offset < lineLength ? offset : lineLength);
    int64_t n = lineLength - offset;
    int64_t j = 0;
    if (reading.utf8 && n > 0) {
        int64_t cut = cutCharacterRest(line, lineLength, offset);
        if (cut > 0) {
            shown.placeCharacter(kStandIn);  // cut by the column offset
            j = cut;
        }
    }
    for (;;) {
        if (j >= n) {
            return !shown.full();
        }
        uint8_t byte = source[j];
        if (shown.full()) {
            // Only a combining mark (a UTF-8 character) goes on past the end.
            char32_t mark = 0;
            bool isMark =
                reading.utf8 &&
                utf8SequenceAt(source, static_cast<size_t>(n), static_cast<size_t>(j), mark) > 1 &&
                cellColumns(mark) == 0;
            if (!isMark) {
                return false;
            }
        }
        if (reading.compress && j > 0 && blankOrTab(byte) && blankOrTab(source[j - 1])) {
            ++j;  // the rest of a run shows nothing
            continue;
        }
        if (byte == '\t') {
            shown.placeTab(reading.tabWidth);
            ++j;
            continue;
        }
        char32_t c = 0;
        size_t length =
            reading.utf8 ? utf8SequenceAt(source, static_cast<size_t>(n), static_cast<size_t>(j), c)
                         : 0;
        if (length > 1) {
            shown.placeCharacter(c);
            j += static_cast<int64_t>(length);
            continue;
        }
        // A single byte (ASCII in UTF-8 text too) through the legacy code page.
        shown.placeCharacter(legacyByteShown(byte, reading.ansiCharset));
        ++j;
    }
    return false;
}

// A line that never fills and keeps no cells: for counting them.
constexpr int64_t kNoEnd = INT64_MAX / 2;

}  // namespace

void layoutText16(CellGlyph* cells, int64_t firstCell, int width, const uint8_t* source, int64_t n,
                  int tabWidth, bool compress) {
    LineCells line(cells, firstCell, width);
    if (placeText16(line, source, n, tabWidth, compress)) {
        line.fillBlanks();
    }
}

int64_t textCells16(const uint8_t* source, int64_t n, int tabWidth, bool compress) {
    LineCells line(nullptr, kNoEnd, 0);
    placeText16(line, source, n, tabWidth, compress);
    return line.column();
}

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
