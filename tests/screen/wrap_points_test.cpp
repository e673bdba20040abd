#include "screen/wrap_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compare/align_support.h"
#include "compare/lines.h"

namespace {

// The starts of every screen line of a line, each found from the one before.
std::vector<TextStart> walkedStarts(const LineText& text, int width) {
    std::vector<TextStart> starts{TextStart{}};
    TextStart next;
    while (nextWrapStart(text, starts.back(), width, next)) {
        starts.push_back(next);
    }
    return starts;
}

// A long line of ASCII, wide characters, combining marks and tabs, varied
// by `seed`, so that its breaks fall in every kind of place.
std::string mixedLine(int seed, int pieces) {
    const char* kinds[] = {"abc", "\xE6\xBC\xA2", "e\xCC\x81", "\t", "xy", "\xE5\xAD\x97z"};
    std::string line;
    for (int k = 0; k < pieces; ++k) {
        line += kinds[(k * 7 + seed * 3 + k / 5) % 6];
    }
    return line;
}

}  // namespace

// The screen lines found from the resume points are those of a walk from the
// line's start, in any order of asking: the count, each start, and the
// screen line of each byte, on lines whose walk passes many resume points.
TEST(WrapPointsTest, ResumePointsGiveTheScreenLinesOfAWalkFromTheStart) {
    std::string texts[2] = {mixedLine(1, 9000), mixedLine(2, 7000)};
    LineTable sides[2];
    for (int s = 0; s < 2; ++s) {
        const auto* base = reinterpret_cast<const uint8_t*>(texts[s].data());
        LineRecord line{base, static_cast<uint32_t>(texts[s].size()), 1};
        sides[s] = tableOfLines(base, kSplit8Bit, &line, 1);
    }
    RowRuns rows;
    rowsOf("P 1/1", sides[0].lines(), sides[1].lines(), rows);
    RowView view(rows, sides[0].lines(), sides[1].lines());
    RowFormat format{0, 1, 1, 16, 0, 3, ViewOptions{}, StatusRow{0, 0, 0}};
    format.view.tabWidth = 4;
    for (int width : {1, 7, 37, 316}) {
        WrapPoints points;
        std::vector<TextStart> walked[2];
        for (int s = 0; s < 2; ++s) {
            walked[s] = walkedStarts(lineTextOf(view.line(0, s), s, format), width);
        }
        uint64_t lines = std::max(walked[0].size(), walked[1].size());
        // From the end back to the start (some 500 of them), then the count.
        uint64_t step = std::max<uint64_t>(1, lines / 500);
        for (uint64_t part = lines + 1; part > 0;) {
            part = part > step ? part - step : 0;
            TextStart starts[2];
            points.starts(view, 0, part, format, width, starts);
            for (int s = 0; s < 2; ++s) {
                TextStart expected = part < walked[s].size()
                                         ? walked[s][part]
                                         : TextStart{static_cast<int64_t>(texts[s].size()), 0, 0};
                ASSERT_EQ(starts[s], expected) << width << " " << s << " " << part;
            }
        }
        EXPECT_EQ(points.lineCount(view, 0, format, width), lines) << width;
        for (int s = 0; s < 2; ++s) {
            uint64_t part = 0;
            for (int64_t index = 0; index < static_cast<int64_t>(texts[s].size()); index += 131) {
                while (part + 1 < walked[s].size() && walked[s][part + 1].index <= index) {
                    ++part;
                }
                ASSERT_EQ(points.partOf(view, 0, s, index, format, width), part)
                    << width << " " << s << " " << index;
            }
            EXPECT_EQ(points.partOf(view, 0, s, INT64_MAX, format, width), walked[s].size() - 1);
        }
    }
}
