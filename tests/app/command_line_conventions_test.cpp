// Whole-program tests of the conventions other command-line tools taught
// their users, added beside the option letters: "-" for standard input, "--"
// ending the options, --label for the names shown, write errors of --help
// and --version; and kez as git's difftool and external diff program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/test_files.h"

namespace {

class CommandLineConventionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.write("a.txt", "alpha\nbeta\n");
        dir.write("A.txt", "ALPHA\nBETA\n");
        dir.write("b.txt", "alpha\ngamma\n");
        program = installProgram(dir);
        options.workingDirectory = dir.path();
    }

    ProgramResult run(const std::vector<std::string>& arguments) {
        return runProgramFile(program, arguments, options);
    }

    // Runs a shell command line in the directory, with $KEZ naming the program.
    ProgramResult shell(const std::string& commandLine) {
        RunOptions withProgram = options;
        withProgram.environment.push_back("KEZ=" + program);
        return runProgramFile("/bin/sh", {"-c", commandLine}, withProgram);
    }

    TempDir dir;
    std::string program;
    RunOptions options;
};

TEST_F(CommandLineConventionsTest, DashReadsStandardInputOnEitherSide) {
    struct Case {
        std::vector<std::string> arguments;
        std::string input;  // file given as standard input
        int exitCode;
        std::string output;
    };
    const std::vector<Case> cases = {
        {{"-b", "-", "b.txt"}, "a.txt", 1, "\n- and b.txt are different \n\n"},
        {{"-b", "a.txt", "-"}, "a.txt", 0, "\na.txt and - are identical\n\n"},
        {{"-b", "-c", "-", "A.txt"}, "a.txt", 0, "\n- and A.txt are similar \n\n"},
        {{"-b", "--label=old", "-", "b.txt"}, "a.txt", 1, "\nold and b.txt are different \n\n"},
    };
    for (const Case& c : cases) {
        options.standardInput = dir.file(c.input);
        ProgramResult result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments[1];
        EXPECT_EQ(result.output, c.output) << c.arguments[1];
    }
}

TEST_F(CommandLineConventionsTest, DashReadsAPipeAndAnEmptyInput) {
    ProgramResult piped = shell("printf 'alpha\\ngamma\\n' | \"$KEZ\" -b - b.txt");
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_EQ(piped.output, "\n- and b.txt are identical\n\n");
    // Standard input from /dev/null is an empty file.
    ProgramResult empty = run({"-b", "a.txt", "-"});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_EQ(empty.output, "\na.txt and - are different \n\n");
}

TEST_F(CommandLineConventionsTest, DashIsOneOfTwoFilesOnly) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-b", "-"}, std::vector<std::string>{"-b", "-", "-"}}) {
        ProgramResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments.size();
        EXPECT_EQ(result.output.find("\nStandard input (-) can be one of two files only\n"), 0u)
            << result.output;
    }
    // A file named "-" is reached through its path.
    dir.write("-", "alpha\nbeta\n");
    ProgramResult file = run({"-b", "./-", "a.txt"});
    EXPECT_EQ(file.exitCode, 0);
    EXPECT_EQ(file.output, "\n./- and a.txt are identical\n\n");
}

TEST_F(CommandLineConventionsTest, DoubleDashEndsTheOptions) {
    dir.write("-c", "ALPHA\nBETA\n");
    dir.write("--help", "alpha\ngamma\n");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string output;
    };
    const std::vector<Case> cases = {
        // "-c" after "--" is a file, so case counts.
        {{"-b", "--", "-c", "a.txt"}, 1, "\n-c and a.txt are different \n\n"},
        {{"-b", "-c", "--", "-c", "a.txt"}, 0, "\n-c and a.txt are similar \n\n"},
        // --help after "--" is a file too, not the request for help.
        {{"-b", "--", "--help", "b.txt"}, 0, "\n--help and b.txt are identical\n\n"},
        // A second "--" is a name.
        {{"-b", "--", "--", "a.txt"}, 2, "\nCan't load file 1 (--)\n"},
    };
    for (const Case& c : cases) {
        ProgramResult result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments[2];
        EXPECT_EQ(result.output, c.output) << c.arguments[2];
    }
}

