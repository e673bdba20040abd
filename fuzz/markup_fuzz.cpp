// writeMarkup and writeMarkupInRow on any markup, position and console
// size: the cells show the text without its colour switches, each in the
// colour word last switched to; a text that fits from its position on draws
// nothing outside the buffer, one beyond the staging limit draws nothing at
// all, and the row-cut form never draws outside its row.
//
// Input: console columns and rows, the position, then the markup (kez: two
// bytes a character).
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "platform/console/memory_console.h"
#include "screen/draw.h"

namespace {

constexpr size_t kMarkupCellLimit = 7998;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    Palette palette;
    for (int k = 0; k < 7; ++k) {
        palette.words[k] = static_cast<uint16_t>(0x10 * k + k + 1);
    }
    // Mostly small consoles, so that many inputs run a second; one in
    // sixteen up to 200 x 60.
    uint8_t columnValue = in.byte();
    bool large = columnValue >> 4 == 0;
    int columns = 1 + columnValue % (large ? 200 : 40);
    int rows = 1 + in.byte() % (large ? 60 : 12);
    int row = static_cast<int8_t>(in.byte());
    int column = static_cast<int8_t>(in.byte()) * 2;
    // Long texts past the staging limit, one in 64: such an input costs as
    // much as a few hundred small ones.
    bool repeat = (in.byte() & 63) == 0;
    std::vector<Char> markup;
    while (in.size > 0) {
#ifdef KEZ_NARROW
        Char c = static_cast<Char>(in.byte());
#else
        Char c = static_cast<Char>(in.byte() | in.byte() << 8);
#endif
        if (c == 0) {
            break;
        }
        markup.push_back(c);
    }
    if (repeat && !markup.empty()) {
        size_t original = markup.size();
        size_t copies = (9000 + original - 1) / original;
        markup.resize(copies * original);
        for (size_t k = original; k < markup.size(); k += original) {
            std::memcpy(markup.data() + k, markup.data(), original * sizeof(Char));
        }
    }
    markup.push_back(0);

    // The expected cells.
    std::vector<Char> characters;
    std::vector<uint16_t> attributes;
    uint16_t colour = palette.words[colourText];
    // Past the limit only the count matters: the text is refused whole.
    for (size_t k = 0; markup[k] != 0 && characters.size() <= kMarkupCellLimit; ++k) {
        if (markup[k] == Char('%')) {
            Char c = markup[k + 1];
            if (c == 0) {
                break;
            }
            if (c >= Char('0') && c <= Char('6')) {
                colour = palette.words[c - Char('0')];
            }
            ++k;
            continue;
        }
        characters.push_back(markup[k]);
        attributes.push_back(colour);
    }

    MemoryConsole screen(columns, rows);
    setConsole(&screen);
    int refused = writeMarkup(markup.data(), row, column, palette);
    if (characters.size() > kMarkupCellLimit) {
        FUZZ_CHECK(refused == 1);
        FUZZ_CHECK(screen.writeCalls() == 0);
    } else {
        FUZZ_CHECK(refused == 0);
        bool inside = row >= 0 && column >= 0 && row < rows && column < columns;
        size_t room = inside ? static_cast<size_t>(rows - row) * columns - column : 0;
        FUZZ_CHECK(screen.outsideWrites() == 0 || characters.size() > room);
        // The text runs on from row to row: it lies in the buffer as one
        // stretch of cells from its start.
        size_t shown = std::min(characters.size(), room);
        if (shown > 0) {
            size_t start = static_cast<size_t>(row) * columns + column;
            FUZZ_CHECK(std::memcmp(screen.rowCharacters(0) + start, characters.data(),
                                   shown * sizeof(Char)) == 0);
            FUZZ_CHECK(std::memcmp(screen.rowAttributes(0) + start, attributes.data(),
                                   shown * sizeof(uint16_t)) == 0);
        }
    }

    // Cut at the row's end: never outside the buffer, never in another row.
    MemoryConsole cut(columns, rows);
    setConsole(&cut);
    FUZZ_CHECK(writeMarkupInRow(markup.data(), row, column, palette) == refused);
    FUZZ_CHECK(cut.outsideWrites() == 0);
    if (refused == 0 && row >= 0 && row < rows && column >= 0 && column < columns) {
        std::vector<Char> expected(
            characters.begin(),
            characters.begin() + std::min<size_t>(characters.size(), columns - column));
        expected.resize(static_cast<size_t>(columns - column), Char(' '));
        FUZZ_CHECK(std::memcmp(cut.rowCharacters(row) + column, expected.data(),
                               expected.size() * sizeof(Char)) == 0);
    }
    // Every other cell is as it was: a blank row, compared whole.
    const std::vector<Char> blanks(static_cast<size_t>(columns), Char(' '));
    const std::vector<uint16_t> plain(static_cast<size_t>(columns), 7);
    for (int r = 0; r < rows; ++r) {
        size_t untouched = r != row ? static_cast<size_t>(columns)
                                    : static_cast<size_t>(std::clamp(column, 0, columns));
        FUZZ_CHECK(std::memcmp(cut.rowCharacters(r), blanks.data(), untouched * sizeof(Char)) == 0);
        FUZZ_CHECK(std::memcmp(cut.rowAttributes(r), plain.data(), untouched * sizeof(uint16_t)) ==
                   0);
    }
    setConsole(nullptr);
    return 0;
}
