#include "compare/text_search.h"

#include <algorithm>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/text/chars.h"
#include "platform/text/codepages.h"
#include "platform/text/utf16.h"

namespace {

// Pattern units weighed as the anchor: the rarest of the first few.
constexpr size_t kAnchorCandidates = 16;
constexpr size_t kSampleBytes = 64 * 1024;
constexpr size_t kMostAnchorUnits = 4;
// Units of candidate checking a search may spend per unit of its text, and
// beyond that in all, before it turns to the failure function.
constexpr size_t kCheckUnitsPerUnit = 2;
constexpr size_t kCheckUnitsBase = 4096;

// kez folds a byte as U+0000-U+00FF, kez8 as a Windows-1252 character, as the
// line test does.
char16_t foldByte(uint8_t byte) {
    return kWideBuild ? lowerUnit(byte) : lowerAnsiByte(byte);
}

char16_t foldAny(char16_t unit, bool wide, bool fold) {
    if (!fold) {
        return unit;
    }
    return wide ? lowerUnit(unit) : foldByte(static_cast<uint8_t>(unit));
}

// For each wanted folded unit, the raw units that fold to it.
std::vector<std::vector<char16_t>> rawUnitsOf(const std::vector<char16_t>& wanted, bool wide,
                                              bool fold) {
    std::vector<std::vector<char16_t>> sets(wanted.size());
    if (!fold) {
        for (size_t k = 0; k < wanted.size(); ++k) {
            sets[k].push_back(wanted[k]);
        }
        return sets;
    }
    unsigned last = wide ? 0xFFFF : 0xFF;
    for (unsigned u = 0; u <= last; ++u) {
        char16_t f = foldAny(static_cast<char16_t>(u), wide, true);
        for (size_t k = 0; k < wanted.size(); ++k) {
            if (wanted[k] == f) {
                sets[k].push_back(static_cast<char16_t>(u));
            }
        }
    }
    return sets;
}

size_t countIn(const uint8_t* sample, size_t units, bool wide, const std::vector<char16_t>& set) {
    size_t count = 0;
    for (size_t i = 0; i < units; ++i) {
        char16_t u = wide ? utf16UnitAt(sample, i) : sample[i];
        count += std::find(set.begin(), set.end(), u) != set.end() ? 1 : 0;
    }
    return count;
}

// The failure function of a pattern: entry k is the length of the longest
// proper border of units 0..k.
std::vector<uint32_t> bordersOf(const std::vector<char16_t>& units) {
    std::vector<uint32_t> borders(units.size(), 0);
    uint32_t k = 0;
    for (size_t i = 1; i < units.size(); ++i) {
        while (k > 0 && units[i] != units[k]) {
            k = borders[k - 1];
        }
        if (units[i] == units[k]) {
            ++k;
        }
        borders[i] = k;
    }
    return borders;
}

}  // namespace

std::vector<char16_t> unitsFoldingLike(char16_t unit, bool wide, bool fold) {
    return rawUnitsOf({foldAny(unit, wide, fold)}, wide, fold)[0];
}

TextSearcher::TextSearcher(const SearchPattern& pattern, const uint8_t* sample, size_t sampleBytes)
    : wide_(pattern.wide), fold_(pattern.fold) {
    for (char16_t u : pattern.units) {
        folded_.push_back(foldAny(u, wide_, fold_));
    }
    if (folded_.empty()) {
        return;
    }
    forwardBorders_ = bordersOf(folded_);
    backwardBorders_ = bordersOf(std::vector<char16_t>(folded_.rbegin(), folded_.rend()));
    std::vector<char16_t> candidates(folded_.begin(),
                                     folded_.begin() + std::min(folded_.size(), kAnchorCandidates));
    std::vector<std::vector<char16_t>> sets = rawUnitsOf(candidates, wide_, fold_);
    size_t sampleUnits = std::min(sampleBytes, kSampleBytes) / unitSize();
    std::vector<size_t> counts(sets.size(), SIZE_MAX);
    for (size_t k = 0; k < sets.size(); ++k) {
        if (!sets[k].empty() && sets[k].size() <= kMostAnchorUnits) {
            counts[k] = countIn(sample, sampleUnits, wide_, sets[k]);
        }
    }
    auto rarest = [&](size_t skip) {
        size_t best = SIZE_MAX;
        for (size_t k = 0; k < counts.size(); ++k) {
            if (k != skip && counts[k] != SIZE_MAX &&
                (best == SIZE_MAX || counts[k] < counts[best])) {
                best = k;
            }
        }
        return best;
    };
    size_t first = rarest(SIZE_MAX);
    if (first == SIZE_MAX) {
        anyAnchor_ = true;  // every candidate folds from too many units
        return;
    }
    size_t second = rarest(first);
    if (second == SIZE_MAX) {
        second = first;
    }
    auto makeAnchor = [&](size_t index) {
        Anchor anchor;
        anchor.index = index;
        anchor.count = static_cast<int>(sets[index].size());
        for (size_t k = 0; k < kMostAnchorUnits; ++k) {
            anchor.units[k] = sets[index][std::min(k, sets[index].size() - 1)];
        }
        return anchor;
    };
    first_ = makeAnchor(first);
    second_ = makeAnchor(second);
}