TEST_F(CommandLineConventionsTest, LabelsReplaceTheNamesShown) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string output;
    };
    const std::vector<Case> cases = {
        {{"-b", "--label=a/src/x.cpp", "--label=b/src/x.cpp", "a.txt", "b.txt"},
         1,
         "\na/src/x.cpp and b/src/x.cpp are different \n\n"},
        {{"--label=first", "-b", "a.txt", "b.txt"}, 1, "\nfirst and b.txt are different \n\n"},
        {{"-b", "--label=", "--label=same", "a.txt", "a.txt"}, 0, "\n and same are identical\n\n"},
        {{"-b", "--label=one", "--label=two", "missing", "a.txt"},
         2,
         "\nCan't load file 1 (one)\n"},
    };
    for (const Case& c : cases) {
        ProgramResult result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments[1];
        EXPECT_EQ(result.output, c.output) << c.arguments[1];
    }
    // The reason on standard error names the file that was opened.
    EXPECT_EQ(run({"-b", "--label=one", "--label=two", "missing", "a.txt"}).errors,
              programName() + ": missing: No such file or directory\n");
    // A third label is an invalid option.
    ProgramResult third = run({"-b", "--label=1", "--label=2", "--label=3", "a.txt", "b.txt"});
    EXPECT_EQ(third.exitCode, 2);
    EXPECT_EQ(third.output.find("\n  Invalid option --label=3 found on the command line\n"), 0u);
}

TEST_F(CommandLineConventionsTest, HelpEndsWithTheLongOptionsAndReportsWriteErrors) {
    ProgramResult help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("    2: file not found         3: out of memory\n\n  also:\n"),
              std::string::npos);
    EXPECT_NE(help.output.find("--label=TEXT"), std::string::npos);
    for (const char* request : {"--help", "--version"}) {
        ProgramResult full = shell(std::string("\"$KEZ\" ") + request + " >/dev/full");
        EXPECT_EQ(full.exitCode, 2) << request;
        EXPECT_EQ(full.errors, programName() + ": write error\n") << request;
    }
}

// The documentation's line that starts with `start` (after blanks), as the
// shell reads it: the manual page's escapes undone. Empty when there is none.
std::string documentedLine(const std::string& file, const std::string& start) {
    std::ifstream in(std::string(KEZ_SOURCE_DIR) + "/" + file);
    for (std::string line; std::getline(in, line);) {
        for (const auto& [escape, text] : std::vector<std::pair<std::string, std::string>>{
                 {"\\-", "-"}, {"\\(aq", "'"}, {"\\e", "\\"}}) {
            for (size_t at = line.find(escape); at != std::string::npos;
                 at = line.find(escape, at + text.size())) {
                line.replace(at, escape.size(), text);
            }
        }
        size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos && line.compare(first, start.size(), start) == 0) {
            return line.substr(first);
        }
    }
    return std::string();
}

// The command a documented line runs, in batch mode: "kez" at its start
// becomes the program under test with -b.
std::string inBatchMode(const std::string& command) {
    EXPECT_EQ(command.substr(0, 4), "kez ");
    return "\"$KEZ\" -b " + command.substr(4);
}

