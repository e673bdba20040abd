#include "app/compare_options.h"

#include <gtest/gtest.h>

#include "app/compare_run.h"
#include "compare/encoding.h"
#include "settings/settings_block.h"

namespace {

// Hex mode turns off the blank-line suppression and the white-space
// compression, and compares bytes even where the files were decoded.
TEST(CompareOptions, FollowTheSettingsAndHexMode) {
    struct Case {
        int hexMode;
        unsigned encoding;
        bool suppress, compress, wide, hexRecords;
    };
    const Case cases[] = {
        {0, 0, true, true, false, false},
        {0, leftUtf16 | rightWidened, true, true, true, false},
        {1, 0, false, false, false, true},
        {1, leftUtf16 | rightUtf16, false, false, false, true},
    };
    for (const Case& c : cases) {
        resetProgramState();
        settings.hexMode = c.hexMode;
        settings.suppressEmptyLines = 1;
        settings.compressWhiteSpace = 1;
        settings.ignoreCase = 1;
        settings.matchBlockSize = 7;
        settings.wideSyncScan = 1;
        SplitOptions split = splitOptionsFor(kSplit8Bit);
        EXPECT_EQ(split.mode, kSplit8Bit);
        EXPECT_EQ(split.suppressBlankLines, c.suppress) << c.hexMode;
        AlignOptions align = alignOptionsFor(c.encoding);
        EXPECT_TRUE(align.lineTest.fold);
        EXPECT_EQ(align.lineTest.compress, c.compress) << c.hexMode;
        EXPECT_EQ(align.lineTest.wide, c.wide) << c.hexMode << " " << c.encoding;
        EXPECT_EQ(align.hexRecords, c.hexRecords);
        EXPECT_EQ(align.matchBlockSize, 7);
        EXPECT_TRUE(align.wideSyncScan);
        EXPECT_FALSE(align.unlimitedSyncScan);
        LineTestOptions test = lineTestOptionsFor(c.encoding);
        EXPECT_EQ(test.wide, align.lineTest.wide);
        EXPECT_EQ(test.compress, align.lineTest.compress);
    }
    resetProgramState();
}

}  // namespace
