// The character type of the build: kez holds text, names and screen cells as
// UTF-16 code units, kez8 as bytes. One compile definition switches the two.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef KEZ_NARROW
using Char = char;
inline constexpr bool kWideBuild = false;
#else
using Char = char16_t;
inline constexpr bool kWideBuild = true;
#endif

// A character that kez8 shows as the code page 437 byte `oem` and kez as the
// Unicode character `unicode` (box drawing and the like).
constexpr Char oemOrUnicode(unsigned char oem, char16_t unicode) {
    return kWideBuild ? static_cast<Char>(unicode) : static_cast<Char>(oem);
}

// Length of a zero-terminated string of either character type.
template <typename C>
inline size_t textLength(const C* text) {
    size_t n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

// A fixed text of the program in the build's character type.
#ifdef KEZ_NARROW
#define KEZ_TEXT(s) s
#else
#define KEZ_TEXT(s) u"" s
#endif
