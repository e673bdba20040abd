// Splitting scans for line breaks a word at a time; this holds it against a
// character-by-character transcription of the split on random texts full of
// breaks, at every alignment of the text in memory.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "compare/lines.h"

namespace {

struct Line {
    uint32_t offset;  // bytes from the start of the text
    uint32_t length;
};

// One line at a time, as the steps describe it.
std::vector<Line> referenceSplit(const uint8_t* text, uint32_t size, bool wide) {
    std::vector<Line> lines;
    uint64_t position = 0;
    while (position < size) {
        uint32_t width = wide ? 2 : 1;
        uint64_t count = (size - position) / width;
        uint64_t k = 0;
        uint64_t breakBytes = 0;
        for (; k < count; ++k) {
            const uint8_t* c = text + position + k * width;
            uint32_t unit = wide ? (c[0] | (c[1] << 8)) : c[0];
            if (unit == '\n') {
                breakBytes = width;
                break;
            }
            if (unit == '\r') {
                const uint8_t* next = c + width;
                bool lf = k + 1 < count && (wide ? (next[0] | (next[1] << 8)) : next[0]) == '\n';
                breakBytes = lf ? 2 * width : width;
                break;
            }
        }
        lines.push_back({static_cast<uint32_t>(position), static_cast<uint32_t>(k)});
        position = k == count ? uint64_t{size} + 1 : position + k * width + breakBytes;
    }
    return lines;
}

TEST(SplitScanTest, WordScanFindsTheSameLines) {
    std::mt19937 random(99);
    const uint8_t bytes[] = {'a', '\n', '\r', 0x00, 0x0A, 0x0D, 0x8A, 0x8D, 0xFF, 0x0B};
    std::vector<uint8_t> buffer(300);
    for (int sample = 0; sample < 3000; ++sample) {
        bool wide = sample % 2 == 1;
        uint32_t shift = random() % 8;
        uint32_t size = random() % 120;
        // Texts with long lines too, so that whole words are scanned.
        unsigned breakRate = 2 + random() % 40;
        for (uint32_t k = 0; k < size; ++k) {
            buffer[shift + k] = random() % breakRate == 0 ? bytes[random() % 10] : 'x';
        }
        const uint8_t* text = buffer.data() + shift;
        LineTable table = splitLines(text, size, {wide ? kSplitUtf16 : kSplit8Bit});
        ASSERT_TRUE(table);
        std::vector<Line> expected = referenceSplit(text, size, wide);
        ASSERT_EQ(table.count(), expected.size()) << "sample " << sample;
        for (size_t k = 0; k < expected.size(); ++k) {
            ASSERT_EQ(table[k].text, text + expected[k].offset) << "sample " << sample;
            ASSERT_EQ(table[k].length, expected[k].length) << "sample " << sample;
            ASSERT_EQ(table[k].lineNumber, k + 1);
        }
    }
}

}  // namespace
