#include "compare/encoding.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "compare/lines.h"
#include "platform/text/chars.h"
#include "platform/text/codepages.h"
#include "support/layer_state.h"
#include "support/test_files.h"

namespace {

FileText fileOf(const std::string& bytes) {
    FileText file;
    file.raw = allocateRecords<uint8_t>(bytes.size());
    std::memcpy(file.raw.get(), bytes.data(), bytes.size());
    file.rawSize = static_cast<uint32_t>(bytes.size());
    return file;
}

std::u16string decodedUnits(const FileText& file) {
    std::u16string units;
    for (uint32_t i = 0; i + 1 < file.decodedSize; i += 2) {
        units += static_cast<char16_t>(file.decoded[i] | (file.decoded[i + 1] << 8));
    }
    return units;
}

class EncodingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetPlatformState();
        if (!kWideBuild) {
            GTEST_SKIP() << "kez8 never decodes";
        }
    }
    void TearDown() override { resetPlatformState(); }
};

TEST_F(EncodingTest, Detection) {
    struct Case {
        std::string left, right;
        unsigned flags;
    };
    const Case cases[] = {
        {"plain", "text", 0},
        {utf16Bytes("ab", true), "x", leftUtf16 | rightWidened},
        {"x", utf16Bytes("ab", false), leftWidened | rightUtf16},
        {"\xEF\xBB\xBFhi", "x", leftUtf8 | rightWidened},
        {"\xEF\xBB", "x", 0},                          // too short for a signature
        {"hi", "h\xC3\xA9", leftWidened | rightUtf8},  // UTF-8 without signature
        {std::string("\xFE\xFF\0a", 4), "x", 0},       // big-endian mark is not recognised
        {std::string("a\0b", 3), "x", 0},              // odd size is no zero-extended ASCII
        {std::string("a\0\x80\0", 4), "x", 0},         // beyond ASCII
        {std::string("\xFF\xFE", 2), "\xEF\xBB\xBF", leftUtf16 | rightUtf8},
    };
    for (const Case& c : cases) {
        FileText left = fileOf(c.left);
        FileText right = fileOf(c.right);
        unsigned flags = 0xFF;
        ASSERT_TRUE(decodeTexts(left, right, 0, flags));
        EXPECT_EQ(flags, c.flags) << "left " << c.left;
    }
}

// Under either character set a file without mark or signature that is valid
// UTF-8 with a multi-byte character is read as UTF-8; any other 8-bit file
// stays 8-bit text. Marks and signatures win.
TEST_F(EncodingTest, Utf8WithoutSignatureUnderEachCharacterSet) {
    struct Case {
        const char* what;
        std::string left;
        unsigned oemFlags, ansiFlags;
    };
    const Case cases[] = {
        {"two-byte", "caf\xC3\xA9", leftUtf8 | rightWidened, leftUtf8 | rightWidened},
        {"three-byte CJK", "\xE4\xB8\xAD\xE6\x96\x87", leftUtf8 | rightWidened,
         leftUtf8 | rightWidened},
        {"four-byte emoji", "\xF0\x9F\x98\x80", leftUtf8 | rightWidened, leftUtf8 | rightWidened},
        {"ASCII only", "plain text\n", 0, 0},
        {"stray continuation",
         "a\x80"
         "b",
         0, 0},
        {"Windows-1252 e-acute", "caf\xE9", 0, 0},
        {"cut at the end", "ok \xE4\xB8", 0, 0},
        {"overlong slash", "\xC0\xAF", 0, 0},
        {"overlong three-byte", "\xE0\x80\xAF", 0, 0},
        {"surrogate D800", "\xED\xA0\x80", 0, 0},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"valid then invalid", "\xC3\xA9 \xFF", 0, 0},
        {"long ASCII, then a character", std::string(100, 'a') + "\xC3\xA9" + std::string(70, 'b'),
         leftUtf8 | rightWidened, leftUtf8 | rightWidened},
        {"long ASCII, then a cut character", std::string(100, 'a') + "\xC3", 0, 0},
        {"signature wins", "\xEF\xBB\xBF\xC3\xA9", leftUtf8 | rightWidened,
         leftUtf8 | rightWidened},
        {"UTF-16 mark wins", "\xFF\xFE\xC3\xA9", leftUtf16 | rightWidened,
         leftUtf16 | rightWidened},
    };
    for (const Case& c : cases) {
        for (int ansi = 0; ansi < 2; ++ansi) {
            unsigned flags = 0;
            FileText left = fileOf(c.left);
            FileText right = fileOf("x");
            ASSERT_TRUE(decodeTexts(left, right, ansi, flags));
            EXPECT_EQ(flags, ansi ? c.ansiFlags : c.oemFlags) << c.what << " ansi " << ansi;
        }
    }
    // Both sides UTF-8: nothing is widened, and the texts are the characters.
    unsigned flags = 0;
    FileText left = fileOf(
        "\xC3\x89"
        "mile\n");
    FileText right = fileOf("\xF0\x9F\x98\x80\xE4\xB8\xAD");
    ASSERT_TRUE(decodeTexts(left, right, 1, flags));
    EXPECT_EQ(flags, leftUtf8 | rightUtf8);
    EXPECT_EQ(decodedUnits(left), u"\u00C9mile\n");
    EXPECT_EQ(decodedUnits(right), u"\U0001F600\u4E2D");
}

