#include "settings/settings_file.h"

#include <cstring>

#include "platform/system/files.h"
#include "platform/system/system.h"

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

// The file of that name beside the program; empty when the program's
// directory is unknown (no /proc), so that nothing is ever read from or
// written to the current directory instead.
std::basic_string<Char> besideProgram(const SettingsFiles& files, const char* fileName) {
    const std::basic_string<Char>& directory = files.programDirectory;
    return directory.empty() ? directory : inDirectory(directory, fileName);
}

// The file of that name in the user's settings directory; empty without a
// home.
std::basic_string<Char> inUserDirectory(const char* fileName) {
    std::basic_string<Char> user = userSettingsDirectory();
    return user.empty() ? user : inDirectory(user, fileName);
}

bool existsAt(const std::basic_string<Char>& path) {
    return !path.empty() && pathExists(path.c_str());
}

// The path when it is a safe place for settings files (unsafePlace), else
// empty: settings in an unsafe place are neither read nor written.
std::basic_string<Char> ifSafe(const std::basic_string<Char>& path) {
    return path.empty() || unsafePlace(path.c_str()).at.empty() ? path : std::basic_string<Char>();
}

// A settings file beside the program that this user may write: a portable
// copy the user made there (a build directory, a copy on a stick).
bool isPortableCopy(const std::basic_string<Char>& path) {
    return existsAt(path) && fileWritable(path.c_str());
}

// The file a settings name is read from, the first that exists of: a
// portable copy beside the program, the user's own file, a read-only file
// beside the program (an administrator's defaults). Empty or missing when
// there is none.
std::basic_string<Char> readPathOf(const SettingsFiles& files, const char* fileName) {
    std::basic_string<Char> program = ifSafe(besideProgram(files, fileName));
    if (isPortableCopy(program)) {
        return program;
    }
    std::basic_string<Char> user = ifSafe(inUserDirectory(fileName));
    if (existsAt(user) || !existsAt(program)) {
        return user;
    }
    return program;
}

// Writes kez.ini, creating the user's settings directory the first time.
bool writeSettingsFile(const void* image, const SettingsFiles& files, size_t size) {
    std::basic_string<Char> path = settingsWritePath(files);
    if (path.empty()) {
        return false;
    }
    if (path != besideProgram(files, "kez.ini")) {
        makeDirectories(userSettingsDirectory().c_str());
    }
    return replaceFile(path.c_str(), image, size);
}

// Reads up to `capacity` bytes of a settings file; -1 when there is no such
// file and also when it is empty: an empty kez.ini (a portable copy just
// made with touch) holds no settings yet.
long readSettingsPrefix(const std::basic_string<Char>& path, void* destination, size_t capacity) {
    if (path.empty()) {
        return -1;
    }
    long n = readFilePrefix(path.c_str(), destination, capacity);
    return n > 0 ? n : -1;
}

void setHostColours(SettingsBlock& block, const uint8_t* host) {
    uint16_t identical = host[32];
    uint16_t frame = host[33];
    uint16_t numbers = host[37];
    block.colourWords[colourText] = frame;
    block.colourWords[colourFrame] = frame;
    block.colourWords[colourIdentical] = identical;
    block.colourWords[colourMatchChars] = static_cast<uint16_t>(((identical & 0x0F) | 0x40) ^ 0x08);
    block.colourWords[colourDiffering] = block.colourWords[colourMatchChars] ^ 0x08;
    block.colourWords[colourLineNumbers] = numbers;
}

void setDefaultColours(SettingsBlock& block) {
    block.colourWords[colourText] = 27;
    block.colourWords[colourFrame] = 27;
    block.colourWords[colourIdentical] = 30;
    block.colourWords[colourMatchChars] = 79;
    // Bright white on magenta: a background of its own, apart from the
    // red of the differing lines around them.
    block.colourWords[colourDiffering] = 0x5F;
    block.colourWords[colourLineNumbers] = 23;
}

bool isFlag(int32_t value) {
    return value == 0 || value == 1;
}

// Whether the option fields hold values this program could have stored.
bool optionsPlausible(const SettingsBlock& s) {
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
void repairLoadedBlock(SettingsBlock& block) {
    block.batchMode = 0;
    block.badOption = 0;
    if (optionsPlausible(block)) {
        return;
    }
    uint16_t colours[7];
    std::memcpy(colours, block.colourWords, sizeof colours);
    resetSettingsBlock(block);
    std::memcpy(block.colourWords, colours, sizeof colours);
}

}  // namespace

