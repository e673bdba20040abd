#include "app/options.h"

#include <climits>

#include "app/messages.h"
#include "screen/product.h"
#include "settings/settings_block.h"

namespace {

const char* const kUsage =
    "  " KEZ_PRODUCT_TITLE
    "\n"
    "  Two-pane file comparer for the terminal: kez reads UTF-16, UTF-8 and 8-bit\n"
    "  text, kez8 compares 8-bit bytes. Made by the kez developers.\n"
    "\n"
    "  command line usage: KEZ  [options]  file1  [file2, or a different path]\n"
    "\n"
    "  options:\n"
    "    -aYY[,XX] sets screen height to YY lines [, XX columns]\n"
    "    -b  batch mode; no display or input    -p  Persistent mode\n"
    "    -c  case insensitive compare           -s  sync scan 200 / 2400 lines\n"
    "    -d  differing chars are highlighted    -v  vertically split display\n"
    "    -e  suppress empty lines               -w  compress white space\n"
    "    -h  hex mode                           -l/-n don't display line numbers\n"
    "    -o  OEM off => ANSI character set      -m  don't display menu\n"
    "\n"
    " 'file1' is the first file to compare. If 'file2' is omitted, 'file1' with its\n"
    "  extension changed to .bak will be used. If 'file2' specifies a directory,\n"
    " 'file1' (without the path portion) will be appended.\n"
    "\n"
    "  In batch mode, KEZ returns immediately with the following error levels:\n"
    "    0: files are identical    1: files are not identical\n"
    "    2: file not found         3: out of memory\n"
    "\n";

// Reads an integer the way the C library's atoi does: leading blanks, a sign,
// digits up to the first non-digit; no digits give 0. Clamped to int.
int readNumber(const Char* p) {
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    while (*p >= '0' && *p <= '9') {
        if (value <= INT_MAX) {
            value = value * 10 + (*p - '0');
        }
        ++p;
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

bool applySizeOption(const Char* argument) {
    int height = readNumber(argument + 2);
    settings.requestedHeight = height < 12 ? 0 : height;
    settings.requestedWidth = 0;
    for (const Char* p = argument + 2; *p; ++p) {
        if (*p == ',') {
            settings.requestedWidth = readNumber(p + 1);
            break;
        }
    }
    return true;
}

bool applyPersistentOption(const Char*) {
    settings.persistentMode = 1;
    return true;
}

// -s widens the sync scan; -s+ lifts its limit.
bool applySyncScanOption(const Char* argument) {
    settings.wideSyncScan = 1;
    if (argument[2] == '+') {
        settings.unlimitedSyncScan = 1;
    }
    return true;
}

// -y (kez only) asks for the largest window.
bool applyLargestSizeOption(const Char*) {
    if (!kWideBuild) {
        return false;
    }
    settings.requestedHeight = -1;
    settings.requestedWidth = -1;
    return true;
}

// An option letter either sets one field of the settings block to a value or
// has a step of its own that reads the rest of the argument; the step says
// whether the option exists.
struct CommandLineOption {
    char letter;
    int32_t SettingsBlock::*field;
    int32_t value;
    bool (*apply)(const Char* argument);
};

const CommandLineOption kCommandLineOptions[] = {
    {'a', nullptr, 0, applySizeOption},
    {'b', &SettingsBlock::batchMode, 1, nullptr},
    {'c', &SettingsBlock::ignoreCase, 1, nullptr},
    {'d', &SettingsBlock::highlightDiffChars, 1, nullptr},
    {'e', &SettingsBlock::suppressEmptyLines, 1, nullptr},
    {'h', &SettingsBlock::hexMode, 1, nullptr},
    {'l', &SettingsBlock::hideLineNumbers, 1, nullptr},
    {'n', &SettingsBlock::hideLineNumbers, 1, nullptr},
    {'m', &SettingsBlock::menuHidden, 1, nullptr},
    {'o', &SettingsBlock::ansiCharset, 1, nullptr},
    {'p', nullptr, 0, applyPersistentOption},
    {'s', nullptr, 0, applySyncScanOption},
    {'v', &SettingsBlock::horizontalSplit, 0, nullptr},
    {'w', &SettingsBlock::compressWhiteSpace, 1, nullptr},
    {'y', nullptr, 0, applyLargestSizeOption},
    {'z', &SettingsBlock::recoverNames, 1, nullptr},
};

// Writes the option's field; false when the letter names no option.
bool applyOption(const Char* argument) {
    Char c = argument[1];
    if (c >= '1' && c <= '9') {
        settings.matchBlockSize = c - '0';
        return true;
    }
    if (c >= 'A' && c <= 'Z') {
        c = static_cast<Char>(c - 'A' + 'a');
    }
    for (const CommandLineOption& option : kCommandLineOptions) {
        if (c != static_cast<Char>(option.letter)) {
            continue;
        }
        if (option.apply != nullptr) {
            return option.apply(argument);
        }
        settings.*option.field = option.value;
        return true;
    }
    return false;
}

bool sameText(const Char* text, const char* ascii) {
    for (; *ascii != 0; ++text, ++ascii) {
        if (*text != static_cast<Char>(*ascii)) {
            return false;
        }
    }
    return *text == 0;
}

}  // namespace

// Only '-' starts an option: a '/' starts an absolute file name here.
bool isOption(const Char* argument) {
    return argument[0] == '-';
}

void applyOptions(int argumentCount, const Char* const* arguments) {
    for (int k = 1; k < argumentCount; ++k) {
        const Char* argument = arguments[k];
        if (!isOption(argument)) {
            continue;
        }
        if (!applyOption(argument)) {
            printAlways("\n  Invalid option %S found on the command line\n", argument);
            settings.badOption = 1;
        }
    }
}

void printUsage() {
    printMessage("%s", kUsage);
}

InformationRequest informationRequest(int argumentCount, const Char* const* arguments) {
    for (int k = 1; k < argumentCount; ++k) {
        if (sameText(arguments[k], "--help")) {
            return helpRequested;
        }
        if (sameText(arguments[k], "--version")) {
            return versionRequested;
        }
    }
    return nothingRequested;
}

void printHelp() {
    printAlways("%s", kUsage);
}

void printVersion() {
    printAlways("%s (Varnel's File Compare) 3.8\n", programName());
}
