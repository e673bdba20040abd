#include "compare/lines.h"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "compare/equality.h"
#include "platform/codepages.h"
#include "platform/utf16.h"

namespace {

struct LineExtent {
    uint32_t length;  // characters
    uint64_t next;    // byte position after the line and its break
};

// Eight bytes or four UTF-16 units at a time: a lane of the word equal to
// LF or CR sets the top bit of that lane in the result. The lowest set lane is
// always a real match (a borrow can only mark lanes above a match), so the
// first break is found exactly.
template <typename Lanes>
inline uint64_t breakLanes(uint64_t word) {
    uint64_t lf = word ^ (Lanes::ones * '\n');
    uint64_t cr = word ^ (Lanes::ones * '\r');
    return (((lf - Lanes::ones) & ~lf) | ((cr - Lanes::ones) & ~cr)) & Lanes::highs;
}

struct ByteLanes {
    static constexpr uint64_t ones = 0x0101010101010101ull;
    static constexpr uint64_t highs = 0x8080808080808080ull;
    static constexpr unsigned width = 1;
};

struct UnitLanes {
    static constexpr uint64_t ones = 0x0001000100010001ull;
    static constexpr uint64_t highs = 0x8000800080008000ull;
    static constexpr unsigned width = 2;
};

// Index of the first character of [0, count) that is LF or CR, or count.
// Sixteen bytes at a time where the processor has SSE2, else a word at a time.
template <typename Lanes>
uint32_t findBreak(const uint8_t* p, uint32_t count) {
    uint32_t k = 0;
#if defined(__SSE2__)
    constexpr uint32_t perBlock = 16 / Lanes::width;
    const __m128i lf = Lanes::width == 1 ? _mm_set1_epi8('\n') : _mm_set1_epi16('\n');
    const __m128i cr = Lanes::width == 1 ? _mm_set1_epi8('\r') : _mm_set1_epi16('\r');
    for (; count - k >= perBlock; k += perBlock) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k * Lanes::width));
        __m128i found = Lanes::width == 1
                            ? _mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr))
                            : _mm_or_si128(_mm_cmpeq_epi16(block, lf), _mm_cmpeq_epi16(block, cr));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(found));
        if (mask != 0) {
            return k + static_cast<uint32_t>(std::countr_zero(mask)) / Lanes::width;
        }
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint32_t perWord = 8 / Lanes::width;
        for (; count - k >= perWord; k += perWord) {
            uint64_t word;
            std::memcpy(&word, p + k * Lanes::width, 8);
            uint64_t found = breakLanes<Lanes>(word);
            if (found != 0) {
                return k + static_cast<uint32_t>(std::countr_zero(found)) / (8 * Lanes::width);
            }
        }
    }
    for (; k < count; ++k) {
        uint16_t c = Lanes::width == 1 ? p[k] : static_cast<uint16_t>(utf16UnitAt(p, k));
        if (c == '\n' || c == '\r') {
            break;
        }
    }
    return k;
}

LineExtent findLine8(const uint8_t* text, uint32_t size, uint32_t position) {
    const uint8_t* start = text + position;
    uint32_t remaining = size - position;
    uint32_t k = findBreak<ByteLanes>(start, remaining);
    if (k == remaining) {
        return {remaining, uint64_t{size} + 1};
    }
    if (start[k] == '\n') {
        return {k, position + k + 1};
    }
    uint32_t breakLength = (k + 1 < remaining && start[k + 1] == '\n') ? 2 : 1;
    return {k, position + k + breakLength};
}

