#include "compare/text_search.h"

#include <algorithm>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/chars.h"
#include "platform/codepages.h"
#include "platform/utf16.h"

namespace {

// Pattern units weighed as the anchor: the rarest of the first few.
constexpr size_t kAnchorCandidates = 16;
constexpr size_t kSampleBytes = 64 * 1024;
constexpr size_t kMostAnchorUnits = 4;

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
    std::vector<char16_t> candidates(folded_.begin(),
                                     folded_.begin() + std::min(folded_.size(), kAnchorCandidates));
    std::vector<std::vector<char16_t>> sets = rawUnitsOf(candidates, wide_, fold_);
    size_t sampleUnits = std::min(sampleBytes, kSampleBytes) / unitSize();
    size_t best = 0;
    size_t bestCount = SIZE_MAX;
    for (size_t k = 0; k < sets.size(); ++k) {
        if (sets[k].size() > kMostAnchorUnits) {
            continue;
        }
        size_t count = countIn(sample, sampleUnits, wide_, sets[k]);
        if (count < bestCount) {
            best = k;
            bestCount = count;
        }
    }
    anchor_ = best;
    if (bestCount == SIZE_MAX) {
        anyAnchor_ = true;  // every candidate folds from too many units
        return;
    }
    const std::vector<char16_t>& set = sets[best];
    for (size_t k = 0; k < kMostAnchorUnits; ++k) {
        anchorUnits_[k] = set.empty() ? folded_[best] : set[std::min(k, set.size() - 1)];
    }
}

char16_t TextSearcher::unitAt(const uint8_t* text, size_t index) const {
    return wide_ ? utf16UnitAt(text, index) : text[index];
}

char16_t TextSearcher::foldUnit(char16_t unit) const {
    return foldAny(unit, wide_, fold_);
}

bool TextSearcher::matchesAt(const uint8_t* begin, size_t start) const {
    for (size_t k = 0; k < folded_.size(); ++k) {
        char16_t u = unitAt(begin, start + k);
        if (u != folded_[k] && foldUnit(u) != folded_[k]) {
            return false;
        }
    }
    return true;
}

namespace {

// Bit k of the result: unit k of the 16 bytes at `p` is one of the anchor's
// units (for UTF-16 the bit of each unit's low byte).
#if defined(__SSE2__)
inline unsigned anchorMask(const uint8_t* p, const __m128i* units, bool wide) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i found;
    if (wide) {
        found = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(block, units[0]), _mm_cmpeq_epi16(block, units[1])),
            _mm_or_si128(_mm_cmpeq_epi16(block, units[2]), _mm_cmpeq_epi16(block, units[3])));
        return static_cast<unsigned>(_mm_movemask_epi8(found)) & 0x5555u;
    }
    found = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(block, units[0]), _mm_cmpeq_epi8(block, units[1])),
        _mm_or_si128(_mm_cmpeq_epi8(block, units[2]), _mm_cmpeq_epi8(block, units[3])));
    return static_cast<unsigned>(_mm_movemask_epi8(found));
}
#endif

}  // namespace

