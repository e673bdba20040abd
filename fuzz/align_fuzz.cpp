// The alignment of any two line tables with every block size and window: the
// row table must hold every record once, in order, no empty row, and `match`
// exactly the line test. The rows must give back the tables they were aligned
// from, the same similarity, and the same rows when aligned again from them.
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

void checkSide(const AlignedRow* rows, uint32_t count, const LineRecord* table, bool left) {
    uint32_t next = 0;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t number = left ? rows[k].leftLineNumber : rows[k].rightLineNumber;
        if (number == 0) {
            continue;
        }
        FUZZ_CHECK(table[next].text != nullptr);
        FUZZ_CHECK(number == table[next].lineNumber);
        FUZZ_CHECK((left ? rows[k].leftText : rows[k].rightText) == table[next].text);
        ++next;
    }
    FUZZ_CHECK(table[next].text == nullptr);
}

bool sameRecords(const LineRecord* a, const LineRecord* b) {
    uint32_t count = countRecords(a);
    if (countRecords(b) != count) {
        return false;
    }
    for (uint32_t k = 0; k < count; ++k) {
        if (a[k].text != b[k].text || a[k].length != b[k].length ||
            a[k].lineNumber != b[k].lineNumber) {
            return false;
        }
    }
    return true;
}

bool sameRows(const AlignedRow* a, const AlignedRow* b, uint32_t count) {
    for (uint32_t k = 0; k < count; ++k) {
        if (a[k].leftText != b[k].leftText || a[k].leftLength != b[k].leftLength ||
            a[k].leftLineNumber != b[k].leftLineNumber || a[k].rightText != b[k].rightText ||
            a[k].rightLength != b[k].rightLength || a[k].rightLineNumber != b[k].rightLineNumber ||
            a[k].match != b[k].match) {
            return false;
        }
    }
    return true;
}

// The line tables held by the rows alone, as the program keeps them after
// an alignment.
void checkTablesOfRows(const AlignedRow* rows, uint32_t count, const LineRecord* left,
                       const LineRecord* right, const AlignOptions& options) {
    FUZZ_CHECK(rowLinesSimilar(options.lineTest, rows, count) ==
               tablesSimilar(options.lineTest, left, right));
    Table<AlignedRow> copy = allocateRecords<AlignedRow>(uint64_t{count} + 1);
    std::memcpy(copy.get(), rows, (size_t{count} + 1) * sizeof(AlignedRow));
    Table<LineRecord> l;
    Table<LineRecord> r;
    FUZZ_CHECK(linesOfRows(copy, count, l, r));
    FUZZ_CHECK(sameRecords(l.get(), left) && sameRecords(r.get(), right));
    uint32_t again = 0;
    Table<AlignedRow> aligned = alignAndFreeLines(l, r, options, again);
    FUZZ_CHECK(aligned && again == count && sameRows(aligned.get(), rows, count));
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
    Table<LineRecord> l = split(left);
    Table<LineRecord> r = split(right);
    uint32_t count = 0;
    Table<AlignedRow> rows = alignLines(l.get(), r.get(), alignOptions, count);
    FUZZ_CHECK(rows);
    FUZZ_CHECK(count <= countRecords(l.get()) + countRecords(r.get()));
    FUZZ_CHECK(rows[count].leftText == nullptr);
    for (uint32_t k = 0; k < count; ++k) {
        const AlignedRow& row = rows[k];
        FUZZ_CHECK(row.leftLineNumber != 0 || row.rightLineNumber != 0);
        if (row.leftLineNumber == 0 || row.rightLineNumber == 0) {
            FUZZ_CHECK(row.match == 0);
        } else {
            LineRecord a{row.leftText, row.leftLength, row.leftLineNumber};
            LineRecord b{row.rightText, row.rightLength, row.rightLineNumber};
            FUZZ_CHECK(row.match == linesEqualWith(alignOptions.lineTest, a, b));
        }
    }
    checkSide(rows.get(), count, l.get(), true);
    checkSide(rows.get(), count, r.get(), false);
    checkTablesOfRows(rows.get(), count, l.get(), r.get(), alignOptions);
    return 0;
}
