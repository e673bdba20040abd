#include "screen/rows.h"

#include <algorithm>
#include <cstdio>

#include "compare/encoding.h"
#include "platform/text/codepages.h"
#include "platform/text/utf16.h"
#include "screen/cell_text.h"
#include "screen/char_diff.h"
#include "screen/draw.h"
#include "screen/frame.h"

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// The `width` cells from cell `first` on of the line laid out from its start.
template <typename C, typename Get>
C* expandTabs(C* destination, const TextStart& from, int width, Get sourceAt, int64_t n,
              int tabWidth, bool compress) {
    auto blankOrTab = [](char16_t c) { return c == ' ' || c == '\t'; };
    int64_t first = from.firstCell;
    int64_t end = first + std::max(width, 0);
    int64_t column = from.cell;  // cells of the whole line laid out
    auto put = [&](char16_t c) {
        if (column >= first) {
            destination[column - first] = static_cast<C>(c);
        }
        ++column;
    };
    for (int64_t j = from.index; column < end; ++j) {
        if (j >= n) {
            std::fill(destination + std::max(column, first) - first, destination + width, C{' '});
            break;
        }
        char16_t c = sourceAt(j);
        if (compress && j > 0 && blankOrTab(c) && blankOrTab(sourceAt(j - 1))) {
            // the rest of a run shows nothing
        } else if (c == '\t') {
            put(' ');
            while (column % tabWidth != 0 && column < end) {
                put(' ');
            }
        } else {
            put(c);
        }
    }
    return destination;
}

// Everything one pane row needs to know about its side of an aligned row.
struct Side {
    const uint8_t* text;
    uint32_t length;
    uint32_t lineNumber;
    int column;  // the pane's frame column
    int row;     // the pane's frame row
    bool utf16File;
    LineText line;    // how its text is laid out
    TextStart start;  // where its text starts on a wrapped screen line
};

struct Layout {
    int numberWidth;  // N
    int textWidth;    // T
    bool hex;
    bool tightHex;       // the hex line has no blank between the digits and the characters
    bool decoded;        // the texts are UTF-16 (read as such, or converted)
    unsigned utf8Sides;  // kez8: the sides whose file is UTF-8 text
    int32_t recordLength;
    ViewOptions view;
};

// Whether a value shows in `digits` hexadecimal digits (a value always
// takes at least one).
bool fitsInHexDigits(uint64_t value, int digits) {
    return digits >= 16 || (digits >= 1 && (value >> (4 * digits)) == 0);
}

// The offset of the last record of the larger file.
uint64_t largestRecordOffset(uint32_t largestFileSize, int32_t recordLength) {
    if (largestFileSize == 0) {
        return 0;
    }
    return uint64_t{largestFileSize - 1} / static_cast<uint32_t>(recordLength) *
           static_cast<uint32_t>(recordLength);
}

// Where a pane row's text starts: past the characters scrolled off to the
// left, or on a wrapped row from each side's start (the offset then 0).
struct ShownFrom {
    uint32_t columnOffset;
    bool wrapped;
};

Layout computeLayout(const PaneGeometry& g, const RowFormat& format) {
    Layout layout;
    layout.view = format.view;
    layout.hex = format.view.hexMode;
    layout.tightHex = false;
    layout.decoded = format.encodingFlags != 0;
    layout.utf8Sides = format.utf8Sides;
    layout.recordLength = format.recordLength > 0 ? format.recordLength : 1;
    if (layout.hex) {
        layout.numberWidth = format.offsetDigits + 1;
    } else {
        layout.numberWidth = format.view.hideLineNumbers ? 0 : format.lineNumberDigits + 1;
    }
    layout.textWidth = g.paneWidth - layout.numberWidth - 2;
    if (layout.hex &&
        (layout.textWidth == 4 * layout.recordLength ||
         (bothUtf16(format.encodingFlags) && layout.textWidth == 3 * layout.recordLength))) {
        // One column short of a whole record. The offset column gives up a
        // digit when every offset shown fits in one digit less; otherwise
        // the hex line gives up the blank before its characters, so that an
        // offset never runs into the first byte.
        uint64_t largest = largestRecordOffset(format.largestFileSize, layout.recordLength);
        if (fitsInHexDigits(largest, format.offsetDigits - 1)) {
            layout.textWidth += 1;
            layout.numberWidth -= 1;
        } else {
            layout.tightHex = true;
        }
    }
    // Panes too narrow for their number column show what fits.
    int inner = std::max(0, g.paneWidth - 2);
    layout.numberWidth = std::clamp(layout.numberWidth, 0, inner);
    layout.textWidth = std::clamp(layout.textWidth, 0, std::min(inner, kDisplayLineCapacity - 4));
    return layout;
}

