// Cutting a text into a table of line records (or, in hex mode, fixed-size
// byte records). Records point into the text; nothing is copied.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/system/memory.h"
#include "platform/text/codepages.h"
#include "platform/text/utf16.h"

// One line (or hex record) as the rest of the program reads it: where its
// text starts, its length and its line number. Made on demand by a line
// table; nothing is copied.
struct LineRecord {
    const uint8_t* text;  // first character; null only past the last line
    uint32_t length;      // characters without the break: bytes, or UTF-16 units
    uint32_t lineNumber;  // 1-based, counting lines left out by suppression
};

// Split modes: 1 8-bit text, 3 UTF-16 text, -N records of N bytes.
inline constexpr int32_t kSplit8Bit = 1;
inline constexpr int32_t kSplitUtf16 = 3;

// How a text is cut: the split mode, and whether lines of nothing but white
// space are left out (only ever of text lines, never of hex records).
struct SplitOptions {
    int32_t mode;
    bool suppressBlankLines = false;

    bool operator==(const SplitOptions&) const = default;
};

// The records a table of the text needs, at most: of text, every line
// before any blank line is left out; of hex records, one more than the
// records when the size is a whole number of them.
uint64_t countLines(const uint8_t* text, uint32_t size, int32_t splitMode);

// A count of lines not known yet, where one can be given.
inline constexpr uint64_t kUncounted = ~uint64_t{0};

// countLines of 8-bit text (kSplit8Bit) taken a piece at a time, in order,
// as it arrives; a CR LF may be cut between two pieces.
class ByteLineCounter {
  public:
    void add(const uint8_t* bytes, size_t count);
    // add, and the same bytes added to `utf8`: ASCII text without a CR, the
    // most common by far, is counted and classified in one pass.
    void addAndClassify(const uint8_t* bytes, size_t count, Utf8Classifier& utf8);
    uint64_t lines() const;

  private:
    uint64_t breaks_ = 0;
    uint8_t last_ = 0;  // the last byte so far
    bool any_ = false;
};

// The lines of a text, read by their index: a view of a LineTable, cheap to
// copy, valid while the table and the text live.
//
// A table of text lines keeps one 32-bit number per line: the character
// where the line starts, and one more for where the text ends. A line runs
// to the next line's start less the break before it (LF, CR LF or a lone CR;
// a line's text never holds one, so the break is read back from the last
// characters), and its number is its index + 1. Only while blank lines are
// left out does a table keep each line's length and number as well. Hex
// records keep nothing: record k starts at k times the record length.
class Lines {
  public:
    Lines() = default;

    uint32_t count() const { return count_; }
    bool empty() const { return count_ == 0; }

    // Line k; at k == count() (or past it), the terminator: text null,
    // length and number 0.
    LineRecord operator[](uint32_t k) const {
        if (k >= count_) {
            return LineRecord{nullptr, 0, 0};
        }
        if (mode_ < 0) {
            uint32_t recordLength = static_cast<uint32_t>(-static_cast<int64_t>(mode_));
            uint64_t position = uint64_t{k} * recordLength;
            uint64_t rest = size_ - position;
            return LineRecord{text_ + position,
                              static_cast<uint32_t>(rest < recordLength ? rest : recordLength),
                              k + 1};
        }
        uint32_t start = starts_[k];
        const uint8_t* text = text_ + (size_t{start} << shift_);
        if (lengths_ != nullptr) {
            return LineRecord{text, lengths_[k], numbers_[k]};
        }
        uint32_t end = starts_[k + 1];
        uint32_t length = end - start;
        if (length > 0) {
            char16_t last = unitAt(end - 1);
            if (last == '\n') {
                --length;
                if (length > 0 && unitAt(end - 2) == '\r') {
                    --length;
                }
            } else if (last == '\r') {
                --length;
            }
        }
        return LineRecord{text, length, k + 1};
    }

    // The text of lines [first, first + count) with their breaks, as the one
    // run of bytes they make in the text: with the same bytes, two such runs
    // hold the same lines. Null where the table keeps lines that need not
    // lie one after the other (while blank lines are left out, or in a
    // table made from given lines). first + count is at most count().
    const uint8_t* textOfLines(uint32_t first, uint32_t count, size_t& bytes) const {
        if (mode_ < 0) {
            uint64_t recordLength = static_cast<uint64_t>(-static_cast<int64_t>(mode_));
            uint64_t from = first * recordLength;
            uint64_t to = (uint64_t{first} + count) * recordLength;
            to = to < size_ ? to : size_;
            bytes = static_cast<size_t>(to - from);
            return text_ + from;
        }
        if (lengths_ != nullptr) {
            return nullptr;
        }
        bytes = size_t{starts_[first + count] - starts_[first]} << shift_;
        return text_ + (size_t{starts_[first]} << shift_);
    }

