// The name finders on real files whose names hold characters inside and
// outside the two 8-bit code pages, given as an 8-bit caller passes them:
// ANSI (Windows-1252) or OEM (437) bytes, "?" where the code page has no
// character.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "names/name_recovery.h"
#include "platform/text/chars.h"
#include "support/test_files.h"

namespace {

using Name = std::basic_string<Char>;

// Creates a file, and the directories before it, under `dir`.
void makeFile(const TempDir& dir, const std::string& relative, const std::string& content = "x") {
    std::filesystem::path path(dir.file(relative));
    std::filesystem::create_directories(path.parent_path());
    dir.write(relative, content);
}

struct RecoveryCase {
    const char* label;
    std::vector<std::string> files;  // names as stored, UTF-8 or plain bytes
    std::string argument;            // the bytes the caller passed
    const char* inKez;               // the file found by kez, null for none
    const char* inKez8;              // the file found by kez8, null for none
};

const RecoveryCase kRecoveryCases[] = {
    {"an exact name is used as given", {"plain.txt"}, "%d/plain.txt", "plain.txt", "plain.txt"},
    {"an exact name in UTF-8 is used as given", {"é中.txt"}, "%d/é中.txt", "é中.txt", "é中.txt"},
    {"ANSI bytes with ? for a character the code page lacks",
     {"é中.txt", "è中.txt"},
     "%d/\xE9?.txt",
     "é中.txt",
     nullptr},
    {"OEM bytes with ?: the second pass and the OEM form",
     {"é中.txt", "ü中.txt"},
     "%d/\x81?.txt",
     "ü中.txt",
     nullptr},
    {"OEM bytes of a character only OEM has",
     {"üé中.txt", "üΩ中.txt"},
     "%d/\x81\xEA?.txt",
     "üΩ中.txt",
     nullptr},
    {"ANSI bytes that went through OEM: the OEM form taken back to ANSI",
     {"é€Ω.txt"},
     "%d/\xE9??.txt",
     "é€Ω.txt",
     nullptr},
    // ANSI 0x82 is U+201A, OEM 0x82 is é: both files are acceptable, and the
    // one the name as given matches is taken before the pattern's.
    {"the name as given is searched before the pattern",
     {"é中.txt", "‚中.txt"},
     "%d/\x82?.txt",
     "‚中.txt",
     nullptr},
    {"a ? stands for one character, a surrogate pair too",
     {"é😀.txt"},
     "%d/\xE9?.txt",
     "é😀.txt",
     nullptr},
    {"a ? does not stand for two characters", {"é中中.txt"}, "%d/\xE9?.txt", nullptr, nullptr},
    {"a name that matches nothing", {"é中.txt"}, "%d/\xE9?.log", nullptr, nullptr},
    {"a name without ? is not searched by pattern", {"é.txt"}, "%d/\x82.txt", nullptr, nullptr},
    {"a file whose name holds ? is taken as given",
     {"what?.txt", "whatX.txt"},
     "%d/what?.txt",
     "what?.txt",
     "what?.txt"},
    {"a directory part holding ? is not searched",
     {"sub/é中.txt"},
     "%d/su?/\xE9?.txt",
     nullptr,
     nullptr},
    {"an exact name under a directory part holding ?",
     {"sub/plain.txt"},
     "%d/su?/plain.txt",
     nullptr,
     nullptr},
    {"the directory part is read in the ANSI code page",
     {"café/é中.txt"},
     "%d/caf\xE9/\xE9?.txt",
     "café/é中.txt",
     nullptr},
    // Names stored in Windows-1252 bytes, not UTF-8: both builds read such a
    // byte as its ANSI character.
    {"stored ANSI bytes, OEM caller",
     {"\xE9\x80\xFC.txt"},
     "%d/\x82?\x81.txt",
     "\xE9\x80\xFC.txt",
     "\xE9\x80\xFC.txt"},
    {"stored ANSI bytes, ANSI caller that went through OEM",
     {"\xE9\x80\xFC.txt"},
     "%d/\xE9?\xFC.txt",
     "\xE9\x80\xFC.txt",
     "\xE9\x80\xFC.txt"},
};

TEST(RecoverFileName, FindsTheFileBehindTheNamePassed) {
    for (const RecoveryCase& c : kRecoveryCases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        for (const std::string& file : c.files) {
            makeFile(dir, file);
        }
        Name found = toName("stale");
        bool recovered = recoverFileName(toName(expandDirectory(c.argument, dir)).c_str(), found);
        const char* expected = kWideBuild ? c.inKez : c.inKez8;
        if (expected == nullptr) {
            EXPECT_FALSE(recovered);
            EXPECT_TRUE(found.empty());
        } else {
            EXPECT_TRUE(recovered);
            EXPECT_EQ(found, toName(dir.path() + "/" + expected));
        }
    }
}

TEST(RecoverFileName, LongNamesAreNeverCut) {
    TempDir dir;
    std::string directory;
    for (char letter = 'a'; letter < 'e'; ++letter) {
        directory += std::string(150, letter) + "/";
    }
    std::string leaf(200, 'x');
    makeFile(dir, directory + leaf + "\xE9\x80\xFC.txt");
    std::string passed = dir.path() + "/" + directory + leaf + "\x82?\x81.txt";
    ASSERT_GT(passed.size(), 800u);
    Name found;
    ASSERT_TRUE(recoverFileName(toName(passed).c_str(), found));
    EXPECT_EQ(found, toName(dir.file(directory + leaf + "\xE9\x80\xFC.txt")));
}

// Enters a directory for the life of the object.
class InDirectory {
  public:
    explicit InDirectory(const std::string& path) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~InDirectory() { std::filesystem::current_path(previous_); }