// The digits of a line number or an offset: the column less its blank, and
// never more than the 64 characters written leave room for.
int numberDigits(const Layout& layout) {
    return std::clamp(layout.numberWidth - 1, 0, 60);
}

void drawNumber(const Side& side, int screenRow, const Layout& layout) {
    char text[64];
    if (side.lineNumber == 0) {
        // A missing line is marked even in the narrowest column: the hyphen
        // moves left to the column's last position.
        std::fill(text, text + sizeof text, ' ');
        text[std::min(2, layout.numberWidth - 1)] = '-';
    } else if (layout.hex) {
        unsigned long long offset = static_cast<unsigned long long>(side.lineNumber - 1) *
                                    static_cast<uint32_t>(layout.recordLength);
        std::snprintf(text, sizeof text, "%0*llX ", numberDigits(layout), offset);
    } else {
        std::snprintf(text, sizeof text, "%*u ", numberDigits(layout), side.lineNumber);
    }
    int n = std::min(layout.numberWidth, 63);
    writeText8(text, static_cast<uint32_t>(n), screenRow, side.column + 1,
               layout.view.palette[colourLineNumbers]);
}

// The number column of a wrapped row's continuation: no number, a mark at
// its right end.
void drawContinuationMark(const Side& side, int screenRow, const Layout& layout) {
    constexpr Char kMark = oemOrUnicode(175, u'\u00BB');
    Char text[64];
    int n = std::min(layout.numberWidth, 63);
    std::fill(text, text + n, Char(' '));
    if (n >= 2) {
        text[n - 2] = kMark;
    }
    writeText(text, static_cast<uint32_t>(n), screenRow, side.column + 1,
              layout.view.palette[colourLineNumbers]);
}

template <typename C>
void removeColumn(C* line, int width, int column) {
    std::copy(line + column + 1, line + width, line + column);
}

// Converts an 8-bit display line to what the console shows.
void convertLine8(const char* line, int width, int ansiCharset, Char* out) {
    for (int k = 0; k < width; ++k) {
        uint8_t b = static_cast<uint8_t>(line[k]);
#ifdef KEZ_NARROW
        out[k] = static_cast<Char>(ansiCharset ? ansiByteToOem(b) : b);
#else
        out[k] = ansiCharset ? ansiToUnicode(b) : oemToUnicode(b, true);
#endif
    }
}

void buildDisplayLine(const Side& side, ShownFrom from, const Layout& layout, Char* out) {
    int width = layout.textWidth;
    char line8[kDisplayLineCapacity];
    if (layout.hex) {
        // A tight line is formatted one column wider, then its blank before
        // the characters is taken out.
        int formatted = layout.tightHex ? width + 1 : width;
        if (kWideBuild && side.utf16File) {
#ifndef KEZ_NARROW
            formatHex16(out, formatted, side.text, side.length / 2);
            if (layout.tightHex) {
                removeColumn(out, formatted, 5 * ((formatted - 1) / 6));
            }
#endif
            return;
        }
        formatHex8(line8, formatted, side.text, side.length);
        if (layout.tightHex) {
            removeColumn(line8, formatted, 3 * ((formatted - 1) / 4));
        }
        convertLine8(line8, width, layout.view.ansiCharset, out);
        return;
    }
    int64_t sourceLength = static_cast<int64_t>(side.length) - from.columnOffset;
    int tab = side.line.reading.tabWidth;
    bool compress = layout.view.compressWhiteSpace;
    const uint8_t* start = side.text + (sourceLength > 0 ? from.columnOffset : 0);
    expandTabs8(line8, from.wrapped ? side.start : TextStart{}, width, start, sourceLength, tab,
                compress);
    convertLine8(line8, width, layout.view.ansiCharset, out);
}

Char foldForHighlight(Char c) {
#ifdef KEZ_NARROW
    return static_cast<Char>(lowerAnsiByte(static_cast<uint8_t>(c)));
#else
    return lowerUnit(c);
#endif
}