char16_t TextSearcher::unitAt(const uint8_t* text, size_t index) const {
    return wide_ ? utf16UnitAt(text, index) : text[index];
}

char16_t TextSearcher::foldUnit(char16_t unit) const {
    return foldAny(unit, wide_, fold_);
}

bool TextSearcher::checkAt(const uint8_t* begin, size_t start, CheckBudget& budget) const {
    size_t k = 0;
    while (k < folded_.size() && sameUnit(unitAt(begin, start + k), k)) {
        ++k;
    }
    size_t cost = k + 1;
    if (cost >= budget.unitsLeft) {
        budget.unitsLeft = 0;
        budget.spent = true;
    } else {
        budget.unitsLeft -= cost;
    }
    return k == folded_.size();
}

const uint8_t* TextSearcher::failureForward(const uint8_t* begin, size_t n,
                                            size_t fromStart) const {
    size_t m = folded_.size();
    size_t matched = 0;
    for (size_t i = fromStart; i < n; ++i) {
        char16_t u = unitAt(begin, i);
        while (matched > 0 && !sameUnit(u, matched)) {
            matched = forwardBorders_[matched - 1];
        }
        if (sameUnit(u, matched)) {
            ++matched;
        }
        if (matched == m) {
            return begin + (i + 1 - m) * unitSize();
        }
    }
    return nullptr;
}

// The pattern reversed against the text read backward: unit j of the
// reversed pattern is unit m - 1 - j of the pattern.
const uint8_t* TextSearcher::failureBackward(const uint8_t* begin, size_t toStart) const {
    size_t m = folded_.size();
    size_t matched = 0;
    for (size_t i = toStart + m; i-- > 0;) {
        char16_t u = unitAt(begin, i);
        while (matched > 0 && !sameUnit(u, m - 1 - matched)) {
            matched = backwardBorders_[matched - 1];
        }
        if (sameUnit(u, m - 1 - matched)) {
            ++matched;
        }
        if (matched == m) {
            return begin + i * unitSize();
        }
    }
    return nullptr;
}

bool TextSearcher::candidateAt(const uint8_t* begin, size_t q, size_t n) const {
    if (q < first_.index) {
        return false;
    }
    size_t start = q - first_.index;
    if (start + folded_.size() > n) {
        return false;
    }
    char16_t a = unitAt(begin, q);
    char16_t b = unitAt(begin, start + second_.index);
    return std::find(first_.units, first_.units + first_.count, a) != first_.units + first_.count &&
           std::find(second_.units, second_.units + second_.count, b) !=
               second_.units + second_.count;
}

namespace {

#if defined(__SSE2__)
// Bit k of the result: unit k of the 16 bytes at `p` is one of the first
// `Count` of `units` (for UTF-16 the bit of each unit's low byte).
template <bool Wide, int Count>
inline unsigned laneMask(const uint8_t* p, const __m128i* units) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto equal = [&](int k) {
        return Wide ? _mm_cmpeq_epi16(block, units[k]) : _mm_cmpeq_epi8(block, units[k]);
    };
    __m128i found = equal(0);
    if constexpr (Count >= 2) {
        found = _mm_or_si128(found, equal(1));
    }
    if constexpr (Count >= 3) {
        found = _mm_or_si128(found, _mm_or_si128(equal(2), equal(3)));
    }
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(found));
    return Wide ? mask & 0x5555u : mask;
}

template <bool Wide>
void fillLanes(__m128i* lanes, const char16_t* units) {
    for (int k = 0; k < 4; ++k) {
        lanes[k] = Wide ? _mm_set1_epi16(static_cast<short>(units[k]))
                        : _mm_set1_epi8(static_cast<char>(units[k]));
    }
}

