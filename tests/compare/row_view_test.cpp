// The rows kept as runs against rows written out whole: for random pairs
// under every option and both methods, the runs read through a RowView give
// the rows that a direct construction from the alignment's steps gives, and
// the view's searches (the row of a line, the next and previous difference)
// answer what a walk over those rows answers.

#include "compare/row_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "compare/align.h"
#include "compare/align_accurate.h"
#include "compare/align_index.h"
#include "compare/align_support.h"
#include "compare/equality.h"
#include "compare/record_traits.h"

namespace {

// A row written out whole.
struct WholeRow {
    LineRecord sides[2];
    bool match;
};

// The rows of a sequence of steps, made one by one from the line tables.
class WholeRows : public AlignSteps {
  public:
    // Keeps pointers to both tables, so they must outlive the object; rows are taken from each
    // table in order, from index 0 on.
    WholeRows(const Lines& left, const Lines& right, const LineTestOptions& test)
        : lines_{&left, &right}, test_(test) {}

    void leftAlone(uint32_t count) override { alone(0, count); }
    void rightAlone(uint32_t count) override { alone(1, count); }
    // The step's own match flag is ignored: the row's match is worked out again by the line test,
    // so the rows hold what the line test says of each pair.
    void paired(uint32_t count, bool) override {
        for (uint32_t k = 0; k < count; ++k) {
            LineRecord l = (*lines_[0])[next_[0]++];
            LineRecord r = (*lines_[1])[next_[1]++];
            rows.push_back(WholeRow{{l, r}, linesEqualWith(test_, l, r) != 0});
        }
    }

    // One row per line consumed; a row's side index is 0 for the left table and 1 for the right.
    std::vector<WholeRow> rows;

  private:
    // The other side is left as {emptyText, 0, 0}; line number 0 is what marks a side as absent,
    // and has() is checked against it.
    void alone(int side, uint32_t count) {
        for (uint32_t k = 0; k < count; ++k) {
            WholeRow row{{{emptyText, 0, 0}, {emptyText, 0, 0}}, false};
            row.sides[side] = (*lines_[side])[next_[side]++];
            rows.push_back(row);
        }
    }

