// The one adapter from a run's settings block to what the screen draws with
// (the colours alone: paletteOf in screen/view.h).
#pragma once

#include "screen/view.h"
#include "settings/settings_block.h"

ViewOptions viewOptionsOf(const SettingsBlock& block);
