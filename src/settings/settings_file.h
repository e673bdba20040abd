// kez.ini, the 88-byte image of the settings block or its first 14 bytes (the
// colour words), and crv.ini, the host file manager's settings, from which
// colours can be inherited. Both lie beside the program, or, when it is
// installed where the user cannot write, in ~/.config/kez/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/chars.h"

// The directory of the running program, ending with '/'.
extern std::basic_string<Char> programDirectory;

// Checksum of the block as loaded, or 0 when kez.ini could not be opened.
extern uint16_t loadedChecksum;

enum ColourFileAction { colourFileNothing = 0, colourFileDelete = 1, colourFileWrite = 2 };

// kez.ini beside the program when one is there or the user may write that
// directory, else in $XDG_CONFIG_HOME/kez/ (by default ~/.config/kez/).
std::basic_string<Char> settingsFilePath();
// crv.ini beside the program when one is there, else in the user's directory.
std::basic_string<Char> hostColourFilePath();

// CRC-16/XMODEM.
uint16_t settingsChecksum(const void* bytes, size_t length);

// Fills colour words 0, 1, 2, 4, 5, 6 from kez.ini, else crv.ini, else the
// built-in scheme; with defaultsOnly straight from the built-in scheme.
void loadColours(bool defaultsOnly);

void loadSettings();
void saveSettingsIfChanged();
void storeColourFile(int action);
