// Finding a text inside the loaded texts, in place: 8-bit bytes or
// little-endian UTF-16 units, with or without case folding (folded as the
// line test folds). Nothing is copied; a search costs one pass over the part
// of the text it looks at, sixteen bytes at a time where the processor can.
// Its time is linear in the text whatever the pattern: where checking the
// places the fast scan finds costs more than a few passes would, the rest
// of the text is searched with the pattern's failure function (a text of
// `a`s searched for many `a`s and a `b`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The text to look for, in the units of the text it is looked for in.
struct SearchPattern {
    std::vector<char16_t> units;  // bytes (0-255) when not `wide`
    bool wide = false;            // UTF-16 units, else bytes
    bool fold = false;            // case-insensitive
};

class TextSearcher {
  public:
    // `sample` (bytes, possibly empty) is a stretch of the text to be
    // searched: the unit of the pattern that is rarest there is the one the
    // scan looks for first.
    TextSearcher(const SearchPattern& pattern, const uint8_t* sample, size_t sampleBytes);

    // The first (last) place in [begin, end) where the whole pattern lies,
    // or null. For UTF-16 both bounds lie on units: end - begin is even.
    const uint8_t* findForward(const uint8_t* begin, const uint8_t* end) const;
    const uint8_t* findBackward(const uint8_t* begin, const uint8_t* end) const;

    bool empty() const { return folded_.empty(); }
    // Bytes per unit: 1 or 2.
    size_t unitSize() const { return wide_ ? 2 : 1; }
    // The pattern's length in bytes.
    size_t patternBytes() const { return folded_.size() * unitSize(); }

  private:
    // The work allowed for checking candidate places of one search before
    // it turns to the failure function, and where the scan gave up.
    struct CheckBudget {
        size_t unitsLeft;
        bool spent = false;
    };
    // Whether the pattern lies at unit `start` of the text at `begin`,
    // charging the units compared to the budget.
    bool checkAt(const uint8_t* begin, size_t start, CheckBudget& budget) const;
    // Whether text unit `u` is pattern unit `k` (folded when `fold_`).
    bool sameUnit(char16_t u, size_t k) const {
        return u == folded_[k] || foldUnit(u) == folded_[k];
    }
    // The first (last) match whose start lies in [fromStart, n - m]
    // ([0, toStart]) of the n units at `begin`, by the failure function:
    // at most 2n unit comparisons.
    const uint8_t* failureForward(const uint8_t* begin, size_t n, size_t fromStart) const;
    const uint8_t* failureBackward(const uint8_t* begin, size_t toStart) const;
    // Whether unit q of the text could be where the first anchor lies.
    bool candidateAt(const uint8_t* begin, size_t q, size_t n) const;
    // The scan of whole sixteen-byte blocks of anchor places: forward from
    // q up to lastQ, or backward from q (exclusive) down to firstQ; q is
    // left where the blocks end, for the units one at a time.
    // When the budget is spent q is the anchor place of the last candidate
    // checked (every match nearer the scan's start has been ruled out).
    const uint8_t* blockScan(const uint8_t* begin, size_t& q, size_t limit, bool forward,
                             CheckBudget& budget) const;
    template <bool Wide, int Count1, int Count2>
    const uint8_t* scanForward(const uint8_t* begin, size_t& q, size_t lastQ,
                               CheckBudget& budget) const;
    template <bool Wide, int Count1, int Count2>
    const uint8_t* scanBackward(const uint8_t* begin, size_t& q, size_t firstQ,
                                CheckBudget& budget) const;
    char16_t unitAt(const uint8_t* text, size_t index) const;
    char16_t foldUnit(char16_t unit) const;

    // A unit of the pattern that the scan looks for: its place in the
    // pattern and the raw units that fold to it (at most four).
    struct Anchor {
        size_t index = 0;
        char16_t units[4] = {0, 0, 0, 0};
        int count = 1;
    };

    bool wide_;
    bool fold_;
    std::vector<char16_t> folded_;  // the pattern, folded when `fold_`
    // The failure functions of the pattern and of the pattern reversed:
    // entry k is the length of the longest proper border of its first k + 1
    // units.
    std::vector<uint32_t> forwardBorders_;
    std::vector<uint32_t> backwardBorders_;
    // The two rarest units of the pattern (the same one for a pattern of one
    // unit): only where both lie at their distance is the whole pattern
    // checked.
    Anchor first_;
    Anchor second_;
    bool anyAnchor_ = false;  // every unit folds from too many: check every place
};

// Units u with fold(u) == fold(unit): `unit` itself without folding.
std::vector<char16_t> unitsFoldingLike(char16_t unit, bool wide, bool fold);
