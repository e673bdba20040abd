#include "screen/help.h"

const char* const mainHelpPages[] = {nullptr};
const char* const colourHelpPages[] = {nullptr};

void showHelp(const char* const*, int) {}