// The character-set switch asks for a new decoding when a widened file is
// there (its characters change with the code page, and with them which lines
// are equal); two 8-bit texts and files without a widened partner keep their
// decoding. Decoding again gives what a start under the new setting gives.
TEST_F(EncodingTest, CharacterSetSwitchChangesTheDecoding) {
    struct Case {
        const char* what;
        std::string left, right;
        int from;
        bool changes;
        unsigned flagsAfter;
        std::u16string rightAfter;
    };
    const Case cases[] = {
        {"UTF-8 text beside ASCII, to ANSI", "caf\xC3\xA9", "cafe", 0, true,
         leftUtf8 | rightWidened, u"cafe"},
        {"UTF-8 text beside 437 text, to ANSI", "caf\xC3\xA9", "caf\x82", 0, true,
         leftUtf8 | rightWidened, u"caf\u201A"},
        {"UTF-8 text beside 1252 text, to OEM", "caf\xC3\xA9", "caf\xE9", 1, true,
         leftUtf8 | rightWidened, u"caf\u0398"},
        {"two 8-bit texts", "caf\xE9", "cafe", 0, false, 0, u""},
        {"two UTF-8 texts", "\xEF\xBB\xBFx", "\xC3\xA9", 1, false, leftUtf8 | rightUtf8, u"\u00E9"},
        {"UTF-16 beside ASCII", utf16Bytes("ab", true), "ab", 0, true, leftUtf16 | rightWidened,
         u"ab"},
    };
    for (const Case& c : cases) {
        unsigned flags = 0;
        FileText left = fileOf(c.left);
        FileText right = fileOf(c.right);
        ASSERT_TRUE(decodeTexts(left, right, c.from, flags));
        EXPECT_EQ(decodingChanges(left, right, flags), c.changes) << c.what;
        ASSERT_TRUE(redecodeTexts(left, right, !c.from, flags));
        EXPECT_EQ(flags, c.flagsAfter) << c.what;
        if (flags != 0) {
            EXPECT_EQ(decodedUnits(right), c.rightAfter) << c.what;
        }
    }
}

