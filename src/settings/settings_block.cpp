#include "settings/settings_block.h"

#include <cstring>

SettingsBlock settings;

void resetSettingsBlock() {
    std::memset(&settings, 0, sizeof settings);
    settings.tabWidth = 4;
    settings.horizontalSplit = 1;
}

int effectiveTabWidth() {
    if (settings.tabWidth < 1 || settings.tabWidth > 9) {
        return 4;
    }
    return settings.tabWidth;
}
