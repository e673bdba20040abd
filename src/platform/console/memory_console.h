// A console held in memory, for tests: the cells can be read back one by
// one, keys come from a script, and the window-placement rectangles are set
// by the test. It behaves as the terminal console does: writes continue on
// the next row and stop at the buffer's end, the window always starts at the
// buffer's top-left corner and is never larger than the largest window size.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/console/cell_console.h"

struct WindowMove {
    int32_t left;
    int32_t top;
};

class MemoryConsole : public CellConsole {
  public:
    // A buffer and window of columns x rows blank cells in attribute 7; the
    // largest window size starts as the same size.
    MemoryConsole(int columns, int rows);

    // Also moves the window's pixel rectangles to the new size.
    bool setWindowRect(ConsoleRect window) override;
    ConsoleSize largestWindowSize() override;

    // The next scripted record; once the script is used up, Esc key presses
    // (counted by exhaustedReads), so that every loop ends.
    InputRecord readInput() override;
    // The records pushed after typeAhead(): they are there already, typed
    // while the program was busy. Others are typed only when the program
    // waits for them.
    bool pollInput(InputRecord& record) override;

    PixelRect windowRect() override { return windowPixels_; }
    PixelRect clientRect() override { return clientPixels_; }
    PixelRect monitorWorkArea() override { return monitorWork_; }
    PixelRect primaryWorkArea() override { return primaryWork_; }
    // Moves the window rectangle and records the call.
    void moveWindow(int32_t left, int32_t top) override;

    // --- Set-up for tests ---
    void setLargestWindowSize(ConsoleSize size) { largest_ = size; }
    // Pixels: the window's outer rectangle, its client area (0, 0, width,
    // height), the work areas of its monitor and of the primary monitor.
    void setWindowPixels(PixelRect window) { windowPixels_ = window; }
    void setClientPixels(PixelRect client) { clientPixels_ = client; }
    void setMonitorWorkArea(PixelRect area) { monitorWork_ = area; }
    void setPrimaryWorkArea(PixelRect area) { primaryWork_ = area; }

    // --- Scripted input ---
    void pushRecord(const InputRecord& record);
    void pushKey(const KeyEvent& key);
    // The key press a terminal gives for a typed character (a Unicode
    // character; kez8 gets its code page 437 byte), with extra modifier
    // flags (ControlKeyFlag) such as leftAltPressed. In kez a surrogate is
    // one of the two records of a character beyond 16 bits.
    void pushCharacter(char16_t character, uint32_t controlState = 0);
    // A key without a character (virtual-key code: 33 Page Up, 112 F1 ...);
    // Enter (13), Esc (27), Tab (9), Backspace (8) and space (32) carry
    // their character as a keyboard gives it.
    void pushVirtualKey(uint16_t virtualKey, uint32_t controlState = 0);
    // A key press that readKey turns into exactly this KeyCode (0-255 a
    // code page 437 character, 256 + virtual key, + 512 Shift, + 1024 Alt,
    // + 2048 Ctrl).
    void pushKeyCode(int keyCode);
    void pushKeyRelease(uint16_t virtualKey);
    // A record that is neither a key nor a resize (mouse, focus).
    void pushOther();
    // One character of a bracketed paste (a character, or '\r' for a line
    // break; the terminal gives nothing after the first line break).
    void pushPasted(char16_t character);
    // The records pushed from now on are typed ahead: pollInput finds them.
    void typeAhead() { typingAhead_ = true; }
    // A terminal resize: when it is read, the largest window size becomes
    // columns x rows and a resize record is returned.
    void pushResize(int columns, int rows);
    size_t pendingInput() const { return script_.size(); }
    int exhaustedReads() const { return exhaustedReads_; }

    // --- Read-back ---
    Char characterAt(int row, int column) const;
    uint16_t attributeAt(int row, int column) const;
    // One row's characters as UTF-8 (kez8: the bytes through code page 437).
    // Cells written as glyphs read as the terminal shows them: a wide
    // character once (nothing for its right half), a character with its
    // combining marks, the stand-in for a broken half.
    std::string rowText(int row) const;
    // The same for one cell; "" for the right half of a wide character.
    std::string cellText(int row, int column) const;
    // A row's characters and attributes, one per column from its first
    // cell, for comparing whole rows at once; null for a row outside.
    const Char* rowCharacters(int row) const;
    const uint16_t* rowAttributes(int row) const;
    // Whether the cell holds a wide character drawn across it and the next.
    bool wideAt(int row, int column) const;
    ConsoleSize bufferSize() const {
        return {static_cast<int16_t>(columns_), static_cast<int16_t>(rows_)};
    }
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }
    bool cursorVisible() const { return cursorVisible_; }
    uint32_t cursorSize() const { return cursorSize_; }
    uint16_t textAttribute() const { return textAttribute_; }
    // The title as UTF-8 (kez8: its bytes read as UTF-8).
    std::string titleText() const;
    const std::vector<WindowMove>& moves() const { return moves_; }

    // Calls that changed cells (character and attribute writes and fills).
    long writeCalls() const { return writeCalls_; }
    void resetWriteCalls() { writeCalls_ = 0; }
    // Calls that wanted cells outside the buffer: a start outside it or a
    // count running past its end. Such cells are never written.
    long outsideWrites() const { return outsideWrites_; }

  protected:
    // Counts the call, and the call that wanted cells outside the buffer.
    void cellsWritten(int row, int column, uint32_t wanted, uint32_t written) override;

  private:
    ConsoleSize largest_;
    PixelRect windowPixels_{0, 0, 0, 0};
    PixelRect clientPixels_{0, 0, 0, 0};
    PixelRect monitorWork_{0, 0, 0, 0};
    PixelRect primaryWork_{0, 0, 0, 0};
    std::vector<WindowMove> moves_;
    struct ScriptEntry {
        InputRecord record;
        ConsoleSize resizeTo;  // the terminal size of a resize record
        bool typedAhead;
    };
    std::deque<ScriptEntry> script_;
    bool typingAhead_ = false;  // entries pushed now are typed ahead
    int exhaustedReads_ = 0;
    long writeCalls_ = 0;
    long outsideWrites_ = 0;
};
