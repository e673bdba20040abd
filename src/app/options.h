// The command line's options, written into the settings block.
#pragma once

#include <string>
#include <vector>

#include "platform/text/chars.h"
#include "settings/settings_block.h"

// An option is an argument starting with '-'.
bool isOption(const Char* argument);

// The arguments that name files, in order: every argument after "--", a
// lone "-" (standard input) and every argument that is not an option.
std::vector<Char*> nameArguments(int argumentCount, Char* const* arguments);

// The texts of --label=TEXT, in order: shown in place of the first and the
// second name. A third label is an invalid option.
std::vector<std::basic_string<Char>> labelArguments(int argumentCount,
                                                    const Char* const* arguments);

// Writes the options before "--" into the settings block; an invalid one is
// reported and sets badOption.
void applyOptions(SettingsBlock& settings, int argumentCount, const Char* const* arguments);
// The usage text, unless the block's recoverNames is set.
void printUsage(const SettingsBlock& settings);

// The first of --help and --version on the command line, if any.
enum InformationRequest { nothingRequested, helpRequested, versionRequested };
InformationRequest informationRequest(int argumentCount, const Char* const* arguments);

// --help: the usage text on standard output, also under -z, and a note of
// the long options. False when standard output could not be written.
bool printHelp();
// --version: one line with the program's name and version; false when it
// could not be written.
bool printVersion();
