// The alignment against a plain transcription of its steps: no hashes, no
// marks, no shortcuts, every score computed with the line test. Both run on many
// random pairs of files under every block size, both windows and the options
// of the line test, and must give the same rows, pointer for pointer.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "compare/align.h"
#include "compare/align_support.h"
#include "compare/equality.h"
#include "platform/text/chars.h"

namespace {

// A row written out whole, as a direct construction makes it: both sides'
// text, length and line number, and the match.
struct ExpandedRow {
    // Text pointers are compared, not contents, so both constructions must point into the same
    // line tables; a missing side holds emptyText with length and line number 0, as absentSides
    // builds it.
    const uint8_t* leftText;
    uint32_t leftLength;
    uint32_t leftLineNumber;
    const uint8_t* rightText;
    uint32_t rightLength;
    uint32_t rightLineNumber;
    // For a pair, the line test's result for it; 0 for a one-sided row.
    int match;
};

// --- The transcription --------------------------------------------------

int64_t referenceScore(const LineTestOptions& test, const Lines& left, const Lines& right,
                       uint64_t l, uint64_t r, int64_t blockSize) {
    // Sums the line test over up to blockSize pairs from l and r; a table's closing entry, whose
    // text is null, cuts the block short, so a block near a file's end still scores what it has.
    // Example: "k z z z" against "z z z k" at l = 1, r = 0 compares three pairs before the left
    // table ends and scores 3 of 4.
    int64_t score = 0;
    for (int64_t t = 0; t < blockSize; ++t) {
        if (left[l + t].text == nullptr || right[r + t].text == nullptr) {
            break;
        }
        score += linesEqualWith(test, left[l + t], right[r + t]);
    }
    return score;
}

// Finds where the next pair starts, moving li or ri past the lines that become one-sided rows, and
// returns the line test's result for the pair at the new position (0 when a side has run out).
int referenceFindResync(const LineTestOptions& test, bool hexRecords, const Lines& left,
                        const Lines& right, uint64_t& li, uint64_t& ri, int64_t blockSize,
                        int64_t syncWindow) {
    // One exhausted side: the rest of the other becomes one-sided rows, and referenceAlign's loop
    // then ends because both indexes sit on closing entries.
    if (left[li].text == nullptr) {
        while (right[ri].text != nullptr) {
            ++ri;
        }
        return 0;
    }
    if (right[ri].text == nullptr) {
        while (left[li].text != nullptr) {
            ++li;
        }
        return 0;
    }
    int equal = linesEqualWith(test, left[li], right[ri]);
    // Hex records are paired by position: neither index moves, whatever the records hold.
    if (hexRecords) {
        return equal;
    }
    if (equal) {
        return 1;
    }
    // best starts at -1 so the first candidate is taken even when it scores 0; when no block
    // scores anything the pair therefore stays at li, ri.
    int64_t best = -1;
    uint64_t bestL = li;
    uint64_t bestR = ri;
    // Right skips first, with the left line fixed: only a strictly higher score replaces best, so
    // ties keep the nearest r, and a full block ends the scan. r stays below ri + syncWindow, so
    // with 200 the farthest candidate is 199 lines ahead.
    for (uint64_t r = ri; r < ri + syncWindow && right[r].text != nullptr; ++r) {
        int64_t score = referenceScore(test, left, right, li, r, blockSize);
        if (score > best) {
            best = score;
            bestR = r;
            if (score == blockSize) {
                break;
            }
        }
    }
    // Then left skips, with the right line fixed. l = li repeats the block already scored at r =
    // ri and never replaces it; a left skip wins a tie only when it is strictly shorter than the
    // chosen right skip.
    for (uint64_t l = li; l < li + syncWindow && left[l].text != nullptr; ++l) {
        // Once a full block is found, a left skip longer than the right one can neither score more
        // nor win a tie.
        if (best == blockSize && l - li > bestR - ri) {
            break;
        }
        int64_t score = referenceScore(test, left, right, l, ri, blockSize);
        if (score > best || (score == best && l - li < bestR - ri)) {
            best = score;
            bestL = l;
            bestR = ri;
            if (score == blockSize) {
                break;
            }
        }
    }
    // Example, block 4, "a b c d e" against "a p q b c d e" at li = 1, ri = 1: r = 1 and 2 score
    // 0, r = 3 scores 4 and ends the right scan; l = 1, 2, 3 score 0 and l = 4 stops the left
    // scan, so ri becomes 3 and rows R 2, R 3 precede the matching pair 2/4.
    li = bestL;
    ri = bestR;
    return linesEqualWith(test, left[li], right[ri]);
}

// A row with neither side; callers fill in the side they have.
ExpandedRow absentSides() {
    return ExpandedRow{emptyText, 0, 0, emptyText, 0, 0, 0};
}

std::vector<ExpandedRow> referenceAlign(const AlignOptions& options, const Lines& left,
                                        const Lines& right) {
    const LineTestOptions& test = options.lineTest;
    // A block size of 0 or below is treated as 4.
    int64_t blockSize = options.matchBlockSize > 0 ? options.matchBlockSize : 4;
    int64_t syncWindow = 200;
    // Only wideSyncScan widens the window, to 2400 lines; unlimitedSyncScan counts only together
    // with it.
    if (options.wideSyncScan) {
        syncWindow = options.unlimitedSyncScan ? 0x7FFFFFFF : 2400;
    }
    std::vector<ExpandedRow> rows;
    uint64_t li = 0;
    uint64_t ri = 0;
    // Each pass emits the lines skipped on the left, then those skipped on the right, then one
    // pair; a resync moves only one index, so a pass's one-sided rows are all on one side.
    while (left[li].text != nullptr || right[ri].text != nullptr) {
        uint64_t li0 = li;
        uint64_t ri0 = ri;
        int match = referenceFindResync(test, options.hexRecords, left, right, li, ri, blockSize,
                                        syncWindow);
        for (uint64_t k = li0; k < li; ++k) {
            ExpandedRow row = absentSides();
            row.leftText = left[k].text;
            row.leftLength = left[k].length;
            row.leftLineNumber = left[k].lineNumber;
            rows.push_back(row);
        }
        for (uint64_t k = ri0; k < ri; ++k) {
            ExpandedRow row = absentSides();
            row.rightText = right[k].text;
            row.rightLength = right[k].length;
            row.rightLineNumber = right[k].lineNumber;
            rows.push_back(row);
        }
        // The pair is written only when both sides still have a line; li and ri then step past it,
        // so every line ends up in exactly one row.
        if (left[li].text != nullptr && right[ri].text != nullptr) {
            ExpandedRow row{left[li].text,  left[li].length,  left[li].lineNumber,
                            right[ri].text, right[ri].length, right[ri].lineNumber,
                            match};
            rows.push_back(row);
            ++li;
            ++ri;
        }
    }
    return rows;
}

// --- Random pairs ---------------------------------------------------------

// A small vocabulary so that lines repeat, with case and white-space
// variants of the same words, blank lines, and (for UTF-16) letters beyond
// ASCII.
const char* const kWords[] = {"a",   "b",   "c",    "d",    "e",   "A",        "B",       " a",
                              "a ",  "a b", "a  b", "a\tb", "A b", "",         "  ",      "\t",
                              "x y", "X Y", "d",    "e",    "c",   "\xc3\xa4", "\xc3\x84"};

// Draws from the first `vocabulary` words, capped at the table's length, so a small vocabulary
// makes lines repeat more often.
std::string randomWord(std::mt19937& random, int vocabulary) {
    int count = static_cast<int>(sizeof kWords / sizeof kWords[0]);
    return kWords[random() % static_cast<unsigned>(vocabulary < count ? vocabulary : count)];
}

// Draws from 400 names, so lines built from it repeat less often than vocabulary words.
std::string uniqueWord(std::mt19937& random) {
    return "w" + std::to_string(random() % 400);
}

// The right file made from the left one by a random mix of edits: kept runs,
// deleted runs, inserted runs, lines replaced by a variant, moved blocks.
std::vector<std::string> edited(const std::vector<std::string>& left, std::mt19937& random,
                                int vocabulary) {
    std::vector<std::string> right;
    std::vector<std::string> moved;
    for (size_t k = 0; k < left.size();) {
        // Out of 10: 0 to 4 keep a run of 1 to 4 lines, 5 deletes a run, 6 inserts a run of random
        // words, 7 replaces one line, 8 holds a run aside and 9 puts the held lines down here.
        unsigned roll = random() % 10;
        size_t run = 1 + random() % 4;
        if (roll < 5) {
            for (size_t j = 0; j < run && k < left.size(); ++j) {
                right.push_back(left[k++]);
            }
        } else if (roll == 5) {
            // May step past the end; the loop condition then ends the edit.
            k += run;
        } else if (roll == 6) {
            for (size_t j = 0; j < run; ++j) {
                right.push_back(randomWord(random, vocabulary));
            }
        } else if (roll == 7) {
            right.push_back(randomWord(random, vocabulary));
            ++k;
        } else if (roll == 8) {
            for (size_t j = 0; j < run && k < left.size(); ++j) {
                moved.push_back(left[k++]);
            }
        } else {
            right.insert(right.end(), moved.begin(), moved.end());
            moved.clear();
        }
    }
    // Lines still held aside go to the end of the file.
    right.insert(right.end(), moved.begin(), moved.end());
    return right;
}

std::string joined(const std::vector<std::string>& lines, std::mt19937& random) {
    std::string text;
    for (size_t k = 0; k < lines.size(); ++k) {
        text += lines[k];
        // Every line but the last ends in a break; the last gets one only half the time, so files
        // with and without a final break both occur, and one break in five is CR LF.
        if (k + 1 < lines.size() || random() % 2 == 0) {
            text += random() % 5 == 0 ? "\r\n" : "\n";
        }
    }
    return text;
}

struct RandomPair {
    std::string left;
    std::string right;
    std::string description;
};

RandomPair smallPair(std::mt19937& random) {
    // Vocabulary of 3 to 23 words and up to 39 left lines; one pair in eight has an unrelated
    // right file, the others an edited copy.
    int vocabulary = 3 + static_cast<int>(random() % 21);
    std::vector<std::string> left;
    size_t count = random() % 40;
    for (size_t k = 0; k < count; ++k) {
        left.push_back(randomWord(random, vocabulary));
    }
    std::vector<std::string> right;
    if (random() % 8 == 0) {
        size_t other = random() % 40;
        for (size_t k = 0; k < other; ++k) {
            right.push_back(randomWord(random, vocabulary));
        }
    } else {
        right = edited(left, random, vocabulary);
    }
    // Swapping turns deletions into insertions and the reverse, so either side can hold each kind
    // of edit.
    if (random() % 2 == 0) {
        std::swap(left, right);
    }
    return {joined(left, random), joined(right, random),
            "small, vocabulary " + std::to_string(vocabulary)};
}

// Long enough for the windows to matter: a run of lines inserted or deleted
// around the window's size, with some noise on both sides.
RandomPair longPair(std::mt19937& random) {
    std::vector<std::string> left;
    // 60 to 119 lines, three in four from uniqueWord.
    size_t count = 60 + random() % 60;
    for (size_t k = 0; k < count; ++k) {
        left.push_back(random() % 4 == 0 ? randomWord(random, 6) : uniqueWord(random));
    }
    std::vector<std::string> right = left;
    // The inserted run of 190 to 214 lines lies on both sides of the 200-line window.
    size_t gap = 190 + random() % 25;
    // count is at least 60, so count / 2 is never 0.
    size_t at = random() % (count / 2);
    std::vector<std::string> inserted;
    for (size_t k = 0; k < gap; ++k) {
        inserted.push_back(random() % 3 == 0 ? randomWord(random, 6) : uniqueWord(random));
    }
    right.insert(right.begin() + static_cast<long>(at), inserted.begin(), inserted.end());
    // Three random lines of the right file, inserted or not, are replaced by uniqueWord names.
    for (int k = 0; k < 3; ++k) {
        right[random() % right.size()] = uniqueWord(random);
    }
    if (random() % 2 == 0) {
        std::swap(left, right);
    }
    return {joined(left, random), joined(right, random),
            "long, gap " + std::to_string(gap) + " at " + std::to_string(at)};
}

// --- The comparison -------------------------------------------------------

std::string rowText(const ExpandedRow& row) {
    std::ostringstream out;
    out << "{" << row.leftLineNumber << "/" << row.rightLineNumber << " len " << row.leftLength
        << "/" << row.rightLength << " match " << row.match << "}";
    return out.str();
}

// Aligns the pair both ways under the options; true when the rows agree
// (failures are reported with `context`).
bool sameRows(const LinePair& pair, const AlignOptions& options, const std::string& context) {
    // The transcription's rows, which the alignment must reproduce exactly.
    std::vector<ExpandedRow> expected = referenceAlign(options, pair.left(), pair.right());
    RowRuns runs;
    if (!alignLines(pair.left(), pair.right(), options, runs)) {
        ADD_FAILURE() << "alignLines failed: " << context;
        return false;
    }
    // The runs expanded into rows.
    RowView view(runs, pair.left(), pair.right());
    uint32_t count = view.count();
    std::vector<ExpandedRow> rows;
    for (uint32_t k = 0; k < count; ++k) {
        LineRecord l = view.line(k, 0);
        LineRecord r = view.line(k, 1);
        // matches(k) is turned into 1 or 0 to compare with the transcription's match.
        rows.push_back(ExpandedRow{l.text, l.length, l.lineNumber, r.text, r.length, r.lineNumber,
                                   view.matches(k) ? 1 : 0});
    }
    if (count != expected.size()) {
        ADD_FAILURE() << "row count " << count << ", expected " << expected.size() << ": "
                      << context;
        return false;
    }
    for (uint32_t k = 0; k < count; ++k) {
        const ExpandedRow& a = rows[k];
        const ExpandedRow& b = expected[k];
        // Text pointers are compared, so a row must show the very line of the table, not an equal
        // copy.
        if (a.leftText != b.leftText || a.leftLength != b.leftLength ||
            a.leftLineNumber != b.leftLineNumber || a.rightText != b.rightText ||
            a.rightLength != b.rightLength || a.rightLineNumber != b.rightLineNumber ||
            a.match != b.match) {
            ADD_FAILURE() << "row " << k << " is " << rowText(a) << ", expected " << rowText(b)
                          << ": " << context;
            return false;
        }
    }
    // Breaches of the table invariants are reported as EXPECT failures and do not change the
    // returned true.
    expectRowInvariants(options.lineTest, pair.left(), pair.right(), runs);
    return true;
}

struct Options {
    bool ignoreCase;
    bool compress;
    bool suppress;
    TextKind kind;
    int32_t recordLength;
};

Options randomOptions(std::mt19937& random) {
    // Case folding and compression each half the time, suppressed blank lines one time in four.
    Options o{random() % 2 == 1, random() % 2 == 1, random() % 4 == 0, TextKind::bytes, 1};
    // Out of 8: 0 to 2 give UTF-16 on wide builds (8-bit otherwise), 3 gives hex records of 1 to 4
    // bytes, the rest 8-bit lines.
    unsigned kind = random() % 8;
    if (kind < 3 && kWideBuild) {
        o.kind = TextKind::utf16;
    } else if (kind == 3) {
        o.kind = TextKind::hex;
        o.recordLength = 1 + static_cast<int32_t>(random() % 4);
    }
    return o;
}

// Every setting of the run goes into the message, so a failing case names all that produced it.
std::string describe(const RandomPair& pair, const Options& o, int blockSize, int window) {
    std::ostringstream out;
    out << pair.description << ", fold " << o.ignoreCase << ", compress " << o.compress
        << ", suppress " << o.suppress << ", kind " << static_cast<int>(o.kind) << ", record "
        << o.recordLength << ", block " << blockSize << ", window " << window;
    return out.str();
}

// Windows: 0 the 200 lines, 1 wideSyncScan, 2 wide and unlimited, 3
// unlimitedSyncScan alone (the same as 0).
void applyWindow(AlignOptions& options, int window) {
    // Window 3 sets only unlimitedSyncScan, which referenceAlign still treats as 200 lines.
    options.wideSyncScan = window == 1 || window == 2;
    options.unlimitedSyncScan = window >= 2;
}

class AlignReferenceTest : public ::testing::Test {
  protected:
    // Runs one pair under the options for each block size and window; stops
    // at the first disagreement.
    void runPair(const RandomPair& text, const Options& o, const std::vector<int>& blockSizes,
                 const std::vector<int>& windows) {
        // The pair is built once; its alignOptions carry the kind's settings (UTF-16 test, hex
        // records, no compression for hex), and only block size and window are overwritten per
        // run.
        LinePair pair(text.left, text.right, o.kind, o.recordLength,
                      AlignOptions{.lineTest = {o.ignoreCase, o.compress, false}}, o.suppress);
        for (int blockSize : blockSizes) {
            for (int window : windows) {
                AlignOptions options = pair.alignOptions();
                options.matchBlockSize = blockSize;
                applyWindow(options, window);
                // A failed ASSERT_TRUE returns from runPair alone; the tests check HasFatalFailure
                // to end their loops too.
                ASSERT_TRUE(sameRows(pair, options, describe(text, o, blockSize, window)));
            }
        }
    }
};

TEST_F(AlignReferenceTest, SmallRandomPairsGiveTheSameRows) {
    // A fixed seed draws the same pairs on every run, so a failure reproduces.
    std::mt19937 random(4711);
    const std::vector<int> blockSizes = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int k = 0; k < 400; ++k) {
        RandomPair pair = smallPair(random);
        Options o = randomOptions(random);
        // Windows 0 and 2 here; 1 and 3 are run in the next test.
        runPair(pair, o, blockSizes, {0, 2});
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST_F(AlignReferenceTest, OddBlockSizesAndWindowSettingsGiveTheSameRows) {
    // Block sizes a damaged settings file can hold, and the window settings
    // that change nothing on short files.
    std::mt19937 random(815);
    for (int k = 0; k < 60; ++k) {
        RandomPair pair = smallPair(random);
        Options o = randomOptions(random);
        // 0 and -5 fall back to 4; 12, 17 and 100 lie beyond the sizes of the first test.
        runPair(pair, o, {0, -5, 12, 17, 100}, {1, 2, 3});
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST_F(AlignReferenceTest, LongPairsAroundTheWindowGiveTheSameRows) {
    std::mt19937 random(1234);
    for (int k = 0; k < 12; ++k) {
        RandomPair pair = longPair(random);
        Options o = randomOptions(random);
        // Hex records never reach the window scans, so long pairs run as 8-bit lines instead.
        if (o.kind == TextKind::hex) {
            o.kind = TextKind::bytes;
        }
        runPair(pair, o, {1, 2, 4, 9}, {0, 1, 2});
        if (HasFatalFailure()) {
            return;
        }
    }
}

}  // namespace