LineExtent findLine16(const uint8_t* text, uint32_t size, uint32_t position) {
    const uint8_t* start = text + position;
    uint32_t units = (size - position) / 2;
    uint32_t k = findBreak<UnitLanes>(start, units);
    if (k == units) {
        // The rest of the text is one line; a stray odd byte after it is
        // ignored, and a lone stray byte at a line start forms an empty last
        // line.
        return {units, uint64_t{size} + 1};
    }
    if (utf16UnitAt(start, k) == '\n') {
        return {k, position + 2 * k + 2};
    }
    uint32_t breakBytes = (k + 1 < units && utf16UnitAt(start, k + 1) == '\n') ? 4 : 2;
    return {k, position + 2 * k + breakBytes};
}

LineExtent findLine(const uint8_t* text, uint32_t size, uint32_t position, int32_t mode) {
    if (mode < 0) {
        uint32_t recordLength = static_cast<uint32_t>(-static_cast<int64_t>(mode));
        uint32_t remaining = size - position;
        uint32_t length = remaining < recordLength ? remaining : recordLength;
        return {length, position + length};
    }
    return mode == kSplitUtf16 ? findLine16(text, size, position) : findLine8(text, size, position);
}

bool isBlankLine(const uint8_t* text, uint32_t length, int32_t mode) {
    for (uint32_t k = 0; k < length; ++k) {
        bool space = mode == kSplitUtf16 ? isSpaceUnit(utf16UnitAt(text, k)) : isSpaceByte(text[k]);
        if (!space) {
            return false;
        }
    }
    return true;
}

uint64_t countLines(const uint8_t* text, uint32_t size, int32_t splitMode) {
    if (splitMode < 0) {
        return size / static_cast<uint64_t>(-static_cast<int64_t>(splitMode)) + 1;
    }
    uint64_t count = 0;
    for (uint64_t position = 0; position < size;) {
        position = findLine(text, size, static_cast<uint32_t>(position), splitMode).next;
        ++count;
    }
    return count;
}

// The filling pass: writes the records into `table` (sized by countLines)
// and hands each record that stays in the table to `kept` with its index,
// while its text is still at hand.
template <typename Kept>
void fillLines(const uint8_t* text, uint32_t size, SplitOptions options, LineRecord* table,
               Kept kept) {
    int32_t splitMode = options.mode;
    bool suppress = options.suppressBlankLines && splitMode > 0;
    uint32_t lineNumber = 1;
    uint32_t used = 0;
    for (uint64_t position = 0; position < size;) {
        LineExtent line = findLine(text, size, static_cast<uint32_t>(position), splitMode);
        LineRecord& record = table[used];
        record.text = text + position;
        record.length = line.length;
        record.lineNumber = lineNumber++;
        if (!(suppress && isBlankLine(record.text, record.length, splitMode))) {
            kept(record, used);
            ++used;
        }
        position = line.next;
    }
    std::memset(&table[used], 0, sizeof(LineRecord));
}

}  // namespace

Table<LineRecord> splitLines(const uint8_t* text, uint32_t size, SplitOptions options) {
    uint64_t count = countLines(text, size, options.mode);
    Table<LineRecord> table = allocateRecords<LineRecord>(count + 1);
    if (table) {
        fillLines(text, size, options, table.get(), [](const LineRecord&, uint32_t) {});
    }
    return table;
}

Table<LineRecord> splitAndKeyLines(const uint8_t* text, uint32_t size, SplitOptions options,
                                   const LineTestOptions& lineTest, Table<uint32_t>& keys) {
    keys.reset();
    uint64_t count = countLines(text, size, options.mode);
    Table<LineRecord> table = allocateRecords<LineRecord>(count + 1);
    if (!table) {
        return table;
    }
    keys = allocateRecords<uint32_t>(count == 0 ? 1 : count);
    if (!keys) {
        return Table<LineRecord>();
    }
    uint32_t* into = keys.get();
    fillLines(text, size, options, table.get(), [&](const LineRecord& line, uint32_t index) {
        into[index] = lineKey(lineTest, line);
    });
    return table;
}

uint32_t countRecords(const LineRecord* table) {
    uint32_t n = 0;
    while (table[n].text != nullptr) {
        ++n;
    }
    return n;
}
