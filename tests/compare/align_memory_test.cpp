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

TEST_F(AlignMemoryTest, EveryFailedAllocationGivesNoRows) {
    // The row table (which also holds the hashes while the index is made),
    // the marks and, in the unlimited window, the occurrences.
    for (int unlimited = 0; unlimited < 2; ++unlimited) {
        LinePair pair(
            kLeft, kRight, TextKind::bytes, 1,
            AlignOptions{.wideSyncScan = unlimited == 1, .unlimitedSyncScan = unlimited == 1});
        uint32_t expectedCount = 0;
        Table<AlignedRow> expected =
            alignLines(pair.left(), pair.right(), pair.alignOptions(), expectedCount);
        ASSERT_TRUE(expected);

        int failures = 0;
        for (long countdown = 0; countdown < 100; ++countdown) {
            setAllocationFailureCountdown(countdown);
            uint32_t count = 99;
            Table<AlignedRow> rows =
                alignLines(pair.left(), pair.right(), pair.alignOptions(), count);
            setAllocationFailureCountdown(-1);
            if (!rows) {
                EXPECT_EQ(count, 0u) << "allocation " << countdown;
                ++failures;
                continue;
            }
            // The first countdown that leaves every allocation alone.
            EXPECT_EQ(describeRows(rows.get(), count), describeRows(expected.get(), expectedCount));
            break;
        }
        EXPECT_EQ(failures, 2 + unlimited);
    }
}

TEST_F(AlignMemoryTest, FailedIndexLeavesNothingBehind) {
    // The marks, and in the unlimited window the occurrences.
    LinePair pair(kLeft, kRight, TextKind::bytes, 1,
                  AlignOptions{.wideSyncScan = true, .unlimitedSyncScan = true});
    uint32_t leftCount = countRecords(pair.left());
    uint32_t rightCount = countRecords(pair.right());
    Table<AlignedRow> rows = allocateRows(leftCount, rightCount);
    ASSERT_TRUE(rows);
    for (long countdown = 0; countdown < 2; ++countdown) {
        setAllocationFailureCountdown(countdown);
        LineIndex index;
        EXPECT_FALSE(indexLines(pair.left(), leftCount, pair.right(), rightCount,
                                pair.alignOptions(), rows.get(), index));
        EXPECT_FALSE(index.marks);
        EXPECT_FALSE(index.occurrences);
    }
    setAllocationFailureCountdown(2);
    LineIndex index;
    EXPECT_TRUE(indexLines(pair.left(), leftCount, pair.right(), rightCount, pair.alignOptions(),
                           rows.get(), index));
}

}  // namespace
