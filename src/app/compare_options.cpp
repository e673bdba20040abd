#include "app/compare_options.h"

#include "compare/encoding.h"

SplitOptions splitOptionsFor(const SettingsBlock& settings, int32_t mode) {
    SplitOptions options;
    options.mode = mode;
    options.suppressBlankLines = settings.suppressEmptyLines != 0 && settings.hexMode == 0;
    return options;
}

namespace {

// Folding of the 8-bit variant never looks inside a character. Text lines of
// two 8-bit files fold byte by byte; two UTF-8 files (kez8) fold whole
// characters; a UTF-8 file beside an 8-bit one, and hex records of UTF-8
// (cut anywhere), fold ASCII letters only. Hex records of UTF-16 files fold
// their units when both files are UTF-16 and not at all beside 8-bit bytes.
ByteFold byteFoldFor(const SettingsBlock& settings, unsigned encodingFlags, unsigned utf8Sides,
                     bool& fold) {
    bool hex = settings.hexMode != 0;
    if (hex && (encodingFlags & (leftUtf16 | rightUtf16)) != 0) {
        fold = fold && bothUtf16(encodingFlags);
        return ByteFold::utf16Units;
    }
    if (utf8Sides == 0) {
        return ByteFold::eachByte;
    }
    return !hex && utf8Sides == 3 ? ByteFold::utf8Characters : ByteFold::asciiLetters;
}

}  // namespace

LineTestOptions lineTestOptionsFor(const SettingsBlock& settings, unsigned encodingFlags,
                                   unsigned utf8Sides) {
    LineTestOptions options;
    options.fold = settings.ignoreCase != 0;
    options.compress = settings.compressWhiteSpace != 0 && settings.hexMode == 0;
    options.wide = settings.hexMode == 0 && encodingFlags != 0;
    options.byteFold = byteFoldFor(settings, encodingFlags, utf8Sides, options.fold);
    return options;
}

AlignOptions alignOptionsFor(const SettingsBlock& settings, unsigned encodingFlags,
                             unsigned utf8Sides) {
    AlignOptions options;
    options.lineTest = lineTestOptionsFor(settings, encodingFlags, utf8Sides);
    options.matchBlockSize = settings.matchBlockSize;
    options.wideSyncScan = settings.wideSyncScan != 0;
    options.unlimitedSyncScan = settings.unlimitedSyncScan != 0;
    options.hexRecords = settings.hexMode == 1;
    options.accurate = accurateAlignment(settings);
    return options;
}
