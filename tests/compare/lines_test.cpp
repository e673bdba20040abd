#include "compare/lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/compare_run.h"
#include "settings/settings_block.h"
#include "support/program_state.h"

namespace {

struct Line {
    std::string text;  // bytes of the line (for UTF-16: the raw unit bytes)
    uint32_t number;
};

std::vector<Line> split(const std::string& text, int32_t mode, bool suppressBlankLines = false) {
    Table<LineRecord> table =
        splitLines(reinterpret_cast<const uint8_t*>(text.data()),
                   static_cast<uint32_t>(text.size()), {mode, suppressBlankLines});
    std::vector<Line> lines;
    for (const LineRecord* r = table.get(); r->text != nullptr; ++r) {
        uint32_t bytes = mode == kSplitUtf16 ? r->length * 2 : r->length;
        lines.push_back(
            {std::string(reinterpret_cast<const char*>(r->text), bytes), r->lineNumber});
    }
    return lines;
}

std::string u16(const std::string& ascii) {
    std::string bytes;
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

bool operator==(const Line& a, const Line& b) {
    return a.text == b.text && a.number == b.number;
}

void PrintTo(const Line& line, std::ostream* os) {
    *os << "{\"" << line.text << "\", " << line.number << "}";
}

class LinesTest : public ::testing::Test {
  protected:
    void SetUp() override { resetAllProgramState(); }
    void TearDown() override { resetAllProgramState(); }
};

TEST_F(LinesTest, EightBitLineBreaks) {
    struct Case {
        std::string text;
        std::vector<Line> lines;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"a\r\nb", {{"a", 1}, {"b", 2}}},
        {"a\n", {{"a", 1}}},
        {"\n", {{"", 1}}},
        {"a\n\n", {{"a", 1}, {"", 2}}},
        {"a\n\rb", {{"a", 1}, {"", 2}, {"b", 3}}},
        {"a\rb\r", {{"a", 1}, {"b", 2}}},
        {std::string("x\0y\n", 4), {{std::string("x\0y", 3), 1}}},
        {"\r\r\n\n", {{"", 1}, {"", 2}, {"", 3}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(split(c.text, kSplit8Bit), c.lines) << "text: " << c.text;
    }
}

TEST_F(LinesTest, Utf16LineBreaksAndStrayBytes) {
    EXPECT_EQ(split(u16("x\r\ny"), kSplitUtf16), (std::vector<Line>{{u16("x"), 1}, {u16("y"), 2}}));
    // 'a' LF and a stray byte: the stray byte forms an empty last line.
    EXPECT_EQ(split(u16("a\n") + "z", kSplitUtf16), (std::vector<Line>{{u16("a"), 1}, {"", 2}}));
    // 'a' 'b' and a stray byte: one line, the byte ignored.
    EXPECT_EQ(split(u16("ab") + "z", kSplitUtf16), (std::vector<Line>{{u16("ab"), 1}}));
    // A CR unit whose high byte is not zero is no break.
    EXPECT_EQ(split(std::string("\x0D\x01", 2), kSplitUtf16).size(), 1u);
}

TEST_F(LinesTest, HexRecords) {
    EXPECT_EQ(split("0123456789", -4), (std::vector<Line>{{"0123", 1}, {"4567", 2}, {"89", 3}}));
    EXPECT_TRUE(split("", -4).empty());
    EXPECT_EQ(split("abcd", -4), (std::vector<Line>{{"abcd", 1}}));
}

TEST_F(LinesTest, SuppressionKeepsLineNumbers) {
    EXPECT_EQ(split("a\n  \n\t\n\nb\n", kSplit8Bit, true), (std::vector<Line>{{"a", 1}, {"b", 5}}));
    EXPECT_TRUE(split("\n \n\t\t\n", kSplit8Bit, true).empty());
    EXPECT_EQ(split(u16("  \nx"), kSplitUtf16, true), (std::vector<Line>{{u16("x"), 2}}));
    // Bytes 0x80-0xFF are never white space.
    EXPECT_EQ(split("\xA0\n", kSplit8Bit, true).size(), 1u);
    // Never of hex records.
    EXPECT_EQ(split("    ", -2, true).size(), 2u);
}

TEST_F(LinesTest, OutOfMemoryGivesNoTable) {
    setAllocationFailureCountdown(0);
    Table<LineRecord> table = splitLines(reinterpret_cast<const uint8_t*>("a\nb"), 3, {kSplit8Bit});
    setAllocationFailureCountdown(-1);
    EXPECT_FALSE(table);
}

}  // namespace
