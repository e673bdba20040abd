// Whole-program tests of how a run starts and ends: --help and --version, the
// reasons for load errors on standard error, output to a closed pipe, and the
// 4 GiB limit on file sizes (on sparse files).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace {

// Writes an empty file and then extends it with truncate, so it reads as zeros at the full size
// without writing that many bytes. A failed ASSERT here returns only from this helper, not from
// the test.
void makeSparseFile(const TempDir& dir, const std::string& name, off_t size) {
    dir.write(name, "");
    ASSERT_EQ(truncate(dir.file(name).c_str(), size), 0) << name;
}

// run, dir and programName come from InstalledProgramTest.
class ProgramFlowTest : public InstalledProgramTest {};

TEST_F(ProgramFlowTest, HelpAndVersionAnswerOnStandardOutput) {
    // The exact text expected from "--version", including its final newline.
    std::string version = programName() + " (Varnel's File Compare) 3.8\n";
    struct Case {
        std::vector<std::string> arguments;
        bool help;  // else the version line
    };
    // When both are given, the first of "--help" and "--version" answers. Neither an invalid
    // option nor "-z" stops the help, and every case exits 0 with nothing on standard error.
    const std::vector<Case> cases = {
        {{"--help"}, true},
        {{"--version"}, false},
        {{"-c", "--version", "a.txt"}, false},
        {{"--help", "--version"}, true},
        {{"--version", "--help"}, false},
        {{"-z", "--help"}, true},  // -z silences the usage text, not the help asked for
        {{"-x", "--help"}, true},
    };
    for (const Case& c : cases) {
        ProgramResult result = run(c.arguments);
        EXPECT_EQ(result.exitCode, 0) << c.arguments[0];
        EXPECT_EQ(result.errors, "") << c.arguments[0];
        if (c.help) {
            EXPECT_EQ(result.output.find("  Varnel's File Compare 3.8\n"), 0u) << c.arguments[0];
            EXPECT_NE(result.output.find("  command line usage: KEZ  [options]"),
                      std::string::npos);
            EXPECT_NE(result.output.find("    2: file not found         3: out of memory\n\n"),
                      std::string::npos);
        } else {
            EXPECT_EQ(result.output, version) << c.arguments[0];
        }
    }
    // Answering help or version must not create kez.ini in the directory.
    EXPECT_FALSE(dir.exists("kez.ini"));
}

TEST_F(ProgramFlowTest, HelpIsAnsweredWhenSavedSettingsSilenceTheProgram) {
    // Every byte of the saved image is zero except the four that are set.
    std::string image(88, '\0');
    image[14] = 1;  // persistentMode
    image[24] = 4;  // tabWidth
    image[28] = 1;  // horizontalSplit
    image[64] = 1;  // recoverNames
    dir.write("kez.ini", image);
    EXPECT_EQ(run({}).output, "");  // the usage text is silent under recoverNames
    ProgramResult result = run({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.output.find("command line usage"), std::string::npos);
}

TEST_F(ProgramFlowTest, OtherDoubleDashArgumentsStayInvalidOptions) {
    // Only the exact words "--help" and "--version" are answered. Near misses exit 2, and the
    // output begins with the invalid-option message naming the word.
    for (std::string argument : {"--helpme", "--Version", "--verbose", "--label", "--labels=x"}) {
        ProgramResult result = run({argument, "a", "b"});
        EXPECT_EQ(result.exitCode, 2) << argument;
        EXPECT_EQ(
            result.output.find("\n  Invalid option " + argument + " found on the command line\n"),
            0u)
            << argument;
    }
}

TEST_F(ProgramFlowTest, LoadErrorsGiveTheReasonOnStandardError) {
    dir.write("a.txt", "alpha\n");
    dir.write("b.txt", "beta\n");
    mkdir(dir.file("folder").c_str(), 0755);
    mkdir(dir.file("folder/a.txt").c_str(), 0755);
    // 4294967296 bytes is exactly 4 GiB, the first size refused.
    makeSparseFile(dir, "huge", 4294967296LL);
    std::string p = programName() + ": ";
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
        std::string errors;
    };
    // Each load error puts the file's number and name on standard output, and the program name,
    // file name and system error text on standard error. With "-z" both stay empty and the exit
    // code is still 2.
    const std::vector<Case> cases = {
        {{"-b", "missing.txt", "b.txt"},
         "\nCan't load file 1 (missing.txt)\n",
         p + "missing.txt: No such file or directory\n"},
        {{"-b", "a.txt", "missing"},
         "\nCan't load file 2 (missing/a.txt)\n",
         p + "missing/a.txt: No such file or directory\n"},
        // A directory first names the file of the second name in it.
        {{"-b", "folder", "b.txt"},
         "\nCan't load file 1 (folder/b.txt)\n",
         p + "folder/b.txt: No such file or directory\n"},
        {{"-b", "a.txt", "folder/"},
         "\nCan't load file 2 (folder/a.txt)\n",
         p + "folder/a.txt: Is a directory\n"},
        {{"-b", "a.txt/x", "b.txt"},
         "\nCan't load file 1 (a.txt/x)\n",
         p + "a.txt/x: Not a directory\n"},
        {{"-b", "huge", "b.txt"}, "\nCan't load file 1 (huge)\n", p + "huge: File too large\n"},
        {{"-b", "-z", "./missing.txt", "./b.txt"}, "", ""},
    };
    for (const Case& c : cases) {
        ProgramResult result = run(c.arguments);
        // The exit code is 2 for every failed load.
        EXPECT_EQ(result.exitCode, 2) << c.arguments[1];
        EXPECT_EQ(result.output, c.output) << c.arguments[1];
        EXPECT_EQ(result.errors, c.errors) << c.arguments[1];
    }
}