// Which cells of two glyph lines show the same: a wide character counts as
// differing in both its columns when either differs, so it is coloured whole.
void compareGlyphLines(const CellGlyph lines[2][kDisplayLineCapacity], int width, bool fold,
                       bool* same) {
    for (int k = 0; k < width; ++k) {
        const CellGlyph& a = lines[0][k];
        const CellGlyph& b = lines[1][k];
        bool rightHalves = a.base == 0 && b.base == 0 && k > 0;
        same[k] = rightHalves ? same[k - 1] : sameGlyph(a, b, fold);
    }
    for (int s = 0; s < 2; ++s) {
        for (int k = 0; k + 1 < width; ++k) {
            if (lines[s][k].wide && !(same[k] && same[k + 1])) {
                same[k] = false;
                same[k + 1] = false;
            }
        }
    }
}

// Text decoded to UTF-16 (kez), or 8-bit text beside UTF-8 text (kez8),
// laid out in cells: wide characters take two, combining marks join the
// character before them.
void drawGlyphTexts(const Side sides[2], int32_t match, ShownFrom from, const Layout& layout,
                    int offsetRow) {
    int width = layout.textWidth;
    CellGlyph lines[2][kDisplayLineCapacity];
    int tab = layout.view.tabWidth;
    bool compress = layout.view.compressWhiteSpace;
    for (int s = 0; s < 2; ++s) {
        if (from.wrapped) {
            layoutWrappedLine(lines[s], sides[s].start, width, sides[s].line);
            continue;
        }
        if (!layout.decoded) {
            Text8Reading reading{(layout.utf8Sides & (1u << s)) != 0, layout.view.ansiCharset, tab,
                                 compress};
            layoutText8(lines[s], 0, width, sides[s].text, sides[s].length, from.columnOffset,
                        reading);
            continue;
        }
        int64_t sourceLength = static_cast<int64_t>(sides[s].length) - from.columnOffset;
        const uint8_t* start =
            sides[s].text + 2 * static_cast<uint64_t>(sourceLength > 0 ? from.columnOffset : 0);
        layoutText16(lines[s], 0, width, start, sourceLength, tab, compress);
    }
    bool same[2][kDisplayLineCapacity];
    bool highlight = layout.view.highlightDiffChars && match == 0;
    bool fold = layout.view.ignoreCase;
    // On the characters themselves, before controls take their glyphs.
    if (highlight &&
        (!layout.view.alignedHighlight || !alignShownGlyphs(lines, width, fold, same))) {
        compareGlyphLines(lines, width, fold, same[0]);
        std::copy(same[0], same[0] + width, same[1]);
    }
    if (layout.decoded && !layout.view.ansiCharset) {
        showControlsAsGlyphs(lines[0], width);
        showControlsAsGlyphs(lines[1], width);
    }
    if (highlight) {
        for (int s = 0; s < 2; ++s) {
            uint16_t attributes[kDisplayLineCapacity];
            for (int k = 0; k < width; ++k) {
                attributes[k] =
                    layout.view.palette[same[s][k] ? colourMatchChars : colourDiffering];
            }
            writeGlyphCells(lines[s], attributes, static_cast<uint32_t>(width),
                            sides[s].row + 1 + offsetRow, sides[s].column + 1 + layout.numberWidth);
        }
        return;
    }
    uint16_t colour = layout.view.palette[match ? colourIdentical : colourDiffering];
    for (int s = 0; s < 2; ++s) {
        writeGlyphText(lines[s], static_cast<uint32_t>(width), sides[s].row + 1 + offsetRow,
                       sides[s].column + 1 + layout.numberWidth, colour);
    }
}

