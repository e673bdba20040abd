#include "compare/record_traits.h"

#include <cstring>

#include "compare/same_bytes.h"

namespace {

// Likeness looks at this many characters from each end at most, so that a
// stretch of very long lines costs no more than one of short ones.
constexpr uint32_t kLikenessReach = 256;

constexpr uint32_t kTabStop = 8;

// Lines whose numbers agree are compared this many at a time as one run of
// text; a run that differs (its breaks, say, or its case under a line test
// that ignores case) is compared a line at a time.
constexpr uint32_t kLinesAtOnce = 64;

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

bool RecordTraits::sameText(uint32_t left, uint32_t right, uint32_t count) const {
    size_t leftBytes = 0;
    size_t rightBytes = 0;
    const uint8_t* leftText = left_.textOfLines(left, count, leftBytes);
    const uint8_t* rightText = right_.textOfLines(right, count, rightBytes);
    return leftText != nullptr && rightText != nullptr && leftBytes == rightBytes &&
           std::memcmp(leftText, rightText, leftBytes) == 0;
}

uint32_t RecordTraits::sameLinesFrom(uint32_t left, uint32_t right, uint32_t count) const {
    uint32_t k = 0;
    while (k < count) {
        uint32_t now = count - k < kLinesAtOnce ? count - k : kLinesAtOnce;
        if (sameText(left + k, right + k, now)) {
            k += now;
            continue;
        }
        for (uint32_t end = k + now; k < end; ++k) {
            if (!sameLines(false, left + k, true, right + k)) {
                return k;
            }
        }
    }
    return count;
}

uint32_t RecordTraits::sameLinesBefore(uint32_t left, uint32_t right, uint32_t count) const {
    uint32_t k = 0;
    while (k < count) {
        uint32_t now = count - k < kLinesAtOnce ? count - k : kLinesAtOnce;
        if (sameText(left - k - now, right - k - now, now)) {
            k += now;
            continue;
        }
        for (uint32_t end = k + now; k < end; ++k) {
            if (!sameLines(false, left - 1 - k, true, right - 1 - k)) {
                return k;
            }
        }
    }
    return count;
}
