#include "compare/align.h"

#include <cstring>

#include "compare/equality.h"
#include "settings/settings_block.h"

const uint8_t emptyText[2] = {0, 0};

namespace {

// The two tables with one hash per line, so that most comparisons are a
// comparison of two numbers; a hash match is confirmed by the line test.
struct AlignInput {
    const LineRecord* left;
    const LineRecord* right;
    uint32_t leftCount;
    uint32_t rightCount;
    const uint64_t* leftHash;
    const uint64_t* rightHash;
    LineTestOptions options;
    bool hexMode;
};

inline bool equalAt(const AlignInput& in, uint32_t l, uint32_t r) {
    return in.leftHash[l] == in.rightHash[r] &&
           linesEqualWith(in.options, in.left[l], in.right[r]) != 0;
}

// Number of t below blockSize with left l + t equal to right r + t, stopping
// where either table ends.
uint32_t score(const AlignInput& in, uint32_t l, uint32_t r, uint32_t blockSize) {
    uint32_t s = 0;
    for (uint32_t t = 0; t < blockSize; ++t) {
        if (l + t >= in.leftCount || r + t >= in.rightCount) {
            break;
        }
        if (equalAt(in, l + t, r + t)) {
            ++s;
        }
    }
    return s;
}

int findResync(const AlignInput& in, uint32_t& li, uint32_t& ri, uint32_t blockSize,
               uint32_t syncWindow) {
    if (li >= in.leftCount) {
        ri = in.rightCount;
        return 0;
    }
    if (ri >= in.rightCount) {
        li = in.leftCount;
        return 0;
    }
    bool equal = equalAt(in, li, ri);
    if (in.hexMode || equal) {
        return equal ? 1 : 0;
    }
    int64_t best = -1;
    uint32_t bestL = li;
    uint32_t bestR = ri;
    uint64_t rightEnd = static_cast<uint64_t>(ri) + syncWindow;
    for (uint32_t r = ri; r < rightEnd && r < in.rightCount; ++r) {
        uint32_t s = score(in, li, r, blockSize);
        if (static_cast<int64_t>(s) > best) {
            best = s;
            bestR = r;
            if (s == blockSize) {
                break;
            }
        }
    }
    uint64_t leftEnd = static_cast<uint64_t>(li) + syncWindow;
    for (uint32_t l = li; l < leftEnd && l < in.leftCount; ++l) {
        if (best == static_cast<int64_t>(blockSize) && l - li > bestR - ri) {
            break;
        }
        uint32_t s = score(in, l, ri, blockSize);
        int64_t s64 = s;
        if (s64 > best || (s64 == best && l - li < bestR - ri)) {
            best = s;
            bestL = l;
            bestR = ri;
            if (s == blockSize) {
                break;
            }
        }
    }
    li = bestL;
    ri = bestR;
    return equalAt(in, li, ri) ? 1 : 0;
}

void setLeft(AlignedRow& row, const LineRecord& line) {
    row.leftText = line.text;
    row.leftLength = line.length;
    row.leftLineNumber = line.lineNumber;
}

void setRight(AlignedRow& row, const LineRecord& line) {
    row.rightText = line.text;
    row.rightLength = line.length;
    row.rightLineNumber = line.lineNumber;
}

AlignedRow emptyRow() {
    return AlignedRow{emptyText, 0, 0, emptyText, 0, 0, 0};
}

}  // namespace

Table<AlignedRow> alignLines(const LineRecord* left, const LineRecord* right, uint32_t& rowCount) {
    rowCount = 0;
    AlignInput in;
    in.left = left;
    in.right = right;
    in.leftCount = countRecords(left);
    in.rightCount = countRecords(right);
    in.options = currentLineTestOptions();
    in.hexMode = settings.hexMode == 1;

    Table<AlignedRow> rows =
        allocateRecords<AlignedRow>(uint64_t{in.leftCount} + in.rightCount + 1);
    Table<uint64_t> leftHash = allocateRecords<uint64_t>(in.leftCount);
    Table<uint64_t> rightHash = allocateRecords<uint64_t>(in.rightCount);
    if (!rows || !leftHash || !rightHash) {
        return Table<AlignedRow>();
    }
    for (uint32_t k = 0; k < in.leftCount; ++k) {
        leftHash[k] = lineHash(in.options, left[k]);
    }
    for (uint32_t k = 0; k < in.rightCount; ++k) {
        rightHash[k] = lineHash(in.options, right[k]);
    }
    in.leftHash = leftHash.get();
    in.rightHash = rightHash.get();

    uint32_t blockSize =
        settings.matchBlockSize > 0 ? static_cast<uint32_t>(settings.matchBlockSize) : 4;
    uint32_t syncWindow = 200;
    if (settings.wideSyncScan) {
        syncWindow = settings.unlimitedSyncScan ? 0x7FFFFFFFu : 2400u;
    }

    uint32_t n = 0;
    uint32_t li = 0;
    uint32_t ri = 0;
    while (li < in.leftCount || ri < in.rightCount) {
        uint32_t li0 = li;
        uint32_t ri0 = ri;
        int match = findResync(in, li, ri, blockSize, syncWindow);
        for (uint32_t k = li0; k < li; ++k) {
            rows[n] = emptyRow();
            setLeft(rows[n++], left[k]);
        }
        for (uint32_t k = ri0; k < ri; ++k) {
            rows[n] = emptyRow();
            setRight(rows[n++], right[k]);
        }
        if (li < in.leftCount && ri < in.rightCount) {
            rows[n] = emptyRow();
            setLeft(rows[n], left[li++]);
            setRight(rows[n], right[ri++]);
            rows[n++].match = match;
        }
    }
    std::memset(&rows[n], 0, sizeof(AlignedRow));
    rowCount = n;
    return rows;
}
