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
