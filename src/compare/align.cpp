#include "compare/align.h"

#include <cstring>

#include "compare/align_index.h"
#include "compare/equality.h"
#include "settings/settings_block.h"

const uint8_t emptyText[2] = {0, 0};

// The searches give exactly the result of trying every candidate in the
// window in turn, but score only the candidates that can score: a candidate
// start scores only where some line of the block meets an equal line at the
// same offset, and equal lines have equal marks (and classes). Every other
// candidate scores 0, and a score of 0 never displaces the first candidate
// of the first search, which is where the searches start.

namespace {

// The two tables, their index and the parameters of one alignment.
struct AlignInput {
    const LineRecord* left;
    const LineRecord* right;
    uint32_t leftCount;
    uint32_t rightCount;
    const uint8_t* leftMark;
    const uint8_t* rightMark;
    Occurrences occurrences;
    LineTestOptions options;
    bool plain;  // neither folding nor compression
    bool hexMode;
    AlignParameters parameters;
};

// The line test on two lines whose marks agree. Without folding and
// compression it is a comparison of the stored units.
inline bool confirmEqual(const AlignInput& in, const LineRecord& a, const LineRecord& b) {
    if (in.plain) {
        return a.length == b.length &&
               std::memcmp(a.text, b.text, size_t{a.length} * (in.options.wide ? 2 : 1)) == 0;
    }
    return linesEqualWith(in.options, a, b) != 0;
}

inline bool equalAt(const AlignInput& in, uint32_t l, uint32_t r) {
    return in.leftMark[l] == in.rightMark[r] && confirmEqual(in, in.left[l], in.right[r]);
}

// The number of t below blockSize with left line l + t equal to right line
// r + t, stopping where either table ends.
uint32_t score(const AlignInput& in, uint32_t l, uint32_t r) {
    uint32_t s = 0;
    for (uint32_t t = 0; t < in.parameters.blockSize; ++t) {
        if (uint64_t{l} + t >= in.leftCount || uint64_t{r} + t >= in.rightCount) {
            break;
        }
        s += equalAt(in, l + t, r + t) ? 1 : 0;
    }
    return s;
}

// True when some line of the block of blockSize lines from `start` (cut at the
// table's end) occurs in the other file. When none does, every candidate of a
// search with this block fixed scores 0.
bool blockMayScore(const uint8_t* marks, uint32_t count, uint32_t start, uint32_t blockSize,
                   uint8_t onlyMark) {
    uint64_t end = uint64_t{start} + blockSize;
    if (end > count) {
        end = count;
    }
    for (uint64_t k = start; k < end; ++k) {
        if (marks[k] != onlyMark) {
            return true;
        }
    }
    return false;
}

// The state of one resynchronisation: the best score so far and where it
// puts the two indices.
struct SearchResult {
    int64_t best;
    uint32_t bestL;
    uint32_t bestR;
};

// First search, candidate r (in increasing order): the earliest candidate
// with the highest score wins. False when the search ends (a full block).
bool takeRight(const AlignInput& in, SearchResult& result, uint32_t r, uint32_t s) {
    if (s > result.best) {
        result.best = s;
        result.bestR = r;
        return s != in.parameters.blockSize;
    }
    return true;
}

// Second search, candidate l (in increasing order): a higher score, or an
// equal score with a strictly shorter skip than the result so far, is taken.
bool takeLeft(const AlignInput& in, SearchResult& result, uint32_t li, uint32_t ri, uint32_t l,
              uint32_t s) {
    int64_t s64 = s;
    if (s64 > result.best || (s64 == result.best && l - li < result.bestR - ri)) {
        result.best = s;
        result.bestL = l;
        result.bestR = ri;
        return s != in.parameters.blockSize;
    }
    return true;
}

// One side of a search: the block is fixed on one file at `fixedStart`; the
// candidates are start positions on the other, moving, file.
struct SearchSide {
    const LineRecord* fixedLines;
    const uint8_t* fixedMarks;
    uint32_t fixedCount;
    uint32_t fixedStart;
    const LineRecord* movingLines;
    const uint8_t* movingMarks;
    uint32_t movingCount;
    bool fixedIsLeft;
};

// --- Scanning the marks (the windows of 200 and 2400 lines) -------------
//
// Candidates are scored a chunk at a time: for each line of the fixed block
// the lines with the same mark are found in the chunk's range of the moving
// file and confirmed by the line test, each confirmed pair adding 1 to its
// candidate's score. Chunks start small, so that a block found near the start
// costs little, and grow for wide windows.
constexpr uint32_t kFirstChunk = 32;
constexpr uint32_t kLargestChunk = 1024;

// scores[c] = score of candidate first + c, for c < size.
void scoreChunk(const AlignInput& in, const SearchSide& side, uint32_t first, uint32_t size,
                uint32_t* scores) {
    std::memset(scores, 0, size * sizeof(uint32_t));
    uint8_t onlyMark = side.fixedIsLeft ? kOnlyLeft : kOnlyRight;
    for (uint32_t t = 0; t < in.parameters.blockSize; ++t) {
        if (uint64_t{side.fixedStart} + t >= side.fixedCount) {
            break;
        }
        uint32_t fixed = side.fixedStart + t;
        uint8_t mark = side.fixedMarks[fixed];
        if (mark == onlyMark) {
            continue;
        }
        // Lines first + t ... first + size - 1 + t of the moving file, cut at
        // its end.
        uint64_t from = uint64_t{first} + t;
        uint64_t to = from + size < side.movingCount ? from + size : side.movingCount;
        const uint8_t* base = side.movingMarks;
        const uint8_t* p = base + from;
        const uint8_t* end = base + to;
        while (p < end) {
            p = static_cast<const uint8_t*>(std::memchr(p, mark, static_cast<size_t>(end - p)));
            if (p == nullptr) {
                break;
            }
            uint32_t moving = static_cast<uint32_t>(p - base);
            const LineRecord& a =
                side.fixedIsLeft ? side.fixedLines[fixed] : side.movingLines[moving];
            const LineRecord& b =
                side.fixedIsLeft ? side.movingLines[moving] : side.fixedLines[fixed];
            if (confirmEqual(in, a, b)) {
                ++scores[moving - t - first];
            }
            ++p;
        }
    }
}

// Offers the candidates of [first, end) with their scores to `take`, in
// increasing order, until it declines.
template <typename Take>
void scanCandidates(const AlignInput& in, const SearchSide& side, uint64_t first, uint64_t end,
                    Take take) {
    uint32_t scores[kLargestChunk];
    uint32_t chunk = kFirstChunk;
    for (; first < end; first += chunk, chunk = chunk < kLargestChunk ? 2 * chunk : chunk) {
        uint32_t size = static_cast<uint32_t>(end - first < chunk ? end - first : chunk);
        scoreChunk(in, side, static_cast<uint32_t>(first), size, scores);
        for (uint32_t c = 0; c < size; ++c) {
            if (!take(static_cast<uint32_t>(first + c), scores[c])) {
                return;
            }
        }
    }
}

// --- Following the occurrences (the unlimited window) --------------------
//
// For each line of the fixed block, its class's occurrences in the moving
// file give the candidates where that line meets an equal one; the streams of
// all lines of the block are merged in increasing order of candidate.

struct FollowSide {
    const uint32_t* fixedClass;
    const uint32_t* movingNext;
    uint32_t* movingFirst;  // per class; moved on past lines passed for good
};

template <typename Take>
void followCandidates(const AlignInput& in, const SearchSide& side, const FollowSide& follow,
                      uint64_t first, uint64_t end, Take take) {
    // stream[t]: the next line of the moving file with the class of fixed
    // line fixedStart + t, at fixedStart + t's offset from a candidate.
    uint32_t stream[kLargestFollowedBlock];
    uint32_t streams = in.parameters.blockSize;
    if (uint64_t{side.fixedStart} + streams > side.fixedCount) {
        streams = side.fixedCount - side.fixedStart;
    }
    for (uint32_t t = 0; t < streams; ++t) {
        uint32_t c = follow.fixedClass[side.fixedStart + t];
        if (c == kNone) {
            stream[t] = kNone;
            continue;
        }
        // Lines before `first` are behind the alignment for good.
        uint32_t& head = follow.movingFirst[c];
        while (head != kNone && head < first) {
            head = follow.movingNext[head];
        }
        uint32_t p = head;
        while (p != kNone && p < first + t) {
            p = follow.movingNext[p];
        }
        stream[t] = p;
    }
    for (;;) {
        uint64_t candidate = end;
        for (uint32_t t = 0; t < streams; ++t) {
            if (stream[t] != kNone && stream[t] - t < candidate) {
                candidate = stream[t] - t;
            }
        }
        if (candidate >= end) {
            return;
        }
        for (uint32_t t = 0; t < streams; ++t) {
            if (stream[t] != kNone && stream[t] - t == candidate) {
                stream[t] = follow.movingNext[stream[t]];
            }
        }
        uint32_t c = static_cast<uint32_t>(candidate);
        uint32_t s =
            side.fixedIsLeft ? score(in, side.fixedStart, c) : score(in, c, side.fixedStart);
        if (!take(c, s)) {
            return;
        }
    }
}

// --- The two searches ------------------------------------------------------

template <typename Take>
void searchCandidates(const AlignInput& in, const SearchSide& side, uint64_t first, uint64_t end,
                      Take take) {
    if (!in.parameters.followOccurrences) {
        scanCandidates(in, side, first, end, take);
        return;
    }
    const Occurrences& o = in.occurrences;
    FollowSide follow = side.fixedIsLeft ? FollowSide{o.leftClass, o.rightNext, o.rightFirst}
                                         : FollowSide{o.rightClass, o.leftNext, o.leftFirst};
    followCandidates(in, side, follow, first, end, take);
}

// Skipping right lines: the candidates ri, ri + 1, ... within the window.
void searchRight(const AlignInput& in, uint32_t li, uint32_t ri, SearchResult& result) {
    result.best = 0;  // the first candidate, ri, is taken whatever its score
    result.bestL = li;
    result.bestR = ri;
    if (!blockMayScore(in.leftMark, in.leftCount, li, in.parameters.blockSize, kOnlyLeft)) {
        return;
    }
    uint64_t end = uint64_t{ri} + in.parameters.syncWindow;
    if (end > in.rightCount) {
        end = in.rightCount;
    }
    SearchSide side{in.left,  in.leftMark,  in.leftCount,  li,
                    in.right, in.rightMark, in.rightCount, true};
    searchCandidates(in, side, ri, end,
                     [&](uint32_t r, uint32_t s) { return takeRight(in, result, r, s); });
}

// Skipping left lines: the candidates li, li + 1, ... within the window;
// after a full block in the first search, only skips no longer than its.
void searchLeft(const AlignInput& in, uint32_t li, uint32_t ri, SearchResult& result) {
    if (!blockMayScore(in.rightMark, in.rightCount, ri, in.parameters.blockSize, kOnlyRight)) {
        return;
    }
    uint64_t end = uint64_t{li} + in.parameters.syncWindow;
    if (end > in.leftCount) {
        end = in.leftCount;
    }
    if (result.best == in.parameters.blockSize) {
        uint64_t last = uint64_t{li} + (result.bestR - ri);
        if (last + 1 < end) {
            end = last + 1;
        }
    }
    SearchSide side{in.right, in.rightMark, in.rightCount, ri,
                    in.left,  in.leftMark,  in.leftCount,  false};
    searchCandidates(in, side, li, end,
                     [&](uint32_t l, uint32_t s) { return takeLeft(in, result, li, ri, l, s); });
}

// Moves li and ri to where the next pair is to be made and returns that
// pair's match.
int findResync(const AlignInput& in, uint32_t& li, uint32_t& ri) {
    if (li >= in.leftCount) {
        ri = in.rightCount;
        return 0;
    }
    if (ri >= in.rightCount) {
        li = in.leftCount;
        return 0;
    }
    bool equal = equalAt(in, li, ri);
    if (in.hexMode || equal) {
        return equal ? 1 : 0;
    }
    SearchResult result;
    searchRight(in, li, ri, result);
    searchLeft(in, li, ri, result);
    li = result.bestL;
    ri = result.bestR;
    return equalAt(in, li, ri) ? 1 : 0;
}

void setLeft(AlignedRow& row, const LineRecord& line) {
    row.leftText = line.text;
    row.leftLength = line.length;
    row.leftLineNumber = line.lineNumber;
}

void setRight(AlignedRow& row, const LineRecord& line) {
    row.rightText = line.text;
    row.rightLength = line.length;
    row.rightLineNumber = line.lineNumber;
}

AlignedRow emptyRow() {
    return AlignedRow{emptyText, 0, 0, emptyText, 0, 0, 0};
}

}  // namespace

