// Turning the non-option arguments into the two file names: the second name
// may be left out (the .bak file of the first), be a directory (the first
// name's file in it), or take the first name's base name or extension by "*".
#pragma once

#include <string>

#include "platform/text/chars.h"

using Name = std::basic_string<Char>;

// The parts of a name: the directory (up to and including the last '/'), the
// base name (up to the last '.' of the last component) and the extension.
struct NameParts {
    Name directory;
    Name base;
    Name extension;
};

NameParts splitName(const Name& name);
Name joinName(const NameParts& parts);

// Fills both names; a name it cannot fill stays empty. May shorten an
// argument by its trailing quote. With `recoverNames` (-z) the names are
// recovered from the system's bytes.
void resolveFileNames(Name& firstName, Name& secondName, int argumentCount, Char** arguments,
                      bool recoverNames);
