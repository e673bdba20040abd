/*
 * Returns the platform layer's test switches to their start values.
 */
#include "support/layer_state.h"

#include "platform/system/memory.h"
#include "platform/system/system.h"

void resetPlatformState() {
    setAllocationFailureCountdown(-1);
    resetSystemForTest();
}
