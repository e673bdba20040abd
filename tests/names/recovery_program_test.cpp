// Whole-program runs under -z in batch mode: the names an 8-bit caller passes
// are recovered, and nothing at all is printed, whatever the outcome.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/text/chars.h"
#include "support/test_files.h"

namespace {

// Runs the installed program with -z -b on names inside a temporary directory, checking the exit
// code and that nothing is printed. Each case lists the arguments that follow -z -b, with "%d"
// expanded to the directory. It also gives the exit code expected from the wide build (kez) and
// the one expected from the 8-bit build (kez8). In these cases 0 goes with files of equal content,
// 1 with differing content, and 2 with a name left unresolved or unloadable.
struct ProgramCase {
    const char* label;
    std::vector<std::string> arguments;  // after -z -b; "%d" is the directory
    int inKez;                           // exit code of kez
    int inKez8;                          // exit code of kez8
};

const ProgramCase kProgramCases[] = {
    {"ANSI and OEM names recovered, files differ", {"./\xE9?.txt", "./\x81?.txt"}, 1, 2},
    {"a recovered name and an exact one, files similar", {"./\xE9?.txt", "./same.txt"}, 0, 2},
    {"names stored in ANSI bytes, recovered by both builds",
     {"./\x82?\x81.txt", "./ü中.txt"},
     0,
     0},
    {"absolute names", {"%d/\xE9?.txt", "%d/same.txt"}, 0, 2},
    {"exact names", {"./same.txt", "./é中.txt"}, 0, 0},
    {"a relative name is not looked up", {"same.txt", "./same.txt"}, 2, 2},
    {"a directory part holding ?", {"./su?/same.txt", "./same.txt"}, 2, 2},
    {"a name that matches nothing", {"./\xE9?.log", "./same.txt"}, 2, 2},
    {"one name only", {"./same.txt"}, 2, 2},
    {"no name at all", {}, 2, 2},
    {"a third name is ignored", {"./same.txt", "./same.txt", "./missing"}, 0, 0},
    {"a name found that cannot be loaded", {"./same.txt", "./sub"}, 2, 2},
};

TEST(RecoveryProgram, RecoversNamesSilently) {
    TempDir dir;
    dir.write("same.txt", "one\n");
    dir.write("é中.txt", "one\n");
    dir.write("ü中.txt", "two\n");
    dir.write("\xE9\x80\xFC.txt", "two\n");
    // The real sub directory lets "./sub" be found but not loaded, and makes "./su?/same.txt" fail
    // even though "sub/same.txt" exists.
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    dir.write("sub/same.txt", "one\n");
    for (const ProgramCase& c : kProgramCases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> arguments = {"-z", "-b"};
        for (const std::string& argument : c.arguments) {
            arguments.push_back(expandDirectory(argument, dir));
        }
        ProgramResult result = runInstalled(dir, arguments);
        // The build decides which expected code applies.
        EXPECT_EQ(result.exitCode, kWideBuild ? c.inKez : c.inKez8);
        EXPECT_EQ(result.output, "");
    }
}

TEST(RecoveryProgram, WithoutTheOptionTheNameIsTakenLiterally) {
    TempDir dir;
    dir.write("é中.txt", "one\n");
    dir.write("same.txt", "one\n");
    // Without -z, the name is taken literally, so the bytes E9 and "?" reach the error message
    // unchanged.
    ProgramResult result = runInstalled(dir, {"-b", "./\xE9?.txt", "./same.txt"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.output, "\nCan't load file 1 (./\xE9?.txt)\n");
}

}  // namespace
