#include "compare/lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "compare/equality.h"
#include "platform/text/codepages.h"
#include "support/layer_state.h"

namespace {

struct Line {
    std::string text;  // bytes of the line (for UTF-16: the raw unit bytes)
    uint32_t number;
};

std::vector<Line> split(const std::string& text, int32_t mode, bool suppressBlankLines = false) {
    LineTable table = splitLines(reinterpret_cast<const uint8_t*>(text.data()),
                                 static_cast<uint32_t>(text.size()), {mode, suppressBlankLines});
    std::vector<Line> lines;
    for (uint32_t k = 0; k < table.count(); ++k) {
        LineRecord line = table[k];
        const LineRecord* r = &line;
        uint32_t bytes = mode == kSplitUtf16 ? r->length * 2 : r->length;
        lines.push_back(
            {std::string(reinterpret_cast<const char*>(r->text), bytes), r->lineNumber});
    }
    return lines;
}

// Each byte as a UTF-16 unit of its own (0x8A becomes the unit 0x008A):
// unlike utf16Bytes, which decodes UTF-8, any byte string widens unit for unit.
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

class LinesTest : public PlatformStateTest {};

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

// The break rules transcribed one character at a time: the split must find
// the same lines wherever the breaks fall in its blocks of sixteen bytes.
struct Found {
    size_t offset;    // byte position of the first character
    uint32_t length;  // characters
    uint32_t number;
    bool operator==(const Found&) const = default;
};

std::vector<Found> splitByCharacters(const std::string& text, bool wide, bool suppress) {
    const size_t width = wide ? 2 : 1;
    const size_t count = text.size() / width;
    auto unit = [&](size_t k) -> char16_t {
        const auto* p = reinterpret_cast<const uint8_t*>(text.data());
        return wide ? static_cast<char16_t>(p[2 * k] | (p[2 * k + 1] << 8)) : p[k];
    };
    std::vector<Found> lines;
    uint32_t number = 1;
    auto add = [&](size_t start, size_t end) {
        bool blank = true;
        for (size_t k = start; k < end; ++k) {
            blank =
                blank && (wide ? isSpaceUnit(unit(k)) : isSpaceByte(static_cast<uint8_t>(unit(k))));
        }
        if (!(suppress && blank)) {
            lines.push_back({start * width, static_cast<uint32_t>(end - start), number});
        }
        ++number;
    };
    size_t start = 0;
    for (size_t k = 0; k < count; ++k) {
        char16_t c = unit(k);
        if (c == '\n' || c == '\r') {
            add(start, k);
            if (c == '\r' && k + 1 < count && unit(k + 1) == '\n') {
                ++k;
            }
            start = k + 1;
        }
    }
    if (start * width < text.size()) {
        add(start, count);
    }
    return lines;
}

std::vector<Found> splitFound(const std::string& text, bool wide, bool suppress) {
    const auto* base = reinterpret_cast<const uint8_t*>(text.data());
    LineTable table = splitLines(base, static_cast<uint32_t>(text.size()),
                                 {wide ? kSplitUtf16 : kSplit8Bit, suppress});
    std::vector<Found> lines;
    for (uint32_t k = 0; k < table.count(); ++k) {
        LineRecord r = table[k];
        lines.push_back({static_cast<size_t>(r.text - base), r.length, r.lineNumber});
    }
    return lines;
}

TEST_F(LinesTest, BreaksAnywhereInABlockGiveTheLinesOfACharacterScan) {
    std::vector<std::string> texts;
    // A CR LF, a lone CR and an LF at every position of the first blocks.
    for (const char* breakText : {"\r\n", "\r", "\n", "\n\r"}) {
        for (size_t at = 0; at < 40; ++at) {
            std::string text(40, 'x');
            text.insert(at, breakText);
            texts.push_back(text);
            texts.push_back(text.substr(0, at + 1));  // the text ends inside the break
        }
    }
    // Random texts dense in breaks, NULs and bytes that only look like breaks
    // in part (0x8A, 0x8D; in UTF-16 also units such as 0x0A0D or 0x0D00).
    const char alphabet[] = {'a', 'b', ' ', '\t', '\n', '\r', '\0', '\x8A', '\x8D', '\x01'};
    std::mt19937 random(15);
    for (int n = 0; n < 3000; ++n) {
        std::string text(random() % 90, 'a');
        for (char& c : text) {
            c = alphabet[random() % sizeof alphabet];
        }
        texts.push_back(text);
    }
    // Long texts: the count's per-lane sums are emptied every 255 blocks.
    for (const char* unit : {"\n", "\r", "\r\n", "\n\r", "ab\r"}) {
        std::string text;
        while (text.size() < 9000) {
            text += unit;
        }
        texts.push_back(text);
    }
    auto counted = [](const std::string& text, bool wide) {
        return countLines(reinterpret_cast<const uint8_t*>(text.data()),
                          static_cast<uint32_t>(text.size()), wide ? kSplitUtf16 : kSplit8Bit);
    };
    for (const std::string& text : texts) {
        // The table's size comes from the count: it must be every line.
        EXPECT_EQ(counted(text, false), splitByCharacters(text, false, false).size())
            << "8-bit text of " << text.size() << " bytes";
        EXPECT_EQ(counted(text, true), splitByCharacters(text, true, false).size())
            << "UTF-16 text of " << text.size() << " bytes";
        EXPECT_EQ(counted(u16(text), true), splitByCharacters(u16(text), true, false).size())
            << "UTF-16 text of " << 2 * text.size() << " bytes";
        // Counted as it is read, in pieces cut anywhere (a CR LF too).
        ByteLineCounter pieces;
        const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
        size_t cut = text.empty() ? 0 : random() % (text.size() + 1);
        size_t secondCut = cut + (text.size() == cut ? 0 : random() % (text.size() - cut + 1));
        pieces.add(bytes, cut);
        pieces.add(bytes + cut, secondCut - cut);
        pieces.add(bytes + secondCut, text.size() - secondCut);
        EXPECT_EQ(pieces.lines(), counted(text, false))
            << "8-bit text of " << text.size() << " bytes cut at " << cut << ", " << secondCut;
        for (bool suppress : {false, true}) {
            EXPECT_EQ(splitFound(text, false, suppress), splitByCharacters(text, false, suppress))
                << "8-bit text of " << text.size() << " bytes";
            // Read as UTF-16, odd sizes included: the stray last byte.
            EXPECT_EQ(splitFound(text, true, suppress), splitByCharacters(text, true, suppress))
                << "UTF-16 text of " << text.size() << " bytes";
            std::string units = u16(text);
            EXPECT_EQ(splitFound(units, true, suppress), splitByCharacters(units, true, suppress))
                << "UTF-16 text of " << units.size() << " bytes";
        }
    }
}

// As a file is read, its lines are counted and its UTF-8 checked in one
// pass over long stretches of plain ASCII, and byte by byte around a CR or a
// byte above 127: both answers must be those of the whole text, wherever the
// reads cut it and wherever the stretches end.
TEST_F(LinesTest, CountingAndClassifyingTogetherAsTheTextArrives) {
    const char* pieces[] = {
        "a line of plain text\n", "\r\n", "\r",     "\xC3\xA9",
        "\xE2\x82\xAC",           "\xC3", "\n\n\n", std::string(70, 'x').c_str()};
    std::mt19937 random(99);
    std::vector<std::string> texts;
    // A CR LF or a character at every place of the first stretch, plain text
    // after it.
    for (const char* cut : {"\r\n", "\r", "\xC3\xA9", "\xE2\x82\xAC"}) {
        for (size_t before = 0; before <= 130; ++before) {
            texts.push_back(std::string(before, 'a') + cut + std::string(300, 'b') + "\n");
        }
    }
    // A character's first byte, plain text, and a byte that would end it.
    for (size_t before = 0; before <= 130; ++before) {
        for (size_t plain : {64, 128, 200}) {
            texts.push_back(std::string(before, 'a') + "\xC3" + std::string(plain, 'b') + "\xA9");
        }
    }
    const size_t placed = texts.size();  // read whole, so that the places stay
    for (int round = 0; round < 400; ++round) {
        std::string text;
        size_t length = random() % 3 == 0 ? random() % 200 : 2000 + random() % 20000;
        bool rare = random() % 2 == 0;  // mostly plain lines, or dense in the rest
        while (text.size() < length) {
            size_t piece = rare && random() % 16 != 0 ? 0 : random() % 8;
            text += piece == 7 ? std::string(70, 'x') : std::string(pieces[piece]);
        }
        texts.push_back(text);
    }
    for (size_t k = 0; k < texts.size(); ++k) {
        const std::string& text = texts[k];
        const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
        ByteLineCounter lines;
        Utf8Classifier utf8;
        // Read whole, or in pieces of random sizes.
        bool whole = k < placed || random() % 2 == 0;
        for (size_t at = 0; at < text.size();) {
            size_t read = whole ? text.size() : std::min(text.size() - at, 1 + random() % 5000);
            lines.addAndClassify(bytes + at, read, utf8);
            at += read;
        }
        SCOPED_TRACE(::testing::Message() << text.size() << " bytes");
        EXPECT_EQ(lines.lines(), countLines(bytes, static_cast<uint32_t>(text.size()), kSplit8Bit));
        EXPECT_EQ(utf8.result(), classifyUtf8(bytes, text.size()));
    }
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

// The similarity test a stretch of lines at a time answers as the one on
// whole tables, with stretches cut after a LF wherever it falls: inside a
// CR LF, after a lone CR, at the end of a file.
TEST_F(LinesTest, SimilarityByStretchesIsThatOfWholeTables) {
    std::string base;
    for (int k = 0; base.size() < 700000; ++k) {
        base += k % 7 == 0    ? "\r\n"
                : k % 11 == 0 ? "Line  " + std::to_string(k) + "\r"
                              : "line " + std::to_string(k) + "\n";
    }
    auto changedAt = [&base](size_t at, const std::string& with) {
        std::string text = base;
        text.replace(at, 1, with);
        return text;
    };
    struct Case {
        const char* name;
        std::string left;
        std::string right;
        int32_t mode;
        LineTestOptions test;
        bool suppress;
    };
    const LineTestOptions plain{false, false, false};
    const LineTestOptions loose{true, true, false};
    const Case cases[] = {
        {"the same", base, base, kSplit8Bit, plain, false},
        {"one more line", base, base + "x\n", kSplit8Bit, plain, false},
        {"one more blank line, left out", base, base + " \n", kSplit8Bit, plain, true},
        {"changed near the end", base, changedAt(base.size() - 3, "X"), kSplit8Bit, plain, false},
        {"the case changed", base, changedAt(base.size() / 2, "L"), kSplit8Bit, loose, false},
        {"a break removed", base, changedAt(base.find('\n', 300000), ""), kSplit8Bit, plain, false},
        {"UTF-16", u16(base), u16(base), kSplitUtf16, plain, false},
        {"UTF-16 changed late", u16(base), u16(changedAt(base.size() - 2, "Q")), kSplitUtf16, plain,
         false},
        {"UTF-16 white space", u16(base), u16(changedAt(base.find(' ', 500000), "\t ")),
         kSplitUtf16, LineTestOptions{false, true, true}, false},
        {"empty and blank", "", "\n\n \n", kSplit8Bit, plain, true},
        {"empty and one line", "", "\n", kSplit8Bit, plain, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineTestOptions test = c.test;
        test.wide = c.mode == kSplitUtf16;
        auto bytes = [](const std::string& text) {
            return reinterpret_cast<const uint8_t*>(text.data());
        };
        auto size = [](const std::string& text) { return static_cast<uint32_t>(text.size()); };
        SplitOptions split{c.mode, c.suppress};
        LineTable left = splitLines(bytes(c.left), size(c.left), split);
        LineTable right = splitLines(bytes(c.right), size(c.right), split);
        int expected = tablesSimilar(test, left.lines(), right.lines()) ? 1 : 0;
        EXPECT_EQ(textsSimilar(bytes(c.left), size(c.left), split, bytes(c.right), size(c.right),
                               split, test),
                  expected);
    }
    const std::string& text = base;
    setAllocationFailureCountdown(0);
    int answer = textsSimilar(reinterpret_cast<const uint8_t*>(text.data()),
                              static_cast<uint32_t>(text.size()), {kSplit8Bit},
                              reinterpret_cast<const uint8_t*>(text.data()),
                              static_cast<uint32_t>(text.size()), {kSplit8Bit}, plain);
    setAllocationFailureCountdown(-1);
    EXPECT_EQ(answer, -1);
}

TEST_F(LinesTest, OutOfMemoryGivesNoTable) {
    setAllocationFailureCountdown(0);
    LineTable table = splitLines(reinterpret_cast<const uint8_t*>("a\nb"), 3, {kSplit8Bit});
    setAllocationFailureCountdown(-1);
    EXPECT_FALSE(table);
}

}  // namespace
