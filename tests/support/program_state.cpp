#include "support/program_state.h"

#include "app/compare_run.h"
#include "app/interactive.h"
#include "app/program_flow.h"
#include "platform/system/memory.h"
#include "platform/system/system.h"
#include "settings/settings_file.h"

void resetAllProgramState() {
    setAllocationFailureCountdown(-1);
    resetSystemForTest();
}

SettingsBlock builtInSettings() {
    SettingsBlock block = startSettings();
    loadColours(block, SettingsFiles{}, true);
    return block;
}
