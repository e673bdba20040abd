// What the accurate alignment asks about lines, read from the line records:
// the indent of a line, how alike two lines are, and whether two lines whose
// hashes agree are equal under the line test.
#pragma once

#include <cstdint>

#include "compare/align_accurate.h"
#include "compare/equality.h"
#include "compare/lines.h"

class RecordTraits : public LineTraits, public LineConfirmation {
  public:
    // lineTest.wide: the records hold UTF-16LE units, else bytes.
    RecordTraits(const Lines& left, const Lines& right, const LineTestOptions& lineTest)
        : left_(left), right_(right), lineTest_(lineTest), wide_(lineTest.wide) {}

    int32_t indentOf(bool right, uint32_t line) const override;
    uint32_t likeness(uint32_t left, uint32_t right) const override;
    bool sameLines(bool rightA, uint32_t a, bool rightB, uint32_t b) const override;
    uint32_t sameLinesFrom(uint32_t left, uint32_t right, uint32_t count) const override;
    uint32_t sameLinesBefore(uint32_t left, uint32_t right, uint32_t count) const override;

  private:
    // Whether lines [left, left + count) and [right, right + count) are the
    // same run of text, breaks and all.
    bool sameText(uint32_t left, uint32_t right, uint32_t count) const;

    uint32_t unitAt(const LineRecord& line, uint32_t k) const {
        return wide_ ? uint32_t{line.text[2 * k]} | uint32_t{line.text[2 * k + 1]} << 8
                     : line.text[k];
    }

    Lines left_;
    Lines right_;
    LineTestOptions lineTest_;
    bool wide_;
};
