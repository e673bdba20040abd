// UTF-16 units as the texts hold them (little-endian byte pairs) and
// surrogate pairs.
#pragma once

#include <cstddef>
#include <cstdint>

// Unit `index` of a little-endian UTF-16 text given as bytes.
inline char16_t utf16UnitAt(const uint8_t* bytes, size_t index) {
    return static_cast<char16_t>(bytes[2 * index] | (bytes[2 * index + 1] << 8));
}

inline bool isHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

inline bool isLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

inline bool isSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// The high and the low surrogate of a character beyond 16 bits.
inline char16_t highSurrogateOf(char32_t c) {
    return static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
}
inline char16_t lowSurrogateOf(char32_t c) {
    return static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
}

// The character of a high and a low surrogate.
inline char32_t joinSurrogates(char16_t high, char16_t low) {
    return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (low - 0xDC00);
}
