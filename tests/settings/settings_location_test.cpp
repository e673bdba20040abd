// Whole-program tests of where kez.ini lives and how it is written: a
// portable copy beside the program that the user may write comes first, then
// the user's own file, then a read-only copy beside the program (an
// administrator's defaults); writes go to the portable copy or the user's
// file and never create a kez.ini beside the program; a read-only or
// symbolically linked kez.ini is never replaced by a stray file; every value
// the program stores comes back in the next run.
//
// The persistent runs are interactive runs that end with a load error: they
// need a terminal (a pseudo-terminal) but draw nothing, and save at exit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/pseudo_terminal.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

int32_t fieldAt(const std::string& image, size_t offset) {
    int32_t value = 0;
    if (image.size() >= offset + 4) {
        std::memcpy(&value, image.data() + offset, 4);
    }
    return value;
}

mode_t modeOf(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

// Names of the directory's entries, sorted.
std::vector<std::string> entriesOf(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class SettingsLocationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.write("a.txt", "alpha\n");
        dir.write("A.txt", "ALPHA\n");
        fs::create_directory(dir.file("bin"));
        fs::create_directory(dir.file("home"));
        program = dir.file("bin") + "/" + fs::path(KEZ_PROGRAM).filename().string();
        fs::copy_file(KEZ_PROGRAM, program);
        options.workingDirectory = dir.path();
        options.environment = {"HOME=" + dir.file("home"), "XDG_CONFIG_HOME", "TERM=xterm"};
    }

    // An interactive run in persistent mode that ends with a load error: the
    // settings are saved on its way out. `wrapper` runs before the program
    // (a command and its arguments, the program's path and arguments after).
    ProgramResult persistentRun(const std::vector<std::string>& options_,
                                const std::vector<std::string>& wrapper = {}) {
        PseudoTerminal terminal(80, 25);
        RunOptions withTerminal = options;
        withTerminal.terminal = terminal.slave();
        std::vector<std::string> arguments = options_;
        arguments.push_back("a.txt");
        arguments.push_back("missing");
        return runWrapped(wrapper, arguments, withTerminal);
    }

    // 0 when the saved settings make a.txt and A.txt similar (ignoreCase).
    int batchCaseRun(const std::vector<std::string>& wrapper = {}) {
        return runWrapped(wrapper, {"-b", "a.txt", "A.txt"}, options).exitCode;
    }

    ProgramResult runWrapped(const std::vector<std::string>& wrapper,
                             const std::vector<std::string>& arguments, const RunOptions& how) {
        if (wrapper.empty()) {
            return runProgramFile(program, arguments, how);
        }
        std::vector<std::string> all(wrapper.begin() + 1, wrapper.end());
        all.push_back(program);
        all.insert(all.end(), arguments.begin(), arguments.end());
        return runProgramFile(wrapper[0], all, how);
    }

    // An image of the settings block in persistent mode, with ignoreCase as
    // given.
    static std::string persistentImage(bool ignoreCase) {
        std::string image(88, '\0');
        image[14] = 1;  // persistentMode
        image[20] = ignoreCase ? 1 : 0;
        image[24] = 4;  // tabWidth
        image[28] = 1;  // horizontalSplit
        return image;
    }

    std::string userIni() const { return dir.file("home") + "/.config/kez/kez.ini"; }

    TempDir dir;
    std::string program;
    RunOptions options;
};

// Even a program directory the user (here root) may write gets no kez.ini:
// the settings go to the user's own file.
TEST_F(SettingsLocationTest, WritableProgramDirectoryGetsNoKezIni) {
    EXPECT_EQ(persistentRun({"-p", "-c"}).exitCode, 2);
    EXPECT_FALSE(fs::exists(dir.file("bin/kez.ini")));
    EXPECT_EQ(entriesOf(dir.file("bin")).size(), 1u);
    std::string saved = dir.read("home/.config/kez/kez.ini");
    ASSERT_EQ(saved.size(), 88u);
    EXPECT_EQ(saved[14], 1);  // persistentMode
    EXPECT_EQ(batchCaseRun(), 0);
}

