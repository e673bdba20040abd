#include "app/compare_options.h"

#include "settings/settings_block.h"

SplitOptions splitOptionsFor(int32_t mode) {
    SplitOptions options;
    options.mode = mode;
    options.suppressBlankLines = settings.suppressEmptyLines != 0 && settings.hexMode == 0;
    return options;
}

LineTestOptions lineTestOptionsFor(unsigned encodingFlags) {
    LineTestOptions options;
    options.fold = settings.ignoreCase != 0;
    options.compress = settings.compressWhiteSpace != 0 && settings.hexMode == 0;
    options.wide = settings.hexMode == 0 && encodingFlags != 0;
    return options;
}

AlignOptions alignOptionsFor(unsigned encodingFlags) {
    AlignOptions options;
    options.lineTest = lineTestOptionsFor(encodingFlags);
    options.matchBlockSize = settings.matchBlockSize;
    options.wideSyncScan = settings.wideSyncScan != 0;
    options.unlimitedSyncScan = settings.unlimitedSyncScan != 0;
    options.hexRecords = settings.hexMode == 1;
    return options;
}
