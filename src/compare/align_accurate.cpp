#include "compare/align_accurate.h"

#include <algorithm>
#include <cstring>

#include "compare/row_writer.h"
#include "platform/system/memory.h"
#include "platform/system/threads.h"

namespace {

// A diagonal not reached (yet) in the search tables.
constexpr int32_t kNoPoint = -1;

// The lines of a changed stretch are paired by likeness when the table of
// the choices has at most this many cells; larger stretches pair from their
// end.
constexpr uint32_t kPairCells = 4096;

// How far an ambiguous hunk is slid each way at most, and how far the
// placement looks for a line with text around a place.
constexpr uint32_t kSlideReach = 256;
constexpr uint32_t kShapeReach = 8;

// --- The lines' numbers ------------------------------------------------------
//
// Which numbers each file has, a bit per number and file: for classes a bit
// per class, for hashes a bit per position that a hash falls on, at least 4
// positions per line of the larger file. A clear bit in the other file's
// map says that a line's text occurs nowhere in it; a set bit may be shared
// by different hashes, which costs a search, never a row.
class Presence {
  public:
    // False when memory runs out.
    bool make(const ClassedLines& lines) {
        hashed_ = lines.confirm != nullptr;
        uint64_t positions = lines.classCount;
        if (hashed_) {
            uint32_t larger =
                lines.leftCount > lines.rightCount ? lines.leftCount : lines.rightCount;
            log_ = 6;
            while (log_ < 32 && (uint64_t{1} << log_) < uint64_t{4} * larger) {
                ++log_;
            }
            positions = uint64_t{1} << log_;
        }
        limit_ = positions;
        words_ = (positions + 63) / 64;
        maps_ = allocateRecords<uint64_t>(2 * words_ + 1);
        if (!maps_) {
            return false;
        }
        const uint32_t* numbers[2] = {lines.left, lines.right};
        uint32_t counts[2] = {lines.leftCount, lines.rightCount};
        auto enter = [&](int side) {
            uint64_t* map = maps_.get() + side * words_;
            std::memset(map, 0, words_ * sizeof(uint64_t));
            for (uint32_t k = 0; k < counts[side]; ++k) {
                if (k + kFetchAhead < counts[side]) {
                    __builtin_prefetch(&map[position(numbers[side][k + kFetchAhead]) >> 6]);
                }
                uint64_t at = position(numbers[side][k]);
                if (at < limit_) {
                    map[at >> 6] |= uint64_t{1} << (at & 63);
                }
            }
        };
        forBothFiles(enter, uint64_t{counts[0]} + counts[1] >= kLinesWorthAThread);
        return true;
    }

    // Whether a line numbered `number` may occur in the file of `side`.
    bool has(int side, uint32_t number) const {
        uint64_t at = position(number);
        return at >= limit_ || (maps_[side * words_ + (at >> 6)] >> (at & 63) & 1) != 0;
    }

  private:
    // Bitmaps far larger than the caches: the bit of a line some lines ahead
    // is fetched while the current one is entered.
    static constexpr uint32_t kFetchAhead = 128;
    // Fewer lines than this in all are entered on one thread.
    static constexpr uint64_t kLinesWorthAThread = 65536;

    uint64_t position(uint32_t number) const {
        // Hashes are spread over the positions by a multiplication (a
        // bijection on 32 bits), so numbers of any shape use all of them.
        return hashed_ ? static_cast<uint32_t>(number * 0x9E3779B1u) >> (32 - log_) : number;
    }

    Table<uint64_t> maps_;
    uint64_t words_ = 0;
    uint64_t limit_ = 0;
    unsigned log_ = 0;
    bool hashed_ = false;
};

// The tests the alignment makes on the lines: whether two lines are equal,
// and whether a line's text may occur in the other file. Equal numbers are
// confirmed when they are hashes.
class LineNumbers {
  public:
    LineNumbers(const ClassedLines& lines, const Presence& presence)
        : left_(lines.left),
          right_(lines.right),
          leftCount_(lines.leftCount),
          rightCount_(lines.rightCount),
          confirm_(lines.confirm),
          presence_(presence) {}

    uint32_t leftCount() const { return leftCount_; }
    uint32_t rightCount() const { return rightCount_; }
    uint32_t count(bool right) const { return right ? rightCount_ : leftCount_; }

    // Left line l and right line r.
    bool same(uint32_t l, uint32_t r) const {
        return left_[l] == right_[r] &&
               (confirm_ == nullptr || confirm_->sameLines(false, l, true, r));
    }

    // The pairs of equal lines from left l and right r on, at most `limit`:
    // the numbers first, then the lines whose numbers agree confirmed
    // together.
    uint32_t sameFrom(uint32_t l, uint32_t r, uint32_t limit) const {
        uint32_t k = 0;
        while (k < limit && left_[l + k] == right_[r + k]) {
            ++k;
        }
        return confirm_ == nullptr || k == 0 ? k : confirm_->sameLinesFrom(l, r, k);
    }

