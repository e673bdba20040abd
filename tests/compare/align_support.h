// Test support for the alignment: two texts split into line tables the way
// the program splits them, rows written in a short notation, and the
// invariants every row table must satisfy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compare/align.h"
#include "compare/lines.h"
#include "platform/system/memory.h"

// How a pair of texts is split: 8-bit lines, UTF-16 lines (the texts are
// given as UTF-8 and stored as UTF-16LE, with the encoding bits decoding
// would give them) or hex records of `recordLength` bytes.
enum class TextKind { bytes, utf16, hex };

// Two texts and their line tables, with the options they are aligned under.
// The kind decides the UTF-16 line test and hex records; hex records are
// never compressed nor blank lines among them suppressed, as in the program.
// The tables point into the texts, so a pair stays where it was made.
class LinePair {
  public:
    LinePair(const std::string& left, const std::string& right, TextKind kind = TextKind::bytes,
             int32_t recordLength = 1, AlignOptions options = {}, bool suppressBlankLines = false);
    LinePair(const LinePair&) = delete;
    LinePair& operator=(const LinePair&) = delete;

    const Lines& left() const { return left_.lines(); }
    const Lines& right() const { return right_.lines(); }
    unsigned encodingFlags() const { return encodingFlags_; }
    const AlignOptions& alignOptions() const { return options_; }
    const LineTestOptions& lineTestOptions() const { return options_.lineTest; }

  private:
    std::vector<uint8_t> leftBytes_;
    std::vector<uint8_t> rightBytes_;
    LineTable left_;
    LineTable right_;
    unsigned encodingFlags_ = 0;
    AlignOptions options_;
};

// Lines separated by blanks ("a b c") joined into a text, one per line.
std::string linesOf(const std::string& words);

// Rows as "P 1/1 =, R 2, L 3": P a pair with both line numbers and "=" when
// it matches, L a left-only row, R a right-only row.
std::string describeRows(const RowView& rows);

// The rows that the notation describes, written into `rows` as an alignment
// writes them (RowWriter), of the lines of the two tables in order. The line
// numbers in the notation must be those of the tables' next lines, and every
// line must be in a row; both are checked (EXPECT failures).
void rowsOf(const std::string& notation, const Lines& left, const Lines& right, RowRuns& rows);

// Aligns the pair under its options, or under `options`, and describes the
// rows; the row invariants are checked on the way (EXPECT failures).
std::string alignedRows(const LinePair& pair);
std::string alignedRows(const LinePair& pair, const AlignOptions& options);

// Every line of each table once and in order, no row without both sides,
// one-sided rows unmatched, pairs matched exactly when the line test says so;
// runs of at least a row each, no two runs in a row of the same kind, and
// the run that ends them holding the counts.
void expectRowInvariants(const LineTestOptions& lineTest, const Lines& left, const Lines& right,
                         const RowRuns& rows);
