#include "compare/align.h"

#include <cstring>

#include "compare/equality.h"
#include "settings/settings_block.h"

const uint8_t emptyText[2] = {0, 0};

namespace {

// Marks: a left line whose text the right file lacks is marked kOnlyLeft, a
// right line whose text the left file lacks kOnlyRight; every other line gets
// a value from kFirstShared up, taken from its hash. Equal marks are therefore
// necessary for equal lines, and a line marked "only" can never score.
constexpr uint8_t kOnlyLeft = 0;
constexpr uint8_t kOnlyRight = 1;
constexpr uint8_t kFirstShared = 2;

// Sides recorded in a slot of the hash set.
constexpr uint32_t kInLeft = 1;
constexpr uint32_t kInRight = 2;
constexpr uint32_t kSideBits = 3;

// The set of line hashes of both files is indexed by 32-bit values and sized
// at one and a half times the number of lines; larger inputs (billions of
// lines) could not be held in memory anyway and are refused as such.
constexpr uint64_t kMaxIndexedLines = 0xA0000000u;

inline uint32_t shortHash(uint64_t h) {
    return static_cast<uint32_t>(h ^ (h >> 32));
}

// Open addressing with linear probing over 32-bit slots: the hash with its
// two low bits replaced by the sides it occurs in; 0 is a free slot. Hashes
// that differ only in those two bits share a slot, which can make a line look
// shared when it is not; that costs a search, never a row.
struct HashSet {
    uint32_t* slots;
    uint64_t capacity;

    uint64_t home(uint32_t key) const { return (uint64_t{key} * capacity) >> 32; }

    // Records the side and returns the slot's index.
    uint64_t insert(uint32_t hash, uint32_t side) {
        uint32_t key = hash & ~kSideBits;
        uint64_t k = home(key);
        while (slots[k] != 0 && (slots[k] & ~kSideBits) != key) {
            k = k + 1 == capacity ? 0 : k + 1;
        }
        slots[k] |= key | side;
        return k;
    }
};

uint8_t sharedMark(uint32_t hash) {
    return static_cast<uint8_t>(kFirstShared + hash % (256 - kFirstShared));
}

// Hashes are entered into the set, and replaced by their slots' indices, a
// little ahead of the line being handled: the set is far larger than the
// caches.
constexpr uint32_t kFetchAhead = 16;

void insertHashes(HashSet& set, uint32_t* hashes, uint32_t count, uint32_t side) {
    for (uint32_t k = 0; k < count; ++k) {
        if (k + kFetchAhead < count) {
            __builtin_prefetch(&set.slots[set.home(hashes[k + kFetchAhead] & ~kSideBits)]);
        }
        hashes[k] = static_cast<uint32_t>(set.insert(hashes[k], side));
    }
}

// A line whose slot lacks the other side occurs nowhere in the other file.
void markOnly(const HashSet& set, const uint32_t* slotIndices, uint32_t count, uint32_t otherSide,
              uint8_t onlyMark, uint8_t* marks) {
    for (uint32_t k = 0; k < count; ++k) {
        if (k + kFetchAhead < count) {
            __builtin_prefetch(&set.slots[slotIndices[k + kFetchAhead]]);
        }
        if ((set.slots[slotIndices[k]] & otherSide) == 0) {
            marks[k] = onlyMark;
        }
    }
}

}  // namespace

Table<AlignedRow> allocateRows(const LineRecord* left, const LineRecord* right) {
    if (left == nullptr || right == nullptr) {
        return Table<AlignedRow>();
    }
    return allocateRecords<AlignedRow>(uint64_t{countRecords(left)} + countRecords(right) + 1);
}

