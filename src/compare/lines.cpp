#include "compare/lines.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "compare/equality.h"
#include "compare/word_hash.h"
#include "platform/text/codepages.h"
#include "platform/text/utf16.h"

namespace {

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

// Reads character `index` of a text of the lane width.
template <typename Lanes>
inline char16_t charAt(const uint8_t* text, uint32_t index) {
    return Lanes::width == 1 ? text[index] : utf16UnitAt(text, index);
}

#if defined(__SSE2__)
// Bit i (for UTF-16: bit 2i) set when character i of the 16 bytes at p is LF
// or CR. Exact for every lane, unlike breakLanes.
template <typename Lanes>
inline unsigned breakMask(const uint8_t* p) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if constexpr (Lanes::width == 1) {
        __m128i found = _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n')),
                                     _mm_cmpeq_epi8(block, _mm_set1_epi8('\r')));
        return static_cast<unsigned>(_mm_movemask_epi8(found));
    } else {
        __m128i found = _mm_or_si128(_mm_cmpeq_epi16(block, _mm_set1_epi16('\n')),
                                     _mm_cmpeq_epi16(block, _mm_set1_epi16('\r')));
        return static_cast<unsigned>(_mm_movemask_epi8(found)) & 0x5555u;
    }
}
#endif

// Calls line(start, length) for every line of the text, in order, with the
// position of its first character and its length in characters. A line ends
// at LF, CR LF or a lone CR; a last line without a break counts too. In
// UTF-16 an odd last byte is ignored after a line and forms an empty last
// line at a line start.
//
// The breaks are found sixteen bytes at a time, every break of a block from
// one mask, so the cost per line is a few instructions rather than a search
// started again at every line.
template <typename Lanes, typename Line>
inline void forEachLine(const uint8_t* text, uint32_t size, Line line) {
    constexpr uint32_t width = Lanes::width;
    const uint32_t count = size / width;  // whole characters
    uint32_t start = 0;                   // first character of the line being read
    uint32_t k = 0;                       // characters scanned
    // Where the break at `at` ends: after its LF when it is a CR LF.
    auto afterBreak = [&](uint32_t at) {
        return charAt<Lanes>(text, at) == '\r' && at + 1 < count &&
                       charAt<Lanes>(text, at + 1) == '\n'
                   ? at + 2
                   : at + 1;
    };
#if defined(__SSE2__)
    constexpr uint32_t perBlock = 16 / width;
    for (; count - k >= perBlock; k += perBlock) {
        unsigned mask = breakMask<Lanes>(text + size_t{k} * width);
        while (mask != 0) {
            uint32_t at = k + static_cast<uint32_t>(std::countr_zero(mask)) / width;
            mask &= mask - 1;
            if (at < start) {
                continue;  // the LF of a CR LF already taken
            }
            line(start, at - start);
            start = afterBreak(at);
        }
    }
#endif
    // The rest (all of it without SSE2): one line at a time.
    while (start < count) {
        uint32_t at = start + findBreak<Lanes>(text + size_t{start} * width, count - start);
        if (at == count) {
            break;
        }
        line(start, at - start);
        start = afterBreak(at);
    }
    if (size_t{start} * width < size) {
        line(start, count - start);
    }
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

// The number of line breaks among the `count` characters: each LF, and each
// CR not followed by an LF. Sixteen bytes at a time where the processor has
// SSE2: every block is compared together with the block one character on,
// which tells a CR LF from a lone CR without carrying anything over.
template <typename Lanes>
uint64_t countBreaks(const uint8_t* text, uint32_t count) {
    constexpr uint32_t width = Lanes::width;
    uint64_t breaks = 0;
    uint32_t k = 0;
#if defined(__SSE2__)
    constexpr uint32_t perBlock = 16 / width;
    const __m128i lf = width == 1 ? _mm_set1_epi8('\n') : _mm_set1_epi16('\n');
    const __m128i cr = width == 1 ? _mm_set1_epi8('\r') : _mm_set1_epi16('\r');
    auto equal = [](__m128i a, __m128i b) {
        return width == 1 ? _mm_cmpeq_epi8(a, b) : _mm_cmpeq_epi16(a, b);
    };
    // Each lane of `sums` counts at most 255 blocks before it is emptied.
    while (count - k > perBlock) {
        uint32_t blocks = (count - k - 1) / perBlock;
        blocks = blocks < 255 ? blocks : 255;
        __m128i sums = _mm_setzero_si128();
        for (uint32_t b = 0; b < blocks; ++b, k += perBlock) {
            const uint8_t* at = text + size_t{k} * width;
            __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + width));
            __m128i lone = _mm_andnot_si128(equal(next, lf), equal(here, cr));
            __m128i found = _mm_or_si128(equal(here, lf), lone);  // all ones per break
            sums = width == 1 ? _mm_sub_epi8(sums, found) : _mm_sub_epi16(sums, found);
        }
        alignas(16) uint8_t lanes[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sums);
        for (uint32_t lane = 0; lane < 16; lane += width) {
            breaks += lanes[lane];  // a UTF-16 lane's count is below 256 too
        }
    }