// git hands kez temporary copies of the two versions; the labels show the
// path in the repository instead. An added file has /dev/null on the left, a
// deleted one on the right. The difftool and wrapper commands are the ones
// the README and the manual page give.
class GitTest : public CommandLineConventionsTest {
  protected:
    void SetUp() override {
        CommandLineConventionsTest::SetUp();
        if (std::system("git --version >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "git is not installed";
        }
        const std::string prefix = "git config --global difftool.kez.cmd '";
        std::string line = documentedLine("README.md", prefix);
        ASSERT_FALSE(line.empty());
        std::string difftool = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        // The manual page gives the same command.
        EXPECT_EQ(documentedLine("docs/kez.1", "'kez "), "'" + difftool + "'");
        wrapperCommand = documentedLine("docs/kez.1", "kez --label=");
        ASSERT_FALSE(wrapperCommand.empty());
        options.environment = {"GIT_CONFIG_NOSYSTEM=1", "GIT_AUTHOR_NAME=t",
                               "GIT_AUTHOR_EMAIL=t@example.org", "GIT_COMMITTER_NAME=t",
                               "GIT_COMMITTER_EMAIL=t@example.org"};
        ProgramResult made = shell(
            "mkdir repo && cd repo && git init -q && mkdir src && "
            "printf 'one\\ntwo\\n' > src/kept.txt && printf 'gone\\n' > src/old.txt && "
            "printf 'same\\n' > src/same.txt && git add . && git commit -qm first && "
            "printf 'one\\nTWO\\n' > src/kept.txt && git rm -q src/old.txt && "
            "printf 'new\\n' > src/new.txt && git add . && "
            "git config difftool.kez.cmd " +
            shellQuoted(inBatchMode(difftool)));
        ASSERT_EQ(made.exitCode, 0) << made.errors;
        dir.write("git-kez", "#!/bin/sh\n" + inBatchMode(wrapperCommand) + "\n[ $? -le 1 ]\n");
        ASSERT_EQ(shell("chmod +x git-kez").exitCode, 0);
    }

    // git diff through the manual page's wrapper.
    ProgramResult externalDiff(const std::string& arguments) {
        return shell("cd repo && git -c diff.external=" + shellQuoted(dir.file("git-kez")) +
                     " diff " + arguments);
    }

    std::string wrapperCommand;
};

TEST_F(GitTest, DifftoolShowsThePathsAndSeesAddedAndDeletedFiles) {
    ProgramResult result = shell("cd repo && git difftool -y -t kez --cached");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    for (const char* sentence : {"\na/src/kept.txt and b/src/kept.txt are different \n",
                                 "\na/src/new.txt and b/src/new.txt are different \n",
                                 "\na/src/old.txt and b/src/old.txt are different \n"}) {
        EXPECT_NE(result.output.find(sentence), std::string::npos) << result.output;
    }
    EXPECT_EQ(result.output.find("same.txt"), std::string::npos);

    // With --trust-exit-code git stops at the first pair kez calls different
    // and fails itself.
    ProgramResult trusted = shell("cd repo && git difftool -y -t kez --trust-exit-code --cached");
    EXPECT_NE(trusted.exitCode, 0);
    EXPECT_EQ(trusted.output.find(" are different "), trusted.output.rfind(" are different "));
}

TEST_F(GitTest, ExternalDiffProgramThroughAWrapper) {
    // git diff calls its external program with seven arguments (path, old
    // file, hex, mode, new file, hex, mode) and stops at any exit code but 0,
    // so the wrapper passes the files and the labels and keeps 0 and 1.
    ProgramResult result = externalDiff("--cached");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_NE(result.output.find("\na/src/kept.txt and b/src/kept.txt are different \n"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("\na/src/new.txt and b/src/new.txt are different \n"),
              std::string::npos);
}

// A file of the working tree is passed under its path in the repository,
// which may look like an option: the documented lines end the options first.
TEST_F(GitTest, FilesNamedLikeOptions) {
    const std::vector<std::string> names = {"-b", "-p", "--label=x", "--help"};
    std::string commands = "cd repo";
    for (const std::string& name : names) {
        commands += " && printf 'old\\n' > " + shellQuoted(name);
    }
    commands += " && git add -A && git commit -qm options";
    for (const std::string& name : names) {
        commands += " && printf 'new\\n' > " + shellQuoted(name);
    }
    ASSERT_EQ(shell(commands).exitCode, 0);
    for (const char* how : {"difftool", "wrapper"}) {
        ProgramResult result = std::string(how) == "difftool"
                                   ? shell("cd repo && git difftool -y -t kez")
                                   : externalDiff("");
        EXPECT_EQ(result.exitCode, 0) << how << result.errors;
        for (const std::string& name : names) {
            EXPECT_NE(result.output.find("\na/" + name + " and b/" + name + " are different \n"),
                      std::string::npos)
                << how << " " << name << ":" << result.output;
        }
        EXPECT_EQ(result.output.find("Can't load"), std::string::npos) << how << result.output;
        EXPECT_EQ(result.output.find("Invalid option"), std::string::npos) << how;
    }
}

}  // namespace
