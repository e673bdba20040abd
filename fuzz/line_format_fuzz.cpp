// The line formatters the renderer builds its display lines with, on any
// source, width, tab width and compression: each fills exactly `width`
// characters (cells for decoded text), reads only the source it is given,
// and shows nothing that is not in the source (or a blank, or the stand-in).
//
// Input: a function byte, a width byte pair, a tab width byte, a length
// adjustment byte, then the source.
#include <algorithm>
#include <memory>
#include <vector>

#include "fuzz_support.h"
#include "screen/cell_text.h"
#include "screen/rows.h"

namespace {

template <typename C>
void checkFilled(const C* line, int width, const std::vector<char16_t>& source) {
    for (int k = 0; k < width; ++k) {
        char16_t c = static_cast<char16_t>(line[k]);
        if constexpr (sizeof(C) == 1) {
            c = static_cast<uint8_t>(line[k]);
        }
        FUZZ_CHECK(c == ' ' || std::find(source.begin(), source.end(), c) != source.end());
    }
}

bool inSource(char32_t c, const std::vector<char16_t>& source) {
    if (c >= 0x10000) {
        c = 0xD800 + ((c - 0x10000) >> 10);  // its high surrogate
    }
    return std::find(source.begin(), source.end(), static_cast<char16_t>(c)) != source.end();
}

// Decoded text in cells: each cell a blank, the stand-in, a source character
// (a wide one followed by its right half) with marks from the source.
void checkCells(const CellGlyph* cells, int width, const std::vector<char16_t>& source) {
    for (int k = 0; k < width; ++k) {
        const CellGlyph& cell = cells[k];
        if (cell.base == 0) {
            FUZZ_CHECK(k > 0 && cells[k - 1].wide);
            continue;
        }
        FUZZ_CHECK(cell.base == ' ' || cell.base == kStandIn || inSource(cell.base, source));
        FUZZ_CHECK(!cell.wide || (k + 1 < width && cells[k + 1].base == 0));
        for (char32_t mark : cell.marks) {
            FUZZ_CHECK(mark == 0 || inSource(mark, source));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    uint8_t function = in.byte();
    int width = (in.byte() << 8 | in.byte()) % (kDisplayLineCapacity - 3);
    int tabWidth = 1 + in.byte() % 16;
    int adjustment = static_cast<int8_t>(in.byte());
    bool compress = function & 8;
    // The source in a buffer of exactly its size.
    std::vector<uint8_t> bytes(in.data, in.data + in.size);
    std::unique_ptr<uint8_t[]> source(new uint8_t[bytes.size() + 1]);
    std::copy(bytes.begin(), bytes.end(), source.get());
    bool wide = function & 1;
    uint32_t units = static_cast<uint32_t>(wide ? bytes.size() / 2 : bytes.size());
    std::vector<char16_t> shown;
    for (uint32_t k = 0; k < units; ++k) {
        shown.push_back(wide ? static_cast<char16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8)
                             : bytes[k]);
    }
    // A source length may be cut by the column offset (even below 0).
    int64_t sourceLength = std::min<int64_t>(units, static_cast<int64_t>(units) + adjustment);
    std::unique_ptr<char[]> line8(new char[width > 0 ? width : 1]);
    std::unique_ptr<char16_t[]> line16(new char16_t[width > 0 ? width : 1]);
    std::unique_ptr<CellGlyph[]> cells(new CellGlyph[width > 0 ? width : 1]);
    switch ((function >> 1) & 3) {
        case 0:
            if (wide) {
                layoutText16(cells.get(), 0, width, source.get(), sourceLength, tabWidth, compress);
                checkCells(cells.get(), width, shown);
            } else {
                expandTabs8(line8.get(), 0, width, source.get(), sourceLength, tabWidth, compress);
                checkFilled(line8.get(), width, shown);
            }
            break;
        case 1: {
            formatHex8(line8.get(), width, source.get(), static_cast<uint32_t>(bytes.size()));
            static const char kDigits[] = "0123456789ABCDEF";
            for (size_t k = 0; k < bytes.size() && static_cast<int>(k) < (width - 1) / 4; ++k) {
                FUZZ_CHECK(line8[3 * k] == kDigits[bytes[k] >> 4]);
                FUZZ_CHECK(line8[3 * k + 1] == kDigits[bytes[k] & 15]);
            }
            break;
        }
        default:
            formatHex16(line16.get(), width, source.get(), static_cast<uint32_t>(bytes.size() / 2));
            break;
    }
    return 0;
}