#endif
    for (; k < count; ++k) {
        char16_t c = charAt<Lanes>(text, k);
        bool crLf = c == '\r' && k + 1 < count && charAt<Lanes>(text, k + 1) == '\n';
        breaks += (c == '\n' || (c == '\r' && !crLf)) ? 1 : 0;
    }
    return breaks;
}

// The character after the last LF or CR of the text, or 0 without one:
// where the last line starts.
template <typename Lanes>
uint32_t afterLastBreak(const uint8_t* text, uint32_t count) {
    uint32_t end = count;
#if defined(__SSE2__)
    constexpr uint32_t perBlock = 16 / Lanes::width;
    for (; end >= perBlock; end -= perBlock) {
        unsigned mask = breakMask<Lanes>(text + size_t{end - perBlock} * Lanes::width);
        if (mask != 0) {
            uint32_t highest = 31 - static_cast<uint32_t>(std::countl_zero(mask));
            return end - perBlock + highest / Lanes::width + 1;
        }
    }
#endif
    for (; end > 0; --end) {
        char16_t c = charAt<Lanes>(text, end - 1);
        if (c == '\n' || c == '\r') {
            break;
        }
    }
    return end;
}

// The lines forEachLine finds: one per break, and one more for text after the
// last break (or, in UTF-16, an odd last byte there).
template <typename Lanes>
uint64_t countTextLines(const uint8_t* text, uint32_t size) {
    uint32_t count = size / Lanes::width;
    uint64_t lines = countBreaks<Lanes>(text, count);
    uint64_t lastStart = afterLastBreak<Lanes>(text, count);
    return lines + (lastStart * Lanes::width < size ? 1 : 0);
}

}  // namespace

uint64_t countLines(const uint8_t* text, uint32_t size, int32_t splitMode) {
    if (splitMode < 0) {
        return size / static_cast<uint64_t>(-static_cast<int64_t>(splitMode)) + 1;
    }
    return splitMode == kSplitUtf16 ? countTextLines<UnitLanes>(text, size)
                                    : countTextLines<ByteLanes>(text, size);
}

void ByteLineCounter::add(const uint8_t* bytes, size_t count) {
    if (count == 0) {
        return;
    }
    // A CR at the end of the last piece was counted as a lone CR; with this
    // LF after it, the two are one break, counted at the LF.
    if (any_ && last_ == '\r' && bytes[0] == '\n') {
        --breaks_;
    }
    constexpr size_t kMostAtOnce = size_t{1} << 30;
    for (size_t done = 0; done < count; done += kMostAtOnce) {
        size_t now = count - done < kMostAtOnce ? count - done : kMostAtOnce;
        // Pieces are cut at most every 2^30 bytes, so the same fix applies
        // between them.
        if (done != 0 && bytes[done - 1] == '\r' && bytes[done] == '\n') {
            --breaks_;
        }
        breaks_ += countBreaks<ByteLanes>(bytes + done, static_cast<uint32_t>(now));
    }
    last_ = bytes[count - 1];
    any_ = true;
}

