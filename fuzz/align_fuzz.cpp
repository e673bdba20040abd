// The alignment of any two line tables with every block size and window: the
// rows must hold every line once, in order, no empty row, and the match flag
// exactly the line test; the runs must be well formed and the same when
// aligned again.
#include <cstring>

#include "compare/align.h"
#include "compare/encoding.h"
#include "compare/equality.h"
#include "compare/lines.h"
#include "fuzz_support.h"

namespace {

// Lines over a small alphabet so that they repeat: each input byte picks one.
std::string textOf(const std::string& picks) {
    static const char* const kLines[] = {"a", "b", "c", "A", " a", "a  ", "", "\t", "d", "B "};
    std::string text;
    for (unsigned char p : picks) {
        text += kLines[p % 10];
        text += (p & 0x80) ? "\r\n" : "\n";
    }
    return text;
}

void checkSide(const RowView& rows, const Lines& table, int side) {
    uint32_t next = 0;
    for (uint32_t k = 0; k < rows.count(); ++k) {
        if (!rows.has(k, side)) {
            continue;
        }
        LineRecord line = rows.line(k, side);
        FUZZ_CHECK(next < table.count());
        FUZZ_CHECK(line.lineNumber == table[next].lineNumber);
        FUZZ_CHECK(line.text == table[next].text);
        FUZZ_CHECK(line.length == table[next].length);
        ++next;
    }
    FUZZ_CHECK(next == table.count());
}

// The runs: none empty, no two of a kind in a row, the last one holding the
// counts; and the same rows when aligned again.
void checkRuns(const RowRuns& rows, const Lines& left, const Lines& right,
               const AlignOptions& options) {
    const RowRun* runs = rows.runs();
    for (uint32_t r = 0; r < rows.runCount(); ++r) {
        FUZZ_CHECK(runs[r].firstRow < runs[r + 1].firstRow);
        FUZZ_CHECK(r == 0 || runs[r].kind != runs[r - 1].kind);
    }
    FUZZ_CHECK(runs[rows.runCount()].firstLeft == left.count());
    FUZZ_CHECK(runs[rows.runCount()].firstRight == right.count());
    RowRuns again;
    FUZZ_CHECK(alignLines(left, right, options, again));
    FUZZ_CHECK(again.runCount() == rows.runCount());
    FUZZ_CHECK(std::memcmp(again.runs(), runs, (size_t{rows.runCount()} + 1) * sizeof(RowRun)) ==
               0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    uint8_t options = in.byte();
    bool hex = (options >> 3) & 1;
    AlignOptions alignOptions;
    alignOptions.lineTest = LineTestOptions{(options & 1) != 0, ((options >> 1) & 1) != 0 && !hex,
                                            false, ByteFold::eachByte};
    alignOptions.wideSyncScan = (options >> 4) & 1;
    alignOptions.unlimitedSyncScan = (options >> 5) & 1;
    alignOptions.hexRecords = hex;
    // Either method: the accurate one's cost cap keeps every input within
    // the fuzzer's time limit per input (-timeout), which reports it as a
    // fault when exceeded.
    alignOptions.accurate = (options >> 6) & 1;
    alignOptions.matchBlockSize = in.byte() % 10;
    SplitOptions splitOptions{hex ? -3 : kSplit8Bit, ((options >> 2) & 1) != 0 && !hex};
    std::string left = textOf(in.part());
    std::string right = textOf(in.part());
    auto split = [&splitOptions](const std::string& t) {
        return splitLines(reinterpret_cast<const uint8_t*>(t.data()),
                          static_cast<uint32_t>(t.size()), splitOptions);
    };
    LineTable l = split(left);
    LineTable r = split(right);
    FUZZ_CHECK(l && r);
    RowRuns runs;
    FUZZ_CHECK(alignLines(l.lines(), r.lines(), alignOptions, runs));
    RowView rows(runs, l.lines(), r.lines());
    uint32_t count = rows.count();
    FUZZ_CHECK(count <= l.count() + r.count());
    for (uint32_t k = 0; k < count; ++k) {
        bool hasLeft = rows.has(k, 0);
        bool hasRight = rows.has(k, 1);
        FUZZ_CHECK(hasLeft || hasRight);
        if (!hasLeft || !hasRight) {
            FUZZ_CHECK(!rows.matches(k));
        } else {
            FUZZ_CHECK(rows.matches(k) == (linesEqualWith(alignOptions.lineTest, rows.line(k, 0),
                                                          rows.line(k, 1)) != 0));
        }
    }
    checkSide(rows, l.lines(), 0);
    checkSide(rows, r.lines(), 1);
    checkRuns(runs, l.lines(), r.lines(), alignOptions);
    return 0;
}