// The two anchors' units in lanes, and how far apart they lie: what both
// scan directions test a block with.
template <bool Wide, int Count1, int Count2>
struct AnchorLanes {
    __m128i first[4];
    __m128i second[4];
    ptrdiff_t apart;  // bytes from the first anchor to the second

    AnchorLanes(const char16_t* firstUnits, const char16_t* secondUnits, ptrdiff_t unitsApart)
        : apart(unitsApart * static_cast<ptrdiff_t>(Wide ? 2 : 1)) {
        fillLanes<Wide>(first, firstUnits);
        fillLanes<Wide>(second, secondUnits);
    }
    // The places of the 16 bytes at `p` where both anchors lie.
    unsigned both(const uint8_t* p) const {
        return laneMask<Wide, Count1>(p, first) & laneMask<Wide, Count2>(p + apart, second);
    }
    // Whether the first anchor lies anywhere in the 64 bytes at `p`.
    bool firstInFour(const uint8_t* p) const {
        return (laneMask<Wide, Count1>(p, first) | laneMask<Wide, Count1>(p + 16, first) |
                laneMask<Wide, Count1>(p + 32, first) | laneMask<Wide, Count1>(p + 48, first)) != 0;
    }
};
#endif

// 1, 2 or 4: the compares a block takes for an anchor of `count` units.
int comparesFor(int count) {
    return count <= 1 ? 1 : count == 2 ? 2 : 4;
}

}  // namespace

#if defined(__SSE2__)
template <bool Wide, int Count1, int Count2>
const uint8_t* TextSearcher::scanForward(const uint8_t* begin, size_t& q, size_t lastQ,
                                         CheckBudget& budget) const {
    constexpr size_t w = Wide ? 2 : 1;
    constexpr size_t perBlock = 16 / w;
    const AnchorLanes<Wide, Count1, Count2> lanes(
        first_.units, second_.units,
        static_cast<ptrdiff_t>(second_.index) - static_cast<ptrdiff_t>(first_.index));
    // The first match among the places of the block at unit `from`; with
    // the budget spent, q is left at the last place checked.
    auto matchInBlock = [&](size_t from) -> const uint8_t* {
        unsigned mask = lanes.both(begin + from * w);
        while (mask != 0) {
            size_t k = from + static_cast<size_t>(std::countr_zero(mask)) / w;
            if (checkAt(begin, k - first_.index, budget)) {
                return begin + (k - first_.index) * w;
            }
            if (budget.spent) {
                q = k;
                return nullptr;
            }
            mask &= mask - 1;
        }
        return nullptr;
    };
    // Groups of four blocks are passed over on the first anchor alone.
    for (; q + 4 * perBlock <= lastQ + 1; q += 4 * perBlock) {
        if (!lanes.firstInFour(begin + q * w)) {
            continue;
        }
        size_t group = q;
        for (size_t b = 0; b < 4; ++b) {
            const uint8_t* found = matchInBlock(group + b * perBlock);
            if (found != nullptr || budget.spent) {
                return found;
            }
        }
    }
    for (; q + perBlock <= lastQ + 1; q += perBlock) {
        const uint8_t* found = matchInBlock(q);
        if (found != nullptr || budget.spent) {
            return found;
        }
    }
    return nullptr;
}

template <bool Wide, int Count1, int Count2>
const uint8_t* TextSearcher::scanBackward(const uint8_t* begin, size_t& q, size_t firstQ,
                                          CheckBudget& budget) const {
    constexpr size_t w = Wide ? 2 : 1;
    constexpr size_t perBlock = 16 / w;
    const AnchorLanes<Wide, Count1, Count2> lanes(
        first_.units, second_.units,
        static_cast<ptrdiff_t>(second_.index) - static_cast<ptrdiff_t>(first_.index));
    // The last match among the places of the block at unit `from`; with
    // the budget spent, q is left at the last place checked.
    auto matchInBlock = [&](size_t from) -> const uint8_t* {
        unsigned mask = lanes.both(begin + from * w);
        while (mask != 0) {
            int top = 31 - std::countl_zero(mask);
            size_t k = from + static_cast<size_t>(top) / w;
            if (checkAt(begin, k - first_.index, budget)) {
                return begin + (k - first_.index) * w;
            }
            if (budget.spent) {
                q = k;
                return nullptr;
            }
            mask &= ~(1u << top);
        }
        return nullptr;
    };
    for (; q >= firstQ + 4 * perBlock; q -= 4 * perBlock) {
        size_t from = q - 4 * perBlock;
        if (!lanes.firstInFour(begin + from * w)) {
            continue;
        }
        for (size_t b = 4; b-- > 0;) {
            const uint8_t* found = matchInBlock(from + b * perBlock);
            if (found != nullptr || budget.spent) {
                return found;
            }
        }
    }
    for (; q >= firstQ + perBlock; q -= perBlock) {
        const uint8_t* found = matchInBlock(q - perBlock);
        if (found != nullptr || budget.spent) {
            return found;
        }
    }
    return nullptr;
}
#endif