bool markLines(const LineRecord* left, const LineRecord* right, AlignedRow* rows,
               LineMarks& marks) {
    marks = LineMarks();
    if (left == nullptr || right == nullptr || rows == nullptr) {
        return false;
    }
    uint32_t leftCount = countRecords(left);
    uint32_t rightCount = countRecords(right);
    uint64_t total = uint64_t{leftCount} + rightCount;
    if (total > kMaxIndexedLines) {
        return false;
    }
    Table<uint8_t> bytes = allocateRecords<uint8_t>(total);
    if (!bytes) {
        return false;
    }
    // The scratch space: one hash per line (left lines first), then the set.
    // It needs 10 bytes per line, the row table has 40.
    uint32_t* hashes = reinterpret_cast<uint32_t*>(static_cast<void*>(rows));
    uint64_t capacity = total + total / 2 + 1;
    HashSet set{hashes + total, capacity};
    std::memset(set.slots, 0, capacity * sizeof(uint32_t));

    LineTestOptions options = currentLineTestOptions();
    for (uint32_t k = 0; k < leftCount; ++k) {
        hashes[k] = shortHash(lineHash(options, left[k]));
    }
    for (uint32_t k = 0; k < rightCount; ++k) {
        hashes[leftCount + k] = shortHash(lineHash(options, right[k]));
    }
    for (uint64_t k = 0; k < total; ++k) {
        bytes[k] = sharedMark(hashes[k]);
    }
    insertHashes(set, hashes, leftCount, kInLeft);
    insertHashes(set, hashes + leftCount, rightCount, kInRight);
    markOnly(set, hashes, leftCount, kInRight, kOnlyLeft, bytes.get());
    markOnly(set, hashes + leftCount, rightCount, kInLeft, kOnlyRight, bytes.get() + leftCount);

    marks.bytes = std::move(bytes);
    marks.leftCount = leftCount;
    marks.rightCount = rightCount;
    return true;
}

