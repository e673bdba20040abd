// The list of two trees on the in-memory console: its rows and colours,
// hiding the identical files, moving, finding a path, and Enter into the
// comparison screen and back with the options changed there kept.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "app/compare_run.h"
#include "app/program_flow.h"
#include "platform/console/console.h"
#include "platform/console/memory_console.h"
#include "settings/settings_block.h"
#include "support/program_runner.h"
#include "support/program_state.h"
#include "support/test_files.h"

namespace {

std::vector<MemoryConsole>* turns = nullptr;
MemoryConsole* observed = nullptr;

// Runs once, at the first turn: a change made to the trees after they were
// listed.
void (*afterListing)() = nullptr;

void recordTurn(const CompareRun&) {
    turns->push_back(*observed);
    if (afterListing != nullptr) {
        afterListing();
        afterListing = nullptr;
    }
}

// The 80 x 25 list: rows 1-20 inside the frame, the status row 23; a row's
// status word in columns 1-11, its path from column 13.
constexpr int kFirstRow = 1;
constexpr int kStatusRow = 23;
constexpr int kPathColumn = 13;

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// The rows a screen of the list shows, as "status path".
std::vector<std::string> listed(const MemoryConsole& screen) {
    std::vector<std::string> rows;
    for (int row = kFirstRow; row < kFirstRow + 20; ++row) {
        std::string text = screen.rowText(row);
        std::string status = trimmed(textColumns(text, 2, kPathColumn - 2));
        std::string path = trimmed(textColumns(text, kPathColumn, 66));
        if (!status.empty()) {
            rows.push_back(status + " " + path);
        }
    }
    return rows;
}

// The row whose path is `path`, or -1.
int rowOf(const MemoryConsole& screen, const std::string& path) {
    for (int row = kFirstRow; row < kFirstRow + 20; ++row) {
        if (trimmed(textColumns(screen.rowText(row), kPathColumn, 66)) == path) {
            return row;
        }
    }
    return -1;
}

uint16_t reversed(uint16_t attribute) {
    return static_cast<uint16_t>(((attribute & 0x0F) << 4) | ((attribute >> 4) & 0x0F));
}

class TreeListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        environment.programDirectory = toName(dir.path() + "/");
        turns = &taken;
        observed = &screen;
        environment.observer = recordTurn;
        for (const char* name : {"a", "b", "a/sub", "b/sub"}) {
            mkdir(dir.file(name).c_str(), 0700);
        }
        dir.write("a/same.txt", "x\n");
        dir.write("b/same.txt", "x\n");
        dir.write("a/changed.txt", "one\n");
        dir.write("b/changed.txt", "two\n");
        dir.write("a/sub/case.txt", "Alpha\n");
        dir.write("b/sub/case.txt", "alpha\n");
        dir.write("a/old.txt", "old\n");
        dir.write("b/sub/new.txt", "new\n");
    }
    void TearDown() override {
        setConsole(nullptr);
        resetAllProgramState();
        turns = nullptr;
        observed = nullptr;
        afterListing = nullptr;
    }

    int run(const std::vector<std::string>& words) {
        return runProgramInProcess(&screen, filesIn(dir, words), environment);
    }
    void keys(const std::vector<int>& codes) {
        for (int code : codes) {
            screen.pushKeyCode(code);
        }
    }

    TempDir dir;
    RunEnvironment environment;
    MemoryConsole screen{80, 25};
    std::vector<MemoryConsole> taken;
    Palette palette = paletteOf(builtInSettings());
};

constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kDown = 296;
constexpr int kEnd = 291;

TEST_F(TreeListTest, RowsShowEachPairWithIdenticalFilesHiddenUntilAsked) {
    keys({'i', 'i', 'q'});
    EXPECT_EQ(run({"--label=left", "--label=right/", "a", "b"}), 1);
    ASSERT_EQ(taken.size(), 3u);
    const std::vector<std::string> withoutIdentical = {
        "different " + std::string("changed.txt"),
        "only left old.txt",
        "different sub/case.txt",
        "only right sub/new.txt",
    };
    EXPECT_EQ(listed(taken[0]), withoutIdentical);
    EXPECT_EQ(listed(taken[1]), (std::vector<std::string>{
                                    "different changed.txt",
                                    "only left old.txt",
                                    "identical same.txt",
                                    "different sub/case.txt",
                                    "only right sub/new.txt",
                                }));
    EXPECT_EQ(listed(taken[2]), withoutIdentical);
    // Titles, the status row, the colours, the selected first row.
    EXPECT_EQ(textColumns(taken[0].rowText(0), 1, 4), "left");
    EXPECT_EQ(textColumns(taken[0].rowText(0), 41, 6), "right/");
    EXPECT_EQ(trimmed(taken[0].rowText(kStatusRow)), " 5 files, 4 differ, 1 identical hidden");
    EXPECT_EQ(taken[0].attributeAt(kFirstRow, kPathColumn), reversed(palette[colourDiffering]));
    EXPECT_EQ(taken[0].attributeAt(kFirstRow + 1, kPathColumn), palette[colourDiffering]);
    int same = rowOf(taken[1], "same.txt");
    ASSERT_GT(same, 0);
    EXPECT_EQ(taken[1].attributeAt(same, kPathColumn), palette[colourIdentical]);
}

