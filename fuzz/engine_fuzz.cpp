// Decoding, splitting and the line tests of any two byte strings under every
// option: nothing may crash or read outside the texts, records must cover the
// text in order, and equal lines must always have equal hashes.
#include <cstring>

#include "app/compare_options.h"
#include "app/compare_run.h"
#include "compare/encoding.h"
#include "compare/equality.h"
#include "compare/lines.h"
#include "fuzz_support.h"
#include "settings/settings_block.h"

namespace {

FileText fileOf(const std::string& bytes) {
    FileText file;
    file.raw = allocateRecords<uint8_t>(bytes.size());
    std::memcpy(file.raw.get(), bytes.data(), bytes.size());
    file.rawSize = static_cast<uint32_t>(bytes.size());
    return file;
}

// Lines in order inside the text, their numbers rising.
void checkTable(const LineTable& table, const uint8_t* text, uint32_t size, bool wide) {
    // The split must succeed. Each record must start no earlier than the previous one, end inside
    // the text (its length is doubled for UTF-16 units), and have a higher line number.
    FUZZ_CHECK(table);
    const uint8_t* previousEnd = text;
    uint32_t previousNumber = 0;
    for (uint32_t k = 0; k < table.count(); ++k) {
        LineRecord r = table[k];
        FUZZ_CHECK(r.text >= previousEnd);
        FUZZ_CHECK(r.text + size_t{r.length} * (wide ? 2 : 1) <= text + size);
        FUZZ_CHECK(r.lineNumber > previousNumber);
        previousNumber = r.lineNumber;
        previousEnd = r.text;
    }
    // The table must end with a record whose text is null.
    FUZZ_CHECK(table[table.count()].text == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    uint8_t options = in.byte();
    // Option byte bits 0 to 3 pick the settings and bit 4 the ansi flag; the next byte gives a
    // record length from 1 to 40 (for example, 45 gives 1 + 45 % 40 = 6).
    SettingsBlock settings = startSettings();
    settings.ignoreCase = options & 1;
    settings.compressWhiteSpace = (options >> 1) & 1;
    settings.suppressEmptyLines = (options >> 2) & 1;
    settings.hexMode = (options >> 3) & 1;
    int ansi = (options >> 4) & 1;
    int32_t recordLength = 1 + (in.byte() % 40);
    FileText left = fileOf(in.part());
    FileText right = fileOf(in.part());
    unsigned encodingFlags = 0;
    // A pair that cannot be decoded ends the input here, with nothing checked.
    if (!decodeTexts(left, right, ansi, encodingFlags)) {
        return 0;
    }
    rewidenTexts(left, right, encodingFlags, ansi ^ 1);
    FileText* files[2] = {&left, &right};
    LineTable tables[2];
    for (int s = 0; s < 2; ++s) {
        FileText& f = *files[s];
        unsigned bits = s == 0 ? kLeftEncodingBits : kRightEncodingBits;
        // Hex mode splits the raw bytes into fixed records, with the record length passed negated;
        // otherwise the decoded text is split as UTF-16 when this side's encoding bit is set.
        if (settings.hexMode) {
            tables[s] =
                splitLines(f.raw.get(), f.rawSize, splitOptionsFor(settings, -recordLength));
            checkTable(tables[s], f.raw.get(), f.rawSize, false);
        } else {
            bool wide = (encodingFlags & bits) != 0;
            tables[s] = splitLines(f.decoded, f.decodedSize,
                                   splitOptionsFor(settings, wide ? kSplitUtf16 : kSplit8Bit));
            checkTable(tables[s], f.decoded, f.decodedSize, wide);
        }
    }
    // The mask has bit 1 set for a UTF-8 left side and bit 2 for a UTF-8 right side.
    LineTestOptions lineOptions =
        lineTestOptionsFor(settings, encodingFlags, (left.utf8 ? 1u : 0u) | (right.utf8 ? 2u : 0u));
    // The result is discarded; the call only has to run without a fault.
    tablesSimilar(lineOptions, tables[0].lines(), tables[1].lines());
    // Only the first 64 lines of each side are paired, at most 4096 pairs per input. Equal lines
    // must hash alike, and equality must hold both ways.
    for (uint32_t i = 0; i < tables[0].count() && i < 64; ++i) {
        LineRecord a = tables[0][i];
        for (uint32_t j = 0; j < tables[1].count() && j < 64; ++j) {
            LineRecord b = tables[1][j];
            if (linesEqualWith(lineOptions, a, b)) {
                FUZZ_CHECK(lineHash(lineOptions, a) == lineHash(lineOptions, b));
                FUZZ_CHECK(linesEqualWith(lineOptions, b, a));
            }
        }
    }
    return 0;
}
