#include "support/layer_state.h"

#include "platform/system/memory.h"
#include "platform/system/system.h"
#include "screen/frame.h"
#include "settings/settings_block.h"
#include "settings/settings_file.h"
#include "window/sizing.h"

void resetPlatformState() {
    setAllocationFailureCountdown(-1);
    resetSystemForTest();
}

void resetSettingsState() {
    resetSettingsBlock();
    loadedChecksum = 0;
    programDirectory.clear();
    resetPlatformState();
}

void resetWindowState() {
    resetConsoleSizing();
    resetSettingsState();
}

void resetScreenState() {
    resetStatusPlacement();
    resetWindowState();
}
