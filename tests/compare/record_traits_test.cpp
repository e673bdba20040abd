// What the accurate method asks of the line records: two lines whose hashes
// agree are confirmed equal exactly when the line test finds them equal, and
// lines the line test finds equal always have equal hashes, whatever the kind
// of text and the options of the line test.

#include "compare/record_traits.h"

#include <gtest/gtest.h>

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

}  // namespace
