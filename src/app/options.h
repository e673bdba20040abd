// The command line's options, written into the settings block.
#pragma once

#include "platform/chars.h"

// An option is an argument starting with '-'.
bool isOption(const Char* argument);

void applyOptions(int argumentCount, const Char* const* arguments);
void printUsage();