// An empty kez.ini beside the program makes a portable copy: it is read and
// written in place of the user's own file, which is left alone.
TEST_F(SettingsLocationTest, PortableCopyBesideTheProgramComesFirst) {
    fs::create_directories(dir.file("home/.config/kez"));
    dir.write("home/.config/kez/kez.ini", persistentImage(false));
    dir.write("bin/kez.ini", "");
    // Empty, it holds no settings yet: the built-in colours, not black.
    EXPECT_EQ(batchCaseRun(), 1);
    persistentRun({"-p", "-c"});
    std::string saved = dir.read("bin/kez.ini");
    ASSERT_EQ(saved.size(), 88u);
    EXPECT_EQ(saved[0], 27);  // the built-in text colour
    EXPECT_EQ(saved[20], 1);  // ignoreCase
    EXPECT_EQ(dir.read("home/.config/kez/kez.ini"), persistentImage(false));
    EXPECT_EQ(batchCaseRun(), 0);
    // Without the portable copy the user's own file counts again.
    fs::remove(dir.file("bin/kez.ini"));
    EXPECT_EQ(batchCaseRun(), 1);
}

// Without /proc the program's directory is unknown: nothing is read from or
// written to the current directory in its place.
TEST_F(SettingsLocationTest, WithoutProcNothingIsReadOrWrittenInTheCurrentDirectory) {
    std::vector<std::string> withoutProc = {"/usr/bin/unshare", "-m", "sh", "-c",
                                            "umount -l /proc && exec \"$0\" \"$@\""};
    if (!canRunAsOtherUser() ||
        std::system("unshare -m sh -c 'umount -l /proc' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "needs root and unshare to run without /proc";
    }
#ifdef KEZ_SANITIZED_PROGRAM
    GTEST_SKIP() << "the sanitizers' runtime needs /proc to start the program";
#endif
    dir.write("kez.ini", persistentImage(true));  // in the current directory
    dir.write("bin/kez.ini", persistentImage(true));
    EXPECT_EQ(batchCaseRun(withoutProc), 1);
    EXPECT_EQ(batchCaseRun(), 0);  // with /proc the portable copy is read
    fs::remove(dir.file("bin/kez.ini"));
    EXPECT_EQ(persistentRun({"-p", "-w"}, withoutProc).exitCode, 2);
    EXPECT_EQ(dir.read("kez.ini"), persistentImage(true));
    EXPECT_FALSE(fs::exists(dir.file("bin/kez.ini")));
    EXPECT_EQ(fieldAt(dir.read("home/.config/kez/kez.ini"), 48), 1);  // compressWhiteSpace
}

TEST_F(SettingsLocationTest, ReadOnlyProgramDirectoryUsesTheUserConfigDirectory) {
    chmod(dir.file("bin").c_str(), 0555);
    EXPECT_EQ(persistentRun({"-p", "-c"}).exitCode, 2);
    EXPECT_FALSE(fs::exists(dir.file("bin/kez.ini")));
    ASSERT_TRUE(fs::exists(userIni()));
    EXPECT_EQ(fs::file_size(userIni()), 88u);
    EXPECT_EQ(modeOf(dir.file("home/.config/kez")) & 0777, 0700u);
    EXPECT_EQ(batchCaseRun(), 0);

    // $XDG_CONFIG_HOME moves it; a relative one is ignored.
    options.environment.push_back("XDG_CONFIG_HOME=" + dir.file("xdg"));
    EXPECT_EQ(batchCaseRun(), 1);
    persistentRun({"-p", "-c"});
    EXPECT_TRUE(fs::exists(dir.file("xdg/kez/kez.ini")));
    EXPECT_EQ(batchCaseRun(), 0);
    options.environment.back() = "XDG_CONFIG_HOME=xdg";
    fs::remove(userIni());
    persistentRun({"-p", "-w"});
    EXPECT_EQ(fieldAt(dir.read("home/.config/kez/kez.ini"), 48), 1);  // compressWhiteSpace
    EXPECT_FALSE(fs::exists(dir.file("xdg/kez/crv.ini")));
}

TEST_F(SettingsLocationTest, CrvIniIsFoundInEitherPlace) {
    std::string host(38, '\0');
    host[32] = 0x2E;  // identical lines
    host[33] = 0x1F;  // frame
    host[37] = 0x13;  // line numbers
    chmod(dir.file("bin").c_str(), 0555);
    fs::create_directories(dir.file("home/.config/kez"));
    dir.write("home/.config/kez/crv.ini", host);
    persistentRun({"-p"});
    std::string saved = dir.read("home/.config/kez/kez.ini");
    ASSERT_EQ(saved.size(), 88u);
    EXPECT_EQ(saved[2], 0x1F);
    EXPECT_EQ(saved[4], 0x2E);
    EXPECT_EQ(saved[12], 0x13);

    // A writable one beside the program comes first.
    chmod(dir.file("bin").c_str(), 0755);
    fs::remove(userIni());
    host[33] = 0x70;
    dir.write("bin/crv.ini", host);
    persistentRun({"-p"});
    EXPECT_EQ(dir.read("home/.config/kez/kez.ini")[2], 0x70);
    EXPECT_FALSE(fs::exists(dir.file("bin/kez.ini")));

    // A read-only one beside the program comes after the user's.
    fs::remove(userIni());
    chmod(dir.file("bin/crv.ini").c_str(), 0444);
    persistentRun({"-p"});
    EXPECT_EQ(dir.read("home/.config/kez/kez.ini")[2], 0x1F);
}

TEST_F(SettingsLocationTest, KezIniInAReadOnlyProgramDirectoryIsUsedAndLeftAlone) {
    std::string image(88, '\0');
    image[14] = 1;  // persistentMode
    image[20] = 1;  // ignoreCase
    image[24] = 4;  // tabWidth
    image[28] = 1;  // horizontalSplit
    dir.write("bin/kez.ini", image);
    chmod(dir.file("bin").c_str(), 0555);
    EXPECT_EQ(batchCaseRun(), 0);
    persistentRun({"-w"});  // changes the block: it is saved as the user's own
    EXPECT_EQ(dir.read("bin/kez.ini"), image);
    EXPECT_EQ(entriesOf(dir.file("bin")).size(), 2u);
    std::string own = dir.read("home/.config/kez/kez.ini");
    EXPECT_EQ(fieldAt(own, 48), 1);  // compressWhiteSpace
    EXPECT_EQ(own[20], 1);           // the administrator's ignoreCase kept
}

TEST_F(SettingsLocationTest, ReadOnlyKezIniIsNeverReplaced) {
    std::string colours("\x1B\x00\x1C\x00\x1E\x00\x00\x00\x4F\x00\x4E\x00\x17\x00", 14);
    dir.write("bin/kez.ini", colours);
    chmod(dir.file("bin/kez.ini").c_str(), 0444);
    persistentRun({"-p", "-c"});
    EXPECT_EQ(dir.read("bin/kez.ini"), colours);
    EXPECT_EQ(modeOf(dir.file("bin/kez.ini")) & 0777, 0444u);
    EXPECT_EQ(entriesOf(dir.file("bin")).size(), 2u);  // no temporary file left
    EXPECT_EQ(dir.read("home/.config/kez/kez.ini").substr(0, 14), colours);
}

TEST_F(SettingsLocationTest, SymbolicLinkIsFollowedAndItsTargetReplaced) {
    fs::create_directory(dir.file("dotfiles"));
    dir.write("dotfiles/kez-settings", std::string(14, '\x07'));
    chmod(dir.file("dotfiles/kez-settings").c_str(), 0600);
    fs::create_symlink("../dotfiles/kez-settings", dir.file("bin/kez.ini"));
    persistentRun({"-p", "-c"});
    EXPECT_TRUE(fs::is_symlink(dir.file("bin/kez.ini")));
    EXPECT_EQ(fs::read_symlink(dir.file("bin/kez.ini")), "../dotfiles/kez-settings");
    std::string saved = dir.read("dotfiles/kez-settings");
    ASSERT_EQ(saved.size(), 88u);
    EXPECT_EQ(saved[2], 0x07);  // the colours it held
    EXPECT_EQ(saved[20], 1);    // ignoreCase
    EXPECT_EQ(modeOf(dir.file("dotfiles/kez-settings")) & 0777, 0600u);
    EXPECT_EQ(entriesOf(dir.file("dotfiles")), std::vector<std::string>{"kez-settings"});
    EXPECT_EQ(batchCaseRun(), 0);

    // A link whose target is missing gets its target written.
    fs::remove(dir.file("dotfiles/kez-settings"));
    persistentRun({"-p", "-w"});
    EXPECT_TRUE(fs::is_symlink(dir.file("bin/kez.ini")));
    EXPECT_EQ(fs::file_size(dir.file("dotfiles/kez-settings")), 88u);
}

// Every value that a command line can store loads back as stored.
TEST_F(SettingsLocationTest, StoredSizeRequestsLoadBack) {
    struct Case {
        std::string option;
        int32_t height;
        int32_t width;
    };
    std::vector<Case> cases = {
        {"-a40000", 40000, 0},
        {"-a50,-5", 50, -5},
        {"-a,132", 0, 132},
        {"-a99999999999,-99999999999", 2147483647, -2147483647 - 1},
    };
    if (!narrowBuildUnderTest()) {
        cases.push_back({"-y", -1, -1});
    }
    for (const Case& c : cases) {
        dir.write("bin/kez.ini", "");  // a portable copy, empty
        persistentRun({"-p", "-c", c.option});
        std::string saved = dir.read("bin/kez.ini");
        ASSERT_EQ(saved.size(), 88u) << c.option;
        EXPECT_EQ(fieldAt(saved, 76), c.height) << c.option;
        EXPECT_EQ(fieldAt(saved, 80), c.width) << c.option;
        // The next run keeps every option: persistent mode and the case.
        EXPECT_EQ(batchCaseRun(), 0) << c.option;
        persistentRun({"-w"});
        std::string again = dir.read("bin/kez.ini");
        EXPECT_EQ(again[14], 1) << c.option;
        EXPECT_EQ(fieldAt(again, 76), c.height) << c.option;
        EXPECT_EQ(fieldAt(again, 80), c.width) << c.option;
    }
}

// Root running with another user's home (as sudo -E does) takes nothing
// from it and changes nothing in it: not through a link of that user's to a
// file of root's, and not by making its settings directory, which would then
// be root's and shut the user out. The user's own runs are unaffected.
TEST_F(SettingsLocationTest, RootLeavesAnotherUsersHomeAlone) {
    if (!canRunAsOtherUser()) {
        GTEST_SKIP() << "needs root to run with another user's home";
    }
    chmod(dir.path().c_str(), 0755);
    ASSERT_EQ(chown(dir.file("home").c_str(), kOtherUserId, kOtherUserId), 0);
    const std::string said = programName() + ": not using the settings in " +
                             dir.file("home/.config/kez/") + ": " + dir.file("home") +
                             " is owned by another user\n";
    ProgramResult first = persistentRun({"-p", "-c"});
    EXPECT_EQ(first.exitCode, 2);
    EXPECT_FALSE(fs::exists(dir.file("home/.config")));
    EXPECT_EQ(first.errors.find(said), 0u) << first.errors;
    EXPECT_EQ(first.errors.find(said), first.errors.rfind(said));

    // The user's link to a file of root's is neither read nor followed.
    dir.write("root-owned", persistentImage(true));
    fs::create_directories(dir.file("home/.config/kez"));
    fs::create_symlink(dir.file("root-owned"), userIni());
    for (const char* owned : {"home/.config", "home/.config/kez", "home/.config/kez/kez.ini"}) {
        ASSERT_EQ(lchown(dir.file(owned).c_str(), kOtherUserId, kOtherUserId), 0);
    }
    EXPECT_EQ(batchCaseRun(), 1);
    persistentRun({"-p", "-w"});
    EXPECT_EQ(dir.read("root-owned"), persistentImage(true));
    EXPECT_TRUE(fs::is_symlink(userIni()));

    // The user's own runs keep their settings.
    fs::remove(userIni());
    options.userId = kOtherUserId;
    ProgramResult own = persistentRun({"-p", "-c"});
    EXPECT_EQ(own.errors.find("not using"), std::string::npos) << own.errors;
    EXPECT_EQ(fs::file_size(userIni()), 88u);
    EXPECT_EQ(batchCaseRun(), 0);
}

// A signal that arrives while kez.ini is being saved (strace delivers it as
// the replacement is flushed, between its making and its renaming) leaves
// the old file whole and no temporary file beside it: the signals the
// program catches remove it, and the one it cannot catch (SIGKILL) leaves
// one that the next save removes.
TEST_F(SettingsLocationTest, SignalDuringASaveLeavesNoTemporaryFile) {
    if (std::system(
            "/usr/bin/strace -qq -o /dev/null -e trace=fsync -e inject=fsync:signal=TERM true "
            ">/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "needs strace that can deliver a signal at a system call";
    }
    const std::string programFile = fs::path(program).filename().string();
    std::vector<std::string> alone = {programFile, "kez.ini"};
    std::sort(alone.begin(), alone.end());
    dir.write("bin/kez.ini", persistentImage(false));  // a portable copy
    auto signalAtFlush = [](const std::string& signal) {
        return std::vector<std::string>{"/usr/bin/strace",
                                        "-f",
                                        "-qq",
                                        "-o",
                                        "/dev/null",
                                        "-e",
                                        "trace=fsync",
                                        "-e",
                                        "inject=fsync:signal=" + signal};
    };
    struct Case {
        const char* signal;
        int exitCode;
    };
    for (const Case& c : {Case{"TERM", 143}, Case{"HUP", 129}, Case{"INT", 130}}) {
        EXPECT_EQ(persistentRun({"-p", "-c"}, signalAtFlush(c.signal)).exitCode, c.exitCode)
            << c.signal;
        EXPECT_EQ(entriesOf(dir.file("bin")), alone) << c.signal;
        EXPECT_EQ(dir.read("bin/kez.ini"), persistentImage(false)) << c.signal;
    }
    EXPECT_EQ(persistentRun({"-p", "-c"}, signalAtFlush("KILL")).exitCode, 128 + 9);
    EXPECT_EQ(entriesOf(dir.file("bin")).size(), 3u);
    EXPECT_EQ(dir.read("bin/kez.ini"), persistentImage(false));
    // The next save removes what the killed run left.
    persistentRun({"-p", "-c"});
    EXPECT_EQ(entriesOf(dir.file("bin")), alone);
    EXPECT_EQ(dir.read("bin/kez.ini"), persistentImage(true));
}

// The same rule for an ordinary user, who may not write a directory of root's.
TEST_F(SettingsLocationTest, OrdinaryUserOfAnInstalledProgram) {
    if (!canRunAsOtherUser()) {
        GTEST_SKIP() << "needs root to run the program as another user";
    }
    chmod(dir.path().c_str(), 0755);
    ASSERT_EQ(chown(dir.file("home").c_str(), kOtherUserId, kOtherUserId), 0);
    options.userId = kOtherUserId;
    persistentRun({"-p", "-c"});
    EXPECT_FALSE(fs::exists(dir.file("bin/kez.ini")));
    ASSERT_TRUE(fs::exists(userIni()));
    struct stat info;
    ASSERT_EQ(stat(userIni().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, static_cast<uid_t>(kOtherUserId));
    EXPECT_EQ(batchCaseRun(), 0);

    // A kez.ini of root's beside the program comes after the user's own,
    // and is never replaced.
    std::string image = persistentImage(false);
    dir.write("bin/kez.ini", image);
    EXPECT_EQ(batchCaseRun(), 0);
    fs::remove(userIni());
    EXPECT_EQ(batchCaseRun(), 1);
    persistentRun({"-c"});
    EXPECT_EQ(dir.read("bin/kez.ini"), image);
    ASSERT_EQ(stat(userIni().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, static_cast<uid_t>(kOtherUserId));
    EXPECT_EQ(batchCaseRun(), 0);
}

}  // namespace