    // The pairs of equal lines that end just before left l and right r, at
    // most `limit`.
    uint32_t sameBefore(uint32_t l, uint32_t r, uint32_t limit) const {
        uint32_t k = 0;
        while (k < limit && left_[l - 1 - k] == right_[r - 1 - k]) {
            ++k;
        }
        return confirm_ == nullptr || k == 0 ? k : confirm_->sameLinesBefore(l, r, k);
    }

    // Lines a and b of one file.
    bool sameInFile(bool right, uint32_t a, uint32_t b) const {
        const uint32_t* numbers = right ? right_ : left_;
        return numbers[a] == numbers[b] &&
               (confirm_ == nullptr || confirm_->sameLines(right, a, right, b));
    }

    // False when no line of the other file has the text of this line.
    bool leftInRight(uint32_t l) const { return presence_.has(1, left_[l]); }
    bool rightInLeft(uint32_t r) const { return presence_.has(0, right_[r]); }

  private:
    const uint32_t* left_;
    const uint32_t* right_;
    uint32_t leftCount_;
    uint32_t rightCount_;
    const LineConfirmation* confirm_;
    const Presence& presence_;
};

// --- The script ---------------------------------------------------------------
//
// The search reports runs of equal, deleted and inserted lines in file order.
// The script gathers them into hunks (the deleted and inserted lines between
// two runs of equal lines), slides each hunk that only deletes or only
// inserts to its best place once the equal lines on both sides of it are
// known, pairs the lines of the hunks that do both, and reports rows.
class Script {
  public:
    Script(const LineNumbers& lines, const LineTraits* traits, AlignSteps& steps,
           uint64_t* pairScores, uint8_t* pairChoices)
        : lines_(lines),
          traits_(traits),
          steps_(steps),
          pairScores_(pairScores),
          pairChoices_(pairChoices) {}

    void equal(uint32_t count) {
        if (count == 0) {
            return;
        }
        if (deleted_ == 0 && inserted_ == 0) {
            lead_ += count;
        } else {
            trail_ += count;
        }
    }

    void deleted(uint32_t count) {
        if (count != 0) {
            startChange();
            deleted_ += count;
        }
    }

    void inserted(uint32_t count) {
        if (count != 0) {
            startChange();
            inserted_ += count;
        }
    }

    void finish() {
        if (deleted_ != 0 || inserted_ != 0) {
            closeHunk(true);
        }
        reportEqual(lead_);
        lead_ = 0;
    }

  private:
    // A change after the equal lines that follow a hunk: that hunk is
    // complete.
    void startChange() {
        if (trail_ != 0) {
            closeHunk(false);
        }
    }

    void closeHunk(bool last) {
        slide(last);
        reportEqual(lead_);
        reportStretch(deleted_, inserted_);
        lead_ = trail_;
        trail_ = 0;
        deleted_ = 0;
        inserted_ = 0;
        hunkReported_ = true;
    }

    void reportEqual(uint32_t count) {
        if (count != 0) {
            steps_.paired(count, true);
            left_ += count;
            right_ += count;
        }
    }

    // --- Placing a hunk that only deletes or only inserts
    //
    // Such a hunk of lines [p, p + n) of one file may move up by one line
    // when line p - 1 equals line p + n - 1 (the equal line before it takes
    // the hunk's last place), and down when line p equals line p + n. A
    // line of equal lines stays between two hunks so that they stay apart.
    void slide(bool last) {
        if ((deleted_ == 0) == (inserted_ == 0)) {
            return;
        }
        bool right = inserted_ != 0;
        uint32_t count = right ? inserted_ : deleted_;
        uint32_t p = (right ? right_ : left_) + lead_;
        uint32_t keepLead = hunkReported_ ? 1 : 0;
        uint32_t keepTrail = last ? 0 : 1;
        uint32_t up = 0;
        while (up < kSlideReach && lead_ > up + keepLead &&
               lines_.sameInFile(right, p - up - 1, p - up + count - 1)) {
            ++up;
        }
        uint32_t down = 0;
        while (down < kSlideReach && trail_ > down + keepTrail &&
               lines_.sameInFile(right, p + down, p + down + count)) {
            ++down;
        }
        int64_t shift = down;  // the lowest place, unless the lines say otherwise
        if (traits_ != nullptr && up + down != 0) {
            int64_t bestCost = placeCost(right, p + down, count);
            for (int64_t s = static_cast<int64_t>(down) - 1; s >= -static_cast<int64_t>(up); --s) {
                int64_t cost = placeCost(right, static_cast<uint32_t>(p + s), count);
                if (cost < bestCost) {
                    bestCost = cost;
                    shift = s;
                }
            }
        }
        lead_ = static_cast<uint32_t>(lead_ + shift);
        trail_ = static_cast<uint32_t>(trail_ - shift);
    }

    // How badly a hunk of lines [p, p + count) of one file is placed: the
    // cost of its two edges.
    int64_t placeCost(bool right, uint32_t p, uint32_t count) const {
        return edgeCost(right, p) + edgeCost(right, p + count);
    }

