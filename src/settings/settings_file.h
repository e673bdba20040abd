// kez.ini, the 88-byte image of the settings block or its first 14 bytes (the
// colour words), and crv.ini, the host file manager's settings, from which
// colours can be inherited. Each is read from the first that exists of: a
// copy beside the program that the user may write (a portable copy), the
// user's own file in $XDG_CONFIG_HOME/kez/ (by default ~/.config/kez/), a
// read-only copy beside the program (an administrator's defaults). A place
// that is not safe (owned by another user, say) counts as holding nothing
// and is never written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/chars.h"
#include "settings/settings_block.h"

// Where a run's settings files are and what was loaded from kez.ini; the run
// holds it beside its settings block.
struct SettingsFiles {
    // The directory of the running program, ending with '/'; empty when it
    // is unknown, and then nothing is read or written there.
    std::basic_string<Char> programDirectory;
    // Checksum of the block as loaded, or 0 when kez.ini could not be opened.
    uint16_t loadedChecksum = 0;
};

enum ColourFileAction { colourFileNothing = 0, colourFileDelete = 1, colourFileWrite = 2 };

// The kez.ini that is read (which need not exist; empty when there is no
// place at all).
std::basic_string<Char> settingsFilePath(const SettingsFiles& files);
// The kez.ini that is written and deleted: the portable copy when there is
// one, else the user's own file; never a new file beside the program.
std::basic_string<Char> settingsWritePath(const SettingsFiles& files);
// The crv.ini that is read, found in the same order as kez.ini.
std::basic_string<Char> hostColourFilePath(const SettingsFiles& files);

// A place of settings files that is not used because it is not safe
// (unsafePlace): the directory that holds the files, and the directory or
// link at fault with the reason ("is owned by another user").
struct UnsafeSettingsPlace {
    std::basic_string<Char> directory;
    std::basic_string<Char> at;
    const char* reason;
};
// The places the run would read or write settings in but leaves alone: a
// kez.ini beside the program, the user's own directory unless a portable
// copy stands in for it.
std::vector<UnsafeSettingsPlace> unsafeSettingsPlaces(const SettingsFiles& files);

// CRC-16/XMODEM.
uint16_t settingsChecksum(const void* bytes, size_t length);

// Fills colour words 0, 1, 2, 4, 5, 6 from kez.ini, else crv.ini, else the
// built-in scheme; with defaultsOnly straight from the built-in scheme.
void loadColours(SettingsBlock& block, const SettingsFiles& files, bool defaultsOnly);

// The block from kez.ini (its start values where there is none), and its
// checksum into `files`.
void loadSettings(SettingsBlock& block, SettingsFiles& files);
// Writes the block when it differs from what was loaded.
void saveSettingsIfChanged(const SettingsBlock& block, const SettingsFiles& files);
// Carries out a ColourFileAction: the block's colour words written as a
// 14-byte kez.ini, or the user's kez.ini deleted.
void storeColourFile(const SettingsBlock& block, const SettingsFiles& files, int action);
// The colour setup's save: in persistent mode the whole block; otherwise the
// colour words, over those of a stored whole block, whose options stay, or
// as a 14-byte kez.ini.
void saveColours(const SettingsBlock& block, const SettingsFiles& files);
