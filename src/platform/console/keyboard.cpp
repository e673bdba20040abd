#include "platform/console/keyboard.h"

#include "platform/text/codepages.h"

namespace {

// The character the key produces in the ANSI code page: the number of
// characters (0 or 1) and the character. The terminal has already applied
// the keyboard layout and the modifiers to the character of the record, so
// that character is the answer; a key record without one gives the control
// character for Ctrl with a letter, as a layout would, and nothing else.
// A character that the ANSI code page lacks becomes '?'.
int translateKey(int virtualKey, const KeyEvent& key, uint8_t& ansi) {
    bool ctrl = (key.controlKeyState & (leftCtrlPressed | rightCtrlPressed)) != 0;
    bool alt = (key.controlKeyState & (leftAltPressed | rightAltPressed)) != 0;
#ifdef KEZ_NARROW
    char16_t produced = oemToUnicode(static_cast<uint8_t>(key.character), false);
#else
    char16_t produced = key.character;
#endif
    if (produced == 0) {
        bool letter = virtualKey >= 'A' && virtualKey <= 'Z';
        if (letter && ctrl && !alt) {
            ansi = static_cast<uint8_t>(virtualKey - '@');
            return 1;
        }
        return 0;
    }
    int converted = unicodeToAnsi(produced);
    ansi = converted < 0 ? '?' : static_cast<uint8_t>(converted);
    return 1;
}
}  // namespace

int keyCodeFor(const KeyEvent& key) {
    int virtualKey = key.virtualKey & 0xFF;
    int characterByte = key.character & 0xFF;
    uint32_t flags = key.controlKeyState;
    uint8_t ansi = 0;
    int produced = translateKey(virtualKey, key, ansi);
    int code;
    if (produced > 0) {
        code = ansiByteToOem(ansi);
    } else if (characterByte != 0 && characterByte != 0xE0) {
        code = characterByte;
    } else {
        code = kVirtualKeyBase + virtualKey;
    }
    if (flags & (leftCtrlPressed | rightCtrlPressed)) {
        code += kKeyCtrl;
    }
    if (flags & (leftAltPressed | rightAltPressed)) {
        code += kKeyAlt;
    }
    if ((flags & shiftPressed) && produced == 0) {
        code += kKeyShift;
    }
    return code;
}

int readKey() {
    for (;;) {
        InputRecord record = console().readInput();
        if (record.kind == InputKind::key && record.key.keyDown) {
            return keyCodeFor(record.key);
        }
    }
}

int readKeyOrResize() {
    for (;;) {
        InputRecord record = console().readInput();
        if (record.kind == InputKind::resize) {
            return kResizeEvent;
        }
        if (record.kind == InputKind::key && record.key.keyDown) {
            return keyCodeFor(record.key);
        }
    }
}

int pollKeyOrResize() {
    InputRecord record;
    while (console().pollInput(record)) {
        if (record.kind == InputKind::resize) {
            return kResizeEvent;
        }
        if (record.kind == InputKind::key && record.key.keyDown) {
            return keyCodeFor(record.key);
        }
    }
    return 0;
}
