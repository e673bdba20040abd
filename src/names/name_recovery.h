// Name recovery (-z): finds the real file behind a name that a calling
// program could only pass in its 8-bit code page, with "?" for characters the
// code page cannot represent.
#pragma once

#include <string>

#include "platform/chars.h"

// True when a file was found; `found` then holds the name to use.
bool recoverFileName(const Char* argument, std::basic_string<Char>& found);
