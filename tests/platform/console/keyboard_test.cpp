/*
 * Checks how keyCodeFor turns a KeyEvent into one integer code, and how readKey and
 * readKeyOrResize draw such codes from whatever console setConsole installed. The code table is
 * data-driven: each case builds a key-down record with the key helper, and its name goes into the
 * failure message. The reading tests script a MemoryConsole on the stack, install it, and install
 * a null console again before it goes out of scope, so no later test reads through a dangling
 * pointer.
 */
#include "platform/console/keyboard.h"

#include <gtest/gtest.h>

#include "platform/console/key_decoder.h"
#include "platform/console/memory_console.h"

namespace {

// Builds a key-down record; fields not set here stay zero from the value initialisation, so cases
// with a zero character carry no text.
KeyEvent key(uint16_t virtualKey, char16_t character, uint32_t state) {
    KeyEvent event{};
    event.keyDown = true;
    event.virtualKey = virtualKey;
    event.character = character;
    event.controlKeyState = state;
    return event;
}

constexpr uint32_t kShift = shiftPressed;
constexpr uint32_t kCtrl = leftCtrlPressed;
constexpr uint32_t kAlt = leftAltPressed;

// By these expectations the codes add up. A key without text is its virtual key plus 256 (F1: 112
// + 256 = 368). Shift adds 512 only then (880), Alt adds 1024 (Alt+F7: 118 + 256 + 1024 = 1398;
// Alt+1: 49 + 1024 = 1073) and Ctrl adds 2048 (Ctrl+Left: 37 + 256 + 2048 = 2341). Alt+S is 83 +
// 1024 with no Shift part, because it has text.
TEST(KeyCodeTest, CodesOfTheKeyRecords) {
    const struct {
        const char* name;
        KeyEvent event;
        int code;
    } cases[] = {
        {"Enter", key(13, 13, 0), 13},
        {"Esc", key(27, 27, 0), 27},
        {"space", key(32, ' ', 0), 32},
        {"plus", key(0xBB, '+', kShift), 43},
        {"minus", key(0xBD, '-', 0), 45},
        {"digit 1", key('1', '1', 0), 49},
        {"a", key('A', 'a', 0), 97},
        {"Shift+a", key('A', 'A', kShift), 65},
        {"Caps Lock and a", key('A', 'a', capsLockOn), 97},
        {"Page Up", key(33, 0, 0), 289},
        {"cursor down", key(40, 0, 0), 296},
        {"Insert", key(45, 0, 0), 301},
        {"Delete", key(46, 0, 0), 302},
        {"F1", key(112, 0, 0), 368},
        {"F9", key(120, 0, 0), 376},
        {"Shift+F1", key(112, 0, kShift), 880},
        {"Alt+F7", key(118, 0, kAlt), 1398},
        {"Alt+F10", key(121, 0, rightAltPressed), 1401},
        {"Alt+1", key('1', '1', kAlt), 1073},
        {"Alt+9", key('9', '9', kAlt), 1081},
        {"Alt+s", key('S', 's', kAlt), 1139},
        {"Alt+S", key('S', 'S', kAlt | kShift), 1107},
        {"Ctrl+a as a terminal gives it", key('A', 1, kCtrl), 2049},
        {"Ctrl+a without a character", key('A', 0, rightCtrlPressed), 2049},
        {"Ctrl+Left", key(37, 0, kCtrl), 2341},
        {"Ctrl+Right", key(39, 0, kCtrl), 2343},
        {"bare Shift", key(16, 0, kShift), 784},
        {"bare Ctrl", key(17, 0, kCtrl), 2321},
        {"bare Alt", key(18, 0, kAlt), 1298},
        {"Ctrl+Alt+a", key('A', 0, kCtrl | kAlt), 256 + 65 + 3072},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keyCodeFor(c.event), c.code) << c.name;
    }
}

// In the wide build the UTF-16 character is mapped through code page 437, and a character the page
// cannot hold becomes '?'. Alt still adds 1024 on top of the mapped byte.
TEST(KeyCodeTest, CharactersArriveInCodePage437) {
    if (!kWideBuild) {
        // kez8 records carry the code page 437 byte.
        EXPECT_EQ(keyCodeFor(key(0, 0x82, 0)), 0x82);
        EXPECT_EQ(keyCodeFor(key(0, 0x81, kAlt)), 0x81 + 1024);
        return;
    }
    EXPECT_EQ(keyCodeFor(key(0, u'\u00E9', 0)), 0x82);            // e acute
    EXPECT_EQ(keyCodeFor(key(0, u'\u00FC', kAlt)), 0x81 + 1024);  // u umlaut
    EXPECT_EQ(keyCodeFor(key(0, u'\u20AC', 0)), '?');             // no euro in 437
    EXPECT_EQ(keyCodeFor(key(0, u'\u0436', 0)), '?');             // not in 1252 at all
}

// Release, other and resize records are skipped, but the resize still reaches the console's
// largest window size. kVkF1 + 6 is F7, so with Alt it gives the table's 1398.
TEST(ReadKeyTest, DropsEverythingButKeyPresses) {
    MemoryConsole screen(80, 25);
    setConsole(&screen);
    screen.pushKeyRelease('A');
    screen.pushOther();
    screen.pushResize(100, 30);
    screen.pushVirtualKey(kVkF1 + 6, kAlt);
    screen.pushCharacter(u'q');
    EXPECT_EQ(readKey(), 1398);
    EXPECT_EQ(screen.largestWindowSize().columns, 100);
    EXPECT_EQ(readKey(), 'q');
    EXPECT_EQ(readKey(), kKeyEscape);  // the script is used up
    EXPECT_EQ(screen.exhaustedReads(), 1);
    setConsole(nullptr);
}

// Unlike readKey, readKeyOrResize returns kResizeEvent for the resize; the other record and the
// Enter release before the key press are still dropped.
TEST(ReadKeyTest, ReadKeyOrResizeReportsTheResize) {
    MemoryConsole screen(80, 25);
    setConsole(&screen);
    screen.pushOther();
    screen.pushResize(120, 50);
    screen.pushKeyRelease(13);
    screen.pushVirtualKey(13);
    EXPECT_EQ(readKeyOrResize(), kResizeEvent);
    EXPECT_EQ(screen.largestWindowSize().rows, 50);
    EXPECT_EQ(readKeyOrResize(), kKeyEnter);
    setConsole(nullptr);
}

}  // namespace