namespace {

// The two tables, their marks and the parameters of one alignment.
struct AlignInput {
    const LineRecord* left;
    const LineRecord* right;
    uint32_t leftCount;
    uint32_t rightCount;
    const uint8_t* leftMark;
    const uint8_t* rightMark;
    LineTestOptions options;
    bool plain;  // neither folding nor compression
    bool hexMode;
    uint32_t blockSize;
    uint64_t syncWindow;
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

// True when some line of the block of blockSize lines from `start` (cut at the
// table's end) occurs in the other file. When none does, every score of a
// search with this block fixed is 0.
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

// Candidates are scored a chunk at a time: for each line of the fixed block,
// the lines with the same mark are found in the candidates' range of the
// other file and confirmed by the line test, each confirmed pair adding 1 to
// its candidate's score. Chunks start small, so a block found near the start
// costs little, and grow for wide windows.
constexpr uint32_t kFirstChunk = 32;
constexpr uint32_t kLargestChunk = 1024;

// One side of a search: the block is fixed on one file at `fixedStart`, the
// candidates are start positions on the other file.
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

// scores[c] = score of candidate first + c, for c < size.
void scoreChunk(const AlignInput& in, const SearchSide& side, uint32_t first, uint32_t size,
                uint32_t* scores) {
    std::memset(scores, 0, size * sizeof(uint32_t));
    uint8_t onlyMark = side.fixedIsLeft ? kOnlyLeft : kOnlyRight;
    for (uint32_t t = 0; t < in.blockSize; ++t) {
        if (uint64_t{side.fixedStart} + t >= side.fixedCount) {
            break;
        }
        uint32_t fixed = side.fixedStart + t;
        uint8_t mark = side.fixedMarks[fixed];
        if (mark == onlyMark) {
            continue;
        }
        // Lines first + t ... first + size - 1 + t of the moving file, cut at its end.
        uint64_t from = uint64_t{first} + t;
        uint64_t to = from + size;
        if (to > side.movingCount) {
            to = side.movingCount;
        }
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

struct SearchResult {
    int64_t best;
    uint32_t bestL;
    uint32_t bestR;
};

// Skipping right lines: the candidates ri, ri + 1, ... within the window.
// The earliest candidate with the highest score wins; a full block ends the
// search.
void searchRight(const AlignInput& in, uint32_t li, uint32_t ri, SearchResult& result) {
    result.best = -1;
    result.bestL = li;
    result.bestR = ri;
    uint64_t end = uint64_t{ri} + in.syncWindow;
    if (end > in.rightCount) {
        end = in.rightCount;
    }
    if (!blockMayScore(in.leftMark, in.leftCount, li, in.blockSize, kOnlyLeft)) {
        result.best = 0;  // every candidate scores 0; the first one stays
        return;
    }
    SearchSide side{in.left,  in.leftMark,  in.leftCount,  li,
                    in.right, in.rightMark, in.rightCount, true};
    uint32_t scores[kLargestChunk];
    uint32_t chunk = kFirstChunk;
    for (uint64_t first = ri; first < end;
         first += chunk, chunk = chunk < kLargestChunk ? 2 * chunk : chunk) {
        uint32_t size = static_cast<uint32_t>(end - first < chunk ? end - first : chunk);
        scoreChunk(in, side, static_cast<uint32_t>(first), size, scores);
        for (uint32_t c = 0; c < size; ++c) {
            if (scores[c] > result.best) {
                result.best = scores[c];
                result.bestR = static_cast<uint32_t>(first + c);
                if (scores[c] == in.blockSize) {
                    return;
                }
            }
        }
    }
}

// Skipping left lines: the candidates li, li + 1, ... within the window. A
// candidate replaces the first search's result only with a higher score, or
// with an equal score and a strictly shorter skip; after a full block in the
// first search no longer skip is tried.
void searchLeft(const AlignInput& in, uint32_t li, uint32_t ri, SearchResult& result) {
    uint64_t end = uint64_t{li} + in.syncWindow;
    if (end > in.leftCount) {
        end = in.leftCount;
    }
    if (result.best == in.blockSize) {
        uint64_t last = uint64_t{li} + (result.bestR - ri);
        if (last + 1 < end) {
            end = last + 1;
        }
    }
    // With a fixed block that occurs nowhere in the left file every score is
    // 0, and 0 never displaces the first search's result: its best is at
    // least 0, and when it is 0 the skip is already 0.
    if (!blockMayScore(in.rightMark, in.rightCount, ri, in.blockSize, kOnlyRight)) {
        return;
    }
    SearchSide side{in.right, in.rightMark, in.rightCount, ri,
                    in.left,  in.leftMark,  in.leftCount,  false};
    uint32_t scores[kLargestChunk];
    uint32_t chunk = kFirstChunk;
    for (uint64_t first = li; first < end;
         first += chunk, chunk = chunk < kLargestChunk ? 2 * chunk : chunk) {
        uint32_t size = static_cast<uint32_t>(end - first < chunk ? end - first : chunk);
        scoreChunk(in, side, static_cast<uint32_t>(first), size, scores);
        for (uint32_t c = 0; c < size; ++c) {
            uint32_t l = static_cast<uint32_t>(first + c);
            int64_t s = scores[c];
            if (s > result.best || (s == result.best && l - li < result.bestR - ri)) {
                result.best = s;
                result.bestL = l;
                result.bestR = ri;
                if (scores[c] == in.blockSize) {
                    return;
                }
            }
        }
    }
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

uint32_t fillRows(const LineRecord* left, const LineRecord* right, const LineMarks& marks,
                  AlignedRow* rows) {
    AlignInput in;
    in.left = left;
    in.right = right;
    in.leftCount = marks.leftCount;
    in.rightCount = marks.rightCount;
    in.leftMark = marks.bytes.get();
    in.rightMark = marks.bytes.get() + marks.leftCount;
    in.options = currentLineTestOptions();
    in.plain = !in.options.fold && !in.options.compress;
    in.hexMode = settings.hexMode == 1;
    in.blockSize = settings.matchBlockSize > 0 ? static_cast<uint32_t>(settings.matchBlockSize) : 4;
    in.syncWindow = 200;
    if (settings.wideSyncScan) {
        in.syncWindow = settings.unlimitedSyncScan ? 0x7FFFFFFFu : 2400u;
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
    LineMarks marks;
    if (!rows || !markLines(left, right, rows.get(), marks)) {
        return Table<AlignedRow>();
    }
    rowCount = fillRows(left, right, marks, rows.get());
    return rows;
}
