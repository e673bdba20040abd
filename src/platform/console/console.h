// The console: a buffer of cells (one character and one 16-bit colour
// attribute each), a window onto its top-left part, a cursor, a text
// attribute, a title, and the input records of the keyboard. Two
// implementations: an in-memory console for tests and the terminal console.
//
// Cell writes continue on the next row and stop at the end of the buffer; a
// start outside the buffer writes nothing. Attributes: bits 0-3 foreground,
// 4-7 background (bit 0 blue, 1 green, 2 red, 3 bright).
#pragma once

#include <cstdint>

#include "platform/text/chars.h"

struct ConsoleSize {
    int16_t columns;
    int16_t rows;
};

struct ConsoleRect {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};

struct ScreenBufferInfo {
    ConsoleSize size;    // the buffer
    ConsoleRect window;  // the visible part, in buffer coordinates
};

// Window placement in screen pixels.
struct PixelRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Control-key state flags of a key event.
enum ControlKeyFlag : uint32_t {
    rightAltPressed = 0x01,
    leftAltPressed = 0x02,
    rightCtrlPressed = 0x04,
    leftCtrlPressed = 0x08,
    shiftPressed = 0x10,
    capsLockOn = 0x80,
};

struct KeyEvent {
    bool keyDown;
    uint16_t virtualKey;  // Windows virtual-key code: 33 Page Up ... 40 down, 112 F1 ...
    uint16_t scanCode;
    char16_t character;  // the character the key produces (a byte in kez8), or 0
    uint32_t controlKeyState;
    // kez8: the character typed, as Unicode, beside its code page 437 byte
    // in `character` (which is '?' for a character the code page lacks), so
    // that a prompt can hold any text. 0 in kez and for keys that type none.
    char32_t unicode = 0;
};

// What one cell shows when a character is not simply one column: a wide
// character drawn once across this cell and the next, the right half of the
// wide character in the cell before, or a character with the combining marks
// drawn with it. Marks beyond kMostMarks are left out.
inline constexpr int kMostMarks = 4;
// The one-column stand-in for what no cell can show.
inline constexpr char32_t kStandIn = 0xFFFD;
struct CellGlyph {
    char32_t base;               // 0 in the right half of a wide character
    char32_t marks[kMostMarks];  // combining marks, 0 after the last
    bool wide;                   // base takes this cell and the next
};

// A paste record is one character of text the user pasted (a bracketed
// paste), in `key` as a typed character's record: text for a prompt, never
// a key. A paste gives the characters before its first line break; the
// rest of it is dropped.
enum class InputKind { key, resize, other, paste };

struct InputRecord {
    InputKind kind;
    KeyEvent key;
};

class Console {
  public:
    virtual ~Console() = default;

    virtual void writeCharacters(const Char* characters, uint32_t count, int row, int column) = 0;
    // 8-bit characters shown through the console's output code page (437).
    virtual void writeCharacters8(const char* characters, uint32_t count, int row, int column) = 0;
    // Unicode text laid out in cells, one glyph per cell (kez8 too: names are
    // UTF-8 on this system). Read-back gives each cell's base character (kez8:
    // its code page 437 byte, '?' where it has none; kez: the high and low
    // surrogate of a character beyond the BMP in its two halves).
    virtual void writeGlyphs(const CellGlyph* glyphs, uint32_t count, int row, int column) = 0;
    virtual void writeAttributes(const uint16_t* attributes, uint32_t count, int row,
                                 int column) = 0;
    virtual void fillCharacter(Char character, uint32_t count, int row, int column) = 0;
    virtual void fillAttribute(uint16_t attribute, uint32_t count, int row, int column) = 0;
    // Reads stop at the end of the buffer; cells beyond it are left as they were.
    virtual void readCharacters(Char* characters, uint32_t count, int row, int column) = 0;
    virtual void readAttributes(uint16_t* attributes, uint32_t count, int row, int column) = 0;
    // What each cell shows, as Unicode, in both builds: a glyph's base
    // character (0 in the right half of a wide character), a plain cell's
    // character (kez8: the code page 437 glyph of its byte). kez8 reads back
    // the characters its code page lacks this way.
    virtual void readShown(char32_t* characters, uint32_t count, int row, int column) = 0;

    virtual ScreenBufferInfo bufferInfo() = 0;
    // Fails when the window would no longer fit in the buffer.
    virtual bool setBufferSize(ConsoleSize size) = 0;
    // Absolute buffer coordinates; fails when the rectangle leaves the buffer.
    virtual bool setWindowRect(ConsoleRect window) = 0;
    virtual ConsoleSize largestWindowSize() = 0;

    virtual void cursorInfo(uint32_t& size, bool& visible) = 0;
    virtual void setCursorInfo(uint32_t size, bool visible) = 0;
    virtual void setCursorPosition(int row, int column) = 0;
    virtual void setTextAttribute(uint16_t attribute) = 0;
    virtual void setTitle(const Char* title) = 0;

    // Blocks until the next input record. Never returns without one: when the
    // input ends or the terminal is lost the program ends (terminal restored).
    virtual InputRecord readInput() = 0;
    // The next input record if one is there already, without waiting for
    // the user (a sequence under way is waited out: at most a fraction of a
    // second); false when there is none.
    virtual bool pollInput(InputRecord& record) {
        (void)record;
        return false;
    }

    // Window placement in pixels: the window, its client area, the work area
    // of its monitor and of the primary monitor; moving the window.
    virtual PixelRect windowRect() = 0;
    virtual PixelRect clientRect() = 0;
    virtual PixelRect monitorWorkArea() = 0;
    virtual PixelRect primaryWorkArea() = 0;
    virtual void moveWindow(int32_t left, int32_t top) = 0;

    // Shows what was drawn so far. The terminal console shows drawing when
    // the next input record is read; call this before long work so that a
    // notice drawn before it appears at once.
    virtual void flush() {}
};

// The console the program draws on; set once an interactive run opens it.
// Until then (and after setConsole(nullptr)) an inert in-memory console of
// 80 x 25 cells answers, so nothing ever draws through a null pointer.
Console& console();
void setConsole(Console* device);
// Whether a console was set.
bool hasConsole();
