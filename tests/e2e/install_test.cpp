// The install step: cmake --install into a temporary prefix puts both
// programs, the manual page and the shell completions in place, and the
// installed programs run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class InstallTest : public ::testing::Test {
  protected:
    // Skips on a narrow build or if either program is missing from the build directory, then
    // installs into the fresh prefix; the install's output is discarded, so a failure shows only
    // as a nonzero status, with the command printed.
    void SetUp() override {
        // Both programs are built by the full build; the kez tests install them.
        if (narrowBuildUnderTest()) {
            GTEST_SKIP() << "the kez tests install both programs";
        }
        for (const char* program : {"kez", "kez8"}) {
            if (!fs::exists(std::string(KEZ_BINARY_DIR) + "/" + program)) {
                GTEST_SKIP() << program << " is not built (build everything to test the install)";
            }
        }
        std::string command = shellQuoted(KEZ_CMAKE) + " --install " + shellQuoted(KEZ_BINARY_DIR) +
                              " --prefix " + shellQuoted(prefix.path()) + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // The fixture is built anew for each test, so every test installs into its own empty temporary
    // prefix.
    TempDir prefix;
};

TEST_F(InstallTest, ProgramsAndManualPageAreInPlace) {
    for (const char* program : {"kez", "kez8"}) {
        std::string path = prefix.file("bin/") + program;
        ASSERT_TRUE(fs::exists(path)) << path;
        EXPECT_EQ(access(path.c_str(), X_OK), 0) << path;
        // Each installed program must run and report its own name in its version line.
        ProgramResult version = runProgramFile(path, {"--version"}, {});
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_EQ(version.output, std::string(program) + " (Varnel's File Compare) 3.8\n");
    }
    EXPECT_TRUE(fs::exists(prefix.file("share/man/man1/kez.1")));
    // The kez8 page is only a roff .so line that pulls in kez.1, so one page serves both programs.
    EXPECT_EQ(readText(prefix.file("share/man/man1/kez8.1")), ".so man1/kez.1\n");
}

// The shell completions lie where bash-completion and zsh look for a
// command's completion, one for each program.
TEST_F(InstallTest, ShellCompletionsAreInPlace) {
    struct Case {
        const char* installed;
        const char* source;
    };
    // Both programs share one bash and one zsh completion source, installed under each program's
    // name; every installed copy must match its source byte for byte.
    const Case cases[] = {
        {"share/bash-completion/completions/kez", "completions/kez.bash"},
        {"share/bash-completion/completions/kez8", "completions/kez.bash"},
        {"share/zsh/site-functions/_kez", "completions/_kez"},
        {"share/zsh/site-functions/_kez8", "completions/_kez"},
    };
    for (const Case& c : cases) {
        std::string path = prefix.file(c.installed);
        ASSERT_TRUE(fs::is_regular_file(path)) << path;
        EXPECT_EQ(readText(path), readText(std::string(KEZ_SOURCE_DIR) + "/" + c.source)) << path;
    }
}

TEST_F(InstallTest, InstalledProgramCompares) {
    TempDir work;
    work.write("a.txt", "alpha\nbeta\n");
    work.write("b.txt", "alpha\nBETA\n");
    RunOptions options;
    options.workingDirectory = work.path();
    // HOME points at the work directory.
    options.environment = {"HOME=" + work.path(), "XDG_CONFIG_HOME"};
    ProgramResult different =
        runProgramFile(prefix.file("bin/kez"), {"-b", "a.txt", "b.txt"}, options);
    // The files differ only in the case of one line: plain -b reports them different with exit
    // code 1, while kez8 with -c added exits 0.
    EXPECT_EQ(different.exitCode, 1);
    EXPECT_EQ(different.output, "\na.txt and b.txt are different \n\n");
    ProgramResult similar =
        runProgramFile(prefix.file("bin/kez8"), {"-b", "-c", "a.txt", "b.txt"}, options);
    EXPECT_EQ(similar.exitCode, 0);
}

// Every option the program accepts is described in the manual page, and the
// page formats without a warning.
TEST_F(InstallTest, ManualPageCoversEveryOption) {
    std::string page = readText(prefix.file("share/man/man1/kez.1"));
    // The options are spelled as in the roff source, with \- for each dash, because the raw page
    // text is searched.
    const std::vector<std::string> options = {
        "\\-a", "\\-b", "\\-c", "\\-d", "\\-e", "\\-h",       "\\-l",
        "\\-n", "\\-m", "\\-o", "\\-p", "\\-s", "\\-s+",      "\\-v",
        "\\-w", "\\-1", "\\-9", "\\-y", "\\-z", "\\-\\-help", "\\-\\-version"};
    for (const std::string& option : options) {
        EXPECT_NE(page.find(option), std::string::npos) << option;
    }
    for (const char* section : {".SH SYNOPSIS", ".SH OPTIONS", ".SH KEYS", ".SH EXIT STATUS",
                                ".SH FILES", ".SH EXAMPLES", "kez8"}) {
        EXPECT_NE(page.find(section), std::string::npos) << section;
    }
    // The shell's command -v tells whether groff is on the path; without it the test skips after
    // the text checks.
    if (std::system("command -v groff >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "groff is not installed: the formatting is not checked";
    }
    // -ww turns on all warnings and -z discards the formatted output, so with stderr joined to the
    // pipe only warnings are read back.
    std::string command =
        "groff -man -Tutf8 -ww -z " + shellQuoted(prefix.file("share/man/man1/kez.1")) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string warnings;
    char buffer[512];
    size_t n;
    // Collects everything groff writes until fread returns 0 at end of stream.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        warnings.append(buffer, n);
    }
    // pclose gives groff's exit status, which must be 0 along with an empty warning text.
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(warnings, "");
}

}  // namespace
