// Whole-program tests of two directories in batch mode: a line for each pair
// that is not identical, in the order of the paths, and the exit code of the
// trees; odd trees (links, special files, unreadable entries, odd names)
// and the directory-and-file forms of the command line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/test_files.h"

namespace {

// Runs the installed program on trees built in the test's directory; each helper stops with the
// failing name when its call does not return 0.
class TreeBatchTest : public InstalledProgramTest {
  protected:
    void makeDirectory(const std::string& name) {
        ASSERT_EQ(mkdir(dir.file(name).c_str(), 0700), 0) << name;
    }
    // The target is stored as given and resolved from the link's own directory, so "../target-2"
    // from b/plain names the file at the top, and a target that does not exist makes a dangling
    // link.
    void link(const std::string& target, const std::string& name) {
        ASSERT_EQ(symlink(target.c_str(), dir.file(name).c_str()), 0) << name;
    }
    // Two trees holding a pair of every outcome.
    void makeTrees() {
        // Parents come before their children in this list because mkdir makes one level only.
        for (const char* name : {"a", "b", "a/sub", "b/sub", "a/gone", "b/new", "a/deep",
                                 "a/deep/er", "b/deep", "b/deep/er"}) {
            makeDirectory(name);
        }
        dir.write("a/same.txt", "one\ntwo\n");
        dir.write("b/same.txt", "one\ntwo\n");
        dir.write("a/deep/er/same", "x");
        dir.write("b/deep/er/same", "x");
        dir.write("a/changed.txt", "one\ntwo\n");
        dir.write("b/changed.txt", "one\nthree\n");
        // These two differ only in letter case: "different" by default, "similar" under -c.
        dir.write("a/sub/case.txt", "Alpha\n");
        dir.write("b/sub/case.txt", "alpha\n");
        dir.write("a/gone/old.txt", "old\n");
        dir.write("b/new/fresh.txt", "new\n");
        // The expected output puts a/sub/case.txt before a/sub-file although '-' sorts before '/'
        // in bytes, so paths are ordered by their components, the directory sub coming before the
        // name sub-file.
        dir.write("a/sub-file", "a file here");
        // kind is a file on the right and a directory on the left: one line for the kind of each,
        // then one for every entry inside the directory.
        dir.write("b/kind", "a file");
        makeDirectory("a/kind");
        dir.write("a/kind/inside", "x");
    }
};

TEST_F(TreeBatchTest, LinesAndExitCodes) {
    makeTrees();
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
        int exitCode;
    } cases[] = {
        {{"-b", "a", "b"},
         "a/changed.txt and b/changed.txt are different\n"
         "a/gone/old.txt exists and b/gone/old.txt does not\n"
         "a/kind is a directory and b/kind a file\n"
         "a/kind/inside exists and b/kind/inside does not\n"
         "a/new/fresh.txt does not exist and b/new/fresh.txt does\n"
         "a/sub/case.txt and b/sub/case.txt are different\n"
         "a/sub-file exists and b/sub-file does not\n",
         1},
        {{"-b", "-c", "a/", "b/"},
         "a/changed.txt and b/changed.txt are different\n"
         "a/gone/old.txt exists and b/gone/old.txt does not\n"
         "a/kind is a directory and b/kind a file\n"
         "a/kind/inside exists and b/kind/inside does not\n"
         "a/new/fresh.txt does not exist and b/new/fresh.txt does\n"
         "a/sub/case.txt and b/sub/case.txt are similar\n"
         "a/sub-file exists and b/sub-file does not\n",
         1},
        // Labels stand for the roots, as git's a/ and b/ do.
        {{"-b", "--label=old", "--label=new/", "a/sub", "b/sub"},
         "old/case.txt and new/case.txt are different\n",
         1},
        {{"-b", "-c", "a/sub", "b/sub"}, "a/sub/case.txt and b/sub/case.txt are similar\n", 0},
        {{"-b", "a/deep", "b/deep"}, "", 0},
    };
    // Only pairs that are not identical are printed; exit code 1 comes from any difference, while
    // similar pairs alone give 0, as the a/sub run with -c shows, and identical trees print
    // nothing.
    for (const Case& c : cases) {
        ProgramResult result = run(c.arguments);
        std::string shown;
        for (const std::string& word : c.arguments) {
            // The arguments joined with spaces label a failure with the case that caused it.
            shown += word + " ";
        }
        EXPECT_EQ(result.output, c.output) << shown;
        EXPECT_EQ(result.exitCode, c.exitCode) << shown;
    }
}

