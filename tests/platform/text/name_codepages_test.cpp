// Names in the two 8-bit code pages: one byte per character, "?" where the
// code page has none, a byte that was not UTF-8 read as its ANSI character.
#include "platform/text/name_codepages.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/codepages.h"

namespace {

TEST(NameCodePages, OneBytePerCharacter) {
    struct {
        const char* label;
        const char* utf8;  // the name as stored; invalid bytes stand for themselves
        std::string ansi;
        std::string oem;
    } cases[] = {
        {"ASCII", "a.txt", "a.txt", "a.txt"},
        {"in both code pages", "éü", "\xE9\xFC", "\x82\x81"},
        {"only in ANSI", "€", "\x80", "?"},
        {"only in OEM", "Ω", "?", "\xEA"},
        {"in neither", "中", "?", "?"},
        {"a surrogate pair is one character", "😀", "?", "?"},
        {"bytes that are not UTF-8", "\xE9\x80", "\xE9\x80", "\x82?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::u16string name = bytesToName(c.utf8, std::char_traits<char>::length(c.utf8));
        EXPECT_EQ(nameToAnsiBytes(name.data(), name.size()), c.ansi);
        EXPECT_EQ(nameToOemBytes(name.data(), name.size()), c.oem);
    }
    EXPECT_EQ(ansiBytesToName("\xE9\x80\x81", 3), u"é€\u0081");
    EXPECT_EQ(ansiBytesToOem("\xE9\x80!"), "\x82?!");
    EXPECT_EQ(oemBytesToAnsi("\x82\xEA!"), "\xE9?!");
}

}  // namespace
