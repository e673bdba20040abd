// Keyboard input: one blocking call that turns the next key press into a
// KeyCode: the character (0-255, OEM code page), or 256 + virtual-key code,
// plus 512 Shift (keys without a character only), 1024 Alt, 2048 Ctrl;
// -1 for a dead key.
#pragma once

#include "platform/console/console.h"

// Keys without a character: kVirtualKeyBase + the virtual-key code.
inline constexpr int kVirtualKeyBase = 256;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeyPageUp = 289;
inline constexpr int kKeyPageDown = 290;
inline constexpr int kKeyEnd = 291;
inline constexpr int kKeyHome = 292;
inline constexpr int kKeyLeft = 293;
inline constexpr int kKeyUp = 294;
inline constexpr int kKeyRight = 295;
inline constexpr int kKeyDown = 296;
inline constexpr int kKeyF1 = 368;
inline constexpr int kKeyF7 = 374;
inline constexpr int kKeyF8 = 375;
inline constexpr int kKeyF9 = 376;
inline constexpr int kKeyF10 = 377;
// Added to the code of a key pressed with a modifier.
inline constexpr int kKeyShift = 512;
inline constexpr int kKeyAlt = 1024;
inline constexpr int kKeyCtrl = 2048;
// Not a key: the terminal changed its size (from readKeyOrResize only).
inline constexpr int kResizeEvent = -2;

// The KeyCode of one key event.
int keyCodeFor(const KeyEvent& key);

// Waits for the next key press; other input is dropped.
int readKey();
// As readKey, but a terminal resize returns kResizeEvent.
int readKeyOrResize();
// As readKeyOrResize, but only what is there already: 0 when no key or
// resize is waiting.
int pollKeyOrResize();