TEST_F(TreeBatchTest, LinksAndSpecialFiles) {
    makeDirectory("a");
    makeDirectory("b");
    makeDirectory("a/real");
    dir.write("a/real/x", "1");
    dir.write("target-1", "same bytes\n");
    dir.write("target-2", "same bytes\n");
    // a/plain and b/plain have the same bytes, one as a file and one through a link, so no line is
    // expected for them.
    dir.write("a/plain", "same bytes\n");
    link("../target-2", "b/plain");  // a link to a file counts as the file
    link("..", "a/up");              // a loop if it were followed
    link("..", "b/up");              // the same target
    link("real", "a/elsewhere");     // different targets
    // Both links resolve to a/real, yet the expected line says different and lists nothing under
    // b/elsewhere: links to directories are compared by their stored text and not followed, which
    // also keeps the up links from looping.
    link("../a/real", "b/elsewhere");
    link("nowhere", "a/dangling");
    dir.write("b/dangling", "x");
    // Two FIFOs get a line of their own and are not opened; a FIFO beside a file is a difference
    // of kind.
    ASSERT_EQ(mkfifo(dir.file("a/pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.file("b/pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.file("a/pipe-or-file").c_str(), 0600), 0);
    dir.write("b/pipe-or-file", "x");
    ProgramResult result = run({"-b", "a", "b"});
    EXPECT_EQ(result.output,
              "a/dangling is a broken link and b/dangling a file\n"
              "a/elsewhere and b/elsewhere are different\n"
              "a/pipe and b/pipe are each a FIFO, not compared\n"
              "a/pipe-or-file is a FIFO and b/pipe-or-file a file\n"
              "a/real/x exists and b/real/x does not\n");
    // The FIFOs left uncompared do not raise the code above 1.
    EXPECT_EQ(result.exitCode, 1);
}

TEST_F(TreeBatchTest, OddNamesAreShownSafely) {
    makeDirectory("a");
    makeDirectory("b");
    // Control bytes in a name are printed as '?', while the lone high byte in latin-\xe9 is
    // written unchanged.
    dir.write("a/\x1b]0;title\x07", "1");
    dir.write("b/\x1b]0;title\x07", "2");
    dir.write("a/latin-\xe9", "1");
    ProgramResult result = run({"-b", "a", "b"});
    EXPECT_EQ(result.output,
              "a/?]0;title? and b/?]0;title? are different\n"
              "a/latin-\xe9 exists and b/latin-\xe9 does not\n");
    EXPECT_EQ(result.exitCode, 1);
}

// The program is run as kOtherUserId, so the mode bits set below are what decide its access.
TEST_F(TreeBatchTest, UnreadableEntriesGiveTwoAndTheRestIsStillCompared) {
    if (!canRunAsOtherUser()) {
        GTEST_SKIP() << "needs to run as another user";
    }
    makeDirectory("a");
    makeDirectory("b");
    makeDirectory("a/closed");
    dir.write("a/closed/hidden", "x");
    dir.write("a/secret", "1");
    dir.write("b/secret", "1");
    dir.write("a/changed", "1");
    dir.write("b/changed", "2");
    // Mode 0 shuts the other user out of a/secret's bytes and a/closed's listing.
    chmod(dir.file("a/secret").c_str(), 0);
    chmod(dir.file("a/closed").c_str(), 0);
    // The top directory and both roots are opened to others so that the other user can reach the
    // entries at all.
    chmod(dir.path().c_str(), 0755);
    for (const char* name : {"a", "b"}) {
        chmod(dir.file(name).c_str(), 0755);
    }
    // Files that must be compared are made readable by others.
    chmod(dir.file("b/secret").c_str(), 0644);
    chmod(dir.file("b/changed").c_str(), 0644);
    chmod(dir.file("a/changed").c_str(), 0644);
    RunOptions options;
    options.workingDirectory = dir.path();
    options.userId = kOtherUserId;
    // The working directory is the test's directory so the relative roots a and b resolve there.
    ProgramResult result = runProgramFile(installProgram(dir), {"-b", "a", "b"}, options);
    chmod(dir.file("a/closed").c_str(), 0700);
    // An unreadable file or directory is one line in path order and does not stop the others;
    // entries inside it such as a/closed/hidden are not listed, and the code is 2, above the 1 of
    // the changed pair.
    EXPECT_EQ(result.output,
              "a/changed and b/changed are different\n"
              "Can't compare a/closed and b/closed: a/closed: Permission denied\n"
              "Can't compare a/secret and b/secret: a/secret: Permission denied\n");
    EXPECT_EQ(result.exitCode, 2);

    // A root that cannot be listed is said as a file that cannot be loaded.
    chmod(dir.file("a").c_str(), 0711);
    // Mode 0711 lets others pass through a but not list it, so the root itself fails.
    result = runProgramFile(installProgram(dir), {"-b", "a", "b"}, options);
    chmod(dir.file("a").c_str(), 0755);
    // That failure ends the comparison with a line on standard output and the reason on standard
    // error after the program's name, which is kez8 in the narrow build.
    EXPECT_EQ(result.output, "\nCan't read directory 1 (a)\n");
    EXPECT_EQ(result.errors,
              std::string(narrowBuildUnderTest() ? "kez8" : "kez") + ": a: Permission denied\n");
    EXPECT_EQ(result.exitCode, 2);
}

// A directory beside a file names the file of the same name inside the directory, on either side.
TEST_F(TreeBatchTest, DirectoryAndFileCompareTheFileOfThatName) {
    makeDirectory("d");
    dir.write("d/notes.txt", "one\n");
    dir.write("notes.txt", "two\n");
    dir.write("same.txt", "one\n");
    dir.write("d/same.txt", "one\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
        int exitCode;
    } cases[] = {
        {{"-b", "d", "notes.txt"}, "\nd/notes.txt and notes.txt are different \n\n", 1},
        {{"-b", "notes.txt", "d"}, "\nnotes.txt and d/notes.txt are different \n\n", 1},
        {{"-b", "d/", "same.txt"}, "\nd/same.txt and same.txt are identical\n\n", 0},
    };
    // These lines have the single-pair form: framed by blank lines, a trailing space after
    // "different", and a line even for identical files with exit 0; a trailing slash on the
    // directory is accepted.
    for (const Case& c : cases) {
        ProgramResult result = run(c.arguments);
        // The second argument tells the cases apart in a failure message.
        EXPECT_EQ(result.output, c.output) << c.arguments[1];
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments[1];
    }
}

}  // namespace
