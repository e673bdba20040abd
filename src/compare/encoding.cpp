#include "compare/encoding.h"

#include "platform/codepages.h"
#include "platform/files.h"

bool loadFile(const Char* name, FileText& file) {
    file = FileText();
    file.loadError = loadWholeFile(name, file.raw, file.rawSize);
    if (file.loadError != 0) {
        return false;
    }
    file.decoded = file.raw.get();
    file.decodedSize = file.rawSize;
    return true;
}

bool startsWithUtf16Mark(const uint8_t* bytes, uint32_t size) {
    return size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
}

bool isZeroExtendedAscii(const uint8_t* bytes, uint32_t size) {
    if (size < 2 || size % 2 != 0) {
        return false;
    }
    for (uint32_t i = 0; i < size; i += 2) {
        if (bytes[i + 1] != 0 || bytes[i] == 0 || bytes[i] > 0x7F) {
            return false;
        }
    }
    return true;
}

uint32_t widenText(const uint8_t* bytes, uint32_t count, char16_t* destination, int ansiCharset) {
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t b = bytes[i];
        if (ansiCharset) {
            destination[i] = ansiToUnicode(b);
        } else {
            bool plain = b == 0x09 || b == 0x0A || b == 0x0D || (b >= 0x20 && b <= 0x7F);
            destination[i] = oemToUnicode(b, !plain);
        }
    }
    return count;
}

namespace {

constexpr unsigned kUtf16Bits[2] = {leftUtf16, rightUtf16};
constexpr unsigned kUtf8Bits[2] = {leftUtf8, rightUtf8};
constexpr unsigned kWidenedBits[2] = {leftWidened, rightWidened};

bool decodeSide(FileText& file, unsigned utf16Bit, unsigned utf8Bit, unsigned& bits) {
    const uint8_t* raw = file.raw.get();
    bool mark = startsWithUtf16Mark(raw, file.rawSize);
    if (mark || isZeroExtendedAscii(raw, file.rawSize)) {
        bits |= utf16Bit;
        if (mark) {
            file.decoded = raw + 2;
            file.decodedSize = file.rawSize - 2;
        }
        return true;
    }
    if (file.rawSize >= 3 && raw[0] == 0xEF && raw[1] == 0xBB && raw[2] == 0xBF) {
        bits |= utf8Bit;
        size_t units = utf8ToUtf16(raw + 3, file.rawSize - 3, nullptr);
        file.converted = allocateRecords<char16_t>(units);
        if (!file.converted) {
            return false;
        }
        utf8ToUtf16(raw + 3, file.rawSize - 3, file.converted.get());
        file.decoded = reinterpret_cast<const uint8_t*>(file.converted.get());
        // A file of 4 GiB can convert to more bytes than a 32-bit size holds.
        if (units * 2 > 0xFFFFFFFFull) {
            return false;
        }
        file.decodedSize = static_cast<uint32_t>(units * 2);
    }
    return true;
}

bool widenSide(FileText& file, unsigned widenedBit, int ansiCharset, unsigned& bits) {
    if (static_cast<uint64_t>(file.rawSize) * 2 > 0xFFFFFFFFull) {
        return false;
    }
    file.converted = allocateRecords<char16_t>(file.rawSize);
    if (!file.converted) {
        return false;
    }
    uint32_t units = widenText(file.raw.get(), file.rawSize, file.converted.get(), ansiCharset);
    file.decoded = reinterpret_cast<const uint8_t*>(file.converted.get());
    file.decodedSize = units * 2;
    bits |= widenedBit;
    return true;
}

void startDecoding(FileText& file) {
    file.decoded = file.raw.get();
    file.decodedSize = file.rawSize;
}

}  // namespace

bool decodeOwnEncoding(FileText& file, int side, unsigned& bits) {
    startDecoding(file);
    if (!kWideBuild) {
        return true;
    }
    return decodeSide(file, kUtf16Bits[side], kUtf8Bits[side], bits);
}

unsigned widenedBits(unsigned flags) {
    if (!kWideBuild || flags == 0) {
        return 0;
    }
    unsigned widened = 0;
    if ((flags & kLeftEncodingBits) == 0) {
        widened |= leftWidened;
    }
    if ((flags & kRightEncodingBits) == 0) {
        widened |= rightWidened;
    }
    return widened;
}

bool widenBesideOther(FileText& file, int side, unsigned flags, int ansiCharset, unsigned& bits) {
    if ((widenedBits(flags) & kWidenedBits[side]) == 0) {
        return true;
    }
    return widenSide(file, kWidenedBits[side], ansiCharset, bits);
}

bool decodeTexts(FileText& left, FileText& right, int ansiCharset, unsigned& flags) {
    flags = 0;
    startDecoding(left);
    startDecoding(right);
    bool decoded = decodeOwnEncoding(left, 0, flags) && decodeOwnEncoding(right, 1, flags);
    if (decoded) {
        unsigned known = flags;
        decoded = widenBesideOther(left, 0, known, ansiCharset, flags) &&
                  widenBesideOther(right, 1, known, ansiCharset, flags);
    }
    return decoded;
}

void rewidenTexts(FileText& left, FileText& right, unsigned flags, int ansiCharset) {
    if (flags & leftWidened) {
        widenText(left.raw.get(), left.rawSize, left.converted.get(), ansiCharset);
    }
    if (flags & rightWidened) {
        widenText(right.raw.get(), right.rawSize, right.converted.get(), ansiCharset);
    }
}