void drawTexts(const Side sides[2], int32_t match, ShownFrom from, const Layout& layout,
               int offsetRow) {
    int width = layout.textWidth;
    if (width <= 0) {
        return;
    }
    if (!layout.hex && (layout.decoded || layout.utf8Sides != 0)) {
        drawGlyphTexts(sides, match, from, layout, offsetRow);
        return;
    }
    Char lines[2][kDisplayLineCapacity];
    for (int s = 0; s < 2; ++s) {
        buildDisplayLine(sides[s], from, layout, lines[s]);
    }
    if (layout.view.highlightDiffChars && match == 0) {
        bool fold = layout.view.ignoreCase;
        bool same[2][kDisplayLineCapacity];
        if (layout.hex || !layout.view.alignedHighlight ||
            !alignShownLines(lines, width, fold, same)) {
            for (int k = 0; k < width; ++k) {
                Char a = lines[0][k];
                Char b = lines[1][k];
                same[0][k] = a == b || (fold && foldForHighlight(a) == foldForHighlight(b));
                same[1][k] = same[0][k];
            }
        }
        for (int s = 0; s < 2; ++s) {
            uint16_t attributes[kDisplayLineCapacity];
            for (int k = 0; k < width; ++k) {
                attributes[k] =
                    layout.view.palette[same[s][k] ? colourMatchChars : colourDiffering];
            }
            writeCells(lines[s], attributes, static_cast<uint32_t>(width),
                       sides[s].row + 1 + offsetRow, sides[s].column + 1 + layout.numberWidth);
        }
        return;
    }
    uint16_t colour = layout.view.palette[match ? colourIdentical : colourDiffering];
    for (int s = 0; s < 2; ++s) {
        writeText(lines[s], static_cast<uint32_t>(width), sides[s].row + 1 + offsetRow,
                  sides[s].column + 1 + layout.numberWidth, colour);
    }
}

void drawBlankRow(const Side sides[2], unsigned mask, const Layout& layout, int offsetRow) {
    char blanks[kDisplayLineCapacity];
    std::fill(blanks, blanks + kDisplayLineCapacity, ' ');
    for (int s = 0; s < 2; ++s) {
        int screenRow = sides[s].row + 1 + offsetRow;
        if ((mask & kRepaintNumbers) && layout.numberWidth > 0) {
            writeText8(blanks, static_cast<uint32_t>(layout.numberWidth), screenRow,
                       sides[s].column + 1, layout.view.palette[colourLineNumbers]);
        }
        if ((mask & kRepaintText) && layout.textWidth > 0) {
            writeText8(blanks, static_cast<uint32_t>(layout.textWidth), screenRow,
                       sides[s].column + 1 + layout.numberWidth,
                       layout.view.palette[colourIdentical]);
        }
    }
}

// A fold line: across the number column and the text, a rule in the frame's
// colours that says how many identical lines (records) the fold hides.
void drawFoldLine(const Side sides[2], uint32_t folded, const Layout& layout, int offsetRow) {
    constexpr Char kRule = oemOrUnicode(196, u'\u2500');
    int width = layout.numberWidth + layout.textWidth;
    if (width <= 0) {
        return;
    }
    char label[64];
    int length = std::snprintf(label, sizeof label, " %u identical %s%s ", folded,
                               layout.hex ? "record" : "line", folded == 1 ? "" : "s");
    Char cells[kDisplayLineCapacity];
    std::fill(cells, cells + width, kRule);
    int start = std::min(2, width);
    for (int k = 0; k < length && start + k < width; ++k) {
        cells[start + k] = static_cast<Char>(label[k]);
    }
    for (int s = 0; s < 2; ++s) {
        writeText(cells, static_cast<uint32_t>(width), sides[s].row + 1 + offsetRow,
                  sides[s].column + 1, layout.view.palette[colourFrame]);
    }
}

}  // namespace

char* expandTabs8(char* destination, int64_t firstCell, int width, const uint8_t* source,
                  int64_t sourceLength, int tabWidth, bool compress) {
    return expandTabs8(destination, TextStart{0, 0, firstCell}, width, source, sourceLength,
                       tabWidth, compress);
}

char* expandTabs8(char* destination, const TextStart& from, int width, const uint8_t* source,
                  int64_t sourceLength, int tabWidth, bool compress) {
    return expandTabs(
        destination, from, width, [source](int64_t j) { return char16_t{source[j]}; }, sourceLength,
        tabWidth, compress);
}

char* formatHex8(char* destination, int width, const uint8_t* bytes, uint32_t count) {
    std::fill(destination, destination + width, ' ');
    int m = (width - 1) / 4;
    for (int k = 0; k < m && static_cast<uint32_t>(k) < count; ++k) {
        destination[3 * k] = kHexDigits[bytes[k] >> 4];
        destination[3 * k + 1] = kHexDigits[bytes[k] & 15];
        destination[3 * m + 1 + k] = static_cast<char>(bytes[k]);
    }
    return destination;
}