const uint8_t* TextSearcher::findForward(const uint8_t* begin, const uint8_t* end) const {
    size_t w = unitSize();
    size_t m = folded_.size();
    if (m == 0 || end <= begin || static_cast<size_t>(end - begin) / w < m) {
        return nullptr;
    }
    size_t n = static_cast<size_t>(end - begin) / w;
    // A candidate is a unit equal to the anchor; the match would start
    // anchor_ units before it.
    auto tryAt = [&](size_t q) -> bool {
        if (q < anchor_) {
            return false;
        }
        size_t start = q - anchor_;
        return start + m <= n && matchesAt(begin, start);
    };
    size_t q = 0;
    if (!anyAnchor_) {
#if defined(__SSE2__)
        __m128i units[kMostAnchorUnits];
        for (size_t k = 0; k < kMostAnchorUnits; ++k) {
            units[k] = wide_ ? _mm_set1_epi16(static_cast<short>(anchorUnits_[k]))
                             : _mm_set1_epi8(static_cast<char>(anchorUnits_[k]));
        }
        size_t perBlock = 16 / w;
        // The last place the anchor can be: past it no match fits.
        size_t lastAnchor = n - m + anchor_;
        for (; q + 4 * perBlock <= n && q <= lastAnchor; q += 4 * perBlock) {
            const uint8_t* p = begin + q * w;
            unsigned any = anchorMask(p, units, wide_) | anchorMask(p + 16, units, wide_) |
                           anchorMask(p + 32, units, wide_) | anchorMask(p + 48, units, wide_);
            if (any == 0) {
                continue;
            }
            for (size_t b = 0; b < 4; ++b) {
                unsigned mask = anchorMask(p + 16 * b, units, wide_);
                while (mask != 0) {
                    size_t k = q + b * perBlock + static_cast<size_t>(std::countr_zero(mask)) / w;
                    if (tryAt(k)) {
                        return begin + (k - anchor_) * w;
                    }
                    mask &= mask - 1;
                }
            }
        }
#endif
        for (; q < n; ++q) {
            char16_t u = unitAt(begin, q);
            if (std::find(anchorUnits_, anchorUnits_ + kMostAnchorUnits, u) !=
                    anchorUnits_ + kMostAnchorUnits &&
                tryAt(q)) {
                return begin + (q - anchor_) * w;
            }
        }
        return nullptr;
    }
    for (size_t start = 0; start + m <= n; ++start) {
        if (matchesAt(begin, start)) {
            return begin + start * w;
        }
    }
    return nullptr;
}

const uint8_t* TextSearcher::findBackward(const uint8_t* begin, const uint8_t* end) const {
    size_t w = unitSize();
    size_t m = folded_.size();
    if (m == 0 || end <= begin || static_cast<size_t>(end - begin) / w < m) {
        return nullptr;
    }
    size_t n = static_cast<size_t>(end - begin) / w;
    auto tryAt = [&](size_t q) -> bool {
        if (q < anchor_) {
            return false;
        }
        size_t start = q - anchor_;
        return start + m <= n && matchesAt(begin, start);
    };
    // Units [0, q) are still to be looked at, from the end.
    size_t q = n;
    if (!anyAnchor_) {
#if defined(__SSE2__)
        __m128i units[kMostAnchorUnits];
        for (size_t k = 0; k < kMostAnchorUnits; ++k) {
            units[k] = wide_ ? _mm_set1_epi16(static_cast<short>(anchorUnits_[k]))
                             : _mm_set1_epi8(static_cast<char>(anchorUnits_[k]));
        }
        size_t perBlock = 16 / w;
        for (; q >= 4 * perBlock && q >= anchor_; q -= 4 * perBlock) {
            size_t first = q - 4 * perBlock;
            const uint8_t* p = begin + first * w;
            unsigned any = anchorMask(p, units, wide_) | anchorMask(p + 16, units, wide_) |
                           anchorMask(p + 32, units, wide_) | anchorMask(p + 48, units, wide_);
            if (any == 0) {
                continue;
            }
            for (size_t b = 4; b-- > 0;) {
                unsigned mask = anchorMask(p + 16 * b, units, wide_);
                while (mask != 0) {
                    int top = 31 - std::countl_zero(mask);
                    size_t k = first + b * perBlock + static_cast<size_t>(top) / w;
                    if (tryAt(k)) {
                        return begin + (k - anchor_) * w;
                    }
                    mask &= ~(1u << top);
                }
            }
        }
#endif
        while (q-- > 0) {
            char16_t u = unitAt(begin, q);
            if (std::find(anchorUnits_, anchorUnits_ + kMostAnchorUnits, u) !=
                    anchorUnits_ + kMostAnchorUnits &&
                tryAt(q)) {
                return begin + (q - anchor_) * w;
            }
        }
        return nullptr;
    }
    for (size_t start = n - m + 1; start-- > 0;) {
        if (matchesAt(begin, start)) {
            return begin + start * w;
        }
    }
    return nullptr;
}
