// The one adapter from a run's settings block to what the screen draws with.
#pragma once

#include "screen/view.h"
#include "settings/settings_block.h"

Palette paletteOf(const SettingsBlock& block);
// The colours of a palette back into the block's colour words.
void storePalette(SettingsBlock& block, const Palette& palette);
ViewOptions viewOptionsOf(const SettingsBlock& block);
