/*
 * Turns whole names between UTF-16 and the ANSI and OEM byte forms one character at a time, so
 * each output has exactly one byte per character. Both name-to-bytes directions share convertName,
 * which differ only in the table for ordinary characters and in how a byte unit is rendered.
 */
#include "platform/text/name_codepages.h"

#include <cstdint>

#include "platform/text/codepages.h"
#include "platform/text/utf16.h"

namespace {

// Unit minus 0xDC00 gives bytes 0x80-0xFF, so U+DCE9 stands for byte 0xE9.
bool isByteUnit(char16_t unit) {
    return unit >= 0xDC80 && unit <= 0xDCFF;
}

bool startsPair(const char16_t* name, size_t count, size_t i) {
    return isHighSurrogate(name[i]) && i + 1 < count && isLowSurrogate(name[i + 1]);
}

// Converts character by character; `toByte` answers -1 for a character the
// code page lacks, `fromByte` converts a unit that stands for a byte.
template <typename ToByte, typename FromByte>
std::string convertName(const char16_t* name, size_t count, ToByte toByte, FromByte fromByte) {
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        char16_t unit = name[i];
        if (isByteUnit(unit)) {
            out += static_cast<char>(fromByte(static_cast<uint8_t>(unit - 0xDC00)));
        } else if (startsPair(name, count, i)) {
            out += '?';
            ++i;
        } else {
            // A lone surrogate never reaches the code-page table.
            int byte = isSurrogate(unit) ? -1 : toByte(unit);
            out += byte < 0 ? '?' : static_cast<char>(byte);
        }
    }
    return out;
}

}  // namespace

std::string nameToAnsiBytes(const char16_t* name, size_t count) {
    return convertName(name, count, unicodeToAnsi, [](uint8_t byte) { return byte; });
}

std::string nameToOemBytes(const char16_t* name, size_t count) {
    return convertName(name, count, unicodeToOem, ansiByteToOem);
}

std::u16string ansiBytesToName(const char* bytes, size_t count) {
    std::u16string name;
    name.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        name += ansiToUnicode(static_cast<uint8_t>(bytes[i]));
    }
    return name;
}

std::string ansiBytesToOem(const std::string& bytes) {
    // Each byte is rewritten in place in the copy, so the length never changes.
    std::string out(bytes);
    for (char& c : out) {
        c = static_cast<char>(ansiByteToOem(static_cast<uint8_t>(c)));
    }
    return out;
}

std::string oemBytesToAnsi(const std::string& bytes) {
    std::string out(bytes);
    for (char& c : out) {
        c = static_cast<char>(oemByteToAnsi(static_cast<uint8_t>(c)));
    }
    return out;
}
