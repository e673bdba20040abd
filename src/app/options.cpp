/*
 * Sorts the command line into options, labels and file names, and applies the options to the
 * settings block. One walk, sortArguments, classifies each argument and hands it to a visitor, so
 * nameArguments, labelArguments and applyOptions agree on which argument is which, including the
 * rule that everything after "--" is a name. Long options are tried by exact text first; short
 * options look up their letter in a table that either stores a fixed value into a settings field
 * or calls a step that parses the rest of the argument. informationRequest scans separately for
 * --help and --version.
 */
#include "app/options.h"

#include <climits>

#include "app/messages.h"
#include "screen/product.h"

namespace {

// Always passed as the argument of "%s", never as the format, so any '%' in it is printed as it
// stands.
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

// Follows the usage text in the answer to --help only; the usage text itself
// stays as it always was.
const char* const kLongOptionsNote =
    "  also:\n"
    "    -            standard input as one of the two files\n"
    "    --           ends the options: the names that follow may start with -\n"
    "    --label=TEXT shows TEXT in place of the first name (twice: the second)\n"
    "    --align=accurate, --align=windowed  the alignment method (key X)\n"
    "    --context, --context=N  only the changes, 3 or N rows of context (key f)\n"
    "    --wrap       long lines go on in the rows below (key r)\n"
    "    --highlight=aligned, --highlight=positional, --highlight=none\n"
    "                 differing characters: aligned, by position, not shown (keys d, a)\n"
    "    --help, --version\n"
    "\n"
    "  keys beside those of the help pages (F1):\n"
    "    / ?  search forward/backward (F3, Shift+F3 repeat)   j k  scroll one row\n"
    "    g :  go to a line of file1 (120r: of file2; hex mode: an offset)\n"
    "    a    differing characters aligned instead of position by position\n"
    "    x    alignment: accurate (fewest lines unmatched) or windowed (sync scan)\n"
    "    f    only the changes with context: identical stretches folded\n"
    "    r    wrap long lines onto the rows below\n"
    "\n";

// Reads an integer the way the C library's atoi does: leading blanks, a sign,
// digits up to the first non-digit; no digits give 0. Clamped to int.
int readNumber(const Char* p) {
    // Blanks are the space and tab through carriage return, the same set isspace gives in the C
    // locale.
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
        // Once the value passes INT_MAX, further digits are skipped rather than added, so the long
        // long cannot overflow; "-3000000000" stops at 3000000000, is negated, and the clamp below
        // returns INT_MIN.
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

bool applySizeOption(SettingsBlock& settings, const Char* argument) {
    // For -a40,100, readNumber stops at the comma and gives height 40, then width 100. A height
    // under 12, including a missing number read as 0, becomes 0; without a comma the width stays
    // 0. The step never rejects the argument.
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

bool applyPersistentOption(SettingsBlock& settings, const Char*) {
    settings.persistentMode = 1;
    return true;
}

// -s widens the sync scan; -s+ lifts its limit.
bool applySyncScanOption(SettingsBlock& settings, const Char* argument) {
    // Any -s argument is accepted whatever follows the letter; only a '+' right after it adds the
    // unlimited flag, so -sx acts as -s.
    settings.wideSyncScan = 1;
    if (argument[2] == '+') {
        settings.unlimitedSyncScan = 1;
    }
    return true;
}

// -y (kez only) asks for the largest window.
bool applyLargestSizeOption(SettingsBlock& settings, const Char*) {
    // False here makes applyOptions report -y as an invalid option in the 8-bit build.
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
    // The int32_t member that receives value; null in rows whose apply step does all the work.
    int32_t SettingsBlock::*field;
    int32_t value;
    // When set, it is called instead of writing field, and its result alone decides whether the
    // option is valid.
    bool (*apply)(SettingsBlock& settings, const Char* argument);
};

// Searched in order by lower-cased letter, first match wins. 'l' and 'n' write the same field, and
// -v stores 0 into horizontalSplit, clearing it rather than setting it.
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
bool applyOption(SettingsBlock& settings, const Char* argument) {
    Char c = argument[1];
    // A digit 1 to 9 sets matchBlockSize before any table lookup, so -3 gives 3; -0 falls through
    // to the table, matches no row and is rejected.
    if (c >= '1' && c <= '9') {
        settings.matchBlockSize = c - '0';
        return true;
    }
    // Only the letter is folded, so -H and -h are the same option.
    if (c >= 'A' && c <= 'Z') {
        c = static_cast<Char>(c - 'A' + 'a');
    }
    for (const CommandLineOption& option : kCommandLineOptions) {
        if (c != static_cast<Char>(option.letter)) {
            continue;
        }
        if (option.apply != nullptr) {
            return option.apply(settings, argument);
        }
        // Characters after the letter are ignored for table-only options, so -bxyz acts as -b.
        settings.*option.field = option.value;
        return true;
    }
    return false;
}

bool sameText(const Char* text, const char* ascii) {
    // A match must cover the whole text: a longer text fails the final check, and a shorter one
    // fails when its terminator meets a nonzero pattern character.
    for (; *ascii != 0; ++text, ++ascii) {
        if (*text != static_cast<Char>(*ascii)) {
            return false;
        }
    }
    return *text == 0;
}

// --context shows only the changes with 3 rows of context, --context=N with
// N rows (0 to 254); false for any other argument.
bool applyContextOption(SettingsBlock& settings, const Char* argument) {
    const char prefix[] = "--context";
    const Char* p = argument;
    for (const char* q = prefix; *q != 0; ++q, ++p) {
        if (*p != static_cast<Char>(*q)) {
            return false;
        }
    }
    uint32_t rows = kDefaultFoldContext;
    // "--context=12" gives 12 rows. An empty value, any non-digit, or text after "--context" that
    // does not start with '=' rejects the whole argument, so "--contextual" is not taken for
    // "--context".
    if (*p == '=') {
        ++p;
        if (*p == 0) {
            return false;
        }
        rows = 0;
        for (; *p != 0; ++p) {
            if (*p < '0' || *p > '9') {
                return false;
            }
            rows = rows * 10 + static_cast<uint32_t>(*p - '0');
            // Checked after every digit, so a long digit string is rejected before rows can wrap.
            if (rows > kLargestFoldContext) {
                return false;
            }
        }
    } else if (*p != 0) {
        return false;
    }
    // Folding is switched on only once the argument has fully parsed; a rejected value leaves the
    // settings as they were.
    setOptionBit(settings, kFoldingBit, true);
    setFoldContextRows(settings, rows);
    return true;
}

// --align=accurate and --align=windowed choose the alignment method;
// --highlight=aligned, =positional and =none the highlight of differing
// characters. False for any other argument.
bool applyLongOption(SettingsBlock& settings, const Char* argument) {
    if (sameText(argument, "--align=accurate")) {
        setAccurateAlignment(settings, true);
        return true;
    }
    if (sameText(argument, "--align=windowed")) {
        setAccurateAlignment(settings, false);
        return true;
    }
    if (applyContextOption(settings, argument)) {
        return true;
    }
    if (sameText(argument, "--wrap")) {
        setOptionBit(settings, kWrappingBit, true);
        return true;
    }
    struct Highlight {
        const char* option;
        int32_t shown;
        uint8_t aligned;
    };
    const Highlight highlights[] = {{"--highlight=aligned", 1, 1},
                                    {"--highlight=positional", 1, 0},
                                    {"--highlight=none", 0, 0}};
    for (const Highlight& h : highlights) {
        if (sameText(argument, h.option)) {
            // shown goes to highlightDiffChars and aligned to alignedHighlight; --highlight=none
            // clears both, --highlight=positional shows differences without alignment.
            settings.highlightDiffChars = h.shown;
            settings.alignedHighlight = h.aligned;
            return true;
        }
    }
    return false;
}

const char kLabelPrefix[] = "--label=";

// The text after "--label=", or nullptr when the argument is no label.
const Char* labelText(const Char* argument) {
    // Reaching the argument's end early also mismatches and gives nullptr; an argument of exactly
    // "--label=" gives an empty text, not nullptr.
    for (const char* p = kLabelPrefix; *p != 0; ++p, ++argument) {
        if (*argument != static_cast<Char>(*p)) {
            return nullptr;
        }
    }
    return argument;
}

bool isEndOfOptions(const Char* argument) {
    return sameText(argument, "--");
}

// What each argument of the command line is.
enum ArgumentKind { optionArgument, nameArgument, labelArgument, endOfOptions };

// Sorts the arguments from the first on, calling `visit(kind, argument)` for
// each; "--" itself is reported once and everything after it is a name.
template <typename Argument, typename Visit>
void sortArguments(int argumentCount, Argument* const* arguments, Visit visit) {
    bool optionsEnded = false;
    // Index 0, the program name, is skipped.
    for (int k = 1; k < argumentCount; ++k) {
        Argument* argument = arguments[k];
        if (optionsEnded) {
            visit(nameArgument, argument);
        } else if (isEndOfOptions(argument)) {
            optionsEnded = true;
            visit(endOfOptions, argument);
        } else if (labelText(argument) != nullptr) {
            visit(labelArgument, argument);
        } else if (isOption(argument) && argument[1] != 0) {
            visit(optionArgument, argument);
        } else {
            visit(nameArgument, argument);
        }
    }
}

}  // namespace

// Only '-' starts an option: a '/' starts an absolute file name here.
bool isOption(const Char* argument) {
    return argument[0] == '-';
}

std::vector<Char*> nameArguments(int argumentCount, Char* const* arguments) {
    std::vector<Char*> names;
    // The vector holds pointers into the caller's arguments, not copies, so writes through them
    // change those arguments.
    sortArguments(argumentCount, arguments, [&](ArgumentKind kind, Char* argument) {
        if (kind == nameArgument) {
            names.push_back(argument);
        }
    });
    return names;
}

std::vector<std::basic_string<Char>> labelArguments(int argumentCount,
                                                    const Char* const* arguments) {
    std::vector<std::basic_string<Char>> labels;
    sortArguments(argumentCount, arguments, [&](ArgumentKind kind, const Char* argument) {
        // Only the first two labels are kept here; applyOptions reports the third and later ones
        // as invalid.
        if (kind == labelArgument && labels.size() < 2) {
            labels.emplace_back(labelText(argument));
        }
    });
    return labels;
}

void applyOptions(SettingsBlock& settings, int argumentCount, const Char* const* arguments) {
    int labels = 0;
    sortArguments(argumentCount, arguments, [&](ArgumentKind kind, const Char* argument) {
        bool valid = true;
        if (kind == labelArgument) {
            // labels counts every label argument, so each one past the second marks badOption.
            valid = ++labels <= 2;
        } else if (kind == optionArgument) {
            // An argument no long option accepts falls to applyOption, which reads '-' as its
            // letter for anything starting with "--", finds no row and rejects it, so an unknown
            // long option is reported.
            valid = applyLongOption(settings, argument) || applyOption(settings, argument);
        }
        if (!valid) {
            printAlways("\n  Invalid option %S found on the command line\n", argument);
            // Every invalid argument is printed, parsing goes on with the rest, and badOption
            // stays set.
            settings.badOption = 1;
        }
    });
}

void printUsage(const SettingsBlock& settings) {
    // Going through printMessage, the usage text is suppressed when recoverNames is set, unlike
    // printHelp.
    printMessage(settings, "%s", kUsage);
}

InformationRequest informationRequest(int argumentCount, const Char* const* arguments) {
    // After "--" even "--help" is the name of a file.
    for (int k = 1; k < argumentCount && !isEndOfOptions(arguments[k]); ++k) {
        if (sameText(arguments[k], "--help")) {
            return helpRequested;
        }
        if (sameText(arguments[k], "--version")) {
            return versionRequested;
        }
    }
    return nothingRequested;
}

bool printHelp() {
    // Both texts go out in one write, and the result tells whether standard output took it.
    return printAlways("%s%s", kUsage, kLongOptionsNote);
}

bool printVersion() {
    return printAlways("%s (Varnel's File Compare) 3.8\n", programName());
}
