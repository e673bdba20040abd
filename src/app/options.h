// The command line's options, written into the settings block.
#pragma once

#include "platform/chars.h"

// An option is an argument starting with '-'.
bool isOption(const Char* argument);

void applyOptions(int argumentCount, const Char* const* arguments);
void printUsage();

// The first of --help and --version on the command line, if any.
enum InformationRequest { nothingRequested, helpRequested, versionRequested };
InformationRequest informationRequest(int argumentCount, const Char* const* arguments);

// --help: the usage text on standard output, also under -z.
void printHelp();
// --version: one line with the program's name and version.
void printVersion();
