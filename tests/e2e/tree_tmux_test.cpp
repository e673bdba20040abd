// git difftool --dir-diff with the README's difftool line, in a real
// temporary repository and a real terminal: the list of the change set (an
// added and a deleted file one-sided, a changed file read through git's link
// into the work tree), a pair opened and left again, the list left with q.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/test_files.h"
#include "support/tmux_session.h"

namespace {

bool gitAvailable() {
    return std::system("git --version > /dev/null 2>&1") == 0;
}

// Runs a git command in the repository; true when it succeeded.
bool git(const std::string& repository, const std::string& arguments) {
    std::string command = "git -C " + shellQuoted(repository) +
                          " -c user.name=kez -c user.email=kez@localhost " + arguments +
                          " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

TEST(TreeTmuxTest, GitDifftoolDirDiffShowsTheChangeSet) {
    if (!tmuxAvailable() || !gitAvailable()) {
        GTEST_SKIP() << "needs tmux and git";
    }
    TempDir dir;
    std::string repository = dir.file("repo");
    ASSERT_TRUE(git(dir.path(), "init -q repo"));
    ASSERT_EQ(std::system(("mkdir " + shellQuoted(repository + "/src")).c_str()), 0);
    dir.write("repo/src/a.c", "one\ntwo\n");
    dir.write("repo/kept.txt", "kept\n");
    dir.write("repo/old.txt", "old\n");
    ASSERT_TRUE(git(repository, "add ."));
    ASSERT_TRUE(git(repository, "commit -q -m first"));
    dir.write("repo/src/a.c", "one\nchanged in the work tree\n");
    dir.write("repo/new.txt", "new\n");
    ASSERT_TRUE(git(repository, "rm -q old.txt"));
    ASSERT_TRUE(git(repository, "add new.txt"));

    std::string tool = shellQuoted(installProgram(dir)) +
                       " --label=\"a/$MERGED\" --label=\"b/$MERGED\" -- \"$LOCAL\" \"$REMOTE\"";
    TmuxStart start;
    start.program = "git";
    start.arguments = {"-C",      repository, "-c", "difftool.kez.cmd=" + tool,
                       "difftool", "-d",      "-y", "-t",
                       "kez",     "HEAD"};
    TmuxSession session(dir, start, 80, 25);
    // The list shows at once; the status of the changed file comes in after.
    ASSERT_TRUE(session.waitFor("different  src/a.c")) << session.screen();
    std::string screen = session.screen();
    EXPECT_EQ(screenRow(screen, 0).rfind("\u250ca/\u2500", 0), 0u) << screen;
    EXPECT_NE(screenRow(screen, 0).find("\u2500b/\u2500"), std::string::npos) << screen;
    EXPECT_EQ(screenRow(screen, 1).rfind("\u2502 only right new.txt", 0), 0u) << screen;
    EXPECT_EQ(screenRow(screen, 2).rfind("\u2502 only left  old.txt", 0), 0u) << screen;
    EXPECT_EQ(screenRow(screen, 3).rfind("\u2502 different  src/a.c", 0), 0u) << screen;

    // The work tree's file, which git hands over as a link, is compared.
    session.sendKeys({"Down", "Down", "Enter"});
    ASSERT_TRUE(session.waitFor("changed in the work tree")) << session.screen();
    EXPECT_NE(session.screen().find("a/src/a.c"), std::string::npos) << session.screen();
    session.sendKeys({"Escape"});
    ASSERT_TRUE(session.waitFor("3 files, 3 differ")) << session.screen();
    session.sendKeys({"q"});
    // git does not pass the tool's exit code on without --trust-exit-code.
    EXPECT_EQ(session.waitForExit(), 0) << session.screen();
}

}  // namespace
