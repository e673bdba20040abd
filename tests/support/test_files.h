// Test support: a private temporary directory with files in it, and running
// the program under test (kez or kez8, copied into that directory so that its
// kez.ini is private) as a user would.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    void remove(const std::string& name) const;

  private:
    std::string path_;
};

struct ProgramResult {
    int exitCode;        // exit status, or 128 + signal
    std::string output;  // standard output
    std::string errors;  // standard error
};

// For a program run in this process: HOME is the directory and
// XDG_CONFIG_HOME its .config, as runProgramFile gives a program it starts,
// so the user's own kez.ini is the directory's .config/kez/kez.ini.
void useSettingsOf(const TempDir& dir);

// Copies the program under test into the directory (once) and returns its path.
std::string installProgram(const TempDir& dir);

// How runProgramFile starts a program.
struct RunOptions {
    std::string workingDirectory;  // empty: the test's own
    // "NAME=value" set, "NAME" removed, after HOME has been set to the working
    // directory and XDG_CONFIG_HOME to its .config (or to a directory that
    // does not exist without a working directory).
    std::vector<std::string> environment;
    int userId = -1;                  // run under this user and group id
    bool outputToClosedPipe = false;  // standard output a pipe nobody reads
    int terminal = -1;                // a terminal (the slave of a pseudo-terminal) to control
    std::string standardInput;        // a file read as standard input; empty: /dev/null
};

// Runs a program with standard input from /dev/null (or the options' file)
// and no controlling terminal unless the options give one; standard output and error are
// captured through files in /tmp.
ProgramResult runProgramFile(const std::string& program, const std::vector<std::string>& arguments,
                             const RunOptions& options);

// Whether tests can run a program under another user (they run as root).
bool canRunAsOtherUser();
// The unprivileged user id that such tests run as.
inline constexpr int kOtherUserId = 65534;

// Runs the copy in `dir` with the arguments, the working directory being
// `dir`, standard input from /dev/null and no controlling terminal.
ProgramResult runInstalled(const TempDir& dir, const std::vector<std::string>& arguments);

// A fixture for tests of the installed program: a private directory, and the
// program run in it as runInstalled runs it.
class InstalledProgramTest : public ::testing::Test {
  protected:
    ProgramResult run(const std::vector<std::string>& arguments) {
        return runInstalled(dir, arguments);
    }
    TempDir dir;
};

// True in the kez8 test build.
bool narrowBuildUnderTest();
// The name of the program under test: "kez", or "kez8" in the kez8 build.
std::string programName();

// The text in single quotes for the shell, a quote in it written as '\''.
std::string shellQuoted(const std::string& text);

// `count` copies of a text (a UTF-8 character, say) one after another.
std::string repeated(const std::string& text, size_t count);

#include "platform/text/chars.h"

// The text with its first "%d" replaced by the directory's path: test cases
// written before their directory exists name files in it as "%d/...".
std::string expandDirectory(const std::string& text, const TempDir& dir);

// A name or text of the build's character type from UTF-8 bytes.
std::basic_string<Char> toName(const std::string& bytes);
// The UTF-16 little-endian bytes of an ASCII or UTF-8 text, for test files.
std::string utf16Bytes(const std::string& utf8, bool withMark = false);

// The characters of a UTF-8 text (a screen row read back) from column `from`
// on, `count` of them, as UTF-8.
std::string textColumns(const std::string& utf8, int from, int count);
