// The settings record of a run: kez.ini's values with the command line
// applied. Its byte image is the format of kez.ini, so the layout is fixed to
// the byte: 88 bytes, little-endian.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

struct SettingsBlock {
    uint16_t colourWords[7];  // 0 text, 1 frame, 2 identical, 3 reserved, 4 match chars,
                              // 5 differing, 6 line numbers
    uint8_t persistentMode;
    // Byte 15: option bits, one per option, in a byte that older files
    // leave 0. Bit 0 (kAccurateAlignmentBit): the accurate alignment
    // method; clear, the windowed one. Bit 1 (kFoldingBit): only the
    // changes with context are shown, identical stretches folded. Bit 2
    // (kWrappingBit): long lines wrap onto the following screen rows. Bits
    // 3-7 are free.
    uint8_t optionBits;
    int32_t batchMode;
    int32_t ignoreCase;
    int32_t tabWidth;
    int32_t horizontalSplit;
    int32_t suppressEmptyLines;
    int32_t hideLineNumbers;
    int32_t wideSyncScan;
    uint8_t unlimitedSyncScan;
    // 1: the differing-character highlight aligns the two lines first. It
    // takes a byte that older files leave 0 (off); other values read as off.
    uint8_t alignedHighlight;
    // Byte 46: the rows of context a fold leaves beside a change, plus one;
    // 0 (older files) stands for the usual 3.
    uint8_t foldContext;
    uint8_t padding47;
    int32_t compressWhiteSpace;
    int32_t matchBlockSize;
    int32_t hexMode;
    int32_t highlightDiffChars;
    int32_t recoverNames;
    int32_t badOption;
    int32_t ansiCharset;
    int32_t requestedHeight;
    int32_t requestedWidth;
    int32_t menuHidden;
};

static_assert(sizeof(SettingsBlock) == 88, "kez.ini holds the 88-byte image of the block");
static_assert(offsetof(SettingsBlock, persistentMode) == 14);
static_assert(offsetof(SettingsBlock, optionBits) == 15);
static_assert(offsetof(SettingsBlock, batchMode) == 16);
static_assert(offsetof(SettingsBlock, unlimitedSyncScan) == 44);
static_assert(offsetof(SettingsBlock, alignedHighlight) == 45);
static_assert(offsetof(SettingsBlock, foldContext) == 46);
static_assert(offsetof(SettingsBlock, compressWhiteSpace) == 48);
static_assert(offsetof(SettingsBlock, menuHidden) == 84);

// Indices of the colour words.
enum ColourWord {
    colourText = 0,
    colourFrame = 1,
    colourIdentical = 2,
    colourReserved = 3,
    colourMatchChars = 4,
    colourDiffering = 5,
    colourLineNumbers = 6,
};

inline constexpr uint8_t kAccurateAlignmentBit = 0x01;

inline bool accurateAlignment(const SettingsBlock& block) {
    return (block.optionBits & kAccurateAlignmentBit) != 0;
}

inline void setAccurateAlignment(SettingsBlock& block, bool on) {
    block.optionBits = static_cast<uint8_t>(on ? block.optionBits | kAccurateAlignmentBit
                                               : block.optionBits & ~kAccurateAlignmentBit);
}

inline constexpr uint8_t kFoldingBit = 0x02;
inline constexpr uint8_t kWrappingBit = 0x04;

inline bool optionBit(const SettingsBlock& block, uint8_t bit) {
    return (block.optionBits & bit) != 0;
}

inline void setOptionBit(SettingsBlock& block, uint8_t bit, bool on) {
    block.optionBits = static_cast<uint8_t>(on ? block.optionBits | bit : block.optionBits & ~bit);
}

// The rows of context beside a change when folding: 0 to 254.
inline constexpr uint32_t kDefaultFoldContext = 3;
inline constexpr uint32_t kLargestFoldContext = 254;
inline uint32_t foldContextRows(const SettingsBlock& block) {
    return block.foldContext == 0 ? kDefaultFoldContext : block.foldContext - 1u;
}
inline void setFoldContextRows(SettingsBlock& block, uint32_t rows) {
    block.foldContext = static_cast<uint8_t>(std::min(rows, kLargestFoldContext) + 1);
}

inline constexpr size_t kSettingsBlockSize = sizeof(SettingsBlock);
inline constexpr size_t kColourBytes = 14;

// All 88 bytes zero, then tabWidth 4, horizontalSplit 1, the accurate
// alignment and the aligned highlight of differing characters: what a user
// without kez.ini starts with.
void resetSettingsBlock(SettingsBlock& block);
// A block as resetSettingsBlock leaves it.
SettingsBlock startSettings();

// Tab width as the renderer may use it: a damaged kez.ini can hold any value,
// and 0 or a negative width would divide by zero or never advance.
int effectiveTabWidth(const SettingsBlock& block);