std::basic_string<Char> settingsFilePath(const SettingsFiles& files) {
    return readPathOf(files, "kez.ini");
}

// A file beside the program is never created, so one user's settings
// (root's above all) never stand in for another's.
std::basic_string<Char> settingsWritePath(const SettingsFiles& files) {
    std::basic_string<Char> program = ifSafe(besideProgram(files, "kez.ini"));
    return isPortableCopy(program) ? program : ifSafe(inUserDirectory("kez.ini"));
}

std::vector<UnsafeSettingsPlace> unsafeSettingsPlaces(const SettingsFiles& files) {
    std::vector<UnsafeSettingsPlace> places;
    auto note = [&](const std::basic_string<Char>& path, const std::basic_string<Char>& directory) {
        PlaceProblem problem = unsafePlace(path.c_str());
        if (!problem.at.empty()) {
            places.push_back(UnsafeSettingsPlace{directory, problem.at, problem.reason});
        }
    };
    // A file beside the program matters only where there is one.
    std::basic_string<Char> program = besideProgram(files, "kez.ini");
    if (existsAt(program)) {
        note(program, files.programDirectory);
    }
    if (!isPortableCopy(ifSafe(program))) {
        std::basic_string<Char> user = inUserDirectory("kez.ini");
        if (!user.empty()) {
            note(user, userSettingsDirectory());
        }
    }
    return places;
}

std::basic_string<Char> hostColourFilePath(const SettingsFiles& files) {
    return readPathOf(files, "crv.ini");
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

void loadColours(SettingsBlock& block, const SettingsFiles& files, bool defaultsOnly) {
    if (!defaultsOnly) {
        uint8_t colours[kColourBytes];
        long n = readSettingsPrefix(settingsFilePath(files), colours, sizeof colours);
        if (n >= 0) {
            // A short file replaces only the bytes it has.
            std::memcpy(&block, colours, static_cast<size_t>(n));
            return;
        }
        // Bytes that a short crv.ini does not reach count as 0.
        uint8_t host[38] = {};
        std::basic_string<Char> hostPath = hostColourFilePath(files);
        if (!hostPath.empty() && readFilePrefix(hostPath.c_str(), host, sizeof host) >= 0) {
            setHostColours(block, host);
            return;
        }
    }
    setDefaultColours(block);
}

void loadSettings(SettingsBlock& block, SettingsFiles& files) {
    resetSettingsBlock(block);
    uint8_t image[kSettingsBlockSize];
    long n = readSettingsPrefix(settingsFilePath(files), image, sizeof image);
    if (n < 0) {
        loadColours(block, files, false);
        files.loadedChecksum = 0;
        return;
    }
    std::memcpy(&block, image, static_cast<size_t>(n));
    repairLoadedBlock(block);
    // Taken after the repair: an odd file alone is no reason to rewrite it.
    files.loadedChecksum = settingsChecksum(&block, kSettingsBlockSize);
}

void saveSettingsIfChanged(const SettingsBlock& block, const SettingsFiles& files) {
    if (settingsChecksum(&block, kSettingsBlockSize) == files.loadedChecksum) {
        return;
    }
    writeSettingsFile(&block, files, kSettingsBlockSize);
}

void storeColourFile(const SettingsBlock& block, const SettingsFiles& files, int action) {
    if (action == colourFileWrite) {
        writeSettingsFile(&block, files, kColourBytes);
    } else if (action != colourFileNothing) {
        // Only the file this user writes goes; an administrator's defaults
        // stay and are read again.
        std::basic_string<Char> path = settingsWritePath(files);
        if (!path.empty()) {
            deleteFile(path.c_str());
        }
    }
}

void saveColours(const SettingsBlock& block, const SettingsFiles& files) {
    if (block.persistentMode) {
        // The run's whole state is what the next run starts with anyway.
        writeSettingsFile(&block, files, kSettingsBlockSize);
        return;
    }
    // A stored whole block keeps its options; only its colours change.
    uint8_t image[kSettingsBlockSize];
    long n = readSettingsPrefix(settingsFilePath(files), image, sizeof image);
    if (n == static_cast<long>(kSettingsBlockSize)) {
        std::memcpy(image, &block, kColourBytes);
        writeSettingsFile(image, files, kSettingsBlockSize);
    } else {
        writeSettingsFile(&block, files, kColourBytes);
    }
}
