// What a `Char` of the build stands for in Unicode, written once for both
// builds: kez holds UTF-16 units everywhere; kez8 holds code page 437 bytes
// on the screen (cells, typed keys, the prompt's text) and the system's own
// bytes, UTF-8 on this system, in names.
#pragma once

#include <cstddef>
#include <string>

#include "platform/text/chars.h"

// The character a Char of the screen stands for: kez the unit itself (a
// surrogate stays a surrogate), kez8 the byte as code page 437 with the
// control bytes as their screen glyphs (NUL stays 0).
char32_t cellCharacter(Char c);

// A name of the build (an argument, a file name, a title) as UTF-16: kez
// names are that already; kez8 names are read as bytesToName reads bytes.
std::u16string nameUnits(const Char* name, size_t count);
