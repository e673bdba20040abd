#include "support/program_state.h"

#include "settings/settings_file.h"
#include "support/layer_state.h"

void resetAllProgramState() {
    // A run keeps its state to itself; between runs only the platform's
    // switches remain.
    resetPlatformState();
}

SettingsBlock builtInSettings() {
    SettingsBlock block = startSettings();
    loadColours(block, SettingsFiles{}, true);
    return block;
}
