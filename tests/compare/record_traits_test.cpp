// What the accurate method asks of the line records: two lines whose hashes
// agree are confirmed equal exactly when the line test finds them equal, and
// lines the line test finds equal always have equal hashes, whatever the kind
// of text and the options of the line test.

#include "compare/record_traits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "compare/align_support.h"
#include "compare/equality.h"

namespace {

struct SideLine {
    bool right;
    uint32_t index;
    LineRecord record;
};

std::vector<SideLine> linesOfBoth(const LinePair& pair) {
    std::vector<SideLine> lines;
    const Lines* tables[2] = {&pair.left(), &pair.right()};
    for (int side = 0; side < 2; ++side) {
        for (uint32_t index = 0; index < tables[side]->count(); ++index) {
            lines.push_back(SideLine{side == 1, index, (*tables[side])[index]});
        }
    }
    return lines;
}

TEST(RecordTraits, ConfirmsEqualLinesByTheLineTestOfEachKind) {
    struct Case {
        const char* left;
        const char* right;
        TextKind kind;
        bool fold;
        bool compress;
    };
    const Case cases[] = {
        {"Ab\nab\n a  b\n\n", "AB\nab\na b\n \n", TextKind::bytes, false, false},
        {"Ab\nab\n a  b\n\n", "AB\nab\na b\n \n", TextKind::bytes, true, false},
        {"Ab\nab\n a  b\n\n", "AB\nab\na b\n \n", TextKind::bytes, true, true},
        {"\xC3\xA9t\xC3\xA9\n\xC3\x89T\xC3\x89\n", "\xC3\xA9T\xC3\xA9\nete\n", TextKind::utf16,
         true, false},
        {"\xC3\xA9 t\n\xC3\xA9t\n", "\xC3\xA9  t\n", TextKind::utf16, false, true},
        {"abcdabcdABCD", "abcdxbcd", TextKind::hex, true, false},
    };
    for (const Case& c : cases) {
        AlignOptions options;
        options.lineTest.fold = c.fold;
        options.lineTest.compress = c.compress;
        LinePair pair(c.left, c.right, c.kind, 4, options);
        LineTestOptions lineTest = pair.lineTestOptions();
        RecordTraits traits(pair.left(), pair.right(), lineTest);
        SCOPED_TRACE(c.left);
        std::vector<SideLine> lines = linesOfBoth(pair);
        for (const SideLine& a : lines) {
            for (const SideLine& b : lines) {
                bool equal = linesEqualWith(lineTest, a.record, b.record) != 0;
                EXPECT_EQ(traits.sameLines(a.right, a.index, b.right, b.index), equal)
                    << a.right << a.index << " " << b.right << b.index;
                if (equal) {
                    EXPECT_EQ(lineKey(lineTest, a.record), lineKey(lineTest, b.record));
                }
            }
        }
    }
}

// A text of lines from a few that differ only in case, spaces or their
// break, and a copy of it with a few lines or breaks changed: long runs of
// equal lines with differences between, where a run of text that differs may
// still hold lines the line test finds equal.
std::string randomLines(std::mt19937& random, uint32_t count) {
    const char* texts[] = {"a", "A", "a ", "b", ""};
    const char* breaks[] = {"\n", "\r\n", "\r"};
    std::string text;
    for (uint32_t k = 0; k < count; ++k) {
        text += texts[random() % 5];
        text += breaks[random() % 8 == 0 ? 1 + random() % 2 : 0];
    }
    return text;
}

std::string mutated(std::mt19937& random, std::string text) {
    for (int change = 0; change < 3 && !text.empty(); ++change) {
        size_t at = random() % text.size();
        const char* inserts[] = {"A", " ", "\r", "x\n"};
        text.insert(at, inserts[random() % 4]);
    }
    if (random() % 3 == 0 && !text.empty()) {
        text.pop_back();  // the last line without its break
    }
    return text;
}

// The runs of equal lines the alignment asks for, counted together where
// the lines lie in the text one after the other, are the runs that
// confirming one pair at a time gives, whatever the text, its breaks, the
// line test and the lines the table keeps.
TEST(RecordTraits, RunsOfEqualLinesAreThoseOfOnePairAtATime) {
    std::mt19937 random(12345);
    for (int round = 0; round < 400; ++round) {
        TextKind kind = static_cast<TextKind>(random() % 3);
        std::string left = randomLines(random, 1 + random() % 300);
        std::string right =
            random() % 4 == 0 ? randomLines(random, 1 + random() % 300) : mutated(random, left);
        AlignOptions options;
        options.lineTest.fold = random() % 2 == 0;
        options.lineTest.compress = kind != TextKind::hex && random() % 2 == 0;
        bool dropBlank = kind != TextKind::hex && random() % 4 == 0;
        LinePair pair(left, right, kind, 1 + static_cast<int32_t>(random() % 6), options,
                      dropBlank);
        RecordTraits traits(pair.left(), pair.right(), pair.lineTestOptions());
        uint32_t leftCount = pair.left().count();
        uint32_t rightCount = pair.right().count();
        SCOPED_TRACE(::testing::Message() << "round " << round);
        for (int ask = 0; ask < 20 && leftCount > 0 && rightCount > 0; ++ask) {
            uint32_t l = random() % leftCount;
            uint32_t r = random() % 2 == 0 ? l % rightCount : random() % rightCount;
            uint32_t room = std::min(leftCount - l, rightCount - r);
            uint32_t count = random() % 2 == 0 ? room : random() % (room + 1);
            uint32_t ahead = 0;
            while (ahead < count && traits.sameLines(false, l + ahead, true, r + ahead)) {
                ++ahead;
            }
            EXPECT_EQ(traits.sameLinesFrom(l, r, count), ahead) << l << " " << r << " " << count;
            // Backwards from the ends l + 1 and r + 1.
            uint32_t reach = std::min(l, r) + 1;
            uint32_t back = random() % 2 == 0 ? reach : random() % (reach + 1);
            uint32_t behind = 0;
            while (behind < back && traits.sameLines(false, l - behind, true, r - behind)) {
                ++behind;
            }
            EXPECT_EQ(traits.sameLinesBefore(l + 1, r + 1, back), behind)
                << l << " " << r << " " << back;
        }
    }
}

}  // namespace