// Where the first byte of a line of the decoded text lies in the file as
// stored, for every way a file is read.
TEST_F(EncodingTest, StoredOffsetOfADecodedLine) {
    struct Case {
        const char* what;
        std::string bytes;
        size_t unitsBefore;  // decoded units before the line (bytes for 8-bit text)
        uint64_t offset;
    };
    const std::string cjkLine = "0001 \xE4\xB8\xAD\xE6\x96\x87\n";  // 12 bytes, 8 units
    const Case cases[] = {
        {"UTF-8 with the signature", "\xEF\xBB\xBF" + cjkLine + cjkLine, 8, 15},
        {"UTF-8 without the signature", cjkLine + cjkLine, 8, 12},
        {"UTF-8 beyond the BMP", "\xF0\x9F\x98\x80\n" + cjkLine, 3, 5},
        {"malformed byte after the signature", "\xEF\xBB\xBF\xFF\nx", 2, 5},
        {"UTF-16 with the mark", utf16Bytes("ab\ncd", true), 3, 8},
        {"UTF-16 without the mark", utf16Bytes("ab\ncd", false), 3, 6},
        {"widened 8-bit", "caf\x82\nx", 5, 5},
    };
    for (const Case& c : cases) {
        FileText file = fileOf(c.bytes);
        FileText other = fileOf("\xC3\xA9");  // UTF-8, so that 8-bit text is widened
        unsigned flags = 0;
        ASSERT_TRUE(decodeTexts(file, other, 0, flags));
        const uint8_t* line = file.decoded + 2 * c.unitsBefore;
        EXPECT_EQ(storedOffset(file, line), c.offset) << c.what;
    }
}

TEST_F(EncodingTest, DecodedTexts) {
    FileText left = fileOf(utf16Bytes("ab", true));
    FileText right = fileOf(
        "\xEF\xBB\xBF"
        "a\xC3\xA9\xF0\x9F\x98\x80\xFF");
    unsigned flags = 0;
    ASSERT_TRUE(decodeTexts(left, right, 0, flags));
    EXPECT_EQ(left.decoded, left.raw.get() + 2);
    EXPECT_EQ(decodedUnits(left), u"ab");
    EXPECT_EQ(decodedUnits(right), u"a\u00E9\U0001F600\uFFFD");

    FileText onlyMark = fileOf("\xFF\xFE");
    FileText onlySignature = fileOf("\xEF\xBB\xBF");
    ASSERT_TRUE(decodeTexts(onlyMark, onlySignature, 0, flags));
    EXPECT_EQ(onlyMark.decodedSize, 0u);
    EXPECT_EQ(onlySignature.decodedSize, 0u);
}

TEST_F(EncodingTest, WideningWithOemAndAnsi) {
    const std::string bytes("\x01\t\n\r A\x7F\x82\x9A", 9);
    char16_t oem[9];
    char16_t ansi[9];
    auto raw = reinterpret_cast<const uint8_t*>(bytes.data());
    EXPECT_EQ(widenText(raw, 9, oem, 0), 9u);
    EXPECT_EQ(std::u16string(oem, 9), u"\u263A\t\n\r A\u007F\u00E9\u00DC");
    EXPECT_EQ(widenText(raw, 9, ansi, 1), 9u);
    EXPECT_EQ(std::u16string(ansi, 9), u"\u0001\t\n\r A\u007F\u201A\u0161");
}

TEST_F(EncodingTest, RewideningTwiceGivesTheSameText) {
    FileText left = fileOf(utf16Bytes("x", true));
    FileText right = fileOf("\x82\x01z");
    unsigned flags = 0;
    ASSERT_TRUE(decodeTexts(left, right, 0, flags));
    std::u16string before = decodedUnits(right);
    rewidenTexts(left, right, flags, 1);
    EXPECT_EQ(decodedUnits(right), u"\u201A\u0001z");
    rewidenTexts(left, right, flags, 0);
    EXPECT_EQ(decodedUnits(right), before);
}

TEST_F(EncodingTest, ConversionWithoutMemoryFails) {
    FileText left = fileOf("\xEF\xBB\xBFhi");
    FileText right = fileOf("x");
    setAllocationFailureCountdown(0);
    unsigned flags = 0;
    bool decoded = decodeTexts(left, right, 0, flags);
    setAllocationFailureCountdown(-1);
    EXPECT_FALSE(decoded);
}