    // The cost of a hunk edge just before line `below`: an edge reads best
    // after a blank line, before a line with text, and not in front of a
    // line that closes the block above it (a line less indented than the
    // text above). Beyond the ends of the file there is text at indent 0,
    // so an edge there is no better than any other.
    int64_t edgeCost(bool right, uint32_t below) const {
        uint32_t count = lines_.count(right);
        int32_t aboveIndent = below == 0 ? 0 : traits_->indentOf(right, below - 1);
        int32_t belowIndent = below >= count ? 0 : traits_->indentOf(right, below);
        int64_t cost = 0;
        if (belowIndent < 0) {
            cost += 4;
        }
        if (aboveIndent >= 0) {
            cost += 2;
        }
        int32_t textAbove = below == 0 ? 0 : textIndentAbove(right, below - 1);
        int32_t textBelow = below >= count ? 0 : textIndentBelow(right, below);
        if (textAbove > textBelow) {
            cost += 1;
        }
        return cost;
    }

    // The indent of the nearest line with text at or above `line` (at or
    // below for the other), looking a few lines away; 0 when there is none.
    // Lines already reported are not read again: their memory may be gone.
    int32_t textIndentAbove(bool right, uint32_t line) const {
        uint32_t first = right ? right_ : left_;
        for (uint32_t k = 0; k < kShapeReach && k <= line && line - k >= first; ++k) {
            int32_t indent = traits_->indentOf(right, line - k);
            if (indent >= 0) {
                return indent;
            }
        }
        return 0;
    }

    int32_t textIndentBelow(bool right, uint32_t line) const {
        uint32_t count = lines_.count(right);
        for (uint32_t k = 0; k < kShapeReach && line + k < count; ++k) {
            int32_t indent = traits_->indentOf(right, line + k);
            if (indent >= 0) {
                return indent;
            }
        }
        return 0;
    }

    // --- Pairing a hunk's lines
    //
    // A hunk of d deleted and i inserted lines shows min(d, i) changed rows,
    // each a new line beside an old one, in order; the lines of the longer
    // side left over stand alone. Which ones pair is chosen for the largest
    // sum of likeness; on equal sums the lone lines come first, so that the
    // changed rows sit next to the equal lines that follow.
    void reportStretch(uint32_t deleted, uint32_t inserted) {
        if (deleted == 0 || inserted == 0) {
            reportAlone(false, deleted);
            reportAlone(true, inserted);
            return;
        }
        uint32_t shorter = deleted < inserted ? deleted : inserted;
        uint32_t longer = deleted < inserted ? inserted : deleted;
        bool longerIsRight = inserted > deleted;
        if (shorter == longer || traits_ == nullptr ||
            uint64_t{shorter + 1} * (longer + 1) > kPairCells) {
            reportAlone(longerIsRight, longer - shorter);
            reportPairs(shorter);
            return;
        }
        choosePairs(shorter, longer, longerIsRight);
        // pairChoices_ now holds, per line of the longer side, 1 when it is
        // paired: report the runs.
        uint32_t k = 0;
        while (k < longer) {
            uint32_t run = 1;
            while (k + run < longer && pairChoices_[k + run] == pairChoices_[k]) {
                ++run;
            }
            if (pairChoices_[k] != 0) {
                reportPairs(run);
            } else {
                reportAlone(longerIsRight, run);
            }
            k += run;
        }
    }

    uint32_t likeness(uint32_t shortIndex, uint32_t longIndex, bool longerIsRight) const {
        return longerIsRight ? traits_->likeness(left_ + shortIndex, right_ + longIndex)
                             : traits_->likeness(left_ + longIndex, right_ + shortIndex);
    }

    // best(a, b): the largest sum for the first a lines of the shorter side
    // paired with a of the first b lines of the longer side. Only cells with
    // a <= b <= a + (longer - shorter) can be part of a choice.
    void choosePairs(uint32_t shorter, uint32_t longer, bool longerIsRight) {
        uint32_t width = longer + 1;
        uint32_t spare = longer - shorter;
        uint64_t* best = pairScores_;
        uint8_t* paired = pairChoices_ + longer;  // per cell: 1 when (a, b) pairs
        for (uint32_t b = 0; b <= spare; ++b) {
            best[b] = 0;
        }
        for (uint32_t a = 1; a <= shorter; ++a) {
            for (uint32_t b = a; b <= a + spare; ++b) {
                uint64_t pair =
                    best[(a - 1) * width + b - 1] + likeness(a - 1, b - 1, longerIsRight);
                bool canSkip = b > a;
                uint64_t skip = canSkip ? best[a * width + b - 1] : 0;
                bool takePair = !canSkip || pair >= skip;
                best[a * width + b] = takePair ? pair : skip;
                paired[a * width + b] = takePair ? 1 : 0;
            }
        }
        uint32_t a = shorter;
        for (uint32_t b = longer; b > 0; --b) {
            bool take = a > 0 && paired[a * width + b] != 0;
            pairChoices_[b - 1] = take ? 1 : 0;
            if (take) {
                --a;
            }
        }
    }

