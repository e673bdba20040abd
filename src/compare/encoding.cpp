#include "compare/encoding.h"

#include "compare/lines.h"
#include "platform/system/files.h"
#include "platform/text/codepages.h"

namespace {

// What the decoding and the split would each read the whole file again for,
// found as the bytes arrive: whether they are UTF-8, and their lines.
class RawScan : public LoadWatcher {
  public:
    void bytesRead(const uint8_t* bytes, size_t count) override {
        lines_.addAndClassify(bytes, count, utf8_);
    }

    void into(FileText& file) const {
        file.rawScanned = true;
        file.rawUtf8 = utf8_.result();
        file.rawLines = lines_.lines();
    }

  private:
    Utf8Classifier utf8_;
    ByteLineCounter lines_;
};

}  // namespace

bool loadFile(const Char* name, FileText& file, FileKinds kinds) {
    file = FileText();
    RawScan scan;
    file.loadError = loadWholeFile(name, file.raw, file.rawSize, kinds, &scan);
    if (file.loadError != 0) {
        return false;
    }
    file.decoded = file.raw.get();
    file.decodedSize = file.rawSize;
    scan.into(file);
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

bool hasUtf8Signature(const uint8_t* raw, uint32_t size) {
    return size >= 3 && raw[0] == 0xEF && raw[1] == 0xBB && raw[2] == 0xBF;
}

// How one file's bytes are read before any widening.
enum class SideKind { utf16, utf8, eightBit };

// The UTF-16 mark or zero-extended ASCII first, then the UTF-8 signature.
// The system's 8-bit encoding is UTF-8 under either character set, so a file
// that is valid UTF-8 with a multi-byte character is read as UTF-8 too; the
// legacy code pages are left for the files that are not.
SideKind sideKind(const FileText& file) {
    const uint8_t* raw = file.raw.get();
    if (startsWithUtf16Mark(raw, file.rawSize) || isZeroExtendedAscii(raw, file.rawSize)) {
        return SideKind::utf16;
    }
    if (hasUtf8Signature(raw, file.rawSize)) {
        return SideKind::utf8;
    }
    Utf8Text kind = file.rawScanned ? file.rawUtf8 : classifyUtf8(raw, file.rawSize);
    if (kind == Utf8Text::multiByte) {
        return SideKind::utf8;
    }
    return SideKind::eightBit;
}

SideKind currentKind(unsigned sideFlags, unsigned utf16Bit, unsigned utf8Bit) {
    if (sideFlags & utf16Bit) {
        return SideKind::utf16;
    }
    return (sideFlags & utf8Bit) ? SideKind::utf8 : SideKind::eightBit;
}

bool convertUtf8(FileText& file, uint32_t skip) {
    const uint8_t* start = file.raw.get() + skip;
    uint32_t count = file.rawSize - skip;
    size_t units = utf8ToUtf16(start, count, nullptr);
    // A file of 4 GiB can convert to more bytes than a 32-bit size holds.
    if (units * 2 > 0xFFFFFFFFull) {
        return false;
    }
    file.converted = allocateRecords<char16_t>(units);
    if (!file.converted) {
        return false;
    }
    utf8ToUtf16(start, count, file.converted.get());
    file.decoded = reinterpret_cast<const uint8_t*>(file.converted.get());
    file.decodedSize = static_cast<uint32_t>(units * 2);
    return true;
}

bool decodeSide(FileText& file, unsigned utf16Bit, unsigned utf8Bit, unsigned& flags) {
    const uint8_t* raw = file.raw.get();
    switch (sideKind(file)) {
        case SideKind::utf16:
            flags |= utf16Bit;
            if (startsWithUtf16Mark(raw, file.rawSize)) {
                file.decoded = raw + 2;
                file.decodedSize = file.rawSize - 2;
            }
            return true;
        case SideKind::utf8:
            flags |= utf8Bit;
            return convertUtf8(file, hasUtf8Signature(raw, file.rawSize) ? 3 : 0);
        case SideKind::eightBit:
            break;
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
    file.utf8 = false;
}

}  // namespace

bool decodeOwnEncoding(FileText& file, int side, int ansiCharset, unsigned& bits) {
    (void)ansiCharset;  // how a file is read does not depend on the set
    startDecoding(file);
    if (!kWideBuild) {
        // kez8 compares the bytes and only shows the characters of UTF-8.
        file.utf8 = sideKind(file) == SideKind::utf8;
        return true;
    }
    unsigned before = bits;
    bool decoded = decodeSide(file, kUtf16Bits[side], kUtf8Bits[side], bits);
    file.utf8 = ((bits & ~before) & kUtf8Bits[side]) != 0;
    return decoded;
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
    bool decoded = decodeOwnEncoding(left, 0, ansiCharset, flags) &&
                   decodeOwnEncoding(right, 1, ansiCharset, flags);
    if (decoded) {
        unsigned known = flags;
        decoded = widenBesideOther(left, 0, known, ansiCharset, flags) &&
                  widenBesideOther(right, 1, known, ansiCharset, flags);
    }
    return decoded;
}

bool decodingChanges(const FileText& left, const FileText& right, unsigned flags) {
    if (!kWideBuild) {
        return false;
    }
    // A widened file reads as other characters under the other code page,
    // which can make its lines equal to others or different from them.
    if (flags & (leftWidened | rightWidened)) {
        return true;
    }
    return sideKind(left) != currentKind(flags, leftUtf16, leftUtf8) ||
           sideKind(right) != currentKind(flags >> 4, leftUtf16, leftUtf8);
}

bool redecodeTexts(FileText& left, FileText& right, int ansiCharset, unsigned& flags) {
    left.converted.reset();
    right.converted.reset();
    return decodeTexts(left, right, ansiCharset, flags);
}

namespace {

// The bytes of UTF-8 text from `start` that convert to `units` UTF-16 units.
uint64_t utf8BytesOfUnits(const uint8_t* bytes, uint32_t size, uint32_t start, uint64_t units) {
    uint64_t converted = 0;
    uint32_t i = start;
    while (converted < units && i < size) {
        char32_t c = 0;
        size_t length = utf8SequenceAt(bytes, size, i, c);
        converted += length != 0 && c >= 0x10000 ? 2 : 1;  // a malformed byte gives U+FFFD
        i += length != 0 ? static_cast<uint32_t>(length) : 1;
    }
    return i;
}

}  // namespace

uint64_t storedOffset(const FileText& file, const uint8_t* text) {
    const uint8_t* raw = file.raw.get();
    const uint8_t* converted = reinterpret_cast<const uint8_t*>(file.converted.get());
    if (converted == nullptr || file.decoded != converted) {
        return static_cast<uint64_t>(text - raw);  // the bytes themselves, or UTF-16 in place
    }
    uint64_t units = static_cast<uint64_t>(text - converted) / 2;
    if (!file.utf8) {
        return units;  // widened: one unit a byte
    }
    uint32_t signature = hasUtf8Signature(raw, file.rawSize) ? 3 : 0;
    return utf8BytesOfUnits(raw, file.rawSize, signature, units);
}

void rewidenTexts(FileText& left, FileText& right, unsigned flags, int ansiCharset) {
    if (flags & leftWidened) {
        widenText(left.raw.get(), left.rawSize, left.converted.get(), ansiCharset);
    }
    if (flags & rightWidened) {
        widenText(right.raw.get(), right.rawSize, right.converted.get(), ansiCharset);
    }
}
