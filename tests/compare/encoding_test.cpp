#include "compare/encoding.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "app/compare_run.h"
#include "platform/chars.h"
#include "support/program_state.h"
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
        resetAllProgramState();
        if (!kWideBuild) {
            GTEST_SKIP() << "kez8 never decodes";
        }
    }
    void TearDown() override { resetAllProgramState(); }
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
        {"\xEF\xBB", "x", 0},                     // too short for a signature
        {"hi", "h\xC3\xA9", 0},                   // UTF-8 without signature is 8-bit
        {std::string("\xFE\xFF\0a", 4), "x", 0},  // big-endian mark is not recognised
        {std::string("a\0b", 3), "x", 0},         // odd size is no zero-extended ASCII
        {std::string("a\0\x80\0", 4), "x", 0},    // beyond ASCII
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
