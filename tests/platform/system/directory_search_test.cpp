// The directory search by pattern: "?" in the last component stands for one
// character, the directory part is never a pattern, the order is fixed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/system/directory.h"
#include "platform/text/chars.h"
#include "support/test_files.h"

namespace {

using Name = std::basic_string<Char>;

bool matches(const std::string& name, const std::string& pattern) {
    Name n = toName(name);
    Name p = toName(pattern);
    return matchesPattern(n.data(), n.size(), p.data(), p.size());
}

TEST(DirectorySearch, QuestionMarkStandsForOneCharacter) {
    struct {
        const char* name;
        const char* pattern;
        bool inKez;
        bool inKez8;
    } cases[] = {
        {"abc.txt", "a?c.txt", true, true},
        {"ac.txt", "a?c.txt", false, false},
        {"abbc.txt", "a?c.txt", false, false},
        {"ABC.txt", "a?c.txt", false, false},  // case counts
        {"a.b", "?.?", true, true},
        {"a.b", "???", true, true},
        {"abc", "abc?", false, false},
        {"", "?", false, false},
        {"a*c", "a*c", true, true},
        {"abc", "a*c", false, false},  // only "?" is a wildcard
        // kez counts characters, kez8 bytes.
        {"é", "?", true, false},
        {"é", "??", false, true},
        {"中", "???", false, true},
        {"😀", "?", true, false},
        {"\xE9", "?", true, true},  // a byte that is not UTF-8 is one character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.pattern);
        EXPECT_EQ(matches(c.name, c.pattern), kWideBuild ? c.inKez : c.inKez8);
    }
}

TEST(DirectorySearch, ListsTheMatchingEntriesInByteOrder) {
    TempDir dir;
    dir.write("b1.txt", "12345");
    dir.write("a1.txt", "");
    dir.write("a12.txt", "");
    dir.write(
        "\xE9"
        "1.txt",
        "");
    ASSERT_EQ(mkdir(dir.file("c1.txt").c_str(), 0755), 0);
    std::vector<DirectoryEntry> found;
    ASSERT_TRUE(searchDirectory(toName(dir.path() + "/?1.txt").c_str(), found));
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].name, toName("a1.txt"));
    EXPECT_EQ(found[1].name, toName("b1.txt"));
    EXPECT_EQ(found[2].name, toName("c1.txt"));
    EXPECT_EQ(found[3].name, toName("\xE9"
                                    "1.txt"));
    EXPECT_EQ(found[1].size, 5u);
    EXPECT_EQ(found[1].attributes, kAttributeNormal);
    EXPECT_EQ(found[2].attributes & kAttributeDirectory, kAttributeDirectory);
}

TEST(DirectorySearch, FindsNothingWhereItMustNotSearch) {
    TempDir dir;
    dir.write("a.txt", "");
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    dir.write("sub/a.txt", "");
    const std::string patterns[] = {
        dir.path() + "/?.log",          // nothing matches
        dir.path() + "/su?/a.txt",      // a directory part is never a pattern
        dir.path() + "/missing/a.txt",  // no such directory
        dir.path() + "/a.txt/a.txt",    // not a directory
        dir.path() + "/",               // an empty last component
        "a.txt",                        // no directory part
    };
    for (const std::string& pattern : patterns) {
        SCOPED_TRACE(pattern);
        std::vector<DirectoryEntry> found(1);
        EXPECT_FALSE(searchDirectory(toName(pattern).c_str(), found));
        EXPECT_TRUE(found.empty());
    }
}

}  // namespace
