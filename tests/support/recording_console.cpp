/*
 * Consoles that record screens for tests. One stores a full copy of the memory console at each
 * input read and at each flush. The other copies each cell's character and attribute at each read,
 * then fills the whole buffer with '#' and kScribble, so the next copy shows only what the program
 * redrew.
 */
#include "support/recording_console.h"

namespace {

// One UTF-8 character per cell.
std::vector<std::string> splitCells(const std::string& row) {
    std::vector<std::string> cells;
    for (size_t k = 0; k < row.size();) {
        size_t n = 1;
        // UTF-8 continuation bytes have the form 10xxxxxx, so bytes 0xC3 0xA9 stay in one cell
        // because 0xA9 & 0xC0 is 0x80.
        while (k + n < row.size() && (static_cast<unsigned char>(row[k + n]) & 0xC0) == 0x80) {
            ++n;
        }
        cells.push_back(row.substr(k, n));
        k += n;
    }
    return cells;
}

}  // namespace

InputRecord ScreenRecordingConsole::readInput() {
    screens.push_back(static_cast<const MemoryConsole&>(*this));
    // The write count recorded at each read lets a test tell how many writes came before each
    // input.
    writesBefore.push_back(writeCalls());
    return MemoryConsole::readInput();
}

void ScreenRecordingConsole::flush() {
    flushed.push_back(static_cast<const MemoryConsole&>(*this));
}

std::string ScreenCopy::text(int r, int from, int count) const {
    std::string out;
    for (int c = from; c < from + count; ++c) {
        out += cell(r, c);
    }
    return out;
}

InputRecord RedrawRecordingConsole::readInput() {
    copies.push_back(copyScreen());
    ConsoleSize size = bufferSize();
    // Every cell of the buffer is filled starting at row 0, column 0; for example, 80 by 25 gives
    // 2000 cells.
    uint32_t cells = static_cast<uint32_t>(size.columns) * static_cast<uint32_t>(size.rows);
    fillCharacter(Char('#'), cells, 0, 0);
    fillAttribute(kScribble, cells, 0, 0);
    return MemoryConsole::readInput();
}

ScreenCopy RedrawRecordingConsole::copyScreen() const {
    ScreenCopy copy;
    ConsoleSize size = bufferSize();
    for (int r = 0; r < size.rows; ++r) {
        copy.cells.push_back(splitCells(rowText(r)));
        std::vector<uint16_t> line;
        for (int c = 0; c < size.columns; ++c) {
            line.push_back(attributeAt(r, c));
        }
        copy.attributes.push_back(line);
    }
    return copy;
}
