#include "compare/folds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare/align_support.h"

namespace {

// Rows with the given match flags ('=' equal, 'x' differing).
class Rows {
  public:
    explicit Rows(const std::string& flags) {
        std::string notation;
        for (size_t k = 0; k < flags.size(); ++k) {
            text_ += "x\n";
            std::string number = std::to_string(k + 1);
            notation += (k == 0 ? "P " : ", P ") + number + "/" + number;
            notation += flags[k] == '=' ? " =" : "";
        }
        lines_ = splitLines(reinterpret_cast<const uint8_t*>(text_.data()),
                            static_cast<uint32_t>(text_.size()), {kSplit8Bit});
        rowsOf(notation, lines_.lines(), lines_.lines(), rows_);
    }
    RowView view() const { return RowView(rows_, lines_.lines(), lines_.lines()); }

  private:
    std::string text_;
    LineTable lines_;
    RowRuns rows_;
};

// The folds written as the rows shown: a digit per row shown, '(' n ')' for
// a fold of n rows.
std::string shown(const FoldMap& folds, uint32_t count) {
    std::string text;
    for (uint32_t row = 0; row < count;) {
        if (const Fold* fold = folds.foldOf(row)) {
            text += "(" + std::to_string(fold->count) + ")";
            row += fold->count;
        } else {
            text += std::to_string(row % 10);
            ++row;
        }
    }
    return text;
}

TEST(FoldMapTest, StretchesOfIdenticalRowsFold) {
    const struct {
        const char* flags;
        uint32_t context;
        const char* shown;
    } cases[] = {
        // Context stays next to a difference only: none before the first
        // row, none after the last.
        {"=====x=====", 1, "(4)456(4)"},
        {"=====x=====", 0, "(5)5(5)"},
        // Between two differences a stretch folds only when longer than
        // twice the context.
        {"x=======x", 2, "012(3)678"},
        {"x====x", 2, "012345"},
        {"x=====x", 2, "012(1)456"},
        // Too short at the ends to hide a row.
        {"=x=", 1, "012"},
        {"==x==", 3, "01234"},
        // No difference at all: the whole stretch.
        {"=====", 3, "(5)"},
        {"xxxx", 1, "0123"},
        {"", 3, ""},
    };
    for (const auto& c : cases) {
        Rows rows(c.flags);
        FoldMap folds;
        folds.build(rows.view(), c.context);
        EXPECT_EQ(shown(folds, rows.view().count()), c.shown)
            << c.flags << " context " << c.context;
    }
}

// The lines shown and the rows they start with agree both ways, for every
// row, hidden or shown.
TEST(FoldMapTest, LinesAndRowsMapBothWays) {
    Rows rows("========x==========xx=======x=====");
    uint32_t count = rows.view().count();
    FoldMap folds;
    folds.build(rows.view(), 2);
    ASSERT_FALSE(folds.empty());
    uint64_t lines = folds.lineCount(count);
    uint64_t expected = 0;
    for (uint32_t row = 0; row < count;) {
        const Fold* fold = folds.foldOf(row);
        EXPECT_EQ(folds.linesBefore(row), expected) << row;
        EXPECT_EQ(folds.rowOfLine(expected, count), row) << expected;
        if (fold != nullptr) {
            // Every row a fold hides stands on the fold's line.
            EXPECT_EQ(folds.linesBefore(row + fold->count - 1), expected);
            row += fold->count;
        } else {
            ++row;
        }
        ++expected;
    }
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(folds.rowOfLine(lines, count), count);
}

TEST(FoldMapTest, OpeningAroundAHiddenRow) {
    const struct {
        uint32_t row;
        uint32_t context;
        const char* shown;
    } cases[] = {
        {10, 2, "(8)89012(6)9"},                    // the middle of the fold
        {1, 2, "0123(15)9"},                        // near its start: nothing left before
        {17, 2, "(15)56789"},                       // near its end: nothing left after
        {10, 0, "(10)0(8)9"},    {19, 2, "(19)9"},  // a row no fold hides: nothing changes
    };
    for (const auto& c : cases) {
        Rows rows("===================x");
        FoldMap folds;
        folds.build(rows.view(), 0);
        ASSERT_EQ(shown(folds, 20), "(19)9");
        folds.openAround(c.row, c.context);
        EXPECT_EQ(shown(folds, 20), c.shown) << "row " << c.row;
    }
}

}  // namespace
