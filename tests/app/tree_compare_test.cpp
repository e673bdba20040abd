// Two trees compared in the background: statuses of every kind, a tree that
// changes between the listing and the comparison (a defined answer, never a
// wait), and the line test run again under other options.
#include "app/tree_compare.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

#include "support/program_state.h"
#include "support/test_files.h"

namespace {

// Each test starts with empty roots a and b; it writes pairs, lists both roots into trees, then
// compares, and reads each row's status by its path.
class TreeCompareTest : public ProgramStateTest {
  protected:
    void SetUp() override {
        ProgramStateTest::SetUp();
        for (const char* name : {"a", "b"}) {
            ASSERT_EQ(mkdir(dir.file(name).c_str(), 0700), 0);
        }
    }
    void pair(const std::string& name, const std::string& left, const std::string& right) {
        dir.write("a/" + name, left);
        dir.write("b/" + name, right);
    }
    // A side of -1 means neither root had trouble being listed.
    void list() {
        RootTrouble trouble = trees.list(toName(dir.file("a")), toName(dir.file("b")));
        ASSERT_EQ(trouble.side, -1);
    }
    // start runs the comparison on the given number of workers; statuses are read only after
    // finish returns.
    void compare(const SettingsBlock& settings, int workers = 2) {
        trees.start(settings, workers);
        trees.finish();
    }
    // Keyed by path, so the result does not depend on the order of the rows.
    std::map<std::string, PairStatus> statuses() const {
        std::map<std::string, PairStatus> out;
        for (size_t k = 0; k < trees.size(); ++k) {
            out[trees.row(k).path] = trees.status(k);
        }
        return out;
    }

    TempDir dir;
    TreeComparison trees;
    SettingsBlock settings = startSettings();
};

TEST_F(TreeCompareTest, EveryRowGetsItsStatusOnAnyNumberOfWorkers) {
    pair("same", "x\n", "x\n");
    // Only the letter case differs, which counts as different under the start settings.
    pair("case", "Alpha\n", "alpha\n");
    pair("size", "one\n", "one more\n");
    pair("byte", "abc\n", "abd\n");
    // Empty files alone on one side are still rows, onlyLeft and onlyRight.
    dir.write("a/left", "");
    dir.write("b/right", "");
    // The trees are listed again for each worker count, and the statuses must be the same for one,
    // two and five workers.
    for (int workers : {1, 2, 5}) {
        list();
        compare(settings, workers);
        EXPECT_EQ(trees.remaining(), 0u);
        std::map<std::string, PairStatus> expected = {
            {"byte", PairStatus::different}, {"case", PairStatus::different},
            {"left", PairStatus::onlyLeft},  {"right", PairStatus::onlyRight},
            {"same", PairStatus::identical}, {"size", PairStatus::different},
        };
        EXPECT_EQ(statuses(), expected) << workers << " workers";
        EXPECT_EQ(trees.outcome(), ExitCode::different);
    }
}

TEST_F(TreeCompareTest, OptionsChangedAfterwardsTestTheLinesAgain) {
    pair("case", "Alpha\n", "alpha\n");
    pair("same", "x\n", "x\n");
    list();
    compare(settings);
    EXPECT_EQ(statuses()["case"], PairStatus::different);
    settings.ignoreCase = 1;
    // retestLines runs the line test again under the new settings; the case-only pair becomes
    // similar, which counts as the same for the outcome, and turning the option off makes it
    // different again.
    trees.retestLines(settings, 2);
    trees.finish();
    EXPECT_EQ(statuses()["case"], PairStatus::similar);
    EXPECT_EQ(statuses()["same"], PairStatus::identical);
    EXPECT_EQ(trees.outcome(), ExitCode::same);
    settings.ignoreCase = 0;
    trees.retestLines(settings, 2);
    trees.finish();
    EXPECT_EQ(statuses()["case"], PairStatus::different);
}

// The line test loads the files themselves: one replaced by a FIFO after its
// bytes were compared is refused as not a regular file, never waited on.
TEST_F(TreeCompareTest, LineTestRefusesAFileReplacedByAFifo) {
    pair("case", "Alpha\n", "alpha\n");
    list();
    compare(settings);
    ASSERT_EQ(statuses()["case"], PairStatus::different);
    // The right file is swapped for a FIFO after its bytes were compared.
    ASSERT_EQ(unlink(dir.file("b/case").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file("b/case").c_str(), 0600), 0);
    settings.ignoreCase = 1;
    trees.retestLines(settings, 2);
    trees.finish();
    EXPECT_EQ(statuses()["case"], PairStatus::unreadable);
    // Row 0 is the only row; errorSide 1 is the right side, b, and EINVAL marks the file that is
    // not regular.
    EXPECT_EQ(trees.row(0).error, EINVAL);
    EXPECT_EQ(trees.row(0).errorSide, 1);
}

TEST_F(TreeCompareTest, TreeChangedAfterTheListingGivesADefinedAnswer) {
    pair("gone", "1", "1");
    pair("became-a-fifo", "1", "1");
    pair("changed", "1", "1");
    pair("kept", "1", "1");
    list();
    // Meanwhile one file goes, one is replaced by a FIFO (which no read may
    // wait on), one changes its bytes.
    ASSERT_EQ(unlink(dir.file("b/gone").c_str()), 0);
    ASSERT_EQ(unlink(dir.file("a/became-a-fifo").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file("a/became-a-fifo").c_str(), 0600), 0);
    // Same length, different byte, so this pair is still compared and found different.
    dir.write("b/changed", "2");
    compare(settings);
    std::map<std::string, PairStatus> expected = {
        {"became-a-fifo", PairStatus::unreadable},
        {"changed", PairStatus::different},
        {"gone", PairStatus::unreadable},
        {"kept", PairStatus::identical},
    };
    EXPECT_EQ(statuses(), expected);
    // A vanished file gives ENOENT and a FIFO gives EINVAL, each on the side that changed: 1 for
    // b, 0 for a.
    for (size_t k = 0; k < trees.size(); ++k) {
        const TreeRow& row = trees.row(k);
        if (row.path == "gone") {
            EXPECT_EQ(row.error, ENOENT);
            EXPECT_EQ(row.errorSide, 1);
        }
        if (row.path == "became-a-fifo") {
            EXPECT_EQ(row.error, EINVAL);
            EXPECT_EQ(row.errorSide, 0);
        }
    }
    // Unreadable rows make the outcome trouble even though another row differs.
    EXPECT_EQ(trees.outcome(), ExitCode::trouble);
}

TEST_F(TreeCompareTest, RowsStillToCompareCountAsDiffering) {
    for (int k = 0; k < 200; ++k) {
        pair("f" + std::to_string(k), "same", "same");
    }
    list();
    // Right after listing, all 200 rows wait for comparison and count as differing until compared;
    // once all are compared and found identical the outcome is same.
    EXPECT_EQ(trees.remaining(), 200u);
    EXPECT_EQ(trees.outcome(), ExitCode::different);  // nothing compared yet
    compare(settings);
    EXPECT_EQ(trees.outcome(), ExitCode::same);
}

}  // namespace
