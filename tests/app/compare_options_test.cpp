/*
 * Checks how the comparison options are derived from a settings block: splitOptionsFor,
 * alignOptionsFor and lineTestOptionsFor get the same settings with every text option turned on.
 * Only hex mode, the encoding bits and the UTF-8 sides then change which flags come through, so
 * each table row names the flags expected for one such mix.
 */
#include "app/compare_options.h"

#include <gtest/gtest.h>

#include "app/compare_run.h"
#include "app/program_flow.h"
#include "compare/encoding.h"
#include "settings/settings_block.h"

namespace {

// Hex mode turns off the blank-line suppression and the white-space
// compression, and compares bytes even where the files were decoded. Folding
// never looks inside a character: what it compares follows the files' kinds.
TEST(CompareOptions, FollowTheSettingsAndHexMode) {
    // One combination of hex mode, the encoding bits and utf8Sides, passed as they stand, with the
    // flags expected from it.
    struct Case {
        int hexMode;
        unsigned encoding;
        unsigned utf8Sides;
        bool suppress, compress, wide, hexRecords;
        bool fold;
        ByteFold byteFold;
    };
    // Folding by byte kind follows utf8Sides: 3 gives utf8Characters in text mode, 2 gives
    // asciiLetters, and in hex mode 3 also drops to asciiLetters. The one row with fold false
    // pairs a UTF-16 side with a widened side in hex mode.
    const Case cases[] = {
        {0, 0, 0, true, true, false, false, true, ByteFold::eachByte},
        {0, leftUtf16 | rightWidened, 0, true, true, true, false, true, ByteFold::eachByte},
        {0, 0, 3, true, true, false, false, true, ByteFold::utf8Characters},
        {0, 0, 2, true, true, false, false, true, ByteFold::asciiLetters},
        {1, 0, 0, false, false, false, true, true, ByteFold::eachByte},
        {1, 0, 3, false, false, false, true, true, ByteFold::asciiLetters},
        {1, leftUtf8 | rightWidened, 1, false, false, false, true, true, ByteFold::asciiLetters},
        {1, leftUtf16 | rightUtf16, 0, false, false, false, true, true, ByteFold::utf16Units},
        {1, leftUtf16 | rightWidened, 0, false, false, false, true, false, ByteFold::utf16Units},
    };
    for (const Case& c : cases) {
        // Every option is set to 1 on top of startSettings, so a flag that comes out false was
        // turned off by hex mode or the encoding, not by a setting.
        SettingsBlock settings = startSettings();
        settings.hexMode = c.hexMode;
        settings.suppressEmptyLines = 1;
        settings.compressWhiteSpace = 1;
        settings.ignoreCase = 1;
        settings.matchBlockSize = 7;
        settings.wideSyncScan = 1;
        SplitOptions split = splitOptionsFor(settings, kSplit8Bit);
        EXPECT_EQ(split.mode, kSplit8Bit);
        EXPECT_EQ(split.suppressBlankLines, c.suppress) << c.hexMode;
        AlignOptions align = alignOptionsFor(settings, c.encoding, c.utf8Sides);
        EXPECT_EQ(align.lineTest.fold, c.fold) << c.hexMode << " " << c.encoding;
        EXPECT_EQ(align.lineTest.byteFold, c.byteFold)
            << c.hexMode << " " << c.encoding << " " << c.utf8Sides;
        EXPECT_EQ(align.lineTest.compress, c.compress) << c.hexMode;
        EXPECT_EQ(align.lineTest.wide, c.wide) << c.hexMode << " " << c.encoding;
        EXPECT_EQ(align.hexRecords, c.hexRecords);
        EXPECT_EQ(align.matchBlockSize, 7);
        EXPECT_TRUE(align.wideSyncScan);
        // The unlimited scan stays off in every case, although the wide scan is on.
        EXPECT_FALSE(align.unlimitedSyncScan);
        // The line test options built on their own must agree with the ones inside the align
        // options.
        LineTestOptions test = lineTestOptionsFor(settings, c.encoding, c.utf8Sides);
        EXPECT_EQ(test.wide, align.lineTest.wide);
        EXPECT_EQ(test.compress, align.lineTest.compress);
    }
}

}  // namespace