    void reportAlone(bool right, uint32_t count) {
        if (count == 0) {
            return;
        }
        if (right) {
            steps_.rightAlone(count);
            right_ += count;
        } else {
            steps_.leftAlone(count);
            left_ += count;
        }
    }

    // Changed rows; a pair of equal lines among them (which only the greedy
    // pass can leave in a hunk) is reported as equal.
    void reportPairs(uint32_t count) {
        while (count != 0) {
            bool same = lines_.same(left_, right_);
            uint32_t run = 1;
            while (run < count && lines_.same(left_ + run, right_ + run) == same) {
                ++run;
            }
            steps_.paired(run, same);
            left_ += run;
            right_ += run;
            count -= run;
        }
    }

    const LineNumbers& lines_;
    const LineTraits* traits_;
    AlignSteps& steps_;
    uint64_t* pairScores_;
    uint8_t* pairChoices_;
    uint32_t left_ = 0;  // the first line of each file not reported yet
    uint32_t right_ = 0;
    uint32_t lead_ = 0;  // equal lines before the hunk
    uint32_t deleted_ = 0;
    uint32_t inserted_ = 0;
    uint32_t trail_ = 0;  // equal lines after it
    bool hunkReported_ = false;
};

// --- The search -------------------------------------------------------------

// A run of equal lines on the shortest path through a stretch, in the
// stretch's own coordinates.
struct Snake {
    int32_t xStart;
    int32_t yStart;
    int32_t xEnd;
    int32_t yEnd;
};

// The furthest point a path of d edits reaches on diagonal k (x - y = k),
// from the points d - 1 edits reach on the diagonals beside it; kNoPoint
// when neither leads into the N x M box. `v` is indexed by diagonal.
int32_t stepForward(const int32_t* v, int32_t k, int32_t d, int32_t n, int32_t m) {
    if (d == 0) {
        return 0;
    }
    int32_t best = kNoPoint;
    if (k + 1 <= d - 1 && k + 1 <= n && v[k + 1] != kNoPoint && v[k + 1] - k <= m) {
        best = v[k + 1];  // a line of the second file inserted
    }
    if (k - 1 >= -(d - 1) && k - 1 >= -m && v[k - 1] != kNoPoint && v[k - 1] + 1 <= n &&
        v[k - 1] + 1 > best) {
        best = v[k - 1] + 1;  // a line of the first file deleted
    }
    return best;
}

// The same from the end of the box: the smallest x a path of d edits back
// from (n, m) reaches on diagonal k, around diagonal delta = n - m.
int32_t stepBackward(const int32_t* v, int32_t k, int32_t d, int32_t delta, int32_t n, int32_t m) {
    if (d == 0) {
        return n;
    }
    int32_t best = kNoPoint;
    if (k + 1 <= delta + d - 1 && k + 1 <= n && v[k + 1] != kNoPoint && v[k + 1] - 1 >= 0) {
        best = v[k + 1] - 1;
    }
    if (k - 1 >= delta - (d - 1) && k - 1 >= -m && v[k - 1] != kNoPoint && v[k - 1] - k >= 0 &&
        (best == kNoPoint || v[k - 1] < best)) {
        best = v[k - 1];
    }
    return best;
}

class Search {
  public:
    Search(const LineNumbers& lines, const AccurateLimits& limits, Script& script, int32_t* forward,
           int32_t* backward, uint32_t tableSize)
        : lines_(lines),
          leftCount_(lines.leftCount()),
          rightCount_(lines.rightCount()),
          limits_(limits),
          script_(script),
          forward_(forward),
          backward_(backward),
          tableSize_(tableSize) {
        budget_ = static_cast<int64_t>(limits.workBase +
                                       limits.workPerLine * (uint64_t{leftCount_} + rightCount_));
    }

    void run() {
        uint32_t l = 0;
        uint32_t r = 0;
        for (;;) {
            if (passEqualRun(l, leftCount_, r, rightCount_)) {
                return;
            }
            if (uint64_t{leftCount_ - l} + (rightCount_ - r) <= limits_.wholeLines) {
                solve(l, leftCount_, r, rightCount_);
                return;
            }
            if (skipUnshared(l, r)) {
                continue;
            }
            uint32_t endL = 0;
            uint32_t endR = 0;
            if (uint64_t{l} + r >= searchFrom_ && findStretchEnd(l, r, endL, endR)) {
                solve(l, endL, r, endR);
                l = endL;
                r = endR;
            } else {
                if (uint64_t{l} + r >= searchFrom_) {
                    // No stretch end near here: the next lines go to the
                    // greedy pass before a search is tried again.
                    searchFrom_ = uint64_t{l} + r + limits_.stretchEdits;
                }
                greedyStep(l, leftCount_, r, rightCount_);
            }
        }
    }