TEST_F(ProgramFlowTest, UnreadableFileIsPermissionDenied) {
    dir.write("secret.txt", "alpha\n");
    dir.write("b.txt", "beta\n");
    // Mode 0 takes away every permission on the file.
    chmod(dir.file("secret.txt").c_str(), 0);
    RunOptions options;
    options.workingDirectory = dir.path();
    // Root reads the file in spite of mode 0, so the directory is opened to others and the program
    // runs under kOtherUserId.
    if (canRunAsOtherUser()) {
        // Root reads any file: the run is made by an ordinary user instead.
        chmod(dir.path().c_str(), 0755);
        options.userId = kOtherUserId;
    }
    ProgramResult result =
        runProgramFile(installProgram(dir), {"-b", "secret.txt", "b.txt"}, options);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.output, "\nCan't load file 1 (secret.txt)\n");
    EXPECT_EQ(result.errors, programName() + ": secret.txt: Permission denied\n");
}

TEST_F(ProgramFlowTest, ClosedOutputPipeKeepsTheExitCode) {
    dir.write("a.txt", "alpha\n");
    dir.write("b.txt", "beta\n");
    dir.write("c.txt", "alpha\n");
    dir.write("A.txt", "ALPHA\n");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    // The exit codes expected even though the output cannot be written: 1 for different files, 0
    // for identical ones (also when the texts differ only in case under "-c"), 2 for a failed load
    // or no arguments.
    const std::vector<Case> cases = {
        {{"-b", "a.txt", "b.txt"}, 1},
        {{"-b", "a.txt", "c.txt"}, 0},
        {{"-b", "-c", "a.txt", "A.txt"}, 0},
        {{"-b", "missing", "b.txt"}, 2},
        {{}, 2},
        {{"--help"}, 0},
        {{"--version"}, 0},
    };
    RunOptions options;
    options.workingDirectory = dir.path();
    options.outputToClosedPipe = true;
    for (const Case& c : cases) {
        ProgramResult result = runProgramFile(installProgram(dir), c.arguments, options);
        // Guards the message for the case without arguments, where back() would be undefined.
        EXPECT_EQ(result.exitCode, c.exitCode) << (c.arguments.empty() ? "" : c.arguments.back());
    }
}

// Files of 4 GiB or more give the load error whatever their partner, also a
// partner of the same bytes.
TEST_F(ProgramFlowTest, FilesOfFourGibibytesAreNotLoaded) {
    makeSparseFile(dir, "huge", 4294967296LL);
    makeSparseFile(dir, "huge2", 4294967296LL);
    // 5000000000 bytes is past 4 GiB as well; a file named twice is still reported as file 1.
    makeSparseFile(dir, "larger", 5000000000LL);
    dir.write("small", "x\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
    };
    const std::vector<Case> cases = {
        {{"-b", "huge", "huge2"}, "\nCan't load file 1 (huge)\n"},
        {{"-b", "huge", "huge"}, "\nCan't load file 1 (huge)\n"},
        {{"-b", "huge", "small"}, "\nCan't load file 1 (huge)\n"},
        {{"-b", "small", "huge"}, "\nCan't load file 2 (huge)\n"},
        {{"-b", "larger", "larger"}, "\nCan't load file 1 (larger)\n"},
    };
    for (const Case& c : cases) {
        ProgramResult result = run(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << c.arguments[1] << " " << c.arguments[2];
        EXPECT_EQ(result.output, c.output);
    }
}

// Reading and comparing 4 GiB takes long: these run only when asked for.
bool slowTestsWanted() {
    // Only the exact value "1" turns the slow tests on; an unset variable or any other text leaves
    // them skipped.
    const char* wanted = std::getenv("KEZ_SLOW_TESTS");
    return wanted != nullptr && std::string(wanted) == "1";
}

TEST_F(ProgramFlowTest, LargestLoadableFileLoads) {
    if (!slowTestsWanted()) {
        GTEST_SKIP() << "reads 4 GiB; set KEZ_SLOW_TESTS=1 to run";
    }
    // 4294967295 bytes is one byte short of 4 GiB, the largest size that loads.
    makeSparseFile(dir, "largest", 4294967295LL);
    makeSparseFile(dir, "largest2", 4294967295LL);
    dir.write("small", "x\n");
    ProgramResult different = run({"-b", "largest", "small"});
    EXPECT_EQ(different.exitCode, 1);
    // The expected text keeps the space after "different".
    EXPECT_EQ(different.output, "\nlargest and small are different \n\n");
    ProgramResult identical = run({"-b", "largest", "largest2"});
    EXPECT_EQ(identical.exitCode, 0);
    EXPECT_EQ(identical.output, "\nlargest and largest2 are identical\n\n");
}

}  // namespace
