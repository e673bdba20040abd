#include "settings/settings_file.h"

#include <cstring>

#include "platform/files.h"
#include "platform/system.h"
#include "settings/settings_block.h"

std::basic_string<Char> programDirectory;
uint16_t loadedChecksum = 0;

namespace {

std::basic_string<Char> inDirectory(const std::basic_string<Char>& directory,
                                    const char* fileName) {
    std::basic_string<Char> path = directory;
    for (const char* p = fileName; *p; ++p) {
        path += static_cast<Char>(*p);
    }
    return path;
}

// $XDG_CONFIG_HOME/kez/ (by default ~/.config/kez/); empty without a home.
std::basic_string<Char> userSettingsDirectory() {
    std::basic_string<Char> config = userConfigDirectory();
    return config.empty() ? config : inDirectory(config, "kez/");
}

// Where kez.ini is read and written: beside the program when a kez.ini is
// already there or the user may write that directory (a portable copy, a
// build directory); otherwise, as for an installed program, in the user's
// configuration directory.
std::basic_string<Char> settingsDirectory() {
    if (pathExists(inDirectory(programDirectory, "kez.ini").c_str()) ||
        directoryWritable(programDirectory.c_str())) {
        return programDirectory;
    }
    std::basic_string<Char> user = userSettingsDirectory();
    return user.empty() ? programDirectory : user;
}

// Writes kez.ini, creating the user's settings directory the first time.
void writeSettingsFile(size_t size) {
    std::basic_string<Char> directory = settingsDirectory();
    if (directory != programDirectory) {
        makeDirectories(directory.c_str());
    }
    replaceFile(inDirectory(directory, "kez.ini").c_str(), &settings, size);
}

void setHostColours(const uint8_t* host) {
    uint16_t identical = host[32];
    uint16_t frame = host[33];
    uint16_t numbers = host[37];
    settings.colourWords[colourText] = frame;
    settings.colourWords[colourFrame] = frame;
    settings.colourWords[colourIdentical] = identical;
    settings.colourWords[colourMatchChars] =
        static_cast<uint16_t>(((identical & 0x0F) | 0x40) ^ 0x08);
    settings.colourWords[colourDiffering] = settings.colourWords[colourMatchChars] ^ 0x08;
    settings.colourWords[colourLineNumbers] = numbers;
}

void setDefaultColours() {
    settings.colourWords[colourText] = 27;
    settings.colourWords[colourFrame] = 27;
    settings.colourWords[colourIdentical] = 30;
    settings.colourWords[colourMatchChars] = 79;
    settings.colourWords[colourDiffering] = 78;
    settings.colourWords[colourLineNumbers] = 23;
}

bool isFlag(int32_t value) {
    return value == 0 || value == 1;
}

// Whether the option fields hold values this program could have stored.
bool optionsPlausible() {
    const SettingsBlock& s = settings;
    const int32_t flags[] = {s.ignoreCase,      s.horizontalSplit,    s.suppressEmptyLines,
                             s.hideLineNumbers, s.wideSyncScan,       s.compressWhiteSpace,
                             s.hexMode,         s.highlightDiffChars, s.recoverNames,
                             s.ansiCharset,     s.menuHidden};
    for (int32_t flag : flags) {
        if (!isFlag(flag)) {
            return false;
        }
    }
    // -a stores a height of 0 or of 12 and more and any width; -y stores -1.
    bool sizesPlausible =
        s.requestedHeight >= 12 || s.requestedHeight == 0 || s.requestedHeight == -1;
    return s.persistentMode <= 1 && s.unlimitedSyncScan <= 1 && s.tabWidth >= 1 &&
           s.tabWidth <= 9 && s.matchBlockSize >= 0 && s.matchBlockSize <= 9 && sizesPlausible;
}

// A damaged file must not take the program hostage: options it could never
// have stored fall back to their start values (its colours are kept), and the
// two fields that describe one run only are never taken from a file.
void repairLoadedBlock() {
    settings.batchMode = 0;
    settings.badOption = 0;
    if (optionsPlausible()) {
        return;
    }
    uint16_t colours[7];
    std::memcpy(colours, settings.colourWords, sizeof colours);
    resetSettingsBlock();
    std::memcpy(settings.colourWords, colours, sizeof colours);
}

}  // namespace

std::basic_string<Char> settingsFilePath() {
    return inDirectory(settingsDirectory(), "kez.ini");
}

std::basic_string<Char> hostColourFilePath() {
    std::basic_string<Char> besideProgram = inDirectory(programDirectory, "crv.ini");
    std::basic_string<Char> user = userSettingsDirectory();
    if (user.empty() || pathExists(besideProgram.c_str())) {
        return besideProgram;
    }
    return inDirectory(user, "crv.ini");
}

uint16_t settingsChecksum(const void* bytes, size_t length) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc = static_cast<uint16_t>((crc >> 8) | (crc << 8));
        crc ^= p[i];
        crc ^= static_cast<uint16_t>((crc & 0xFF) >> 4);
        crc ^= static_cast<uint16_t>(crc << 12);
        crc ^= static_cast<uint16_t>((crc & 0xFF) << 5);
    }
    return crc;
}

void loadColours(bool defaultsOnly) {
    if (!defaultsOnly) {
        uint8_t colours[kColourBytes];
        long n = readFilePrefix(settingsFilePath().c_str(), colours, sizeof colours);
        if (n >= 0) {
            // A short file replaces only the bytes it has.
            std::memcpy(&settings, colours, static_cast<size_t>(n));
            return;
        }
        // Bytes that a short crv.ini does not reach count as 0.
        uint8_t host[38] = {};
        if (readFilePrefix(hostColourFilePath().c_str(), host, sizeof host) >= 0) {
            setHostColours(host);
            return;
        }
    }
    setDefaultColours();
}

void loadSettings() {
    resetSettingsBlock();
    uint8_t image[kSettingsBlockSize];
    long n = readFilePrefix(settingsFilePath().c_str(), image, sizeof image);
    if (n < 0) {
        loadColours(false);
        loadedChecksum = 0;
        return;
    }
    std::memcpy(&settings, image, static_cast<size_t>(n));
    repairLoadedBlock();
    // Taken after the repair: an odd file alone is no reason to rewrite it.
    loadedChecksum = settingsChecksum(&settings, kSettingsBlockSize);
}

void saveSettingsIfChanged() {
    if (settingsChecksum(&settings, kSettingsBlockSize) == loadedChecksum) {
        return;
    }
    writeSettingsFile(kSettingsBlockSize);
}

void storeColourFile(int action) {
    if (action == colourFileWrite) {
        writeSettingsFile(kColourBytes);
    } else if (action != colourFileNothing) {
        deleteFile(settingsFilePath().c_str());
    }
}