TEST_F(TreeListTest, EnterOpensThePairAndLeavingComesBackWithTheOptionKept) {
    // Down twice to sub/case.txt, Enter, c (case insensitive), Esc back.
    keys({kDown, kDown, kEnter, 'c', kEscape, 'q'});
    EXPECT_EQ(run({"--label=a", "--label=b", "a", "b"}), 1);
    // Two turns of the list, then the comparison screen of the pair, titled
    // with its paths.
    ASSERT_GE(taken.size(), 5u);
    EXPECT_EQ(textColumns(taken[3].rowText(0), 1, 14), "a/sub/case.txt");
    EXPECT_NE(taken[3].rowText(1).find("Alpha"), std::string::npos);
    // Its menu says where Esc and Enter lead.
    EXPECT_EQ(trimmed(taken[3].rowText(24)).substr(65), "ESC/ENTER list");
    // Back in the list on the same row; the pair is similar now.
    const MemoryConsole& back = taken.back();
    int row = rowOf(back, "sub/case.txt");
    ASSERT_GT(row, 0);
    EXPECT_EQ(trimmed(textColumns(back.rowText(row), 2, 10)), "similar");
    EXPECT_EQ(back.attributeAt(row, kPathColumn), reversed(palette[colourMatchChars]));
}

TEST_F(TreeListTest, OneSidedFileOpensBesideAnEmptyFile) {
    keys({kDown, kEnter, kEscape, 'q'});
    EXPECT_EQ(run({"--label=a", "--label=b", "a", "b"}), 1);
    ASSERT_GE(taken.size(), 3u);
    EXPECT_EQ(textColumns(taken[2].rowText(0), 1, 9), "a/old.txt");
    EXPECT_NE(taken[2].rowText(1).find("old"), std::string::npos);
    EXPECT_EQ(textColumns(taken[2].rowText(11), 1, 9), "b/old.txt");
}

// A file listed as a file and replaced by a FIFO before Enter is refused, not
// waited on; the list stays with the reason on its status row.
TEST_F(TreeListTest, FileReplacedByAFifoAfterTheListingIsNotOpened) {
    static std::string fifo;
    fifo = dir.file("a/changed.txt");
    afterListing = [] {
        unlink(fifo.c_str());
        mkfifo(fifo.c_str(), 0600);
    };
    keys({kEnter, 'q'});
    EXPECT_EQ(run({"--label=a", "--label=b", "a", "b"}), 1);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(trimmed(taken[1].rowText(kStatusRow)),
              " Can't load file 1 (a/changed.txt): not a regular file");
}

TEST_F(TreeListTest, SpaceAndMinusSkipIdenticalFilesAndSlashFindsAPath) {
    // Identical shown; from the top: space twice, minus, then a search.
    keys({'i', ' ', ' ', '-', '/', 's', 'U', 'b', '/', 'N', kEnter, kEnd, 'q'});
    EXPECT_EQ(run({"a", "b"}), 1);
    ASSERT_EQ(taken.size(), 7u);
    auto selected = [&](const MemoryConsole& s) {
        for (int row = kFirstRow; row < kFirstRow + 20; ++row) {
            uint16_t a = s.attributeAt(row, kPathColumn);
            if (a == reversed(palette[colourDiffering]) ||
                a == reversed(palette[colourIdentical])) {
                return trimmed(textColumns(s.rowText(row), kPathColumn, 66));
            }
        }
        return std::string();
    };
    EXPECT_EQ(selected(taken[1]), "changed.txt");
    EXPECT_EQ(selected(taken[2]), "old.txt");
    EXPECT_EQ(selected(taken[3]), "sub/case.txt");  // past same.txt
    EXPECT_EQ(selected(taken[4]), "old.txt");
    EXPECT_EQ(selected(taken[5]), "sub/new.txt");  // found, in any case
    EXPECT_EQ(selected(taken[6]), "sub/new.txt");
}

TEST_F(TreeListTest, ExitCodeIsThatOfTheTrees) {
    dir.write("b/changed.txt", "one\n");
    dir.write("b/sub/case.txt", "Alpha\n");
    dir.write("b/old.txt", "old\n");
    dir.write("a/sub/new.txt", "new\n");
    keys({kEscape});
    EXPECT_EQ(run({"a", "b"}), 0);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_TRUE(listed(taken[0]).empty());
    EXPECT_EQ(trimmed(taken[0].rowText(kStatusRow)), " 5 files, 0 differ, 5 identical hidden");
}

}  // namespace
