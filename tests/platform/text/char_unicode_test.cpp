#include "platform/text/char_unicode.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/text/codepages.h"

namespace {

TEST(CharUnicodeTest, CellCharacters) {
    struct Case {
        unsigned narrow;  // the kez8 byte
        char32_t shown;
    };
    const Case cases[] = {
        {0x00, 0x0000}, {'A', U'A'},    {0x01, 0x263A}, {0x09, 0x25CB},
        {0x7F, 0x2302}, {0xB3, 0x2502}, {0xE9, 0x0398}, {0xFF, 0x00A0},
    };
    for (const Case& c : cases) {
        if (kWideBuild) {
            EXPECT_EQ(cellCharacter(static_cast<Char>(c.shown)), c.shown) << c.narrow;
        } else {
            EXPECT_EQ(cellCharacter(static_cast<Char>(c.narrow)), c.shown) << c.narrow;
        }
    }
    if (kWideBuild) {
        // A surrogate stays one: joining a pair is up to the reader.
        EXPECT_EQ(cellCharacter(static_cast<Char>(0xD83D)), char32_t{0xD83D});
    }
}

// Read-back compares what cells show: no two bytes of kez8 may show as the
// same character.
TEST(CharUnicodeTest, EveryNarrowCellShowsItsOwnCharacter) {
    if (kWideBuild) {
        return;
    }
    std::set<char32_t> shown;
    for (unsigned byte = 0; byte < 256; ++byte) {
        EXPECT_TRUE(shown.insert(cellCharacter(static_cast<Char>(byte))).second) << byte;
    }
}

TEST(CharUnicodeTest, NameUnits) {
    if (kWideBuild) {
        const std::u16string units = {u'r', 0xD83D, 0xDE00, 0xDC80, u'/'};
        std::basic_string<Char> name(units.begin(), units.end());
        EXPECT_EQ(nameUnits(name.data(), name.size()), units);
    } else {
        // The bytes of UTF-8 give their characters; a byte that is not UTF-8
        // gives U+DC00 + byte, as the names of kez do.
        const std::string bytes = "r\xC3\xA9\xFF/";
        std::basic_string<Char> name(bytes.begin(), bytes.end());
        EXPECT_EQ(nameUnits(name.data(), name.size()),
                  (std::u16string{u'r', 0x00E9, 0xDCFF, u'/'}));
    }
    EXPECT_EQ(nameUnits(KEZ_TEXT("ab"), 0), std::u16string());
}

}  // namespace