TEST(LoadFile, ReadsWholeFilesAndRefusesDirectories) {
    TempDir dir;
    dir.write("a.txt", std::string("abc\0def", 7));
    FileText file;
    ASSERT_TRUE(loadFile(toName(dir.file("a.txt")).c_str(), file));
    EXPECT_EQ(file.rawSize, 7u);
    EXPECT_EQ(std::memcmp(file.raw.get(), "abc\0def", 7), 0);
    dir.write("empty", "");
    ASSERT_TRUE(loadFile(toName(dir.file("empty")).c_str(), file));
    EXPECT_EQ(file.rawSize, 0u);
    EXPECT_EQ(file.loadError, 0);
}

// The load finds what the decoding and the split would read the file again
// for: whether it is UTF-8, and its lines as 8-bit text; also where a break
// or a character is cut between two reads.
TEST(LoadFile, FindsTheKindAndTheLinesOfTheBytesAsTheyArrive) {
    constexpr size_t kRead = 256 * 1024;  // what a read asks for at most
    std::string cutBreak = std::string(kRead - 1, 'a') + "\r\n" + std::string(1000, 'b') + "\r";
    std::string cutCharacter = std::string(kRead - 1, 'a') + "\xC3\xA9\n";
    const std::string texts[] = {
        "",           "abc\r\ndef\rghi\n",
        "no break",   "\xC3\xA9t\xC3\xA9\n",
        "\xC3(\n",    cutBreak,
        cutCharacter, cutCharacter.substr(0, kRead),  // a character cut at the end
    };
    TempDir dir;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        dir.write("a.txt", text);
        FileText file;
        ASSERT_TRUE(loadFile(toName(dir.file("a.txt")).c_str(), file));
        EXPECT_TRUE(file.rawScanned);
        EXPECT_EQ(file.rawUtf8, classifyUtf8(file.raw.get(), file.rawSize));
        EXPECT_EQ(file.rawLines, countLines(file.raw.get(), file.rawSize, kSplit8Bit));
    }
}

TEST(LoadFile, FailuresKeepTheSystemsReason) {
    TempDir dir;
    dir.write("a.txt", "abc");
    struct Case {
        std::string name;
        int error;
    };
    const Case cases[] = {
        {dir.path(), EISDIR},
        {dir.file("missing"), ENOENT},
        {"", ENOENT},
        {dir.file("a.txt/x"), ENOTDIR},
    };
    for (const Case& c : cases) {
        FileText file;
        EXPECT_FALSE(loadFile(toName(c.name).c_str(), file)) << c.name;
        EXPECT_EQ(file.loadError, c.error) << c.name;
        EXPECT_EQ(file.raw.get(), nullptr);
    }
}

}  // namespace

namespace {

// Both programs note which files are UTF-8 text (kez8 shows their characters
// and folds them whole): the signature, or valid UTF-8 with a multi-byte
// character; never UTF-16 nor other 8-bit text.
TEST(Utf8FileTest, BothProgramsNoteUtf8Files) {
    resetPlatformState();
    struct Case {
        std::string bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"caf\xC3\xA9\n", true},  {"\xEF\xBB\xBFplain\n", true},
        {"plain\n", false},       {"caf\xE9\n", false},
        {"\xC3\xA9 \xFF", false}, {utf16Bytes("\xC3\xA9", true), false},
    };
    for (const Case& c : cases) {
        FileText file = fileOf(c.bytes);
        FileText other = fileOf("x");
        unsigned flags = 0;
        ASSERT_TRUE(decodeTexts(file, other, 0, flags));
        EXPECT_EQ(file.utf8, c.utf8) << c.bytes;
        EXPECT_FALSE(other.utf8);
    }
}

}  // namespace