const uint8_t* TextSearcher::blockScan(const uint8_t* begin, size_t& q, size_t limit, bool forward,
                                       CheckBudget& budget) const {
#if defined(__SSE2__)
    // One instance for each way the anchors are compared, so that the
    // block loop holds no branch of its own.
    int key = (wide_ ? 100 : 0) + 10 * comparesFor(first_.count) + comparesFor(second_.count);
#define KEZ_SCAN(WIDE, C1, C2)                                              \
    case (WIDE ? 100 : 0) + 10 * C1 + C2:                                           \
        return forward ? scanForward<WIDE, C1, C2>(begin, q, limit, budget)         \
                       : scanBackward<WIDE, C1, C2>(begin, q, limit, budget);
#define KEZ_SCANS(WIDE, C1) KEZ_SCAN(WIDE, C1, 1) KEZ_SCAN(WIDE, C1, 2) KEZ_SCAN(WIDE, C1, 4)
    switch (key) {
        KEZ_SCANS(false, 1)
        KEZ_SCANS(false, 2)
        KEZ_SCANS(false, 4)
        KEZ_SCANS(true, 1)
        KEZ_SCANS(true, 2)
        KEZ_SCANS(true, 4)
        default:
            break;
    }
#undef KEZ_SCANS
#undef KEZ_SCAN
#endif
    (void)begin;
    (void)q;
    (void)limit;
    (void)forward;
    (void)budget;
    return nullptr;
}

// The scan: the places where the first anchor lies and the second lies at
// its distance from it, sixteen bytes at a time; the whole pattern is
// checked only there. Once the checks have cost more than the budget, the
// rest is searched by the failure function.
const uint8_t* TextSearcher::findForward(const uint8_t* begin, const uint8_t* end) const {
    size_t w = unitSize();
    size_t m = folded_.size();
    if (m == 0 || end <= begin || static_cast<size_t>(end - begin) / w < m) {
        return nullptr;
    }
    size_t n = static_cast<size_t>(end - begin) / w;
    if (anyAnchor_) {
        return failureForward(begin, n, 0);
    }
    CheckBudget budget{kCheckUnitsPerUnit * n + kCheckUnitsBase};
    size_t q = first_.index;
    size_t lastQ = n - m + first_.index;  // past it no match fits
    const uint8_t* found = blockScan(begin, q, lastQ, true, budget);
    for (; found == nullptr && !budget.spent && q <= lastQ; ++q) {
        if (candidateAt(begin, q, n) && checkAt(begin, q - first_.index, budget)) {
            return begin + (q - first_.index) * w;
        }
        if (budget.spent) {
            break;
        }
    }
    if (found == nullptr && budget.spent) {
        // Every start up to the last place checked is ruled out.
        return failureForward(begin, n, q - first_.index + 1);
    }
    return found;
}

const uint8_t* TextSearcher::findBackward(const uint8_t* begin, const uint8_t* end) const {
    size_t w = unitSize();
    size_t m = folded_.size();
    if (m == 0 || end <= begin || static_cast<size_t>(end - begin) / w < m) {
        return nullptr;
    }
    size_t n = static_cast<size_t>(end - begin) / w;
    if (anyAnchor_) {
        return failureBackward(begin, n - m);
    }
    CheckBudget budget{kCheckUnitsPerUnit * n + kCheckUnitsBase};
    size_t firstQ = first_.index;
    // Places [firstQ, q) of the first anchor are still to be looked at.
    size_t q = n - m + first_.index + 1;
    const uint8_t* found = blockScan(begin, q, firstQ, false, budget);
    while (found == nullptr && !budget.spent && q-- > firstQ) {
        if (candidateAt(begin, q, n) && checkAt(begin, q - first_.index, budget)) {
            return begin + (q - first_.index) * w;
        }
    }
    if (found == nullptr && budget.spent) {
        // Every start from the last place checked on is ruled out.
        size_t start = q - first_.index;
        return start == 0 ? nullptr : failureBackward(begin, start - 1);
    }
    return found;
}