  private:
    // Reports the equal lines at (l, r) up to (l1, r1) and moves past them.
    // When that reaches the end of either side, the rest of the other is
    // reported as one-sided and the answer is true.
    bool passEqualRun(uint32_t& l, uint32_t l1, uint32_t& r, uint32_t r1) {
        uint32_t run = equalRun(l, l1, r, r1);
        script_.equal(run);
        l += run;
        r += run;
        if (l != l1 && r != r1) {
            return false;
        }
        script_.deleted(l1 - l);
        script_.inserted(r1 - r);
        return true;
    }

    // Lines at (l, r) whose text the other file lacks are unmatched in every
    // alignment: they are reported at once, without a search. True when
    // there were any.
    bool skipUnshared(uint32_t& l, uint32_t& r) {
        uint32_t left = 0;
        while (l + left < leftCount_ && !lines_.leftInRight(l + left)) {
            ++left;
        }
        uint32_t right = 0;
        while (r + right < rightCount_ && !lines_.rightInLeft(r + right)) {
            ++right;
        }
        script_.deleted(left);
        script_.inserted(right);
        l += left;
        r += right;
        return left + right != 0;
    }

    uint32_t equalRun(uint32_t l, uint32_t l1, uint32_t r, uint32_t r1) const {
        return lines_.sameFrom(l, r, l1 - l < r1 - r ? l1 - l : r1 - r);
    }

    // A minimal script for left lines [l0, l1) against right lines [r0, r1):
    // the common start and end, then the run of equal lines in the middle
    // of a shortest path and the two halves on either side of it.
    void solve(uint32_t l0, uint32_t l1, uint32_t r0, uint32_t r1) {
        uint32_t start = equalRun(l0, l1, r0, r1);
        script_.equal(start);
        l0 += start;
        r0 += start;
        uint32_t end = lines_.sameBefore(l1, r1, l1 - l0 < r1 - r0 ? l1 - l0 : r1 - r0);
        l1 -= end;
        r1 -= end;
        budget_ -= int64_t{start} + end;
        Snake snake;
        if (l0 == l1 || r0 == r1) {
            script_.deleted(l1 - l0);
            script_.inserted(r1 - r0);
        } else if (uint64_t{l1 - l0} + (r1 - r0) + 3 > tableSize_ ||
                   !middleSnake(l0, static_cast<int32_t>(l1 - l0), r0,
                                static_cast<int32_t>(r1 - r0), snake)) {
            greedy(l0, l1, r0, r1);
        } else {
            solve(l0, l0 + snake.xStart, r0, r0 + snake.yStart);
            script_.equal(static_cast<uint32_t>(snake.xEnd - snake.xStart));
            solve(l0 + snake.xEnd, l1, r0 + snake.yEnd, r1);
        }
        script_.equal(end);
    }

    // The middle run of a shortest path through the box of n left lines from
    // l0 and m right lines from r0, searched from both corners at once until
    // the searches meet; false when the work allowed runs out first.
    bool middleSnake(uint32_t l0, int32_t n, uint32_t r0, int32_t m, Snake& snake) {
        int32_t* vf = forward_ + m + 1;
        int32_t* vb = backward_ + m + 1;
        int32_t delta = n - m;
        bool odd = (delta & 1) != 0;
        for (int32_t d = 0; d <= (n + m + 1) / 2; ++d) {
            budget_ -= 4 * int64_t{d} + 2;
            if (budget_ < 0) {
                return false;
            }
            for (int32_t k = -d; k <= d; k += 2) {
                if (k < -m || k > n) {
                    continue;
                }
                int32_t x = stepForward(vf, k, d, n, m);
                vf[k] = x;
                if (x == kNoPoint) {
                    continue;
                }
                int32_t from = x;
                x += equalAhead(l0, n, r0, m, x, k);
                budget_ -= x - from;
                vf[k] = x;
                if (odd && k >= delta - (d - 1) && k <= delta + (d - 1) && vb[k] != kNoPoint &&
                    x >= vb[k]) {
                    snake = Snake{from, from - k, x, x - k};
                    return true;
                }
            }
            for (int32_t k = delta - d; k <= delta + d; k += 2) {
                if (k < -m || k > n) {
                    continue;
                }
                int32_t x = stepBackward(vb, k, d, delta, n, m);
                vb[k] = x;
                if (x == kNoPoint) {
                    continue;
                }
                int32_t to = x;
                if (x > 0 && x - k > 0) {
                    x -= static_cast<int32_t>(lines_.sameBefore(
                        l0 + static_cast<uint32_t>(x), r0 + static_cast<uint32_t>(x - k),
                        static_cast<uint32_t>(std::min(x, x - k))));
                }
                budget_ -= to - x;
                vb[k] = x;
                if (!odd && k >= -d && k <= d && vf[k] != kNoPoint && vf[k] >= x) {
                    snake = Snake{x, x - k, to, to - k};
                    return true;
                }
            }
        }
        return false;
    }

