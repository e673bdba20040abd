#include "screen/cell_text.h"

#include <algorithm>
#include <vector>

#include "platform/codepages.h"
#include "platform/utf16.h"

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

// The cell of the character whose cells end at `used`: the left half of a
// wide one.
int lastCharacterCell(const CellGlyph* cells, int used) {
    int at = used - 1;
    return cells[at].base == 0 && at > 0 ? at - 1 : at;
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
        int columns = characterColumns(c);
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

// Places one character after the `used` cells of a line of `width` cells
// and advances `used`. A full line takes nothing.
void placeCharacter(CellGlyph* cells, int width, int& used, char32_t c) {
    if (used >= width) {
        return;
    }
    switch (characterColumns(c)) {
        case 0:
            if (used == 0) {
                cells[used++] = glyphOf(kStandIn);  // no character before it in view
            } else {
                addMark(cells[lastCharacterCell(cells, used)], c);
            }
            return;
        case 2:
            if (used + 2 > width) {
                cells[used++] = glyphOf(kStandIn);  // cut by the edge
                return;
            }
            cells[used] = glyphOf(c);
            cells[used].wide = true;
            cells[used + 1] = glyphOf(0);
            used += 2;
            return;
        default:
            // Control characters and lone surrogates keep their cell; the
            // console shows them as stand-ins. NUL becomes the stand-in here,
            // as a base of 0 marks the right half of a wide character.
            cells[used++] = glyphOf(c == 0 ? kStandIn : c);
            return;
    }
}

}  // namespace

void layoutText16(CellGlyph* cells, int width, const uint8_t* source, int64_t n, int tabWidth,
                  bool compress) {
    auto blankOrTab = [](char16_t c) { return c == ' ' || c == '\t'; };
    int used = 0;
    int64_t j = 0;
    while (used < width) {
        if (j >= n) {
            cells[used++] = glyphOf(' ');
            ++j;
            continue;
        }
        char16_t unit = unitAt(source, j);
        if (compress && j > 0 && blankOrTab(unit) && blankOrTab(unitAt(source, j - 1))) {
            // the rest of a run shows nothing
        } else if (unit == '\t') {
            cells[used++] = glyphOf(' ');
            while (used % tabWidth != 0 && used < width) {
                cells[used++] = glyphOf(' ');
            }
        } else {
            char32_t c = unit;
            if (isHighSurrogate(unit) && j + 1 < n && isLowSurrogate(unitAt(source, j + 1))) {
                c = joinSurrogates(unit, unitAt(source, j + 1));
                ++j;
            }
            placeCharacter(cells, width, used, c);
        }
        ++j;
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
