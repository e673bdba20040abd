// Running out of memory while aligning: every failed allocation of the
// alignment gives an empty row table and a count of 0, and a failed index
// leaves nothing allocated. The runs of the program that meet the same are
// in tests/app/align_memory_program_test.cpp.

#include "compare/align_memory_test.h"

#include <gtest/gtest.h>

#include <string>

#include "compare/align.h"
#include "compare/align_support.h"
#include "platform/system/memory.h"
#include "support/program_state.h"

namespace {

// Aligns under a failure at each allocation in turn until one leaves every
// allocation alone: each failure must give no rows, and that run the rows
// of a run without failures. Returns the failures met.
int failuresUntilAligned(const LinePair& pair, const AlignOptions& options) {
    RowRuns expected;
    EXPECT_TRUE(alignLines(pair.left(), pair.right(), options, expected));
    std::string expectedRows = describeRows(RowView(expected, pair.left(), pair.right()));
    int failures = 0;
    for (long countdown = 0; countdown < 200; ++countdown) {
        setAllocationFailureCountdown(countdown);
        RowRuns rows;
        bool aligned = alignLines(pair.left(), pair.right(), options, rows);
        setAllocationFailureCountdown(-1);
        if (!aligned) {
            EXPECT_FALSE(rows) << "allocation " << countdown;
            ++failures;
            continue;
        }
        EXPECT_EQ(describeRows(RowView(rows, pair.left(), pair.right())), expectedRows);
        return failures;
    }
    ADD_FAILURE() << "no alignment without a failure";
    return failures;
}

TEST_F(AlignMemoryTest, EveryFailedAllocationGivesNoRows) {
    // The marks, the index's scratch space, in the unlimited window the
    // occurrences, and the runs.
    for (int unlimited = 0; unlimited < 2; ++unlimited) {
        AlignOptions options{.wideSyncScan = unlimited == 1, .unlimitedSyncScan = unlimited == 1};
        LinePair pair(kLeft, kRight, TextKind::bytes, 1, options);
        EXPECT_EQ(failuresUntilAligned(pair, options), 3 + unlimited);
    }
    // The accurate method: the hashes of both files, its own tables and the
    // runs.
    AlignOptions accurate{.accurate = true};
    LinePair pair(kLeft, kRight, TextKind::bytes, 1, accurate);
    EXPECT_GE(failuresUntilAligned(pair, accurate), 3);
}

TEST_F(AlignMemoryTest, RunsThatOutgrowTheirTableFailCleanly) {
    // Every other line changed: a run per row, so the table of runs grows
    // several times on the way.
    std::string left;
    std::string right;
    for (int k = 0; k < 400; ++k) {
        left += "line " + std::to_string(k) + "\n";
        right += (k % 2 == 0 ? "line " : "other ") + std::to_string(k) + "\n";
    }
    for (bool accurate : {false, true}) {
        AlignOptions options{.accurate = accurate};
        LinePair pair(left, right, TextKind::bytes, 1, options);
        EXPECT_GE(failuresUntilAligned(pair, options), 6) << accurate;
    }
}

TEST_F(AlignMemoryTest, FailedIndexLeavesNothingBehind) {
    // The marks, the scratch space, and in the unlimited window the
    // occurrences.
    LinePair pair(kLeft, kRight, TextKind::bytes, 1,
                  AlignOptions{.wideSyncScan = true, .unlimitedSyncScan = true});
    for (long countdown = 0; countdown < 3; ++countdown) {
        setAllocationFailureCountdown(countdown);
        LineIndex index;
        EXPECT_FALSE(indexLines(pair.left(), pair.right(), pair.alignOptions(), index));
        EXPECT_FALSE(index.marks);
        EXPECT_FALSE(index.occurrences);
    }
    setAllocationFailureCountdown(3);
    LineIndex index;
    EXPECT_TRUE(indexLines(pair.left(), pair.right(), pair.alignOptions(), index));
}

}  // namespace