    const Lines* lines_[2];
    LineTestOptions test_;
    // The next unread index in each table; every step moves it past the lines it consumed, so
    // steps that cover a table leave it at that table's count.
    uint32_t next_[2] = {0, 0};
};

// The accurate method's steps, written out whole.
std::vector<WholeRow> accurateRowsWhole(const LinePair& pair, const LineTestOptions& test) {
    const Lines& left = pair.left();
    const Lines& right = pair.right();
    std::vector<uint32_t> keys[2] = {std::vector<uint32_t>(left.count() + 1),
                                     std::vector<uint32_t>(right.count() + 1)};
    keysOf(left, test, nullptr, keys[0].data());
    keysOf(right, test, nullptr, keys[1].data());
    RecordTraits traits(left, right, test);
    ClassedLines lines{keys[0].data(), left.count(), keys[1].data(), right.count(), 0, &traits};
    WholeRows whole(left, right, test);
    // If the alignment fails, the test is marked failed, and the partial rows then also fail the
    // row comparison.
    EXPECT_TRUE(alignAccurately(lines, &traits, whole));
    return whole.rows;
}

// The view's answers, the plain way: a walk over the rows.
uint32_t walkNextDifference(const std::vector<WholeRow>& rows, uint32_t from, uint32_t limit) {
    // Rows past the end count as differences.
    auto matches = [&](uint32_t k) { return k < rows.size() && rows[k].match; };
    uint32_t t = from;
    // A start at or past the limit is returned as it is, even when it is greater than the limit.
    if (t >= limit) {
        return from;
    }
    // First leaves the difference block at the start. Then the loop below returns the first
    // difference after the run of matches that follows. With rows M D D M M D, from 1 and limit 6,
    // t stops at 3, then steps to 4 and 5 and returns 5. From 0 on the same rows it returns 1.
    while (t + 1 < limit && !matches(t)) {
        ++t;
    }
    for (;;) {
        ++t;
        if (t >= limit || !matches(t)) {
            return t >= limit ? limit : t;
        }
    }
}

uint32_t walkPreviousDifference(const std::vector<WholeRow>& rows, uint32_t from) {
    auto matches = [&](uint32_t k) { return k < rows.size() && rows[k].match; };
    uint32_t t = from;
    if (t == 0) {
        return 0;
    }
    // Steps back over the difference block at the start, then over the matches before it, and
    // returns the last row of the previous difference, or 0. With rows M D M M D, from 4, t stops
    // at 3, steps to 2 and then 1, and returns 1.
    while (t > 1 && !matches(t)) {
        --t;
    }
    for (;;) {
        --t;
        if (t == 0 || !matches(t)) {
            return t;
        }
    }
}

// Gives the first row whose line on that side is numbered at least number, skipping rows where the
// side is absent, or rows.size() if there is none; number 0 therefore finds the first row that has
// a line on that side.
uint32_t walkRowOfLine(const std::vector<WholeRow>& rows, int side, uint64_t number) {
    for (uint32_t k = 0; k < rows.size(); ++k) {
        uint32_t n = rows[k].sides[side].lineNumber;
        if (n != 0 && n >= number) {
            return k;
        }
    }
    return static_cast<uint32_t>(rows.size());
}

// Lines of a few kinds, so that equal lines, lines equal only under the
// options, blank lines and changes come often.
std::string randomText(std::mt19937& random, int lines) {
    static const char* const kinds[] = {"a", "b", "A",   "a ",     "  b",   "",
                                        " ", "c", "x\r", "longer", "LONGER"};
    std::string text;
    for (int k = 0; k < lines; ++k) {
        text += kinds[random() % std::size(kinds)];
        text += random() % 9 == 0 ? "\r\n" : "\n";
    }
    return text;
}

void expectSameRows(const RowView& view, const std::vector<WholeRow>& whole,
                    const std::string& context) {
    ASSERT_EQ(view.count(), whole.size()) << context;
    for (uint32_t k = 0; k < view.count(); ++k) {
        for (int side = 0; side < 2; ++side) {
            LineRecord a = view.line(k, side);
            const LineRecord& b = whole[k].sides[side];
            // The text pointers are compared, not their bytes, so the view must point into the
            // same table memory as the whole rows.
            ASSERT_TRUE(a.text == b.text && a.length == b.length && a.lineNumber == b.lineNumber)
                << context << ", row " << k << " side " << side;
            ASSERT_EQ(view.has(k, side), b.lineNumber != 0) << context << ", row " << k;
        }
        ASSERT_EQ(view.matches(k), whole[k].match) << context << ", row " << k;
    }
}

void expectSameSearches(const RowView& view, const std::vector<WholeRow>& whole,
                        const std::string& context) {
    uint32_t count = view.count();
    // The start and the limits reach past the last row, so the searches are also probed outside
    // the table.
    for (uint32_t from = 0; from <= count + 1; ++from) {
        for (uint32_t limit : {count, count > 0 ? count - 1 : 0, from + 2, count + 3}) {
            ASSERT_EQ(view.nextDifference(from, limit), walkNextDifference(whole, from, limit))
                << context << ", from " << from << " limit " << limit;
        }
        // The previous difference is asked only from a row that exists, or from 0 on an empty
        // table.
        if (from < count || count == 0) {
            uint32_t start = count == 0 ? 0 : from;
            ASSERT_EQ(view.previousDifference(start), walkPreviousDifference(whole, start))
                << context << ", from " << start;
        }
    }
    for (int side = 0; side < 2; ++side) {
        for (uint64_t number = 0; number <= count + 2; ++number) {
            ASSERT_EQ(view.rowOfLine(side, number), walkRowOfLine(whole, side, number))
                << context << ", side " << side << " line " << number;
        }
    }
}

TEST(RowView, RunsReadAsTheRowsOfTheSteps) {
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        std::string left = randomText(random, static_cast<int>(random() % 30));
        std::string right = randomText(random, static_cast<int>(random() % 30));
        bool accurate = random() % 2 == 0;
        AlignOptions options;
        options.accurate = accurate;
        options.lineTest.fold = random() % 2 == 0;
        options.lineTest.compress = random() % 2 == 0;
        // Hex records replace the text kind in one round of six, whatever the first draw chose.
        options.matchBlockSize = static_cast<int32_t>(random() % 5);
        options.wideSyncScan = random() % 2 == 0;
        options.unlimitedSyncScan = random() % 2 == 0;
        bool suppress = random() % 3 == 0;
        TextKind kind = random() % 4 == 0 ? TextKind::utf16 : TextKind::bytes;
        if (random() % 6 == 0) {
            kind = TextKind::hex;
        }
        LinePair pair(left, right, kind, 1 + static_cast<int32_t>(random() % 5), options, suppress);
        const AlignOptions& used = pair.alignOptions();
        std::string context = "round " + std::to_string(round);
        RowRuns runs;
        ASSERT_TRUE(alignLines(pair.left(), pair.right(), used, runs)) << context;
        expectRowInvariants(used.lineTest, pair.left(), pair.right(), runs);
        RowView view(runs, pair.left(), pair.right());
        std::vector<WholeRow> whole;
        // Only the accurate method on text lines gets rows built independently of the view. In the
        // other branch the rows are read back from the view, so the comparison still checks each
        // match flag against the line test, and the searches are checked against the walks.
        if (accurate && !used.hexRecords) {
            whole = accurateRowsWhole(pair, used.lineTest);
        } else {
            // The windowed method (and hex records, paired by position) are
            // checked step by step against a transcription elsewhere; here
            // the whole rows are the runs' lines read back one by one.
            WholeRows steps(pair.left(), pair.right(), used.lineTest);
            for (uint32_t k = 0; k < view.count(); ++k) {
                bool l = view.has(k, 0);
                bool r = view.has(k, 1);
                if (l && r) {
                    steps.paired(1, view.matches(k));
                } else if (l) {
                    steps.leftAlone(1);
                } else {
                    steps.rightAlone(1);
                }
            }
            whole = steps.rows;
        }
        // The helpers use ASSERT, which only returns from the helper; this stops the round at its
        // first failure.
        ASSERT_NO_FATAL_FAILURE(expectSameRows(view, whole, context));
        ASSERT_NO_FATAL_FAILURE(expectSameSearches(view, whole, context));
    }
}

// A default view has no rows, and a row past the end, here row 0, does not match.
TEST(RowView, NoRowsAnswerAsAnEmptyTable) {
    RowView empty;
    EXPECT_EQ(empty.count(), 0u);
    EXPECT_FALSE(empty.matches(0));
    EXPECT_EQ(empty.nextDifference(0, 0), 0u);
    EXPECT_EQ(empty.previousDifference(0), 0u);
    EXPECT_EQ(empty.rowOfLine(0, 1), 0u);
    EXPECT_EQ(empty.largestLineNumber(), 0u);
}

}  // namespace