    // The equal lines on diagonal k from x on, in the box of n left lines
    // from l0 and m right lines from r0.
    int32_t equalAhead(uint32_t l0, int32_t n, uint32_t r0, int32_t m, int32_t x, int32_t k) const {
        int32_t room = std::min(n - x, m - (x - k));
        if (room <= 0) {
            return 0;
        }
        return static_cast<int32_t>(lines_.sameFrom(l0 + static_cast<uint32_t>(x),
                                                    r0 + static_cast<uint32_t>(x - k),
                                                    static_cast<uint32_t>(room)));
    }

    // Where the stretch that starts at the difference at (l, r) ends: the
    // start of the first run of stretchRun equal lines (or of equal lines up
    // to the end of a file) that a path of fewest edits reaches, within
    // stretchEdits edits. False when there is none or the work allowed is
    // spent.
    bool findStretchEnd(uint32_t l, uint32_t r, uint32_t& endL, uint32_t& endR) {
        int32_t reach = static_cast<int32_t>(limits_.stretchEdits);
        int64_t leftRest = leftCount_ - l;
        int64_t rightRest = rightCount_ - r;
        constexpr int64_t kFar = 0x7FFFFFF0;
        int32_t n = static_cast<int32_t>(leftRest < kFar ? leftRest : kFar);
        int32_t m = static_cast<int32_t>(rightRest < kFar ? rightRest : kFar);
        if (uint64_t{2} * reach + 3 > tableSize_) {
            return false;
        }
        // Diagonals stay within [-reach, reach]; x and y count from (l, r).
        int32_t* v = forward_ + reach + 1;
        for (int32_t d = 0; d <= reach; ++d) {
            budget_ -= 2 * int64_t{d} + 1;
            if (budget_ < 0) {
                return false;
            }
            for (int32_t k = -d; k <= d; k += 2) {
                int32_t x = stepForward(v, k, d, n, m);
                v[k] = x;
                if (x == kNoPoint) {
                    continue;
                }
                int32_t from = x;
                x += equalAhead(l, n, r, m, x, k);
                budget_ -= x - from;
                v[k] = x;
                bool ends =
                    static_cast<uint32_t>(x - from) >= limits_.stretchRun || x == n || x - k == m;
                if (ends) {
                    endL = l + static_cast<uint32_t>(from);
                    endR = r + static_cast<uint32_t>(from - k);
                    return true;
                }
            }
        }
        return false;
    }

    // One decision of the greedy pass at a difference at (l, r): a line
    // found in one file only stands alone; else the nearer of the two lines'
    // partners within greedyReach is taken, and without one the lines are
    // paired as a changed row.
    void greedyStep(uint32_t& l, uint32_t l1, uint32_t& r, uint32_t r1) {
        if (!lines_.leftInRight(l)) {
            script_.deleted(1);
            ++l;
            return;
        }
        if (!lines_.rightInLeft(r)) {
            script_.inserted(1);
            ++r;
            return;
        }
        for (uint32_t j = 1; j <= limits_.greedyReach; ++j) {
            if (j < l1 - l && lines_.same(l + j, r)) {
                script_.deleted(j);
                l += j;
                return;
            }
            if (j < r1 - r && lines_.same(l, r + j)) {
                script_.inserted(j);
                r += j;
                return;
            }
        }
        script_.deleted(1);
        script_.inserted(1);
        ++l;
        ++r;
    }

    void greedy(uint32_t l, uint32_t l1, uint32_t r, uint32_t r1) {
        while (!passEqualRun(l, l1, r, r1)) {
            greedyStep(l, l1, r, r1);
        }
    }

    const LineNumbers& lines_;
    uint32_t leftCount_;
    uint32_t rightCount_;
    const AccurateLimits& limits_;
    Script& script_;
    int32_t* forward_;
    int32_t* backward_;
    uint32_t tableSize_;
    int64_t budget_;
    uint64_t searchFrom_ = 0;  // no stretch end is searched for before l + r gets here
};

// The size of each search table: a stretch of n + m lines needs n + m + 3
// entries, the search for a stretch's end 2 * stretchEdits + 3.
uint32_t searchTableSize(const ClassedLines& lines, const AccurateLimits& limits) {
    uint64_t total = uint64_t{lines.leftCount} + lines.rightCount;
    uint64_t whole = total < limits.wholeLines ? total : limits.wholeLines;
    uint64_t stretch = 0;
    if (total > limits.wholeLines) {
        // A stretch found within stretchEdits edits has fewer than
        // stretchRun equal lines between two edits.
        stretch = uint64_t{2} * limits.stretchEdits * (limits.stretchRun + 1);
    }
    uint64_t size = (whole > stretch ? whole : stretch) + 3;
    uint64_t ends = uint64_t{2} * limits.stretchEdits + 3;
    if (size < ends) {
        size = ends;
    }
    return size > 0x7FFFFFF0u ? 0x7FFFFFF0u : static_cast<uint32_t>(size);
}

}  // namespace

