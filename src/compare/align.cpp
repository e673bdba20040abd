#include "compare/align.h"

#include <cstring>

#include "compare/align_accurate.h"
#include "compare/align_index.h"
#include "compare/equality.h"
#include "compare/record_traits.h"
#include "compare/row_writer.h"
#include "compare/same_bytes.h"
#include "platform/system/threads.h"

// The searches give exactly the result of trying every candidate in the
// window in turn, but score only the candidates that can score: a candidate
// start scores only where some line of the block meets an equal line at the
// same offset, and equal lines have equal marks (and classes). Every other
// candidate scores 0, and a score of 0 never displaces the first candidate
// of the first search, which is where the searches start. A search also ends
// as soon as no candidate left could change its result: once it has a full
// block, or the highest score that the block's lines found in the other file
// can reach.

namespace {

// The two tables, their index and the parameters of one alignment.
struct AlignInput {
    Lines left;
    Lines right;
    uint32_t leftCount;
    uint32_t rightCount;
    const uint8_t* leftMark;
    const uint8_t* rightMark;
    Occurrences occurrences;
    uint32_t leftMarkCount[256];  // how many lines of each file have each mark
    uint32_t rightMarkCount[256];
    LineTestOptions options;
    bool plain;  // neither folding nor compression
    bool hexMode;
    AlignParameters parameters;
};

// The line test on two lines whose marks agree. Without folding and
// compression it is a comparison of the stored units.
inline bool confirmEqual(const AlignInput& in, const LineRecord& a, const LineRecord& b) {
    // Lines of the same units are equal under every option, and most lines
    // whose marks agree are such lines: the line test is run on the others.
    if (a.length == b.length &&
        sameBytes(a.text, b.text, size_t{a.length} * (in.options.wide ? 2 : 1))) {
        return true;
    }
    return !in.plain && linesEqualWith(in.options, a, b) != 0;
}

// Hex records, which are paired by position, have no marks.
inline bool equalAt(const AlignInput& in, uint32_t l, uint32_t r) {
    return (in.leftMark == nullptr || in.leftMark[l] == in.rightMark[r]) &&
           confirmEqual(in, in.left[l], in.right[r]);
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

// The highest score a search with the block of blockSize lines from `start`
// fixed can reach: the number of the block's lines (cut at the table's end)
// whose text occurs in the other file at all.
uint32_t reachableScore(const uint8_t* marks, uint32_t count, uint32_t start, uint32_t blockSize,
                        uint8_t onlyMark) {
    uint64_t end = uint64_t{start} + blockSize;
    if (end > count) {
        end = count;
    }
    uint32_t reach = 0;
    for (uint64_t k = start; k < end; ++k) {
        reach += marks[k] != onlyMark ? 1 : 0;
    }
    return reach;
}

// The state of one resynchronisation: the best score so far and where it
// puts the two indices.
struct SearchResult {
    int64_t best;
    uint32_t bestL;
    uint32_t bestR;
};

// First search, candidate r (in increasing order): the earliest candidate
// with the highest score wins. False when the search is over: a full block,
// or the highest score the block can reach.
bool takeRight(SearchResult& result, uint32_t reach, uint32_t r, uint32_t s) {
    if (s > result.best) {
        result.best = s;
        result.bestR = r;
        return s < reach;
    }
    return true;
}

// Second search, candidate l (in increasing order): a higher score, or an
// equal score with a strictly shorter skip than the result so far, is taken.
// False when the search is over.
bool takeLeft(SearchResult& result, uint32_t reach, uint32_t li, uint32_t ri, uint32_t l,
              uint32_t s) {
    int64_t s64 = s;
    if (s64 > result.best || (s64 == result.best && l - li < result.bestR - ri)) {
        result.best = s;
        result.bestL = l;
        result.bestR = ri;
        return s < reach;
    }
    return true;
}

// One side of a search: the block is fixed on one file at `fixedStart`; the
// candidates are start positions on the other, moving, file.
struct SearchSide {
    const Lines* fixedLines;
    const uint8_t* fixedMarks;
    uint32_t fixedCount;
    uint32_t fixedStart;
    const Lines* movingLines;
    const uint8_t* movingMarks;
    uint32_t movingCount;
    bool fixedIsLeft;
};

// --- Scoring by chunks (blocks larger than the streams allow) -------------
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
            LineRecord a =
                side.fixedIsLeft ? (*side.fixedLines)[fixed] : (*side.movingLines)[moving];
            LineRecord b =
                side.fixedIsLeft ? (*side.movingLines)[moving] : (*side.fixedLines)[fixed];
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

// --- Streams of candidates --------------------------------------------------
//
// For the line at offset t of the fixed block, the lines of the moving file
// that can equal it give candidates (their positions minus t) in increasing
// order: a stream. They are followed through the occurrence chains in the
// unlimited window and found by scanning the marks otherwise.
//
// A candidate's score counts the streams it lies on whose lines really are
// equal to the fixed ones, so a candidate that can reach a score of `need`
// lies on at least `need` of the block's S streams, and so on at least one
// of any S - need + 1 of them. The search walks only that many streams, the
// rarest, and scores each of their candidates in full; as the score needed
// rises it walks fewer.

struct FollowSide {
    const uint32_t* fixedClass;
    const uint32_t* movingNext;
    uint32_t* movingFirst;            // per class; moved on past lines passed for good
    const uint32_t* movingClassSize;  // per class: its lines in the moving file
};

struct Stream {
    uint32_t t;
    uint32_t position;   // in the moving file; kNone when no candidate is left
    uint32_t frequency;  // how many lines of the moving file it may meet
    uint8_t mark;
    uint32_t lineClass;
};

struct StreamWalk {
    const AlignInput& in;
    const SearchSide& side;
    const FollowSide* follow;  // null: scan the marks
    uint64_t end;              // candidates lie below this

    uint64_t limit(uint32_t t) const {
        return end + t < side.movingCount ? end + t : side.movingCount;
    }

    void scanFrom(Stream& stream, uint64_t from) const {
        uint64_t to = limit(stream.t);
        const void* found =
            from < to ? std::memchr(side.movingMarks + from, stream.mark, to - from) : nullptr;
        stream.position =
            found == nullptr
                ? kNone
                : static_cast<uint32_t>(static_cast<const uint8_t*>(found) - side.movingMarks);
    }

    // The stream's first line at or after first + t. Chain heads before
    // `passed` are moved on for good: the alignment never comes back.
    void start(Stream& stream, uint64_t passed, uint64_t first) const {
        if (follow == nullptr) {
            scanFrom(stream, first + stream.t);
            return;
        }
        uint32_t& head = follow->movingFirst[stream.lineClass];
        while (head != kNone && head < passed) {
            head = follow->movingNext[head];
        }
        uint32_t p = head;
        while (p != kNone && p < first + stream.t) {
            p = follow->movingNext[p];
        }
        stream.position = p != kNone && p < limit(stream.t) ? p : kNone;
    }

    void advance(Stream& stream) const {
        if (follow == nullptr) {
            scanFrom(stream, uint64_t{stream.position} + 1);
            return;
        }
        uint32_t p = follow->movingNext[stream.position];
        stream.position = p != kNone && p < limit(stream.t) ? p : kNone;
    }
};

// One stream for each line of the fixed block that the moving file may hold,
// each at its first candidate; returns how many.
uint32_t openStreams(const StreamWalk& walk, uint64_t passed, uint64_t first, Stream* streams) {
    const AlignInput& in = walk.in;
    const SearchSide& side = walk.side;
    const FollowSide* follow = walk.follow;
    const uint32_t* markFrequency = side.fixedIsLeft ? in.rightMarkCount : in.leftMarkCount;
    uint8_t onlyMark = side.fixedIsLeft ? kOnlyLeft : kOnlyRight;
    uint32_t count = 0;
    for (uint32_t t = 0; t < in.parameters.blockSize; ++t) {
        uint64_t fixed = uint64_t{side.fixedStart} + t;
        if (fixed >= side.fixedCount) {
            break;
        }
        if (side.fixedMarks[fixed] == onlyMark) {
            continue;
        }
        Stream& stream = streams[count++];
        stream.t = t;
        stream.mark = side.fixedMarks[fixed];
        stream.lineClass = follow != nullptr ? follow->fixedClass[fixed] : kNone;
        walk.start(stream, passed, first);
        if (stream.position == kNone) {
            stream.frequency = 0;
        } else if (follow != nullptr) {
            stream.frequency = follow->movingClassSize[stream.lineClass];
        } else {
            stream.frequency = markFrequency[stream.mark];
        }
    }
    return count;
}

// Rarest first (a stream with nothing left first of all).
void sortRarestFirst(Stream* streams, uint32_t count) {
    for (uint32_t k = 1; k < count; ++k) {
        for (uint32_t j = k; j > 0 && streams[j].frequency < streams[j - 1].frequency; --j) {
            Stream swapped = streams[j];
            streams[j] = streams[j - 1];
            streams[j - 1] = swapped;
        }
    }
}

// The lowest candidate of the first `walked` streams; `end` when none is left.
uint64_t lowestCandidate(const Stream* streams, uint32_t walked, uint64_t end) {
    uint64_t candidate = end;
    for (uint32_t k = 0; k < walked; ++k) {
        const Stream& stream = streams[k];
        if (stream.position != kNone && stream.position - stream.t < candidate) {
            candidate = stream.position - stream.t;
        }
    }
    return candidate;
}

// The next candidate worth scoring: the walk narrows to the count - need + 1
// rarest streams as the score needed rises. `end` when no candidate is left
// or none can reach the score.
template <typename NeedAt>
uint64_t nextCandidate(const Stream* streams, uint32_t count, uint32_t& walked, uint64_t end,
                       NeedAt needAt) {
    for (;;) {
        uint64_t candidate = lowestCandidate(streams, walked, end);
        if (candidate >= end) {
            return end;
        }
        uint32_t need = needAt(candidate);
        if (need > count) {
            return end;
        }
        if (count - need + 1 >= walked) {
            return candidate;
        }
        walked = count - need + 1;
    }
}

// Offers the candidates of [first, end) that can reach the score needAt(c)
// says a candidate c needs (at least 1, never falling) to `take` in
// increasing order, with their scores, until it declines.
template <typename Take, typename NeedAt>
void streamCandidates(const AlignInput& in, const SearchSide& side, const FollowSide* follow,
                      uint64_t passed, uint64_t first, uint64_t end, Take take, NeedAt needAt) {
    StreamWalk walk{in, side, follow, end};
    Stream streams[kLargestStreamedBlock];
    uint32_t count = openStreams(walk, passed, first, streams);
    sortRarestFirst(streams, count);
    uint32_t walked = count;
    for (;;) {
        uint64_t candidate = nextCandidate(streams, count, walked, end, needAt);
        if (candidate >= end) {
            return;
        }
        for (uint32_t k = 0; k < walked; ++k) {
            Stream& stream = streams[k];
            if (stream.position != kNone && stream.position - stream.t == candidate) {
                walk.advance(stream);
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

// Candidates from `first` (the one before it is scored already); chain heads
// before `passed` are moved on for good.
template <typename Take, typename NeedAt>
void searchCandidates(const AlignInput& in, const SearchSide& side, uint64_t passed, uint64_t first,
                      uint64_t end, Take take, NeedAt needAt) {
    if (in.parameters.blockSize > kLargestStreamedBlock) {
        scanCandidates(in, side, first, end, take);
        return;
    }
    if (!in.parameters.followOccurrences) {
        streamCandidates(in, side, nullptr, passed, first, end, take, needAt);
        return;
    }
    const Occurrences& o = in.occurrences;
    FollowSide follow = side.fixedIsLeft
                            ? FollowSide{o.leftClass, o.rightNext, o.rightFirst, o.rightClassSize}
                            : FollowSide{o.rightClass, o.leftNext, o.leftFirst, o.leftClassSize};
    streamCandidates(in, side, &follow, passed, first, end, take, needAt);
}

// Skipping right lines: the candidates ri, ri + 1, ... within the window.
void searchRight(const AlignInput& in, uint32_t li, uint32_t ri, SearchResult& result) {
    result.best = 0;  // the first candidate, ri, is taken whatever its score
    result.bestL = li;
    result.bestR = ri;
    uint32_t reach =
        reachableScore(in.leftMark, in.leftCount, li, in.parameters.blockSize, kOnlyLeft);
    if (reach == 0 || !takeRight(result, reach, ri, score(in, li, ri))) {
        return;
    }
    uint64_t end = uint64_t{ri} + in.parameters.syncWindow;
    if (end > in.rightCount) {
        end = in.rightCount;
    }
    SearchSide side{&in.left,  in.leftMark,  in.leftCount,  li,
                    &in.right, in.rightMark, in.rightCount, true};
    searchCandidates(
        in, side, ri, uint64_t{ri} + 1, end,
        [&](uint32_t r, uint32_t s) { return takeRight(result, reach, r, s); },
        [&](uint64_t) { return static_cast<uint32_t>(result.best + 1); });
}

// Skipping left lines: the candidates li, li + 1, ... within the window.
// Candidate li itself is never taken: it scores what ri scored in the first
// search, whose result is at least as high and, when equal, is ri itself.
void searchLeft(const AlignInput& in, uint32_t li, uint32_t ri, SearchResult& result) {
    uint32_t reach =
        reachableScore(in.rightMark, in.rightCount, ri, in.parameters.blockSize, kOnlyRight);
    if (reach == 0 || result.best > reach) {
        return;  // nothing here can displace the first search's result
    }
    uint64_t end = uint64_t{li} + in.parameters.syncWindow;
    if (end > in.leftCount) {
        end = in.leftCount;
    }
    if (result.best == reach) {
        // Only an equal score with a shorter skip can be taken. (This also
        // covers a full block found by the first search.)
        uint64_t shorter = uint64_t{li} + (result.bestR - ri);
        if (shorter < end) {
            end = shorter;
        }
    }
    SearchSide side{&in.right, in.rightMark, in.rightCount, ri,
                    &in.left,  in.leftMark,  in.leftCount,  false};
    searchCandidates(
        in, side, li, uint64_t{li} + 1, end,
        [&](uint32_t l, uint32_t s) { return takeLeft(result, reach, li, ri, l, s); },
        [&](uint64_t l) {
            // An equal score counts while the skip is shorter than the
            // result's; a score of 0 never counts.
            int64_t best = result.best;
            bool tieCounts = l - li < result.bestR - ri;
            int64_t need = tieCounts ? best : best + 1;
            return static_cast<uint32_t>(need < 1 ? 1 : need);
        });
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

void countMarks(const uint8_t* marks, uint32_t count, uint32_t* counts) {
    std::memset(counts, 0, 256 * sizeof(uint32_t));
    for (uint32_t k = 0; k < count; ++k) {
        ++counts[marks[k]];
    }
}

}  // namespace

bool fillRows(const Lines& left, const Lines& right, const AlignOptions& options, LineIndex& index,
              RowRuns& rows) {
    AlignInput in;
    in.left = left;
    in.right = right;
    in.leftCount = index.leftCount;
    in.rightCount = index.rightCount;
    in.leftMark = index.marks ? index.marks.get() : nullptr;
    in.rightMark = index.marks ? index.marks.get() + index.leftCount : nullptr;
    in.options = options.lineTest;
    in.plain = !in.options.fold && !in.options.compress;
    in.hexMode = options.hexRecords;
    in.parameters = alignParametersFor(options);
    in.occurrences = Occurrences{};
    if (in.leftMark != nullptr) {
        countMarks(in.leftMark, in.leftCount, in.leftMarkCount);
        countMarks(in.rightMark, in.rightCount, in.rightMarkCount);
    }
    if (!index.occurrences) {
        in.parameters.followOccurrences = false;  // made under other options
    } else {
        in.occurrences = occurrencesOf(index);
    }

    RowWriter writer(rows);
    uint32_t li = 0;
    uint32_t ri = 0;
    while (li < in.leftCount || ri < in.rightCount) {
        uint32_t li0 = li;
        uint32_t ri0 = ri;
        int match = findResync(in, li, ri);
        writer.leftAlone(li - li0);
        writer.rightAlone(ri - ri0);
        if (li < in.leftCount && ri < in.rightCount) {
            writer.paired(1, match);
            ++li;
            ++ri;
        }
    }
    return writer.finish();
}

namespace {

// Takes the kept marks into the index when they are of these tables and
// line test and the window needs no occurrences.
bool useKeptMarks(KeptMarks* kept, const AlignOptions& options, uint32_t leftCount,
                  uint32_t rightCount, LineIndex& index) {
    if (kept == nullptr || !kept->marks || kept->lineTest != options.lineTest ||
        kept->leftCount != leftCount || kept->rightCount != rightCount ||
        alignParametersFor(options).followOccurrences) {
        return false;
    }
    index = LineIndex();
    index.marks = std::move(kept->marks);
    index.leftCount = leftCount;
    index.rightCount = rightCount;
    return true;
}

// Hex records are paired by position without a search: their index is
// empty, with no line hashed.
bool pairedByPosition(const AlignOptions& options, uint32_t leftCount, uint32_t rightCount,
                      LineIndex& index) {
    if (!options.hexRecords) {
        return false;
    }
    index = LineIndex();
    index.leftCount = leftCount;
    index.rightCount = rightCount;
    return true;
}

// The accurate method's steps, written as rows. The hashes of the lines
// written are given back with them: the method reads no line's hash before
// the writer's place.
class WriterSteps : public AlignSteps {
  public:
    WriterSteps(RowWriter& writer, LineKeys keys)
        : writer_(writer), leftPassed_(keys.left), rightPassed_(keys.right) {}
    void leftAlone(uint32_t count) override {
        writer_.leftAlone(count);
        passed();
    }
    void rightAlone(uint32_t count) override {
        writer_.rightAlone(count);
        passed();
    }
    void paired(uint32_t count, bool equal) override {
        writer_.paired(count, equal ? 1 : 0);
        passed();
    }

  private:
    void passed() {
        leftPassed_.passTo(uint64_t{writer_.leftWritten()} * sizeof(uint32_t));
        rightPassed_.passTo(uint64_t{writer_.rightWritten()} * sizeof(uint32_t));
    }

    RowWriter& writer_;
    PassedMemory leftPassed_;
    PassedMemory rightPassed_;
};

// The hashes of the lines the accurate method works on: those the split
// made, or made here into `own` (each file's on its own thread) from line
// `from` on, the lines before it being paired unread. False when memory runs
// out.
bool keysForAccurate(const Lines& left, const Lines& right, const LineTestOptions& lineTest,
                     uint32_t from, LineKeys& keys, Table<uint32_t> (&own)[2]) {
    if (keys.left != nullptr && keys.right != nullptr) {
        return true;
    }
    const Lines* lines[2] = {&left, &right};
    own[0] = allocateRecords<uint32_t>(uint64_t{left.count()} + 1);
    own[1] = allocateRecords<uint32_t>(uint64_t{right.count()} + 1);
    if (!own[0] || !own[1]) {
        return false;
    }
    auto hash = [&](int side) {
        uint32_t* into = own[side].get();
        for (uint32_t k = from; k < lines[side]->count(); ++k) {
            into[k] = lineKey(lineTest, (*lines[side])[k]);
        }
    };
    forBothFiles(hash, uint64_t{left.count()} + right.count() >= kLinesWorthAThread);
    keys = LineKeys{own[0].get(), own[1].get()};
    return true;
}

// The rows of the accurate method: the lines' hashes aligned, each pair of
// equal hashes confirmed by the line test, and written. The lines both texts
// start with (the same bytes) are paired without reading their hashes, which
// a keyed split leaves unwritten: read, they would take memory of their own
// on a system that does not map untouched memory to a shared zero page.
// False when memory runs out.
bool alignAccurateRows(const Lines& left, const Lines& right, const AlignOptions& options,
                       LineKeys keys, RowRuns& rows) {
    uint32_t known = unkeyedSharedLines(left, right);
    Table<uint32_t> ownKeys[2];
    if (!keysForAccurate(left, right, options.lineTest, known, keys, ownKeys)) {
        return false;
    }
    RecordTraits traits(left, right, options.lineTest);
    ClassedLines lines{keys.left, left.count(), keys.right, right.count(), 0, &traits};
    RowWriter writer(rows);
    WriterSteps steps(writer, keys);
    if (!alignAccuratelyAfter(lines, &traits, steps, known)) {
        rows.reset();
        return false;
    }
    return writer.finish();
}

}  // namespace

bool alignLines(const Lines& left, const Lines& right, const AlignOptions& options, RowRuns& rows,
                Table<uint32_t>* made, KeptMarks* kept) {
    rows.reset();
    LineIndex index;
    LineKeys keys;
    if (made != nullptr) {
        keys = LineKeys{made[0].get(), made[1].get()};
    }
    auto dropMade = [made] {
        if (made != nullptr) {
            made[0].reset();
            made[1].reset();
        }
    };
    if (options.hexRecords) {
        kept = nullptr;  // hex records make no marks: those kept are of text
    } else if (options.accurate) {
        if (kept != nullptr) {
            kept->marks.reset();  // the windowed method's, made under other tables
        }
        bool aligned = alignAccurateRows(left, right, options, keys, rows);
        dropMade();
        return aligned;
    }
    bool ready = pairedByPosition(options, left.count(), right.count(), index) ||
                 useKeptMarks(kept, options, left.count(), right.count(), index);
    if (kept != nullptr) {
        // Marks that do not fit are freed before new ones are made: the
        // index is made at the alignment's peak of memory.
        kept->marks.reset();
    }
    bool indexed = ready || indexLines(left, right, options, index, keys);
    dropMade();
    if (!indexed || !fillRows(left, right, options, index, rows)) {
        return false;
    }
    if (kept != nullptr) {
        kept->marks = std::move(index.marks);
        kept->lineTest = options.lineTest;
        kept->leftCount = left.count();
        kept->rightCount = right.count();
    }
    return true;
}