void ByteLineCounter::addAndClassify(const uint8_t* bytes, size_t count, Utf8Classifier& utf8) {
    size_t done = 0;
#if defined(__SSE2__)
    // 64 bytes at a time while they are ASCII without a CR and follow no CR
    // (and no unfinished character): each is a line feed or nothing, counted
    // in byte lanes that are emptied before they can overflow.
    constexpr size_t kGroup = 64;
    constexpr unsigned kGroupsPerSum = 63;  // 4 a lane at most per group
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    __m128i sums = _mm_setzero_si128();
    unsigned summed = 0;
    auto emptySums = [&] {
        __m128i halves = _mm_sad_epu8(sums, _mm_setzero_si128());
        breaks_ += static_cast<uint64_t>(_mm_cvtsi128_si64(halves)) +
                   static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves)));
        sums = _mm_setzero_si128();
        summed = 0;
    };
    while (count - done >= kGroup) {
        const auto* at = reinterpret_cast<const __m128i*>(bytes + done);
        __m128i a = _mm_loadu_si128(at);
        __m128i b = _mm_loadu_si128(at + 1);
        __m128i c = _mm_loadu_si128(at + 2);
        __m128i d = _mm_loadu_si128(at + 3);
        __m128i crs = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, cr), _mm_cmpeq_epi8(b, cr)),
                                   _mm_or_si128(_mm_cmpeq_epi8(c, cr), _mm_cmpeq_epi8(d, cr)));
        __m128i high = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
        bool plain = _mm_movemask_epi8(_mm_or_si128(crs, high)) == 0 && !(any_ && last_ == '\r') &&
                     utf8.betweenCharacters();
        if (!plain) {
            add(bytes + done, kGroup);
            utf8.add(bytes + done, kGroup);
            done += kGroup;
            continue;
        }
        sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(a, lf));
        sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(b, lf));
        sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(c, lf));
        sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(d, lf));
        if (++summed == kGroupsPerSum) {
            emptySums();
        }
        last_ = bytes[done + kGroup - 1];
        any_ = true;
        done += kGroup;
    }
    emptySums();
#endif
    add(bytes + done, count - done);
    utf8.add(bytes + done, count - done);
}

uint64_t ByteLineCounter::lines() const {
    bool unbroken = any_ && last_ != '\n' && last_ != '\r';
    return breaks_ + (unbroken ? 1 : 0);
}

// Makes the tables of a LineTable: its friend, so that the table's view is
// set in one place.
class LineSplitter {
  public:
    // What fill came to: the table made, memory run out, or a count given
    // that is short of the lines (the table is then empty).
    enum class Filled { made, outOfMemory, undercounted };

    // Fills `table` with the lines of the text, and hands each line that
    // stays in the table to `kept` with its index (below `count`), while its
    // text is still at hand. `count` is countLines of the text, or
    // kUncounted.
    template <typename Kept>
    static Filled fill(const uint8_t* text, uint32_t size, SplitOptions options, LineTable& table,
                       Kept kept, uint64_t count = kUncounted);

    static LineTable ofLines(const uint8_t* text, int32_t splitMode, const LineRecord* records,
                             uint32_t count);
};

namespace {

bool isBlankRecord(const LineRecord& line, int32_t mode) {
    return isBlankLine(line.text, line.length, mode);
}

}  // namespace

