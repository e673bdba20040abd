/*
 * Tests for file-name handling: splitting a name into directory, base and extension and joining
 * them again, and resolving the second file name from a command line. The fixture builds a
 * directory holding the file config.sys, a subdirectory named backup and a file named backup.txt,
 * so a second name can point at a file, at a directory, or at nothing. Each command line is run
 * through resolveFileNames, with "kez" as the program name.
 */
#include "app/file_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/compare_run.h"
#include "settings/settings_block.h"
#include "support/program_state.h"
#include "support/test_files.h"

namespace {

class FileNamesTest : public ::testing::Test {
  protected:
    // Program state is reset before and after each test, so one resolution cannot carry over into
    // the next.
    void SetUp() override {
        resetAllProgramState();
        dir.write("config.sys", "x");
        mkdir(dir.file("backup").c_str(), 0700);
        dir.write("backup.txt", "y");
    }
    void TearDown() override { resetAllProgramState(); }

    // Resolves the words as a command line; returns the two names as bytes.
    std::pair<std::string, std::string> resolve(const std::vector<std::string>& words) {
        // The strings are all stored before any pointer is taken. Growing the vector can move the
        // strings and change their data pointers, which would leave earlier argv entries pointing
        // at the wrong memory.
        std::vector<std::basic_string<Char>> storage;
        storage.push_back(toName("kez"));
        for (const auto& w : words) {
            storage.push_back(toName(w));
        }
        std::vector<Char*> argv;
        for (auto& s : storage) {
            argv.push_back(s.data());
        }
        Name first, second;
        resolveFileNames(first, second, static_cast<int>(argv.size()), argv.data(), false);
        return {bytes(first), bytes(second)};
    }

    static std::string bytes(const Name& name) {
        std::string out;
        for (Char c : name) {
            out += static_cast<char>(c);  // the tests use ASCII names
        }
        return out;
    }

    TempDir dir;
};

TEST_F(FileNamesTest, SplitAndJoin) {
    // Only the last dot after the last slash starts the extension: "file.tar.gz" splits into base
    // "file.tar" and extension ".gz", while the dot in "a.b/" stays part of the directory.
    NameParts parts = splitName(toName("/dir/file.tar.gz"));
    EXPECT_EQ(bytes(parts.directory), "/dir/");
    EXPECT_EQ(bytes(parts.base), "file.tar");
    EXPECT_EQ(bytes(parts.extension), ".gz");
    parts = splitName(toName("a.b/readme"));
    EXPECT_EQ(bytes(parts.directory), "a.b/");
    EXPECT_EQ(bytes(parts.base), "readme");
    EXPECT_EQ(bytes(parts.extension), "");
    // The slash and the dot are added only when the directory or the extension is present, so
    // empty ones give the bare "f".
    EXPECT_EQ(bytes(joinName({toName("d"), toName("f"), toName("txt")})), "d/f.txt");
    EXPECT_EQ(bytes(joinName({toName(""), toName("f"), toName("")})), "f");
}

TEST_F(FileNamesTest, SecondNameRules) {
    const std::string d = dir.path() + "/";
    const std::string first = d + "config.sys";
    struct Case {
        std::vector<std::string> words;
        std::string second;
    };
    // A star part keeps that part of the first name. "*.old" gives config.old, which does not
    // exist and so is taken as a directory; "4start.*" keeps the extension ".bat".
    const std::vector<Case> cases = {
        {{first}, d + "config.bak"},
        {{"notes"}, "notes.bak"},
        {{first, d + "backup.txt"}, d + "backup.txt"},     // an existing file
        {{first, d + "backup"}, d + "backup/config.sys"},  // a directory
        {{first, d + "backup/"}, d + "backup/config.sys"},
        {{first, d + "backup\""}, d + "backup/config.sys"},   // trailing quote removed
        {{first, d + "missing"}, d + "missing/config.sys"},   // missing: taken for a directory
        {{first, d + "*.old"}, d + "config.old/config.sys"},  // config.old does not exist
        {{first, d + "*.*"}, d + "config.sys"},
        {{first, d + "*x.*q"}, d + "config.sys"},
        {{"autoexec.bat", "4start.*"}, "4start.bat/autoexec.bat"},
        {{"-c", first, "-b", d + "backup.txt"}, d + "backup.txt"},
    };
    for (const Case& c : cases) {
        auto names = resolve(c.words);
        // The first name is the first word unless the line starts with "-c", in which case it is
        // the word after it.
        EXPECT_EQ(names.first, c.words[c.words[0] == "-c" ? 1 : 0]);
        EXPECT_EQ(names.second, c.second) << c.words.back();
    }
}

// When the name built from the star exists as a file, it is used as it is and not as a directory.
TEST_F(FileNamesTest, ExistingStarResultIsKept) {
    dir.write("config.old", "z");
    auto names = resolve({dir.file("config.sys"), dir.path() + "/*.old"});
    EXPECT_EQ(names.second, dir.file("config.old"));
}

TEST_F(FileNamesTest, MissingAndTooManyNames) {
    // An empty first name marks a failed resolution: no names, only an option, an empty name, or
    // three names.
    EXPECT_EQ(resolve({}).first, "");
    EXPECT_EQ(resolve({"-b"}).first, "");
    EXPECT_EQ(resolve({""}).first, "");
    EXPECT_EQ(resolve({"a", "b", "c"}).first, "");
    // An empty second name stands for the current directory.
    EXPECT_EQ(resolve({"sub/a.txt", ""}).second, "a.txt");
}

TEST_F(FileNamesTest, LongNamesAreNeverCut) {
    // The 300-character base is kept whole and carried unchanged under the backup directory.
    std::string longName = dir.path() + "/" + std::string(300, 'n') + ".txt";
    auto names = resolve({longName, dir.path() + "/backup"});
    EXPECT_EQ(names.first, longName);
    EXPECT_EQ(names.second, dir.path() + "/backup/" + std::string(300, 'n') + ".txt");
}

}  // namespace
