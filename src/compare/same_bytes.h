// Equality of two runs of bytes, for the short lines that make up most files:
// inline, a word at a time, without a call per line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

inline uint64_t loadWord(const uint8_t* p) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

inline uint32_t loadHalfWord(const uint8_t* p) {
    uint32_t half;
    std::memcpy(&half, p, 4);
    return half;
}

// Whether the `size` bytes at a equal those at b. Reads no byte outside
// either run: the last word (or half word) of a run is read ending at its
// last byte, overlapping the one before.
inline bool sameBytes(const uint8_t* a, const uint8_t* b, size_t size) {
    if (size >= 8) {
        if (size > 64) {
            return std::memcmp(a, b, size) == 0;
        }
        for (size_t k = 0; k + 8 < size; k += 8) {
            if (loadWord(a + k) != loadWord(b + k)) {
                return false;
            }
        }
        return loadWord(a + size - 8) == loadWord(b + size - 8);
    }
    if (size >= 4) {
        return loadHalfWord(a) == loadHalfWord(b) &&
               loadHalfWord(a + size - 4) == loadHalfWord(b + size - 4);
    }
    for (size_t k = 0; k < size; ++k) {
        if (a[k] != b[k]) {
            return false;
        }
    }
    return true;
}