bool alignAccurately(const ClassedLines& lines, const LineTraits* traits, AlignSteps& steps,
                     const AccurateLimits& limits) {
    Presence presence;
    uint32_t tableSize = searchTableSize(lines, limits);
    Table<int32_t> forward = allocateRecords<int32_t>(tableSize);
    Table<int32_t> backward = allocateRecords<int32_t>(tableSize);
    Table<uint64_t> pairScores = allocateRecords<uint64_t>(kPairCells);
    Table<uint8_t> pairChoices = allocateRecords<uint8_t>(2 * kPairCells);
    if (!forward || !backward || !pairScores || !pairChoices || !presence.make(lines)) {
        return false;
    }
    LineNumbers numbers(lines, presence);
    Script script(numbers, traits, steps, pairScores.get(), pairChoices.get());
    Search search(numbers, limits, script, forward.get(), backward.get(), tableSize);
    search.run();
    script.finish();
    return true;
}

namespace {

// The places tried for a cut, from the middle of the left file outwards at
// most kCutStep lines apart (closer in smaller files), and the lines around
// each in which its line must be the only one of its text.
constexpr uint32_t kCutTries = 64;
constexpr uint32_t kCutStep = 4099;
constexpr uint32_t kCutWindow = 65536;

struct Cut {
    uint32_t left;
    uint32_t right;
};

// How often `number` occurs among numbers [from, to).
uint32_t occurrences(const uint32_t* numbers, uint64_t from, uint64_t to, uint32_t number) {
    uint32_t found = 0;
    for (uint64_t k = from; k < to; ++k) {
        found += numbers[k] == number ? 1 : 0;
    }
    return found;
}

// Whether left line l and right line r can be the cut: the one line of its
// text within kCutWindow lines of each, cutReach equal lines before and
// after both.
bool cutAt(const ClassedLines& lines, uint32_t reach, uint32_t l, uint32_t r) {
    uint32_t number = lines.left[l];
    auto window = [](uint32_t at, uint32_t count, uint64_t& from, uint64_t& to) {
        from = at > kCutWindow ? at - kCutWindow : 0;
        to = uint64_t{at} + kCutWindow < count ? at + kCutWindow : count;
    };
    uint64_t from = 0;
    uint64_t to = 0;
    window(l, lines.leftCount, from, to);
    if (occurrences(lines.left, from, to, number) != 1) {
        return false;
    }
    window(r, lines.rightCount, from, to);
    if (occurrences(lines.right, from, to, number) != 1) {
        return false;
    }
    for (uint32_t k = 0; k < 2 * reach; ++k) {
        if (lines.left[l - reach + k] != lines.right[r - reach + k]) {
            return false;
        }
    }
    return lines.confirm == nullptr ||
           lines.confirm->sameLinesFrom(l - reach, r - reach, 2 * reach) == 2 * reach;
}

// A cut near the middle of the left file, tried from there outwards; false
// when there is none.
bool findCut(const ClassedLines& lines, uint32_t reach, Cut& cut) {
    uint32_t leftCount = lines.leftCount;
    uint32_t rightCount = lines.rightCount;
    if (leftCount < 4 * uint64_t{reach} || rightCount < 4 * uint64_t{reach}) {
        return false;
    }
    uint32_t step = leftCount / (2 * kCutTries);
    step = step < 1 ? 1 : step > kCutStep ? kCutStep : step;
    for (uint32_t attempt = 0; attempt < kCutTries; ++attempt) {
        int64_t away = int64_t{(attempt + 1) / 2} * step;
        int64_t l = int64_t{leftCount / 2} + (attempt % 2 == 0 ? away : -away);
        if (l < reach || l + reach > leftCount) {
            continue;
        }
        // Its partner is looked for near the same share of the right file.
        uint64_t guess = static_cast<uint64_t>(l) * rightCount / leftCount;
        uint64_t from = guess > kCutWindow ? guess - kCutWindow : 0;
        uint64_t to = guess + kCutWindow < rightCount ? guess + kCutWindow : rightCount;
        from = from < reach ? reach : from;
        to = to + reach > rightCount ? rightCount - reach : to;
        uint32_t number = lines.left[l];
        for (uint64_t r = from; r < to; ++r) {
            if (lines.right[r] == number) {
                if (cutAt(lines, reach, static_cast<uint32_t>(l), static_cast<uint32_t>(r))) {
                    cut = Cut{static_cast<uint32_t>(l), static_cast<uint32_t>(r)};
                    return true;
                }
                break;  // the one place, or more than one: either way not here
            }
        }
    }
    return false;
}

// The lines of the second half as the first of their own: indices from the
// cut, passed on with the cut added.
class LinesFromCut : public LineTraits, public LineConfirmation {
  public:
    LinesFromCut(const LineTraits* traits, const LineConfirmation* confirm, Cut cut)
        : traits_(traits), confirm_(confirm), cut_(cut) {}

