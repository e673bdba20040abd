// The word hash behind lineHash: a multiply-xorshift hash over 64-bit words.
// Inline here so that the split can hash each line of the plain line test
// while it writes the line's record.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Each step is a bijection of the state for a given word, so inputs that
// differ in a single word never collide; the length goes into the final mix.
// A step is one multiplication, which carries every bit of the state and the
// word into the bits above it; the final mix folds the top half back down and
// multiplies once more, so that the top 32 bits (the alignment's key) depend
// on every bit of the line. Short steps matter: the split hashes every line.
inline constexpr uint64_t kHashSeed = 0x243F6A8885A308D3ull;

inline uint64_t mixWord(uint64_t h, uint64_t word) {
    return (h ^ word) * 0x9E3779B97F4A7C15ull;
}

inline uint64_t finishHash(uint64_t h, uint64_t length) {
    h ^= length;
    h ^= h >> 32;
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 29);
}

// The `count` (1 to 7) bytes at p as the low bytes of a little-endian word,
// the rest zero. Reads no byte outside [p, p + count).
inline uint64_t tailWord(const uint8_t* p, size_t count) {
    uint64_t word = 0;
    unsigned shift = 0;
    if (count & 4) {
        uint32_t part;
        std::memcpy(&part, p, 4);
        word = part;
        p += 4;
        shift = 32;
    }
    if (count & 2) {
        uint16_t part;
        std::memcpy(&part, p, 2);
        word |= uint64_t{part} << shift;
        p += 2;
        shift += 16;
    }
    if (count & 1) {
        word |= uint64_t{*p} << shift;
    }
    return word;
}

// Mixes the whole words of a line into the seed; `k` ends on the first byte
// of the last, partial word.
inline uint64_t mixWholeWords(const uint8_t* p, size_t size, size_t& k) {
    uint64_t h = kHashSeed;
    for (k = 0; k + 8 <= size; k += 8) {
        uint64_t word;
        std::memcpy(&word, p + k, 8);
        h = mixWord(h, word);
    }
    return h;
}

// The stored bytes of a line, eight at a time (little-endian words; the last
// word zero-padded).
inline uint64_t hashBytes(const uint8_t* p, size_t size) {
    size_t k = 0;
    uint64_t h = mixWholeWords(p, size, k);
    if (k < size) {
        h = mixWord(h, tailWord(p + k, size - k));
    }
    return finishHash(h, size);
}

// hashBytes of a line of at most 32 bytes with 32 bytes readable from p:
// four words read whole, each masked to the line's bytes and mixed in only
// when the line reaches it. Without a branch on the length, whose outcome
// changes from line to line, the hashes of consecutive lines overlap.
inline uint64_t hashShortInside(const uint8_t* p, size_t size) {
    // The mask of the line's bytes in each of the four words, by length.
    static constexpr struct Masks {
        uint64_t of[33][4];
        constexpr Masks() : of() {
            for (size_t size = 0; size <= 32; ++size) {
                for (size_t k = 0; k < 4; ++k) {
                    size_t have = size > 8 * k ? size - 8 * k : 0;
                    of[size][k] = have >= 8 ? ~uint64_t{0} : ~(~uint64_t{0} << (8 * have));
                }
            }
        }
    } kMasks;
    const uint64_t* mask = kMasks.of[size];
    uint64_t h = kHashSeed;
    for (size_t k = 0; k < 4; ++k) {
        uint64_t word;
        std::memcpy(&word, p + 8 * k, 8);
        uint64_t mixed = mixWord(h, word & mask[k]);
        h = size > 8 * k ? mixed : h;
    }
    return finishHash(h, size);
}

// hashBytes of a line inside a text that ends at `end`: where eight bytes
// remain before `end`, the last word is read whole and the bytes after the
// line are masked off, which spares the split a branch per part. The same
// hash as hashBytes.
inline uint64_t hashBytesInside(const uint8_t* p, size_t size, const uint8_t* end) {
    if (std::endian::native == std::endian::little && size <= 32 && end - p >= 32) {
        return hashShortInside(p, size);
    }
    size_t k = 0;
    uint64_t h = mixWholeWords(p, size, k);
    size_t rest = size - k;
    if (rest != 0) {
        uint64_t word;
        if (std::endian::native == std::endian::little && end - (p + k) >= 8) {
            std::memcpy(&word, p + k, 8);
            word &= ~uint64_t{0} >> (64 - 8 * rest);
        } else {
            word = tailWord(p + k, rest);
        }
        h = mixWord(h, word);
    }
    return finishHash(h, size);
}
