// The accurate alignment on lines given as text and numbered into classes:
// known best pairings, the placement of ambiguous hunks, the pairing inside a
// changed stretch, the bounded fallbacks, a minimal number of unmatched lines
// on random small pairs, and the same rows from hashes that collide.

#include "compare/align_accurate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/memory.h"

namespace {

using Lines = std::vector<std::string>;

// Lines of a text, one per '\n' (a last line without one counts too).
Lines split(const std::string& text) {
    Lines lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// Lines from blank-separated words.
Lines words(const std::string& text) {
    Lines lines;
    std::string word;
    for (char c : text + " ") {
        if (c == ' ') {
            if (!word.empty()) {
                lines.push_back(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    return lines;
}

// Indent and likeness read from the texts: likeness is the length of the
// common start plus that of the common end.
class TextTraits : public LineTraits {
  public:
    TextTraits(const Lines& left, const Lines& right) : left_(left), right_(right) {}

    int32_t indentOf(bool right, uint32_t line) const override {
        const std::string& text = right ? right_[line] : left_[line];
        size_t first = text.find_first_not_of(' ');
        return first == std::string::npos ? -1 : static_cast<int32_t>(first);
    }

    uint32_t likeness(uint32_t left, uint32_t right) const override {
        const std::string& a = left_[left];
        const std::string& b = right_[right];
        size_t shorter = std::min(a.size(), b.size());
        size_t start = 0;
        while (start < shorter && a[start] == b[start]) {
            ++start;
        }
        size_t end = 0;
        while (end < shorter - start && a[a.size() - 1 - end] == b[b.size() - 1 - end]) {
            ++end;
        }
        return static_cast<uint32_t>(start + end);
    }

  private:
    const Lines& left_;
    const Lines& right_;
};

// The rows the steps describe, as text: "a" a pair of equal lines, "-a" a
// left line alone, "+a" a right line alone, "a>b" a changed pair.
class RowRecorder : public AlignSteps {
  public:
    RowRecorder(const Lines& left, const Lines& right) : left_(left), right_(right) {}

    void leftAlone(uint32_t count) override {
        expectNonzero(count);
        for (uint32_t k = 0; k < count && l_ < left_.size(); ++k) {
            rows.push_back("-" + left_[l_++]);
        }
        unmatched += count;
    }

    void rightAlone(uint32_t count) override {
        expectNonzero(count);
        for (uint32_t k = 0; k < count && r_ < right_.size(); ++k) {
            rows.push_back("+" + right_[r_++]);
        }
        unmatched += count;
    }

    void paired(uint32_t count, bool equal) override {
        expectNonzero(count);
        for (uint32_t k = 0; k < count && l_ < left_.size() && r_ < right_.size(); ++k) {
            const std::string& a = left_[l_++];
            const std::string& b = right_[r_++];
            EXPECT_EQ(a == b, equal) << "pair " << a << " / " << b;
            rows.push_back(equal ? a : a + ">" + b);
            if (!equal) {
                unmatched += 2;
            }
        }
    }

    // Every line reported once: no more and no fewer than the files hold.
    void expectComplete() const {
        EXPECT_EQ(l_, left_.size());
        EXPECT_EQ(r_, right_.size());
    }

    std::string text() const {
        std::string out;
        for (const std::string& row : rows) {
            out += (out.empty() ? "" : " ") + row;
        }
        return out;
    }

    std::vector<std::string> rows;
    uint64_t unmatched = 0;

  private:
    void expectNonzero(uint32_t count) { EXPECT_NE(count, 0u) << "an empty step"; }

    const Lines& left_;
    const Lines& right_;
    size_t l_ = 0;
    size_t r_ = 0;
};

// Classes numbered by text, as the program numbers equal lines.
struct Classed {
    std::vector<uint32_t> left;
    std::vector<uint32_t> right;
    uint32_t classCount = 0;

    Classed(const Lines& a, const Lines& b) {
        std::map<std::string, uint32_t> numbers;
        auto number = [&](const std::string& line) {
            auto found = numbers.emplace(line, static_cast<uint32_t>(numbers.size()));
            return found.first->second;
        };
        for (const std::string& line : a) {
            left.push_back(number(line));
        }
        for (const std::string& line : b) {
            right.push_back(number(line));
        }
        classCount = static_cast<uint32_t>(numbers.size());
    }

    ClassedLines lines() const {
        return ClassedLines{left.data(), static_cast<uint32_t>(left.size()), right.data(),
                            static_cast<uint32_t>(right.size()), classCount};
    }
};

struct Aligned {
    std::string rows;
    uint64_t unmatched;
};

Aligned align(const Lines& left, const Lines& right, bool withTraits = true,
              const AccurateLimits& limits = AccurateLimits()) {
    Classed classed(left, right);
    TextTraits traits(left, right);
    RowRecorder recorder(left, right);
    EXPECT_TRUE(alignAccurately(classed.lines(), withTraits ? &traits : nullptr, recorder, limits));
    recorder.expectComplete();
    return Aligned{recorder.text(), recorder.unmatched};
}

// The fewest lines any alignment leaves unmatched: all but twice the longest
// common subsequence.
uint64_t fewestUnmatched(const Lines& left, const Lines& right) {
    std::vector<std::vector<uint32_t>> lcs(left.size() + 1,
                                           std::vector<uint32_t>(right.size() + 1, 0));
    for (size_t i = 1; i <= left.size(); ++i) {
        for (size_t j = 1; j <= right.size(); ++j) {
            lcs[i][j] = left[i - 1] == right[j - 1] ? lcs[i - 1][j - 1] + 1
                                                    : std::max(lcs[i - 1][j], lcs[i][j - 1]);
        }
    }
    return left.size() + right.size() - 2 * uint64_t{lcs[left.size()][right.size()]};
}

Lines numbered(const char* format, int from, int to) {
    Lines lines;
    for (int k = from; k <= to; ++k) {
        char line[64];
        std::snprintf(line, sizeof line, format, k);
        lines.push_back(line);
    }
    return lines;
}

Lines joined(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(AccurateAlignTest, SmallPairsWithKnownRows) {
    struct Case {
        const char* name;
        const char* left;
        const char* right;
        const char* rows;
    } cases[] = {
        {"both empty", "", "", ""},
        {"left empty", "", "a b", "+a +b"},
        {"right empty", "a b", "", "-a -b"},
        {"identical", "a b c", "a b c", "a b c"},
        {"a changed line beside its old version", "a b c d", "a X c d", "a b>X c d"},
        {"inserted lines", "a b c d e", "a p q b c d e", "a +p +q b c d e"},
        {"deleted lines", "a p q b c d e", "a b c d e", "a -p -q b c d e"},
        {"a changed stretch of equal length", "a b c d", "a X Y d", "a b>X c>Y d"},
        // Nothing tells the lines apart: the lone one comes first, the
        // changed rows sit beside the equal lines that follow.
        {"more new lines than old", "a b d", "a X Y d", "a +X b>Y d"},
        {"more old lines than new", "a b c d", "a X d", "a -b c>X d"},
        // The last equal line of a repeated run moves up, so the inserted
        // copies go to the end of the run.
        {"lines repeated many times", "x x x y", "x x x x x y", "x x x +x +x y"},
        {"a reversed file", "a b c d", "d c b a", "+d +c +b a -b -c -d"},
        {"no line in common", "a b", "c d", "a>c b>d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lines left = words(c.left);
        Lines right = words(c.right);
        Aligned aligned = align(left, right);
        EXPECT_EQ(aligned.rows, c.rows);
        EXPECT_EQ(aligned.unmatched, fewestUnmatched(left, right));
    }
}

TEST(AccurateAlignTest, AnInsertionLargerThanAnyWindowKeepsTheRestPaired) {
    Lines left = numbered("original line %d", 1, 1000);
    Lines right = joined({numbered("original line %d", 1, 300), numbered("new line %d", 1, 201),
                          numbered("original line %d", 301, 1000)});
    Aligned aligned = align(left, right);
    EXPECT_EQ(aligned.unmatched, 201u);
}

// A function moved below a table that grew: the table stays paired, even
// though a closing brace and a blank line agree early on.
TEST(AccurateAlignTest, AShortEqualBlockMakesNoFalseSync) {
    Lines function = split("static int moved(int x)\n{\n    return x + 1;\n}\n\n");
    Lines table = numbered("    { %d, \"entry\" },", 1, 40);
    Lines before = split("int first(void)\n{\n    return 0;\n}\n\n");
    Lines left = joined({before, function, split("static const struct row rows[] = {\n"), table,
                         split("};\n\nint last(void)\n{\n    return 1;\n}\n")});
    Lines right = joined({before, split("static const struct row rows[] = {\n"), table,
                          numbered("    { %d, \"added\" },", 41, 45),
                          split("};\n\nint last(void)\n{\n    return 1;\n}\n\n"), function});
    Aligned aligned = align(left, right);
    EXPECT_EQ(aligned.unmatched, fewestUnmatched(left, right));
    for (const std::string& line : table) {
        EXPECT_NE(aligned.rows.find(" " + line + " "), std::string::npos) << line;
    }
}

TEST(AccurateAlignTest, AmbiguousHunksGoWhereAReaderExpects) {
    struct Case {
        const char* name;
        const char* left;
        const char* right;
        // The first line of the inserted block.
        const char* firstInserted;
    } cases[] = {
        {"a function after a blank line", "int a()\n{\n}\n\nint c()\n{\n}\n",
         "int a()\n{\n}\n\nint b()\n{\n}\n\nint c()\n{\n}\n", "+int b()"},
        {"a block after the closing brace of the one before",
         "void f()\n{\n    if (x) {\n        one();\n    }\n}\n",
         "void f()\n{\n    if (x) {\n        one();\n    }\n    if (y) {\n        two();\n    "
         "}\n}\n",
         "+    if (y) {"},
        {"statements after a blank line", "    a();\n\n    b();\n",
         "    a();\n\n    c();\n\n    b();\n", "+    c();"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lines left = split(c.left);
        Lines right = split(c.right);
        Classed classed(left, right);
        TextTraits traits(left, right);
        RowRecorder recorder(left, right);
        ASSERT_TRUE(alignAccurately(classed.lines(), &traits, recorder));
        auto first = std::find_if(recorder.rows.begin(), recorder.rows.end(),
                                  [](const std::string& row) { return row[0] == '+'; });
        ASSERT_NE(first, recorder.rows.end());
        EXPECT_EQ(*first, c.firstInserted) << recorder.text();
        EXPECT_EQ(recorder.unmatched, fewestUnmatched(left, right));
    }
}

TEST(AccurateAlignTest, AChangedStretchPairsTheMostAlikeLines) {
    struct Case {
        const char* name;
        const char* left;
        const char* right;
        const char* rows;
    } cases[] = {
        {"a comment added above a changed line", "a\nint f(int x)\nz\n",
         "a\n// the sum\nint f(int x, int y)\nz\n",
         "a +// the sum int f(int x)>int f(int x, int y) z"},
        {"a line dropped below a changed one", "a\nint f(int x)\nreturn;\nz\n",
         "a\nint f(int x, int y)\nz\n", "a int f(int x)>int f(int x, int y) -return; z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(align(split(c.left), split(c.right)).rows, c.rows);
    }
}

// Random pairs over a few values: the rows are an alignment of both files
// (checked by the recorder) with the fewest unmatched lines there can be.
TEST(AccurateAlignTest, RandomSmallPairsLeaveTheFewestLinesUnmatched) {
    std::mt19937 random(20261217);
    for (int round = 0; round < 3000; ++round) {
        int values = 2 + static_cast<int>(random() % 5);
        auto make = [&](size_t count) {
            Lines lines;
            for (size_t k = 0; k < count; ++k) {
                lines.push_back(std::string(1, static_cast<char>('a' + random() % values)));
            }
            return lines;
        };
        Lines left = make(random() % 30);
        Lines right = make(random() % 30);
        SCOPED_TRACE(::testing::Message() << "round " << round);
        EXPECT_EQ(align(left, right, round % 2 == 0).unmatched, fewestUnmatched(left, right));
    }
}

// The lines' texts as the judge of lines whose hashes agree.
class TextConfirmation : public LineConfirmation {
  public:
    TextConfirmation(const Lines& left, const Lines& right) : left_(left), right_(right) {}

    bool sameLines(bool rightA, uint32_t a, bool rightB, uint32_t b) const override {
        return (rightA ? right_ : left_)[a] == (rightB ? right_ : left_)[b];
    }

  private:
    const Lines& left_;
    const Lines& right_;
};

// The rows when the lines are given as hashes that different texts may
// share, each pair of equal hashes confirmed by the texts.
std::string alignHashed(const Lines& left, const Lines& right,
                        uint32_t (*hash)(const std::string&)) {
    std::vector<uint32_t> leftHashes;
    std::vector<uint32_t> rightHashes;
    for (const std::string& line : left) {
        leftHashes.push_back(hash(line));
    }
    for (const std::string& line : right) {
        rightHashes.push_back(hash(line));
    }
    TextTraits traits(left, right);
    TextConfirmation confirmation(left, right);
    RowRecorder recorder(left, right);
    ClassedLines lines{leftHashes.data(),
                       static_cast<uint32_t>(left.size()),
                       rightHashes.data(),
                       static_cast<uint32_t>(right.size()),
                       0,
                       &confirmation};
    EXPECT_TRUE(alignAccurately(lines, &traits, recorder));
    recorder.expectComplete();
    return recorder.text();
}

// Hashes give exactly the rows of classes, however often different texts
// share a hash: every line sharing one, a hash per length, a hash per text.
TEST(AccurateAlignTest, HashesThatCollideGiveTheRowsOfClasses) {
    uint32_t (*hashes[])(const std::string&) = {
        [](const std::string&) { return uint32_t{7}; },
        [](const std::string& line) { return static_cast<uint32_t>(line.size()); },
        [](const std::string& line) {
            uint32_t h = 2166136261u;
            for (char c : line) {
                h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
            }
            return h;
        },
    };
    std::mt19937 random(17);
    for (int round = 0; round < 600; ++round) {
        auto make = [&](size_t count) {
            Lines lines;
            for (size_t k = 0; k < count; ++k) {
                lines.push_back(
                    std::string(1 + random() % 2, static_cast<char>('a' + random() % 4)));
            }
            return lines;
        };
        Lines left = make(random() % 40);
        Lines right = make(random() % 40);
        SCOPED_TRACE(::testing::Message() << "round " << round);
        std::string expected = align(left, right).rows;
        for (auto* hash : hashes) {
            EXPECT_EQ(alignHashed(left, right, hash), expected);
        }
    }
}

// With the work allowed used up or the stretches forced small, the rows stay
// an alignment of both files, and a pair that a greedy pass gets right is
// still right.
TEST(AccurateAlignTest, TheBoundedFallbacksStillAlign) {
    AccurateLimits spent;
    spent.workBase = 0;
    spent.workPerLine = 0;
    AccurateLimits stretches;
    stretches.wholeLines = 0;
    stretches.stretchEdits = 4;
    stretches.stretchRun = 2;
    std::mt19937 random(7);
    for (const AccurateLimits& limits : {spent, stretches}) {
        for (int round = 0; round < 300; ++round) {
            Lines left;
            Lines right;
            for (int k = 0; k < 60; ++k) {
                left.push_back(std::to_string(random() % 10));
                right.push_back(std::to_string(random() % 10));
            }
            align(left, right, true, limits);
        }
        Lines left = numbered("line %d", 1, 500);
        Lines right = left;
        right.erase(right.begin() + 100, right.begin() + 103);
        right.insert(right.begin() + 300, "new");
        right[400] = "changed";
        Aligned aligned = align(left, right, true, limits);
        EXPECT_EQ(aligned.unmatched, 6u);
    }
}

// Inputs that make a plain search quadratic finish with a cost in
// proportion to their lines (the test only has to finish).
TEST(AccurateAlignTest, HostilePairsFinish) {
    const uint32_t count = 200000;
    std::vector<uint32_t> tenValues(count);
    std::vector<uint32_t> otherTen(count);
    std::vector<uint32_t> ascending(count);
    std::vector<uint32_t> descending(count);
    std::mt19937 random(3);
    for (uint32_t k = 0; k < count; ++k) {
        tenValues[k] = random() % 10;
        otherTen[k] = random() % 10;
        ascending[k] = k;
        descending[k] = count - 1 - k;
    }
    class Counter : public AlignSteps {
      public:
        void leftAlone(uint32_t n) override { left += n; }
        void rightAlone(uint32_t n) override { right += n; }
        void paired(uint32_t n, bool) override {
            left += n;
            right += n;
        }
        uint64_t left = 0;
        uint64_t right = 0;
    };
    struct Pair {
        const std::vector<uint32_t>& left;
        const std::vector<uint32_t>& right;
        uint32_t classCount;
    } pairs[] = {{tenValues, otherTen, 10}, {ascending, descending, count}};
    for (const Pair& pair : pairs) {
        Counter counter;
        ClassedLines lines{pair.left.data(), count, pair.right.data(), count, pair.classCount};
        ASSERT_TRUE(alignAccurately(lines, nullptr, counter));
        EXPECT_EQ(counter.left, count);
        EXPECT_EQ(counter.right, count);
    }
}

// A text of mostly distinct lines, with a few repeated ones as in code, and
// a copy of it edited every few dozen lines: lines changed, inserted and
// deleted in small blocks.
std::pair<Lines, Lines> editedPair(std::mt19937& random, uint32_t count) {
    Lines left;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t roll = random() % 10;
        left.push_back(roll == 0 ? "}" : roll == 1 ? "" : "line " + std::to_string(k));
    }
    Lines right;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t roll = random() % 60;
        if (roll == 0) {
            right.push_back("changed " + std::to_string(k));
        } else if (roll == 1) {
            right.push_back("inserted " + std::to_string(k));
            right.push_back(left[k]);
        } else if (roll != 2) {
            right.push_back(left[k]);
        }
    }
    return {left, right};
}

// The steps of a pair aligned as two halves, with classes or with hashes
// that collide now and then, checked as every alignment is (each line once, in order,
// equal pairs equal).
struct Halved {
    bool halved = false;
    uint64_t unmatched = 0;
};

Halved alignHalves(const Lines& left, const Lines& right, bool hashed,
                   const AccurateLimits& limits) {
    Classed classed(left, right);
    std::vector<uint32_t> hashes[2];
    for (const std::string& line : left) {
        hashes[0].push_back(static_cast<uint32_t>(std::hash<std::string>()(line) % 8191));
    }
    for (const std::string& line : right) {
        hashes[1].push_back(static_cast<uint32_t>(std::hash<std::string>()(line) % 8191));
    }
    TextTraits traits(left, right);
    TextConfirmation confirmation(left, right);
    ClassedLines lines = classed.lines();
    if (hashed) {
        lines = ClassedLines{hashes[0].data(),
                             static_cast<uint32_t>(left.size()),
                             hashes[1].data(),
                             static_cast<uint32_t>(right.size()),
                             0,
                             &confirmation};
    }
    RowRecorder recorder(left, right);
    Halved result;
    EXPECT_TRUE(alignAccuratelyInHalves(lines, &traits, recorder, result.halved, limits));
    if (result.halved) {
        recorder.expectComplete();
    } else {
        EXPECT_TRUE(recorder.rows.empty());
    }
    result.unmatched = recorder.unmatched;
    return result;
}

// Large pairs are aligned as two halves at once, cut at a line that occurs
// once around there in each file amid equal lines: the halves leave as many
// lines unmatched as the whole pair aligned at once, whether the lines are
// classes or hashes confirmed by the texts.
TEST(AccurateAlignTest, HalvesLeaveAsManyLinesUnmatchedAsTheWhole) {
    AccurateLimits limits;
    limits.halvesFrom = 0;
    limits.cutReach = 8;
    std::mt19937 random(2024);
    for (int round = 0; round < 40; ++round) {
        auto [left, right] = editedPair(random, 500 + random() % 3000);
        SCOPED_TRACE(::testing::Message() << "round " << round);
        uint64_t whole = align(left, right, true, limits).unmatched;
        for (bool hashed : {false, true}) {
            Halved halves = alignHalves(left, right, hashed, limits);
            EXPECT_TRUE(halves.halved);
            EXPECT_EQ(halves.unmatched, whole) << (hashed ? "hashes" : "classes");
        }
    }
}

// Memory that runs out in either half, on either thread, reports nothing.
TEST(AccurateAlignTest, HalvesWithoutMemoryReportNothing) {
    AccurateLimits limits;
    limits.halvesFrom = 0;
    limits.cutReach = 8;
    std::mt19937 random(11);
    auto [left, right] = editedPair(random, 2000);
    Classed classed(left, right);
    int failures = 0;
    for (long countdown = 0; countdown < 100; ++countdown) {
        setAllocationFailureCountdown(countdown);
        RowRecorder recorder(left, right);
        bool halved = false;
        bool aligned = alignAccuratelyInHalves(classed.lines(), nullptr, recorder, halved, limits);
        setAllocationFailureCountdown(-1);
        EXPECT_TRUE(halved);
        if (!aligned) {
            EXPECT_TRUE(recorder.rows.empty()) << "allocation " << countdown;
            ++failures;
            continue;
        }
        recorder.expectComplete();
        break;
    }
    EXPECT_GE(failures, 10);  // each half's tables, presence and rows
}

// No cut, nothing reported: pairs below the size, pairs of one repeated line
// (no line occurs once) and pairs without equal lines around the middle.
TEST(AccurateAlignTest, HalvesNeedALineToCutAt) {
    AccurateLimits limits;
    limits.cutReach = 8;
    std::mt19937 random(7);
    auto [left, right] = editedPair(random, 3000);
    EXPECT_FALSE(alignHalves(left, right, false, limits).halved);  // below halvesFrom
    limits.halvesFrom = 0;
    Lines same(3000, "x");
    Lines other;
    for (uint32_t k = 0; k < 3000; ++k) {
        other.push_back("other " + std::to_string(k));
    }
    for (const Lines* pair : {&same, &other}) {
        EXPECT_FALSE(alignHalves(left, *pair, false, limits).halved);
    }
}

// Lines known to be equal at the start (the same bytes in both files) are
// paired without their numbers being read: here those numbers are made
// different on the two sides, so reading them would leave the lines
// unmatched. The rows are those of the whole pair aligned with the right
// numbers, with or without traits; where the rest may be halved, as many
// lines are paired.
TEST(AccurateAlignTest, KnownEqualLinesAreNotReadAndChangeNoRow) {
    std::mt19937 random(31);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        Lines start = editedPair(random, 300 + random() % 700).first;
        auto [left, right] = editedPair(random, 300 + random() % 3000);
        left.insert(left.begin(), start.begin(), start.end());
        right.insert(right.begin(), start.begin(), start.end());
        // No hunk slides more than 256 lines up, so the known lines stop
        // that far before the first difference at least.
        uint32_t known = static_cast<uint32_t>(start.size()) - 256;
        bool withTraits = round % 2 == 0;
        bool halves = round % 3 == 0;
        AccurateLimits limits;
        limits.cutReach = 8;
        limits.halvesFrom = halves ? 0 : AccurateLimits().halvesFrom;
        Aligned whole = align(left, right, withTraits, limits);

        Classed classed(left, right);
        std::vector<uint32_t> unreadable = classed.left;
        for (uint32_t k = 0; k < known; ++k) {
            unreadable[k] = classed.classCount + k;  // a class the right file lacks
        }
        ClassedLines lines = classed.lines();
        lines.left = unreadable.data();
        lines.classCount += known;
        TextTraits traits(left, right);
        RowRecorder recorder(left, right);
        EXPECT_TRUE(
            alignAccuratelyAfter(lines, withTraits ? &traits : nullptr, recorder, known, limits));
        recorder.expectComplete();
        EXPECT_EQ(recorder.unmatched, whole.unmatched);
        if (!halves) {  // halves pair as many lines, not always the same ones
            EXPECT_EQ(recorder.text(), whole.rows);
        }
    }
}

}  // namespace