    int32_t indentOf(bool right, uint32_t line) const override {
        return traits_->indentOf(right, line + (right ? cut_.right : cut_.left));
    }
    uint32_t likeness(uint32_t left, uint32_t right) const override {
        return traits_->likeness(left + cut_.left, right + cut_.right);
    }
    bool sameLines(bool rightA, uint32_t a, bool rightB, uint32_t b) const override {
        return confirm_->sameLines(rightA, a + (rightA ? cut_.right : cut_.left), rightB,
                                   b + (rightB ? cut_.right : cut_.left));
    }
    uint32_t sameLinesFrom(uint32_t left, uint32_t right, uint32_t count) const override {
        return confirm_->sameLinesFrom(left + cut_.left, right + cut_.right, count);
    }
    uint32_t sameLinesBefore(uint32_t left, uint32_t right, uint32_t count) const override {
        return confirm_->sameLinesBefore(left + cut_.left, right + cut_.right, count);
    }

  private:
    const LineTraits* traits_;
    const LineConfirmation* confirm_;
    Cut cut_;
};

// The steps of a half, kept as runs of rows until both halves are done.
class StepsKept : public AlignSteps {
  public:
    explicit StepsKept(RowRuns& runs) : writer_(runs) {}
    void leftAlone(uint32_t count) override { writer_.leftAlone(count); }
    void rightAlone(uint32_t count) override { writer_.rightAlone(count); }
    void paired(uint32_t count, bool equal) override { writer_.paired(count, equal ? 1 : 0); }
    bool finish() { return writer_.finish(); }

  private:
    RowWriter writer_;
};

void reportKept(const RowRuns& runs, AlignSteps& steps) {
    for (uint32_t k = 0; k < runs.runCount(); ++k) {
        const RowRun& run = runs.runs()[k];
        uint32_t count = runs.runs()[k + 1].firstRow - run.firstRow;
        switch (run.kind) {
            case kLeftAlone:
                steps.leftAlone(count);
                break;
            case kRightAlone:
                steps.rightAlone(count);
                break;
            default:
                steps.paired(count, run.kind == kPairedEqual);
                break;
        }
    }
}

}  // namespace

bool alignAccuratelyInHalves(const ClassedLines& lines, const LineTraits* traits, AlignSteps& steps,
                             bool& halved, const AccurateLimits& limits) {
    halved = false;
    Cut cut{0, 0};
    if (uint64_t{lines.leftCount} + lines.rightCount < limits.halvesFrom ||
        !findCut(lines, limits.cutReach, cut)) {
        return true;
    }
    halved = true;
    LinesFromCut fromCut(traits, lines.confirm, cut);
    ClassedLines halves[2] = {
        {lines.left, cut.left, lines.right, cut.right, lines.classCount, lines.confirm},
        {lines.left + cut.left, lines.leftCount - cut.left, lines.right + cut.right,
         lines.rightCount - cut.right, lines.classCount,
         lines.confirm != nullptr ? &fromCut : nullptr},
    };
    const LineTraits* halfTraits[2] = {traits, traits != nullptr ? &fromCut : nullptr};
    RowRuns runs[2];
    bool aligned[2] = {false, false};
    auto align = [&](int half) {
        StepsKept kept(runs[half]);
        aligned[half] =
            alignAccurately(halves[half], halfTraits[half], kept, limits) && kept.finish();
    };
    forBothFiles(align);
    if (!aligned[0] || !aligned[1]) {
        return false;
    }
    reportKept(runs[0], steps);
    reportKept(runs[1], steps);
    return true;
}

namespace {

bool alignInHalvesOrWhole(const ClassedLines& lines, const LineTraits* traits, AlignSteps& steps,
                          const AccurateLimits& limits) {
    bool halved = false;
    return alignAccuratelyInHalves(lines, traits, steps, halved, limits) &&
           (halved || alignAccurately(lines, traits, steps, limits));
}

}  // namespace

bool alignAccuratelyAfter(const ClassedLines& lines, const LineTraits* traits, AlignSteps& steps,
                          uint32_t knownEqual, const AccurateLimits& limits) {
    uint32_t known = std::min({knownEqual, lines.leftCount, lines.rightCount});
    if (known == 0) {
        // No lines to pass over: the tests go to the lines' own traits and
        // confirmation, without a step through an offset on each.
        return alignInHalvesOrWhole(lines, traits, steps, limits);
    }
    steps.paired(known, true);
    LinesFromCut fromKnown(traits, lines.confirm, Cut{known, known});
    ClassedLines rest{lines.left + known,  lines.leftCount - known,
                      lines.right + known, lines.rightCount - known,
                      lines.classCount,    lines.confirm != nullptr ? &fromKnown : nullptr};
    // The known lines count towards the work allowed as they did when the
    // whole pair was searched.
    AccurateLimits restLimits = limits;
    restLimits.workBase += limits.workPerLine * 2 * uint64_t{known};
    return alignInHalvesOrWhole(rest, traits != nullptr ? &fromKnown : nullptr, steps, restLimits);
}
