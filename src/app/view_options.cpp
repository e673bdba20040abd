/*
 * Builds the screen's view options from a run's settings block, turning its flag bytes into bools
 * and taking the colours, tab width, alignment and the folding and wrapping states from helper
 * functions.
 */
#include "app/view_options.h"

ViewOptions viewOptionsOf(const SettingsBlock& block) {
    ViewOptions view;
    view.palette = paletteOf(block);
    // Any nonzero byte reads as on, here and in the flags below, unlike the aligned highlight.
    view.menuHidden = block.menuHidden != 0;
    view.hexMode = block.hexMode != 0;
    view.hideLineNumbers = block.hideLineNumbers != 0;
    view.highlightDiffChars = block.highlightDiffChars != 0;
    // Other values than 1, which only a damaged file holds, read as off.
    view.alignedHighlight = block.alignedHighlight == 1;
    view.ignoreCase = block.ignoreCase != 0;
    view.compressWhiteSpace = block.compressWhiteSpace != 0;
    // The charset value, like the match block size below, passes through as stored and is not
    // reduced to a bool.
    view.ansiCharset = block.ansiCharset;
    view.tabWidth = effectiveTabWidth(block);
    view.persistentMode = block.persistentMode != 0;
    view.wideSyncScan = block.wideSyncScan != 0;
    view.suppressEmptyLines = block.suppressEmptyLines != 0;
    view.matchBlockSize = block.matchBlockSize;
    view.accurateAlignment = accurateAlignment(block);
    // Folding and wrapping come from optionBit with their own bit constants.
    view.folding = optionBit(block, kFoldingBit);
    view.wrapping = optionBit(block, kWrappingBit);
    return view;
}
