#include "screen/draw.h"

#include "platform/console.h"
#include "settings/settings_block.h"

namespace {
// A markup text is staged whole and handed to the console in two calls.
constexpr uint32_t kStagingCells = 8000;
constexpr uint32_t kMarkupCellLimit = 7998;

Char stagedCharacters[kStagingCells];
uint16_t stagedAttributes[kStagingCells];
}  // namespace

bool openConsoleOutput() {
    return hasConsole();
}

Char* fillChars(Char* buffer, Char value, uint32_t count) {
    for (uint32_t k = 0; k < count; ++k) {
        buffer[k] = value;
    }
    return buffer;
}

int writeMarkup(const Char* markup, int row, int column) {
    uint16_t colour = settings.colourWords[colourText];
    uint32_t n = 0;
    for (const Char* p = markup; *p != 0; ++p) {
        if (*p == Char('%')) {
            // A switch needs its digit; a '%' that ends the text ends it, and
            // a switch to a word that does not exist keeps the colour.
            Char c = p[1];
            if (c == 0) {
                break;
            }
            if (c >= Char('0') && c <= Char('6')) {
                colour = settings.colourWords[c - Char('0')];
            }
            ++p;
            continue;
        }
        if (n >= kMarkupCellLimit) {
            return 1;
        }
        stagedCharacters[n] = *p;
        stagedAttributes[n] = colour;
        ++n;
    }
    console().writeCharacters(stagedCharacters, n, row, column);
    console().writeAttributes(stagedAttributes, n, row, column);
    return 0;
}

void writeCells(const Char* characters, const uint16_t* attributes, uint32_t count, int row,
                int column) {
    console().writeCharacters(characters, count, row, column);
    console().writeAttributes(attributes, count, row, column);
}

void writeText(const Char* characters, uint32_t count, int row, int column, uint16_t attribute) {
    console().writeCharacters(characters, count, row, column);
    console().fillAttribute(attribute, count, row, column);
}

void writeText8(const char* characters, uint32_t count, int row, int column, uint16_t attribute) {
    console().writeCharacters8(characters, count, row, column);
    console().fillAttribute(attribute, count, row, column);
}

void setCursorVisible(bool visible) {
    uint32_t size = 25;
    bool shown = true;
    console().cursorInfo(size, shown);
    console().setCursorInfo(size, visible);
}
