#include "settings/settings_block.h"

#include <cstring>

void resetSettingsBlock(SettingsBlock& block) {
    std::memset(&block, 0, sizeof block);
    block.tabWidth = 4;
    block.horizontalSplit = 1;
    block.optionBits = kAccurateAlignmentBit;
    // A new user sees the characters that differ, the two lines aligned.
    block.highlightDiffChars = 1;
    block.alignedHighlight = 1;
}

SettingsBlock startSettings() {
    SettingsBlock block;
    resetSettingsBlock(block);
    return block;
}

int effectiveTabWidth(const SettingsBlock& block) {
    if (block.tabWidth < 1 || block.tabWidth > 9) {
        return 4;
    }
    return block.tabWidth;
}
