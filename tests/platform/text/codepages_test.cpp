#include "platform/text/codepages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// `code` written with `length` bytes, shortest or not, without checking it.
std::string encodeWithLength(char32_t code, int length) {
    if (length == 1) {
        return std::string(1, static_cast<char>(code));
    }
    static const unsigned char kLeads[] = {0, 0, 0xC0, 0xE0, 0xF0};
    std::string out(static_cast<size_t>(length), '\0');
    for (int k = length - 1; k > 0; --k) {
        out[static_cast<size_t>(k)] = static_cast<char>(0x80 | (code & 0x3F));
        code >>= 6;
    }
    out[0] = static_cast<char>(kLeads[length] | code);
    return out;
}

int shortestLength(char32_t code) {
    return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

// The whole text at once, and as it arrives while a file is read: in pieces,
// cut at every place within the first and last 48 bytes (inside a character
// too), which must agree.
Utf8Text classify(const std::string& bytes) {
    const auto* text = reinterpret_cast<const uint8_t*>(bytes.data());
    Utf8Text whole = classifyUtf8(text, bytes.size());
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        if (cut > 48 && bytes.size() - cut > 48) {
            continue;
        }
        Utf8Classifier pieces;
        pieces.add(text, cut);
        pieces.add(text + cut, bytes.size() - cut);
        EXPECT_EQ(pieces.result(), whole) << "cut after " << cut << " bytes";
    }
    return whole;
}

// The check skips ASCII in words of 8 and blocks of 32 bytes: `piece` is
// tried after ASCII text of every length that puts it before, across and
// after their bounds, and after a multi-byte character.
void expectAtEveryPosition(const std::string& piece, Utf8Text expected, const char* what) {
    for (size_t before = 0; before <= 40; ++before) {
        std::string text = std::string(before, 'a') + piece + std::string(40, 'z');
        ASSERT_EQ(classify(text), expected) << what << " after " << before << " bytes";
    }
    Utf8Text afterCharacter = expected == Utf8Text::invalid ? expected : Utf8Text::multiByte;
    EXPECT_EQ(classify("\xC3\xA9" + piece), afterCharacter) << what << " after a character";
    EXPECT_EQ(classify(std::string(31, 'a') + "\xC3\xA9" + piece), afterCharacter)
        << what << " after a character across a boundary";
}

// Every length at its bounds; a lone surrogate gives its three bytes, which
// the hex search looks for in UTF-8 files.
TEST(CodepagesTest, AppendUtf8) {
    struct Case {
        char32_t c;
        const char* bytes;
    };
    const Case cases[] = {
        {0x00, ""},  // with the terminator below: one NUL byte
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD800, "\xED\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        std::string out = "x";
        appendUtf8(out, c.c);
        std::string expected = c.c == 0 ? std::string("x", 2) : "x" + std::string(c.bytes);
        EXPECT_EQ(out, expected) << static_cast<uint32_t>(c.c);
    }
}

TEST(ClassifyUtf8, CasesAtEveryBlockPosition) {
    struct Case {
        const char* what;
        std::string piece;
        Utf8Text expected;
    };
    const Case cases[] = {
        {"ASCII", "plain", Utf8Text::asciiOnly},
        {"two-byte", "caf\xC3\xA9", Utf8Text::multiByte},
        {"three-byte", "\xE4\xB8\xAD\xE6\x96\x87", Utf8Text::multiByte},
        {"four-byte", "\xF0\x9F\x98\x80", Utf8Text::multiByte},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", Utf8Text::multiByte},
        {"U+FFFF", "\xEF\xBF\xBF", Utf8Text::multiByte},
        {"stray continuation", "a\x80", Utf8Text::invalid},
        {"Windows-1252 e-acute", "caf\xE9!", Utf8Text::invalid},
        {"lead byte C0", "\xC0\xAF", Utf8Text::invalid},
        {"lead byte C1", "\xC1\xBF", Utf8Text::invalid},
        {"lead byte F5", "\xF5\x80\x80\x80", Utf8Text::invalid},
        {"byte FF", "\xFF", Utf8Text::invalid},
        {"overlong three-byte", "\xE0\x9F\xBF", Utf8Text::invalid},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", Utf8Text::invalid},
        {"surrogate", "\xED\xA0\x80", Utf8Text::invalid},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", Utf8Text::invalid},
        {"lead then ASCII", "\xE4\xB8x", Utf8Text::invalid},
        {"two leads", "\xC3\xC3\xA9", Utf8Text::invalid},
        {"one continuation too many", "\xC3\xA9\xA9", Utf8Text::invalid},
    };
    for (const Case& c : cases) {
        expectAtEveryPosition(c.piece, c.expected, c.what);
    }
    // Cut at the very end, in every block position.
    for (size_t before = 0; before <= 40; ++before) {
        EXPECT_EQ(classify(std::string(before, 'a') + "\xF0\x9F\x98"), Utf8Text::invalid) << before;
    }
    EXPECT_EQ(classify(""), Utf8Text::asciiOnly);
}

// Every character in its shortest form is valid; every longer form, every
// encoded surrogate, everything beyond U+10FFFF and every cut form is not.
// The character sits across a block boundary.
TEST(ClassifyUtf8, EveryCharacterAndItsBrokenForms) {
    const std::string before(30, 'a');
    const std::string after(40, 'z');
    std::string text;
    auto within = [&](const std::string& form) -> const std::string& {
        text.assign(before);
        text += form;
        text += after;
        return text;
    };
    for (char32_t code = 0; code < 0x140000; ++code) {
        bool scalar = code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        int shortest = shortestLength(code);
        for (int length = shortest; length <= 4; ++length) {
            std::string form = encodeWithLength(code, length);
            Utf8Text expected = !scalar || length != shortest ? Utf8Text::invalid
                                : code < 0x80                 ? Utf8Text::asciiOnly
                                                              : Utf8Text::multiByte;
            ASSERT_EQ(classify(within(form)), expected)
                << std::hex << "U+" << static_cast<uint32_t>(code) << " in " << length << " bytes";
            if (length > 1 && length == shortest) {
                ASSERT_EQ(classify(within(form.substr(0, length - 1))), Utf8Text::invalid)
                    << std::hex << "U+" << static_cast<uint32_t>(code) << " cut";
            }
        }
    }
}

}  // namespace