template <typename Kept>
LineSplitter::Filled LineSplitter::fill(const uint8_t* text, uint32_t size, SplitOptions options,
                                        LineTable& table, Kept kept, uint64_t count) {
    table = LineTable();
    Lines& lines = table.lines_;
    lines.text_ = text;
    lines.size_ = size;
    lines.mode_ = options.mode;
    lines.shift_ = options.mode == kSplitUtf16 ? 1 : 0;
    if (options.mode < 0) {
        // Hex records of a fixed length; the last one may be shorter. They
        // need no table.
        uint32_t recordLength = static_cast<uint32_t>(-static_cast<int64_t>(options.mode));
        lines.count_ = static_cast<uint32_t>((uint64_t{size} + recordLength - 1) / recordLength);
        if (count != kUncounted && lines.count_ > count) {
            table = LineTable();
            return Filled::undercounted;
        }
        for (uint32_t k = 0; k < lines.count_; ++k) {
            kept(lines[k], k);
        }
        table.made_ = true;
        return Filled::made;
    }
    if (count == kUncounted) {
        count = countLines(text, size, options.mode);
    }
    bool suppress = options.suppressBlankLines;
    table.starts_ = allocateRecords<uint32_t>(count + 1);
    if (suppress) {
        table.lengths_ = allocateRecords<uint32_t>(count + 1);
        table.numbers_ = allocateRecords<uint32_t>(count + 1);
    }
    if (!table.starts_ || (suppress && (!table.lengths_ || !table.numbers_))) {
        table = LineTable();
        return Filled::outOfMemory;
    }
    uint32_t* starts = table.starts_.get();
    uint32_t* lengths = table.lengths_.get();
    uint32_t* numbers = table.numbers_.get();
    const unsigned shift = lines.shift_;
    uint32_t lineNumber = 1;
    uint32_t used = 0;
    bool undercounted = false;
    auto one = [&](uint32_t start, uint32_t length) {
        if (lineNumber > count) {
            undercounted = true;  // a count given wrongly: never past the tables
            return;
        }
        LineRecord line{text + (size_t{start} << shift), length, lineNumber++};
        if (suppress) {
            if (isBlankRecord(line, options.mode)) {
                return;
            }
            lengths[used] = length;
            numbers[used] = line.lineNumber;
        }
        starts[used] = start;
        kept(line, used);
        ++used;
    };
    if (options.mode == kSplitUtf16) {
        forEachLine<UnitLanes>(text, size, one);
    } else {
        forEachLine<ByteLanes>(text, size, one);
    }
    if (undercounted) {
        table = LineTable();
        return Filled::undercounted;
    }
    // Where the last line's text and break end: the whole characters.
    starts[used] = size >> shift;
    lines.count_ = used;
    lines.starts_ = starts;
    lines.lengths_ = lengths;
    lines.numbers_ = numbers;
    table.made_ = true;
    return Filled::made;
}

LineTable LineSplitter::ofLines(const uint8_t* text, int32_t splitMode, const LineRecord* records,
                                uint32_t count) {
    LineTable table;
    table.starts_ = allocateRecords<uint32_t>(uint64_t{count} + 1);
    table.lengths_ = allocateRecords<uint32_t>(uint64_t{count} + 1);
    table.numbers_ = allocateRecords<uint32_t>(uint64_t{count} + 1);
    if (!table.starts_ || !table.lengths_ || !table.numbers_) {
        return LineTable();
    }
    Lines& lines = table.lines_;
    lines.text_ = text;
    lines.mode_ = splitMode < 0 ? kSplit8Bit : splitMode;
    lines.shift_ = splitMode == kSplitUtf16 ? 1 : 0;
    uint64_t end = 0;
    for (uint32_t k = 0; k < count; ++k) {
        uint64_t start = static_cast<uint64_t>(records[k].text - text) >> lines.shift_;
        table.starts_[k] = static_cast<uint32_t>(start);
        table.lengths_[k] = records[k].length;
        table.numbers_[k] = records[k].lineNumber;
        end = std::max(end, start + records[k].length);
    }
    table.starts_[count] = static_cast<uint32_t>(end);
    lines.size_ = static_cast<uint32_t>(end << lines.shift_);
    lines.count_ = count;
    lines.starts_ = table.starts_.get();
    lines.lengths_ = table.lengths_.get();
    lines.numbers_ = table.numbers_.get();
    table.made_ = true;
    return table;
}

LineTable tableOfLines(const uint8_t* text, int32_t splitMode, const LineRecord* records,
                       uint32_t count) {
    return LineSplitter::ofLines(text, splitMode, records, count);
}