uint32_t fillRows(const LineRecord* left, const LineRecord* right, LineIndex& index,
                  AlignedRow* rows) {
    AlignInput in;
    in.left = left;
    in.right = right;
    in.leftCount = index.leftCount;
    in.rightCount = index.rightCount;
    in.leftMark = index.marks.get();
    in.rightMark = index.marks.get() + index.leftCount;
    in.options = currentLineTestOptions();
    in.plain = !in.options.fold && !in.options.compress;
    in.hexMode = settings.hexMode == 1;
    in.parameters = currentAlignParameters();
    in.occurrences = Occurrences{};
    if (!index.occurrences) {
        in.parameters.followOccurrences = false;  // made under other settings
    } else {
        in.occurrences = occurrencesOf(index);
    }

    uint32_t n = 0;
    uint32_t li = 0;
    uint32_t ri = 0;
    while (li < in.leftCount || ri < in.rightCount) {
        uint32_t li0 = li;
        uint32_t ri0 = ri;
        int match = findResync(in, li, ri);
        for (uint32_t k = li0; k < li; ++k) {
            rows[n] = emptyRow();
            setLeft(rows[n++], left[k]);
        }
        for (uint32_t k = ri0; k < ri; ++k) {
            rows[n] = emptyRow();
            setRight(rows[n++], right[k]);
        }
        if (li < in.leftCount && ri < in.rightCount) {
            rows[n] = emptyRow();
            setLeft(rows[n], left[li++]);
            setRight(rows[n], right[ri++]);
            rows[n++].match = match;
        }
    }
    std::memset(&rows[n], 0, sizeof(AlignedRow));
    return n;
}

Table<AlignedRow> alignLines(const LineRecord* left, const LineRecord* right, uint32_t& rowCount) {
    rowCount = 0;
    Table<AlignedRow> rows = allocateRows(left, right);
    LineIndex index;
    if (!rows || !indexLines(left, right, rows.get(), index)) {
        return Table<AlignedRow>();
    }
    rowCount = fillRows(left, right, index, rows.get());
    return rows;
}