    // The line number of line k (below count()).
    uint32_t lineNumber(uint32_t k) const { return numbers_ != nullptr ? numbers_[k] : k + 1; }
    // The index of the first line whose number is `lineNumber` or more;
    // count() when there is none.
    uint32_t indexOfNumber(uint64_t lineNumber) const;

  private:
    friend class LineSplitter;
    friend uint32_t unkeyedSharedLines(const Lines& left, const Lines& right);

    char16_t unitAt(uint32_t k) const {
        return shift_ == 0
                   ? text_[k]
                   : static_cast<char16_t>(text_[2 * size_t{k}] | (text_[2 * size_t{k} + 1] << 8));
    }

    const uint8_t* text_ = nullptr;
    uint32_t size_ = 0;  // bytes of the text
    int32_t mode_ = kSplit8Bit;
    unsigned shift_ = 0;  // log2 of the bytes of a character
    uint32_t count_ = 0;
    const uint32_t* starts_ = nullptr;   // count + 1 entries for text
    const uint32_t* lengths_ = nullptr;  // only while blank lines are left out
    const uint32_t* numbers_ = nullptr;
};

// The owner of a text's lines (see Lines). Empty (false) when memory ran out
// or before a split.
class LineTable {
  public:
    LineTable() = default;
    LineTable(LineTable&&) = default;
    LineTable& operator=(LineTable&&) = default;

    explicit operator bool() const { return made_; }
    void reset() { *this = LineTable(); }

    const Lines& lines() const { return lines_; }
    uint32_t count() const { return lines_.count(); }
    LineRecord operator[](uint32_t k) const { return lines_[k]; }

  private:
    friend class LineSplitter;

    Lines lines_;
    Table<uint32_t> starts_;
    Table<uint32_t> lengths_;
    Table<uint32_t> numbers_;
    bool made_ = false;
};

// The lines of a text. Empty when memory runs out.
LineTable splitLines(const uint8_t* text, uint32_t size, SplitOptions options);

struct LineTestOptions;

// splitLines that also hashes every line of the table as its end is found:
// keys[k] is lineKey(lineTest, line k). Both tables are empty when memory
// runs out.
//
// `sharedBytes`: the first bytes of the text, which the other file's text
// holds too (sharedTextBytes). The lines that lie in them with their first
// break character, but for the last kKeyedSharedLines of them, are the same
// lines in both files, which an alignment pairs before anything else; they
// are given key 0 instead of their hash, and the memory of their keys is
// never touched. Keys only point an alignment at lines to compare, which it
// compares with the line test, so a key 0 costs a comparison, never a wrong
// row; the last lines keep their keys for the hunks that slide up into them.
//
// `lineCount`: countLines of the text when the caller has it already.
LineTable splitAndKeyLines(const uint8_t* text, uint32_t size, SplitOptions options,
                           const LineTestOptions& lineTest, Table<uint32_t>& keys,
                           uint32_t sharedBytes = 0, uint64_t lineCount = kUncounted);

// The lines of a shared start that keep their keys.
inline constexpr uint32_t kKeyedSharedLines = 512;

// The bytes at the start of two texts that are the same, in whole characters
// of the split mode.
uint32_t sharedTextBytes(const uint8_t* left, uint32_t leftSize, const uint8_t* right,
                         uint32_t rightSize, int32_t splitMode);

// The lines at the start of two tables of text that are the same characters
// followed by the same break character, less the last kKeyedSharedLines of
// them: the lines a keyed split of these texts given their sharedTextBytes
// leaves unkeyed (key 0, memory never written). Equal under any line test,
// so an alignment may pair them without looking at them or their keys. 0
// for hex records, for texts split in different modes and for tables that
// keep lengths of their own (blank lines left out, lines given).
uint32_t unkeyedSharedLines(const Lines& left, const Lines& right);

// A table of lines picked by other means than a split: `count` records, in
// order, each inside the text that starts at `text` (of characters of the
// split mode's size: 2 bytes in UTF-16, else 1), with their line numbers
// rising. Empty when memory runs out.
LineTable tableOfLines(const uint8_t* text, int32_t splitMode, const LineRecord* records,
                       uint32_t count);

// tablesSimilar on the lines of two texts, without making them whole:
// each text is split a stretch of lines at a time, so the memory used does
// not grow with the number of lines, and the test stops at the first pair
// that differs. 1 similar, 0 not, -1 when memory runs out.
int textsSimilar(const uint8_t* left, uint32_t leftSize, SplitOptions leftSplit,
                 const uint8_t* right, uint32_t rightSize, SplitOptions rightSplit,
                 const LineTestOptions& lineTest);
