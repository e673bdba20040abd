// The numbering of the lines of two files into classes: equal numbers exactly
// where the line test finds the lines equal, whatever their keys.

#include "compare/align_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare/align_memory_test.h"
#include "compare/align_support.h"
#include "compare/equality.h"

namespace {

// The classes of both files' lines, left then right, as one list.
std::vector<uint32_t> classesOf(const LinePair& pair, LineKeys made = {}) {
    uint32_t leftCount = countRecords(pair.left());
    uint32_t rightCount = countRecords(pair.right());
    LineClasses classes;
    // Both files are numbered into one shared class space; `made` passes the keys of a split, and
    // by default none are given.
    EXPECT_TRUE(numberLineClasses(pair.left(), leftCount, pair.right(), rightCount,
                                  pair.lineTestOptions(), classes, made));
    EXPECT_EQ(classes.leftCount, leftCount);
    EXPECT_EQ(classes.rightCount, rightCount);
    // Left classes come first, then right, so that index k here is the k-th line of the walk in
    // expectClassesFollowTheLineTest.
    std::vector<uint32_t> all(classes.left(), classes.left() + leftCount);
    all.insert(all.end(), classes.right(), classes.right() + rightCount);
    // Every class must be below classCount, so the numbers are dense indices starting from zero.
    for (uint32_t c : all) {
        EXPECT_LT(c, classes.classCount);
    }
    return all;
}

// Two lines share a class exactly when the line test finds them equal.
void expectClassesFollowTheLineTest(const LinePair& pair, const std::vector<uint32_t>& classes) {
    std::vector<LineRecord> lines;
    for (const LineRecord* table : {pair.left(), pair.right()}) {
        // Each table ends at a record whose text is null, and the walk stops there without taking
        // it.
        for (const LineRecord* line = table; line->text != nullptr; ++line) {
            lines.push_back(*line);
        }
    }
    ASSERT_EQ(lines.size(), classes.size());
    // Every ordered pair is checked, each line with itself included, so the work grows with the
    // square of the line count.
    for (size_t a = 0; a < lines.size(); ++a) {
        for (size_t b = 0; b < lines.size(); ++b) {
            bool equal = linesEqualWith(pair.lineTestOptions(), lines[a], lines[b]) != 0;
            EXPECT_EQ(classes[a] == classes[b], equal) << "lines " << a << " and " << b;
        }
    }
}

TEST(LineClasses, AreNumberedInTheOrderTheTextsFirstOccur) {
    LinePair pair(linesOf("b a b c"), linesOf("c d a a"));
    // Traced: left b→0, a→1, b→0, c→2; right c→2 (seen already), d→3, a→1, a→1.
    EXPECT_EQ(classesOf(pair), (std::vector<uint32_t>{0, 1, 0, 2, 2, 3, 1, 1}));
}

TEST(LineClasses, FollowTheLineTestOfEachKind) {
    struct Case {
        const char* left;
        const char* right;
        TextKind kind;
        bool fold;
        bool compress;
    };
    // The cases are plain bytes, folding, folding with compression, non-ASCII UTF-16 text under
    // folding, and hex records.
    const Case cases[] = {
        {"Ab\nab\n a  b\n\n", "AB\nab\na b\n \n", TextKind::bytes, false, false},
        {"Ab\nab\n a  b\n\n", "AB\nab\na b\n \n", TextKind::bytes, true, false},
        {"Ab\nab\n a  b\n\n", "AB\nab\na b\n \n", TextKind::bytes, true, true},
        {"\xC3\xA9t\xC3\xA9\n\xC3\x89T\xC3\x89\n", "\xC3\xA9T\xC3\xA9\nete\n", TextKind::utf16,
         true, false},
        {"abcdabcdABCD", "abcdxbcd", TextKind::hex, true, false},
    };
    for (const Case& c : cases) {
        AlignOptions options;
        options.lineTest.fold = c.fold;
        options.lineTest.compress = c.compress;
        LinePair pair(c.left, c.right, c.kind, 4, options);
        // Failures are labelled with the left text of the case that produced them.
        SCOPED_TRACE(c.left);
        expectClassesFollowTheLineTest(pair, classesOf(pair));
    }
}

// The split's keys are taken as they are given: keys that agree by chance
// (here all of them) still leave every text a class of its own.
TEST(LineClasses, TextsWhoseKeysAgreeKeepClassesOfTheirOwn) {
    LinePair pair(linesOf("a b a c"), linesOf("c b d"));
    // All keys are 7, yet the expected classes follow the texts: a0 b1 a0 c2 on the left, then c2
    // b1 d3 on the right.
    std::vector<uint32_t> left(4, 7);
    std::vector<uint32_t> right(3, 7);
    std::vector<uint32_t> classes = classesOf(pair, LineKeys{left.data(), right.data()});
    EXPECT_EQ(classes, (std::vector<uint32_t>{0, 1, 0, 2, 2, 1, 3}));
}

TEST(LineClasses, EmptyFilesHaveNoClasses) {
    // With an empty left file, both right lines "a" take class 0.
    LinePair pair("", linesOf("a a"));
    EXPECT_EQ(classesOf(pair), (std::vector<uint32_t>{0, 0}));
    LinePair none("", "");
    EXPECT_TRUE(classesOf(none).empty());
}

TEST_F(AlignMemoryTest, FailedNumberingLeavesNothingBehind) {
    LinePair pair(kLeft, kRight);
    uint32_t leftCount = countRecords(pair.left());
    uint32_t rightCount = countRecords(pair.right());
    // Countdowns 0, 1 and 2 fail the first, second and third allocation in turn, and each failure
    // must leave numbers empty.
    for (long countdown = 0; countdown < 3; ++countdown) {
        setAllocationFailureCountdown(countdown);
        LineClasses classes;
        EXPECT_FALSE(numberLineClasses(pair.left(), leftCount, pair.right(), rightCount,
                                       pair.lineTestOptions(), classes));
        EXPECT_FALSE(classes.numbers);
    }
    // At countdown 3 the test expects success, so numbering is held to three allocations; TearDown
    // resets the countdown afterwards.
    setAllocationFailureCountdown(3);
    LineClasses classes;
    EXPECT_TRUE(numberLineClasses(pair.left(), leftCount, pair.right(), rightCount,
                                  pair.lineTestOptions(), classes));
}

}  // namespace
