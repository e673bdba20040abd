// The accurate alignment: pairs as many equal lines as possible, as a
// shortest edit script does, and places ambiguous hunks where a reader
// expects them.
//
// It works on a class number per line (equal numbers exactly for lines equal
// under the line test) and reports the rows as steps in file order. Pairs of
// moderate size get a minimal script (a linear-space shortest-path search
// over the edit graph); larger pairs are cut into stretches at the nearest
// run of equal lines, each stretch solved the same way. A budget of work in
// proportion to the lines bounds the whole: once spent, what is left is
// paired by a greedy pass that looks a fixed distance ahead, so no input makes
// the alignment quadratic.
#pragma once

#include <cstdint>

// What the alignment asks about the lines beyond their classes, to place
// hunks and to pair the lines of a changed stretch. Optional: without it
// ambiguous hunks go as far down as they can and changed stretches are paired
// from their end.
class LineTraits {
  public:
    virtual ~LineTraits() = default;
    // The columns of white space before a line's text; -1 for a blank line.
    virtual int32_t indentOf(bool right, uint32_t line) const = 0;
    // How alike a left and a right line are: larger for lines sharing more.
    virtual uint32_t likeness(uint32_t left, uint32_t right) const = 0;
};

// Where the rows go, in file order.
class AlignSteps {
  public:
    virtual ~AlignSteps() = default;
    // The next `count` left lines, each in a row of its own.
    virtual void leftAlone(uint32_t count) = 0;
    // The next `count` right lines, each in a row of its own.
    virtual void rightAlone(uint32_t count) = 0;
    // `count` rows pairing the next left and right lines; `equal` when they
    // are equal lines, else they are a changed line beside its old version.
    virtual void paired(uint32_t count, bool equal) = 0;
};

// Whether two lines are equal under the line test, asked of lines whose
// numbers agree when the numbers are hashes of the lines.
class LineConfirmation {
  public:
    virtual ~LineConfirmation() = default;
    // Line a of one file against line b of one file (rightA, rightB: of the
    // right file, else of the left).
    virtual bool sameLines(bool rightA, uint32_t a, bool rightB, uint32_t b) const = 0;

    // How many of the pairs (left + k, right + k), k from 0 below count, are
    // equal before the first that is not. The search asks this of runs whose
    // numbers all agree; a judge that can compare many lines at once (as one
    // run of text) says so here.
    virtual uint32_t sameLinesFrom(uint32_t left, uint32_t right, uint32_t count) const {
        uint32_t k = 0;
        while (k < count && sameLines(false, left + k, true, right + k)) {
            ++k;
        }
        return k;
    }

    // The same backwards: the pairs (left - 1 - k, right - 1 - k).
    virtual uint32_t sameLinesBefore(uint32_t left, uint32_t right, uint32_t count) const {
        uint32_t k = 0;
        while (k < count && sameLines(false, left - 1 - k, true, right - 1 - k)) {
            ++k;
        }
        return k;
    }
};

// The lines as numbers, in one of two forms:
// - classes: left[k] == right[j] exactly when the lines are equal, every
//   class below classCount (confirm is null);
// - hashes: equal lines have equal numbers, but different lines may share
//   one; every pair of equal numbers is confirmed by `confirm`, and
//   classCount is not used. Hashes cost no numbering of the lines into
//   classes and give the same rows.
struct ClassedLines {
    const uint32_t* left;
    uint32_t leftCount;
    const uint32_t* right;
    uint32_t rightCount;
    uint32_t classCount;
    const LineConfirmation* confirm = nullptr;
};

// The bounds of the work. The defaults are the program's; tests make them
// small to reach the fallbacks.
struct AccurateLimits {
    // Pairs with at most this many lines in all, past their common start,
    // are solved whole; larger ones are cut into stretches.
    uint32_t wholeLines = 65536;
    // How far (in edits) the search for the end of a stretch goes.
    uint32_t stretchEdits = 1024;
    // Equal lines in a row that end a stretch.
    uint32_t stretchRun = 8;
    // The work allowed: this much, plus workPerLine for each line.
    uint64_t workBase = uint64_t{1} << 25;
    uint64_t workPerLine = 32;
    // How far the greedy pass looks ahead for a line's partner.
    uint32_t greedyReach = 64;
    // Pairs of at least this many lines in all may be aligned as two halves
    // at once (alignAccuratelyInHalves).
    uint64_t halvesFrom = uint64_t{1} << 20;
    // The equal lines before and after the line a pair is cut at.
    uint32_t cutReach = 32;
};

// Aligns the lines, reporting every line of both files once, in order.
// False when memory runs out (some steps may have been reported).
bool alignAccurately(const ClassedLines& lines, const LineTraits* traits, AlignSteps& steps,
                     const AccurateLimits& limits = AccurateLimits());

// alignAccurately of a large pair as two halves, each on a thread of its own:
// the pair is cut at a line near the middle of the left file that occurs
// once in each file near the same share of it, with cutReach equal lines
// before and after it in both, which an alignment of the whole pair pairs
// too in all but contrived cases. `halved` false: the pair is too small or no such line was
// found, and nothing was reported. False when memory runs out (`halved`
// true, nothing reported).
bool alignAccuratelyInHalves(const ClassedLines& lines, const LineTraits* traits, AlignSteps& steps,
                             bool& halved, const AccurateLimits& limits = AccurateLimits());

// The program's alignment of a pair whose first `knownEqual` lines (in both
// files) are equal pairs known without a test, as lines of the same bytes
// are: they are reported first as equal rows and their numbers are never
// read; the rest is aligned in halves where alignAccuratelyInHalves can, else
// whole, with the work allowed for the whole pair. The rows are those of
// alignAccurately on the whole pair as long as the first difference lies at
// least 256 lines past the known lines (no hunk slides further up). False
// when memory runs out.
bool alignAccuratelyAfter(const ClassedLines& lines, const LineTraits* traits, AlignSteps& steps,
                          uint32_t knownEqual, const AccurateLimits& limits = AccurateLimits());
