#include "compare/lines.h"

#include <cstring>

#include "platform/codepages.h"
#include "settings/settings_block.h"

namespace {

struct LineExtent {
    uint32_t length;  // characters
    uint64_t next;    // byte position after the line and its break
};

LineExtent findLine8(const uint8_t* text, uint32_t size, uint32_t position) {
    const uint8_t* start = text + position;
    uint32_t remaining = size - position;
    for (uint32_t k = 0; k < remaining; ++k) {
        uint8_t c = start[k];
        if (c == '\n') {
            return {k, position + k + 1};
        }
        if (c == '\r') {
            uint32_t breakLength = (k + 1 < remaining && start[k + 1] == '\n') ? 2 : 1;
            return {k, position + k + breakLength};
        }
    }
    return {remaining, uint64_t{size} + 1};
}

inline uint16_t unitAt(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

LineExtent findLine16(const uint8_t* text, uint32_t size, uint32_t position) {
    const uint8_t* start = text + position;
    uint32_t units = (size - position) / 2;
    for (uint32_t k = 0; k < units; ++k) {
        uint16_t c = unitAt(start + 2 * k);
        if (c == '\n') {
            return {k, position + 2 * k + 2};
        }
        if (c == '\r') {
            uint32_t breakBytes = (k + 1 < units && unitAt(start + 2 * k + 2) == '\n') ? 4 : 2;
            return {k, position + 2 * k + breakBytes};
        }
    }
    // The rest of the text is one line; a stray odd byte after it is ignored,
    // and a lone stray byte at a line start forms an empty last line.
    return {units, uint64_t{size} + 1};
}

LineExtent findLine(const uint8_t* text, uint32_t size, uint32_t position, int32_t mode) {
    if (mode < 0) {
        uint32_t recordLength = static_cast<uint32_t>(-static_cast<int64_t>(mode));
        uint32_t remaining = size - position;
        uint32_t length = remaining < recordLength ? remaining : recordLength;
        return {length, position + length};
    }
    return mode == kSplitUtf16 ? findLine16(text, size, position) : findLine8(text, size, position);
}

bool isBlankLine(const uint8_t* text, uint32_t length, int32_t mode) {
    for (uint32_t k = 0; k < length; ++k) {
        bool space = mode == kSplitUtf16 ? isSpaceUnit(unitAt(text + 2 * k)) : isSpaceByte(text[k]);
        if (!space) {
            return false;
        }
    }
    return true;
}

}  // namespace

Table<LineRecord> splitLines(const uint8_t* text, uint32_t size, int32_t splitMode) {
    uint64_t count = 0;
    if (splitMode < 0) {
        count = size / static_cast<uint64_t>(-static_cast<int64_t>(splitMode)) + 1;
    } else {
        for (uint64_t position = 0; position < size;) {
            position = findLine(text, size, static_cast<uint32_t>(position), splitMode).next;
            ++count;
        }
    }
    Table<LineRecord> table = allocateRecords<LineRecord>(count + 1);
    if (!table) {
        return table;
    }
    bool suppress = settings.suppressEmptyLines != 0 && settings.hexMode == 0 && splitMode > 0;
    uint32_t lineNumber = 1;
    uint32_t used = 0;
    for (uint64_t position = 0; position < size;) {
        LineExtent line = findLine(text, size, static_cast<uint32_t>(position), splitMode);
        LineRecord& record = table[used];
        record.text = text + position;
        record.length = line.length;
        record.lineNumber = lineNumber++;
        if (!(suppress && isBlankLine(record.text, record.length, splitMode))) {
            ++used;
        }
        position = line.next;
    }
    std::memset(&table[used], 0, sizeof(LineRecord));
    return table;
}

uint32_t countRecords(const LineRecord* table) {
    uint32_t n = 0;
    while (table[n].text != nullptr) {
        ++n;
    }
    return n;
}