  private:
    std::filesystem::path previous_;
};

TEST(RecoverFileName, OnlyNamesThatSayWhereTheyAreAreLookedUp) {
    TempDir dir;
    makeFile(dir, "sub/ab.txt");
    makeFile(dir, "ab.txt");
    InDirectory inside(dir.path());
    struct {
        const char* name;
        bool found;
    } cases[] = {{"./ab.txt", true},
                 {"./sub/ab.txt", true},
                 {"ab.txt", false},
                 {"sub/ab.txt", false},
                 {"./a?.txt", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Name found;
        EXPECT_EQ(recoverFileName(toName(c.name).c_str(), found), c.found);
        EXPECT_EQ(found, c.found ? toName(c.name) : Name());
    }
}

TEST(NameFinder, LookupNarrowDescribesTheName) {
    TempDir dir;
    std::string name = dir.path() + "/ab?.txt";
    NameFinder finder;
    EXPECT_FALSE(finder.lookupNarrow(name.c_str()));
    EXPECT_EQ(finder.nameLength, static_cast<int32_t>(name.size()));
    EXPECT_EQ(finder.leafLength, 7);
    EXPECT_EQ(finder.leafNarrow, name.c_str() + name.size() - 7);
    EXPECT_EQ(finder.noWildcard, 0);
    EXPECT_EQ(Name(finder.fullName), toName(name));
    EXPECT_EQ(finder.leafWide, finder.fullName + name.size() - 7);

    // No '/' at all: nothing to search, no wildcard.
    EXPECT_FALSE(finder.lookupNarrow("ab?.txt"));
    EXPECT_EQ(finder.leafLength, 0);
    EXPECT_EQ(finder.leafNarrow, nullptr);
    EXPECT_EQ(finder.noWildcard, 1);
}

TEST(NameFinder, PatternSearchPutsTheComponentBackWhenNothingIsAccepted) {
    TempDir dir;
    makeFile(dir, "zz.txt");  // listed by the second pass, not acceptable
    std::string name = dir.path() + "/a?.txt";
    NameFinder finder;
    ASSERT_FALSE(finder.lookupNarrow(name.c_str()));
    EXPECT_FALSE(finder.patternSearch());
    EXPECT_EQ(finder.found, 0);
    EXPECT_EQ(Name(finder.fullName), toName(name));
}

TEST(NameFinder, PatternSearchTakesTheFileFound) {
    TempDir dir;
    makeFile(dir, "\xE9\x80\xFC.txt");
    std::string name = dir.path() + "/\x82?\x81.txt";
    NameFinder finder;
    ASSERT_FALSE(finder.lookupNarrow(name.c_str()));
    ASSERT_TRUE(finder.patternSearch());
    EXPECT_EQ(finder.found, 1);
    EXPECT_EQ(Name(finder.fullName), toName(dir.path() + "/\xE9\x80\xFC.txt"));
}

#ifndef KEZ_NARROW

TEST(WideNameFinder, LookupWideTakesOnlyTheExactName) {
    TempDir dir;
    makeFile(dir, "ab.txt");
    WideNameFinder finder;
    std::u16string wildcard = toName(dir.path() + "/a?.txt");
    EXPECT_FALSE(finder.lookupWide(wildcard.c_str()));
    EXPECT_EQ(finder.noWildcard, 0);
    EXPECT_EQ(finder.leafWideInput, wildcard.c_str() + wildcard.size() - 6);

    std::u16string exact = toName(dir.path() + "/ab.txt");
    EXPECT_TRUE(finder.lookupWide(exact.c_str()));
    EXPECT_EQ(std::u16string(finder.fullName), exact);
    EXPECT_EQ(finder.found, 0);
}

#endif

}  // namespace