uint32_t Lines::indexOfNumber(uint64_t lineNumber) const {
    if (numbers_ == nullptr) {
        if (lineNumber <= 1) {
            return 0;
        }
        return lineNumber - 1 < count_ ? static_cast<uint32_t>(lineNumber - 1) : count_;
    }
    uint32_t low = 0;
    uint32_t high = count_;
    while (low < high) {
        uint32_t mid = low + (high - low) / 2;
        if (numbers_[mid] < lineNumber) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

LineTable splitLines(const uint8_t* text, uint32_t size, SplitOptions options) {
    LineTable table;
    LineSplitter::fill(text, size, options, table, [](const LineRecord&, uint32_t) {});
    return table;
}

uint32_t sharedTextBytes(const uint8_t* left, uint32_t leftSize, const uint8_t* right,
                         uint32_t rightSize, int32_t splitMode) {
    uint32_t size = leftSize < rightSize ? leftSize : rightSize;
    if (left == nullptr || right == nullptr) {
        return 0;
    }
    // A block at a time, then the byte within the first block that differs.
    constexpr uint32_t kBlock = 4096;
    uint32_t at = 0;
    while (size - at >= kBlock && std::memcmp(left + at, right + at, kBlock) == 0) {
        at += kBlock;
    }
    while (at < size && left[at] == right[at]) {
        ++at;
    }
    return splitMode == kSplitUtf16 ? at & ~uint32_t{1} : at;
}

uint32_t unkeyedSharedLines(const Lines& left, const Lines& right) {
    if (left.mode_ < 0 || left.mode_ != right.mode_ || left.lengths_ != nullptr ||
        right.lengths_ != nullptr || left.text_ == nullptr || right.text_ == nullptr) {
        return 0;
    }
    uint32_t shared = sharedTextBytes(left.text_, left.size_, right.text_, right.size_, left.mode_);
    // The characters a line of the shared start takes with its first break
    // character: its start is the same in both tables, so the test is made
    // on the left one. The lines that pass come first: a binary search.
    const uint64_t sharedUnits = shared >> left.shift_;
    auto inShared = [&](uint32_t k) {
        return uint64_t{left.starts_[k]} + left[k].length + 1 <= sharedUnits;
    };
    uint32_t low = 0;  // lines [0, low) pass
    uint32_t high = left.count_ < right.count_ ? left.count_ : right.count_;
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        if (inShared(middle)) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low > kKeyedSharedLines ? low - kKeyedSharedLines : 0;
}

LineTable splitAndKeyLines(const uint8_t* text, uint32_t size, SplitOptions options,
                           const LineTestOptions& lineTest, Table<uint32_t>& keys,
                           uint32_t sharedBytes, uint64_t lineCount) {
    keys.reset();
    uint64_t count = lineCount != kUncounted ? lineCount : countLines(text, size, options.mode);
    keys = allocateRecords<uint32_t>(count == 0 ? 1 : count);
    if (!keys) {
        return LineTable();
    }
    LineTable table;
    uint32_t* into = keys.get();
    const size_t splitUnit = options.mode == kSplitUtf16 ? 2 : 1;
    // Lines ending (with a break character after them) inside the shared
    // bytes; hex records are never skipped.
    const uint8_t* sharedEnd = options.mode < 0 ? text : text + sharedBytes;
    uint32_t skipped = 0;
    auto shared = [&](const LineRecord& line, uint32_t index) {
        if (index == skipped && line.text + (size_t{line.length} + 1) * splitUnit <= sharedEnd) {
            ++skipped;
            return true;
        }
        return false;
    };
    LineSplitter::Filled filled;
    if (!lineTest.fold && !lineTest.compress) {
        // The plain line test: lineHash is the hash of the stored bytes, made
        // here without a call per line.
        const size_t unitBytes = lineTest.wide ? 2 : 1;
        const uint8_t* end = text + size;
        filled = LineSplitter::fill(
            text, size, options, table,
            [&](const LineRecord& line, uint32_t index) {
                if (!shared(line, index)) {
                    into[index] = static_cast<uint32_t>(
                        hashBytesInside(line.text, line.length * unitBytes, end) >> 32);
                }
            },
            count);
    } else {
        filled = LineSplitter::fill(
            text, size, options, table,
            [&](const LineRecord& line, uint32_t index) {
                if (!shared(line, index)) {
                    into[index] = lineKey(lineTest, line);
                }
            },
            count);
    }
    if (filled == LineSplitter::Filled::undercounted) {
        // A count given wrongly: the lines are counted here.
        return splitAndKeyLines(text, size, options, lineTest, keys, sharedBytes, kUncounted);
    }
    if (filled != LineSplitter::Filled::made) {
        keys.reset();
        return table;
    }
    // The last lines of the shared start keep their keys.
    uint32_t unkeyed = skipped > kKeyedSharedLines ? skipped - kKeyedSharedLines : 0;
    for (uint32_t k = unkeyed; k < skipped; ++k) {
        into[k] = lineKey(lineTest, table[k]);
    }
    zeroBytes(into, into + unkeyed);
    return table;
}

namespace {

// The lines of a text split a stretch at a time. A stretch ends right after
// a LF, which always ends a line (alone or after a CR), or at the text's
// end, so the stretches give the lines of the whole text.
class StretchedLines {
  public:
    StretchedLines(const uint8_t* text, uint32_t size, SplitOptions split)
        : text_(text), size_(size), split_(split) {}

    // The next line; false at the end of the text, or when memory runs out
    // (failed() then says so).
    bool next(LineRecord& line) {
        while (!lines_ || used_ == lines_.count()) {
            if (done_ == size_ || failed_) {
                return false;
            }
            splitStretch();
        }
        line = lines_[used_++];
        return true;
    }
    bool failed() const { return failed_; }

  private:
    // About this many bytes a stretch: a few MiB of line records at most.
    static constexpr uint32_t kStretch = 256 * 1024;

    void splitStretch() {
        uint32_t cut = stretchEnd();
        lines_.reset();
        lines_ = splitLines(text_ + done_, cut - done_, split_);
        used_ = 0;
        done_ = cut;
        failed_ = !lines_;
    }

    uint32_t stretchEnd() const {
        if (size_ - done_ <= kStretch) {
            return size_;
        }
        const uint32_t width = split_.mode == kSplitUtf16 ? 2 : 1;
        // A LF at a character boundary, from kStretch bytes on.
        for (uint32_t at = done_ + kStretch / width * width; at + width <= size_; ++at) {
            const void* found = std::memchr(text_ + at, '\n', size_ - at);
            if (found == nullptr) {
                break;
            }
            at = static_cast<uint32_t>(static_cast<const uint8_t*>(found) - text_);
            if (width == 1) {
                return at + 1;
            }
            if ((at - done_) % 2 == 0 && at + 1 < size_ && text_[at + 1] == 0) {
                return at + 2;
            }
        }
        return size_;
    }

    const uint8_t* text_;
    uint32_t size_;
    SplitOptions split_;
    uint32_t done_ = 0;  // bytes split so far
    LineTable lines_;
    uint32_t used_ = 0;
    bool failed_ = false;
};

}  // namespace

int textsSimilar(const uint8_t* left, uint32_t leftSize, SplitOptions leftSplit,
                 const uint8_t* right, uint32_t rightSize, SplitOptions rightSplit,
                 const LineTestOptions& lineTest) {
    StretchedLines a(left, leftSize, leftSplit);
    StretchedLines b(right, rightSize, rightSplit);
    for (;;) {
        LineRecord x;
        LineRecord y;
        bool haveX = a.next(x);
        bool haveY = b.next(y);
        if (a.failed() || b.failed()) {
            return -1;
        }
        if (!haveX || !haveY) {
            return !haveX && !haveY ? 1 : 0;
        }
        if (!linesEqualWith(lineTest, x, y)) {
            return 0;
        }
    }
}