char16_t* formatHex16(char16_t* destination, int width, const uint8_t* units, uint32_t count) {
    std::fill(destination, destination + width, u' ');
    int m = (width - 1) / 6;
    for (int k = 0; k < m && static_cast<uint32_t>(k) < count; ++k) {
        uint8_t low = units[2 * k];
        uint8_t high = units[2 * k + 1];
        destination[5 * k] = kHexDigits[low >> 4];
        destination[5 * k + 1] = kHexDigits[low & 15];
        destination[5 * k + 2] = kHexDigits[high >> 4];
        destination[5 * k + 3] = kHexDigits[high & 15];
        destination[5 * m + 1 + k] = utf16UnitAt(units, k);
    }
    return destination;
}

LineText lineTextOf(const LineRecord& line, int side, const RowFormat& format) {
    const ViewOptions& view = format.view;
    int tab = std::clamp(view.tabWidth, 1, 9);
    Text8Reading reading{(format.utf8Sides & (1u << side)) != 0, view.ansiCharset, tab,
                         view.compressWhiteSpace};
    LineText text{line.text, line.length, LineText::Form::text8, reading};
    if (format.encodingFlags != 0) {
        text.form = LineText::Form::utf16;
    } else if (format.utf8Sides == 0) {
        text.form = LineText::Form::plain8;  // neither side needs glyphs
    }
    return text;
}

TextArea textAreaOf(const PaneGeometry& geometry, const RowFormat& format) {
    Layout layout = computeLayout(geometry, format);
    return {layout.numberWidth, layout.textWidth, layout.tightHex};
}

bool hexByteCells(const TextArea& area, bool utf16File, uint32_t index, HexByteCells& cells) {
    // The layouts of formatHex8 and formatHex16; a tight line was formatted
    // one column wider and lost the blank before its characters.
    int formatted = area.tightHex ? area.textWidth + 1 : area.textWidth;
    int tight = area.tightHex ? 1 : 0;
    if (utf16File) {
        int units = (formatted - 1) / 6;
        uint32_t unit = index / 2;
        if (formatted <= 0 || unit >= static_cast<uint32_t>(units)) {
            return false;
        }
        int k = static_cast<int>(unit);
        cells.digits = 5 * k + (index % 2 == 0 ? 0 : 2);
        cells.character = 5 * units + 1 + k - tight;
        return true;
    }
    int bytes = (formatted - 1) / 4;
    if (formatted <= 0 || index >= static_cast<uint32_t>(bytes)) {
        return false;
    }
    int k = static_cast<int>(index);
    cells.digits = 3 * k;
    cells.character = 3 * bytes + 1 + k - tight;
    return true;
}

void renderRows(const PaneGeometry& g, const RowView& rows, const ScreenSpan& lines,
                uint32_t columnOffset, unsigned mask, const RowFormat& format) {
    if (mask & kRepaintStatus) {
        drawStatusToggles(format.status, format.view);
    }
    Layout layout = computeLayout(g, format);
    int contentRows = g.paneHeight - 2;
    if (contentRows <= 0 || g.paneWidth <= 2) {
        return;
    }
    for (int i = 0; i < contentRows; ++i) {
        Side sides[2] = {
            {nullptr,
             0,
             0,
             g.leftColumn,
             g.leftRow,
             (format.encodingFlags & leftUtf16) != 0,
             {},
             {}},
            {nullptr,
             0,
             0,
             g.rightColumn,
             g.rightRow,
             (format.encodingFlags & rightUtf16) != 0,
             {},
             {}},
        };
        size_t index = static_cast<size_t>(i);
        if (index >= lines.lines.size() || lines.lines[index].row >= rows.count()) {
            drawBlankRow(sides, mask, layout, i);
            continue;
        }
        const ScreenLine& line = lines.lines[index];
        if (line.folded > 0) {
            drawFoldLine(sides, line.folded, layout, i);
            continue;
        }
        uint32_t k = line.row;
        for (int s = 0; s < 2; ++s) {
            LineRecord record = rows.line(k, s);
            sides[s].text = record.text;
            sides[s].length = record.length;
            sides[s].lineNumber = record.lineNumber;
            sides[s].line = lineTextOf(record, s, format);
            sides[s].start = line.starts[s];
        }
        if ((mask & kRepaintNumbers) && layout.numberWidth > 0) {
            for (const Side& side : sides) {
                if (line.part > 0) {
                    drawContinuationMark(side, side.row + 1 + i, layout);
                } else {
                    drawNumber(side, side.row + 1 + i, layout);
                }
            }
        }
        if (mask & kRepaintText) {
            drawTexts(sides, rows.matches(k) ? 1 : 0, {columnOffset, lines.wrapped}, layout, i);
        }
    }
}
