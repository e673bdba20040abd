// Finding a text inside the loaded texts, in place: 8-bit bytes or
// little-endian UTF-16 units, with or without case folding (folded as the
// line test folds). Nothing is copied; a search costs one pass over the part
// of the text it looks at, sixteen bytes at a time where the processor can.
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
    // Whether the pattern lies at unit `start` of [begin, end).
    bool matchesAt(const uint8_t* begin, size_t start) const;
    // Whether unit q of the text could be where the first anchor lies.
    bool candidateAt(const uint8_t* begin, size_t q, size_t n) const;
    // The scan of whole sixteen-byte blocks of anchor places: forward from
    // q up to lastQ, or backward from q (exclusive) down to firstQ; q is
    // left where the blocks end, for the units one at a time.
    const uint8_t* blockScan(const uint8_t* begin, size_t& q, size_t limit, bool forward) const;
    template <bool Wide, int Count1, int Count2>
    const uint8_t* scanForward(const uint8_t* begin, size_t& q, size_t lastQ) const;
    template <bool Wide, int Count1, int Count2>
    const uint8_t* scanBackward(const uint8_t* begin, size_t& q, size_t firstQ) const;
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
    // The two rarest units of the pattern (the same one for a pattern of one
    // unit): only where both lie at their distance is the whole pattern
    // checked.
    Anchor first_;
    Anchor second_;
    bool anyAnchor_ = false;  // every unit folds from too many: check every place
};

// Units u with fold(u) == fold(unit): `unit` itself without folding.
std::vector<char16_t> unitsFoldingLike(char16_t unit, bool wide, bool fold);
