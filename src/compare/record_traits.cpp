#include "compare/record_traits.h"

#include "compare/same_bytes.h"

namespace {

// Likeness looks at this many characters from each end at most, so that a
// stretch of very long lines costs no more than one of short ones.
constexpr uint32_t kLikenessReach = 256;

constexpr uint32_t kTabStop = 8;

}  // namespace

int32_t RecordTraits::indentOf(bool right, uint32_t line) const {
    LineRecord record = right ? right_[line] : left_[line];
    uint32_t columns = 0;
    for (uint32_t k = 0; k < record.length; ++k) {
        uint32_t unit = unitAt(record, k);
        if (unit == ' ') {
            ++columns;
        } else if (unit == '\t') {
            columns += kTabStop - columns % kTabStop;
        } else if (unit != '\r' && unit != '\f' && unit != '\v') {
            return columns > 0x7FFFFFF ? 0x7FFFFFF : static_cast<int32_t>(columns);
        }
    }
    return -1;
}

// The characters two lines share at their start and at their end: a changed
// line mostly keeps one or the other of its old version.
uint32_t RecordTraits::likeness(uint32_t left, uint32_t right) const {
    LineRecord a = left_[left];
    LineRecord b = right_[right];
    uint32_t shorter = a.length < b.length ? a.length : b.length;
    uint32_t reach = shorter < kLikenessReach ? shorter : kLikenessReach;
    uint32_t start = 0;
    while (start < reach && unitAt(a, start) == unitAt(b, start)) {
        ++start;
    }
    uint32_t end = 0;
    while (end < reach && start + end < shorter &&
           unitAt(a, a.length - 1 - end) == unitAt(b, b.length - 1 - end)) {
        ++end;
    }
    return start + end;
}

// The stored units first: most lines whose hashes agree are copies of each
// other.
bool RecordTraits::sameLines(bool rightA, uint32_t a, bool rightB, uint32_t b) const {
    LineRecord first = rightA ? right_[a] : left_[a];
    LineRecord second = rightB ? right_[b] : left_[b];
    if (first.length == second.length &&
        sameBytes(first.text, second.text, size_t{first.length} * (wide_ ? 2 : 1))) {
        return true;
    }
    return (lineTest_.fold || lineTest_.compress) && linesEqualWith(lineTest_, first, second) != 0;
}
