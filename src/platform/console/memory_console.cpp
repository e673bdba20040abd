/*
 * Implements a CellConsole held in memory for tests. Input comes from a deque of scripted entries:
 * the push methods add to its back, and readInput and pollInput take from its front in the same
 * order. A resize entry carries its new terminal size, which readInput copies into largest_ and
 * uses to shrink the window. The pixel rectangles start from fixed 8x16 cells and follow
 * setWindowRect, keeping the frame's extra width and height. The read-back methods turn stored
 * cells and glyphs into UTF-8, and cellsWritten counts the write calls and those that fell short.
 */
#include "platform/console/memory_console.h"

#include <algorithm>

#include "platform/console/key_decoder.h"
#include "platform/text/char_unicode.h"
#include "platform/text/codepages.h"
#include "platform/text/utf16.h"

namespace {

// Pixel size of one cell in the default rectangles.
constexpr int32_t kCellWidth = 8;
constexpr int32_t kCellHeight = 16;

// UTF-16 units as UTF-8; surrogate pairs joined, lone surrogates as U+FFFD.
std::string unitsToUtf8(const char16_t* text, size_t count) {
    std::string out;
    for (size_t k = 0; k < count; ++k) {
        char16_t u = text[k];
        if (isHighSurrogate(u) && k + 1 < count && isLowSurrogate(text[k + 1])) {
            appendUtf8(out, joinSurrogates(u, text[k + 1]));
            ++k;
        } else if (isSurrogate(u)) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

// Cells of the build as UTF-8; kez8 bytes through code page 437.
std::string charsToUtf8(const Char* text, size_t count) {
    std::u16string units;
    units.reserve(count);
    for (size_t k = 0; k < count; ++k) {
        // Each cell becomes one UTF-16 unit, so a surrogate pair stored in two neighbouring cells
        // is joined again by unitsToUtf8.
        units += static_cast<char16_t>(cellCharacter(text[k]));
    }
    return unitsToUtf8(units.data(), units.size());
}

InputRecord keyRecord(const KeyEvent& key) {
    InputRecord record{};
    record.kind = InputKind::key;
    record.key = key;
    return record;
}

}  // namespace

MemoryConsole::MemoryConsole(int columns, int rows) {
    // Sizes below 1 are raised to 1, so a zero or negative request still gives a 1x1 buffer, and
    // largest_ takes the raised size.
    startCells(std::max(columns, 1), std::max(rows, 1));
    largest_ = {static_cast<int16_t>(columns_), static_cast<int16_t>(rows_)};
    // For 80x25 this gives window {100,100,760,540} and client {0,0,640,400}: a frame 20 pixels
    // wider and 40 taller than the client area.
    windowPixels_ = {100, 100, 100 + columns_ * kCellWidth + 20, 100 + rows_ * kCellHeight + 40};
    clientPixels_ = {0, 0, columns_ * kCellWidth, rows_ * kCellHeight};
    monitorWork_ = {0, 0, 1920, 1040};
    primaryWork_ = monitorWork_;
}

void MemoryConsole::cellsWritten(int, int, uint32_t wanted, uint32_t written) {
    ++writeCalls_;
    // A call that wanted more cells than it wrote counts once as an outside write, however many
    // cells were lost.
    if (written < wanted) {
        ++outsideWrites_;
    }
}

bool MemoryConsole::setWindowRect(ConsoleRect window) {
    // A rectangle the base class rejects leaves the pixel rectangles untouched.
    if (!CellConsole::setWindowRect(window)) {
        return false;
    }
    // right and bottom are the last column and row indices, so +1 gives the counts: right 79 gives
    // 640 pixels.
    int32_t width = (window.right + 1) * kCellWidth;
    int32_t height = (window.bottom + 1) * kCellHeight;
    // The frame size is taken from the rectangles before they change, so a frame set by the test
    // survives the resize.
    int32_t frameWidth =
        (windowPixels_.right - windowPixels_.left) - (clientPixels_.right - clientPixels_.left);
    int32_t frameHeight =
        (windowPixels_.bottom - windowPixels_.top) - (clientPixels_.bottom - clientPixels_.top);
    clientPixels_ = {0, 0, width, height};
    windowPixels_.right = windowPixels_.left + width + frameWidth;
    windowPixels_.bottom = windowPixels_.top + height + frameHeight;
    return true;
}

ConsoleSize MemoryConsole::largestWindowSize() {
    return largest_;
}

InputRecord MemoryConsole::readInput() {
    // Once the script is empty, Esc is returned instead of blocking, so a loop waiting for a key
    // still ends.
    if (script_.empty()) {
        ++exhaustedReads_;
        return keyRecord(keyForVirtualKey(kVkEscape, 0));
    }
    ScriptEntry entry = script_.front();
    script_.pop_front();
    if (entry.record.kind == InputKind::resize) {
        // Example: with the window's right edge at 79 and a resize to 60 columns, the right edge
        // becomes 59; max(0, ...) keeps it at 0 for a zero size.
        largest_ = entry.resizeTo;
        // The window shrinks with the terminal.
        window_.right =
            static_cast<int16_t>(std::max(0, std::min<int>(window_.right, largest_.columns - 1)));
        window_.bottom =
            static_cast<int16_t>(std::max(0, std::min<int>(window_.bottom, largest_.rows - 1)));
    }
    return entry.record;
}

bool MemoryConsole::pollInput(InputRecord& record) {
    // Only the front entry is examined, so an entry not typed ahead holds back every typed-ahead
    // entry behind it.
    if (script_.empty() || !script_.front().typedAhead) {
        return false;
    }
    // Goes through readInput, so a polled resize also updates largest_ and the window.
    record = readInput();
    return true;
}

void MemoryConsole::moveWindow(int32_t left, int32_t top) {
    moves_.push_back({left, top});
    // The size is kept; only the position changes.
    int32_t width = windowPixels_.right - windowPixels_.left;
    int32_t height = windowPixels_.bottom - windowPixels_.top;
    windowPixels_ = {left, top, left + width, top + height};
}

void MemoryConsole::pushRecord(const InputRecord& record) {
    // For entries that are not resizes, resizeTo is just the current largest_ and is never read.
    script_.push_back({record, largest_, typingAhead_});
}

void MemoryConsole::pushPasted(char16_t character) {
    InputRecord record = keyRecord(keyForCharacter(character, 0));
    // Built as a key record first, so the key fields are filled as for a typed character.
    record.kind = InputKind::paste;
    pushRecord(record);
}

void MemoryConsole::pushKey(const KeyEvent& key) {
    pushRecord(keyRecord(key));
}

void MemoryConsole::pushCharacter(char16_t character, uint32_t controlState) {
    KeyEvent key = keyForCharacter(character, controlState);
    // In wide builds the surrogate unit itself becomes the record's character: one half of the
    // pair, as a terminal delivers it.
    if (kWideBuild && character >= 0xD800 && character <= 0xDFFF) {
        // Half of a character beyond 16 bits, as the terminal gives it.
        key.character = character;
    }
    pushKey(key);
}

void MemoryConsole::pushVirtualKey(uint16_t virtualKey, uint32_t controlState) {
    pushKey(keyForVirtualKey(virtualKey, controlState));
}

// Example: 2337 = 2048 + 256 + 33 sets Ctrl and pushes virtual key 33 with no character.
// keyCodeFor then gives 256 + 33 + 2048 = 2337 again.
void MemoryConsole::pushKeyCode(int keyCode) {
    uint32_t state = 0;
    if (keyCode & 2048) {
        state |= leftCtrlPressed;
    }
    if (keyCode & 1024) {
        state |= leftAltPressed;
    }
    // Keeps bits 0-8 (0-511); Shift (512) counts only for keys without a character, as in
    // keyCodeFor.
    int base = keyCode & 511;
    if (base >= 256) {
        if (keyCode & 512) {
            state |= shiftPressed;
        }
        KeyEvent key = keyForVirtualKey(static_cast<uint16_t>(base - 256), state);
        // The character is forced to 0 so keyCodeFor takes kVirtualKeyBase + key, even for Enter
        // or Esc, whose virtual-key records carry a character.
        key.character = 0;
        pushKey(key);
        return;
    }
    // A character of code page 437.
    KeyEvent key = keyForCharacter(oemToUnicode(static_cast<uint8_t>(base), false), state);
    // If the KeyCode has no Ctrl bit, any Ctrl flag set for a control character is cleared, so
    // keyCodeFor does not add 2048.
    if (base < 0x20 && (state & leftCtrlPressed) == 0) {
        // Control characters without Ctrl (Enter, Esc, Tab ...).
        key.controlKeyState &= ~static_cast<uint32_t>(leftCtrlPressed);
    }
#ifdef KEZ_NARROW
    // Narrow builds carry the code-page byte itself, which keyCodeFor reads back through
    // oemToUnicode.
    key.character = static_cast<char16_t>(base);
#endif
    pushKey(key);
}

void MemoryConsole::pushKeyRelease(uint16_t virtualKey) {
    KeyEvent key = keyForVirtualKey(virtualKey, 0);
    // A key release, which readKey skips.
    key.keyDown = false;
    pushKey(key);
}

void MemoryConsole::pushOther() {
    InputRecord record{};
    record.kind = InputKind::other;
    pushRecord(record);
}

void MemoryConsole::pushResize(int columns, int rows) {
    InputRecord record{};
    record.kind = InputKind::resize;
    // Bypasses pushRecord, so the entry carries the requested size rather than the current
    // largest_.
    script_.push_back(
        {record, {static_cast<int16_t>(columns), static_cast<int16_t>(rows)}, typingAhead_});
}

Char MemoryConsole::characterAt(int row, int column) const {
    size_t start;
    // A span of 1 means the cell lies inside the buffer; a cell outside reads as 0.
    return cellSpan(row, column, 1, start) == 1 ? characters_[start] : Char(0);
}

uint16_t MemoryConsole::attributeAt(int row, int column) const {
    size_t start;
    return cellSpan(row, column, 1, start) == 1 ? attributes_[start] : 0;
}

const Char* MemoryConsole::rowCharacters(int row) const {
    // Rows are stored one after another, columns_ cells each, so row r starts at r * columns_.
    return row >= 0 && row < rows_
               ? characters_.data() + static_cast<size_t>(row) * static_cast<size_t>(columns_)
               : nullptr;
}

const uint16_t* MemoryConsole::rowAttributes(int row) const {
    return row >= 0 && row < rows_
               ? attributes_.data() + static_cast<size_t>(row) * static_cast<size_t>(columns_)
               : nullptr;
}

std::string MemoryConsole::rowText(int row) const {
    if (row < 0 || row >= rows_) {
        return std::string();
    }
    size_t start = static_cast<size_t>(row) * columns_;
    std::string out;
    std::u32string glyph;
    // plainFrom is the first cell not yet written out. Example: a glyph at k = 3 first flushes
    // cells 0-2 as plain text, then emits the glyph and sets plainFrom to 4.
    size_t plainFrom = start;
    for (size_t k = start; k < start + columns_; ++k) {
        if (glyphText(k, start + columns_, glyph)) {
            out += charsToUtf8(characters_.data() + plainFrom, k - plainFrom);
            for (char32_t c : glyph) {
                appendUtf8(out, c);
            }
            plainFrom = k + 1;
        }
    }
    out += charsToUtf8(characters_.data() + plainFrom, start + columns_ - plainFrom);
    return out;
}

std::string MemoryConsole::cellText(int row, int column) const {
    size_t index;
    if (cellSpan(row, column, 1, index) != 1) {
        return std::string();
    }
    std::u32string glyph;
    // The row's end is passed so a glyph is never read into the next row.
    if (!glyphText(index, static_cast<size_t>(row + 1) * columns_, glyph)) {
        return charsToUtf8(characters_.data() + index, 1);
    }
    std::string out;
    for (char32_t c : glyph) {
        appendUtf8(out, c);
    }
    return out;
}

bool MemoryConsole::wideAt(int row, int column) const {
    size_t index;
    if (cellSpan(row, column, 1, index) != 1) {
        return false;
    }
    std::u32string glyph;
    // A cell whose glyph starts with kStandIn counts as narrow even if marked wide.
    return glyphText(index, static_cast<size_t>(row + 1) * columns_, glyph) &&
           glyphAt(index)->wide && glyph[0] != kStandIn;
}

std::string MemoryConsole::titleText() const {
    // The stored title is first turned into UTF-16 units, then joined and converted like any other
    // text.
    std::u16string title = nameUnits(title_.data(), title_.size());
    return unitsToUtf8(title.data(), title.size());
}
