/*
 * Returns 0, colourFileNothing, so kez.ini is neither written nor deleted.
 */
#include "settings/colour_setup.h"

int colourSetup() {
    return 0;
}
