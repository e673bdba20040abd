/*
 * Test support for a private temporary directory and for running a program as a child process.
 * TempDir creates a unique directory under the system temporary directory, and its file helpers
 * resolve names inside it; its destructor deletes the directory and everything in it.
 * runProgramFile forks; the child starts a new session, optionally takes a terminal, then
 * prepareChild sets its environment, standard streams, working directory and user before execv.
 * The parent waits for the child and reads the captured output back from two files in /tmp.
 * runInstalled joins installProgram and runProgramFile, and the remaining helpers build inputs and
 * read screen text.
 */
#include "support/test_files.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/text/chars.h"

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "kez-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it gets the string's own buffer, and that edited
    // pattern is then kept as the path.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Owner permissions are added back first so that a directory left without them can still be
    // emptied and removed; errors are ignored because a destructor must not throw.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
    // The file is truncated and written as raw bytes, so a second write replaces the first rather
    // than appending to it.
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream text;
    // Reads the whole file in one step by streaming its buffer into a string.
    text << in.rdbuf();
    return text.str();
}

bool TempDir::exists(const std::string& name) const {
    return fs::exists(file(name));
}

void TempDir::remove(const std::string& name) const {
    std::error_code ignored;
    // Removing a name that does not exist is not reported as an error.
    fs::remove(file(name), ignored);
}

std::string installProgram(const TempDir& dir) {
    // The copy keeps the program's own file name, so a later call finds it already there and
    // returns the same path without copying again.
    std::string target = dir.file(fs::path(KEZ_PROGRAM).filename().string());
    if (!fs::exists(target)) {
        fs::copy_file(KEZ_PROGRAM, target);
    }
    return target;
}

namespace {

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    // The loop stops at end of file (0) and also on a read error (-1).
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

}  // namespace

void useSettingsOf(const TempDir& dir) {
    // The last argument 1 overwrites any value already set in this process.
    setenv("HOME", dir.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.file(".config").c_str(), 1);
}

ProgramResult runInstalled(const TempDir& dir, const std::vector<std::string>& arguments) {
    RunOptions options;
    // In prepareChild this working directory also becomes HOME, so the run's settings stay inside
    // the directory.
    options.workingDirectory = dir.path();
    return runProgramFile(installProgram(dir), arguments, options);
}

namespace {

// In the child: the environment, the output and the user the options ask for.
// The user's settings directory is the run's own (inside its working
// directory, else one that does not exist), so that no test ever reads or
// writes the settings of the user running the tests; the options may set
// HOME and XDG_CONFIG_HOME otherwise.
void prepareChild(const RunOptions& options, int out, int err) {
    // Without a working directory HOME points to a path that does not exist, so the program never
    // finds the real user's settings.
    std::string home = options.workingDirectory.empty() ? std::string("/nonexistent/kez-test-home")
                                                        : options.workingDirectory;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    // These entries are applied after HOME and XDG_CONFIG_HOME, so they can override both; an
    // entry without '=' removes the variable.
    for (const std::string& entry : options.environment) {
        size_t equals = entry.find('=');
        if (equals == std::string::npos) {
            unsetenv(entry.c_str());
        } else {
            setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
        }
    }
    // The read end is closed at once, so the program's writes to standard output go to a pipe that
    // has no reader.
    if (options.outputToClosedPipe) {
        int ends[2];
        if (pipe(ends) != 0) {
            // Exit code 126 marks a failure while setting up the child, which keeps it apart from
            // 127, an execv that failed.
            _exit(126);
        }
        close(ends[0]);
        out = ends[1];
    }
    int in =
        open(options.standardInput.empty() ? "/dev/null" : options.standardInput.c_str(), O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // The working directory changes only after standard input has been opened, so a relative
    // standardInput name is resolved from the test's own directory.
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) {
        _exit(126);
    }
    if (options.userId >= 0) {
        gid_t group = static_cast<gid_t>(options.userId);
        // Supplementary groups are dropped and the group is set before the user, because once
        // setuid gives up root the group can no longer be changed; the group id is taken equal to
        // the user id.
        if (setgroups(0, nullptr) != 0 || setgid(group) != 0 ||
            setuid(static_cast<uid_t>(options.userId)) != 0) {
            _exit(126);
        }
    }
}

}  // namespace

ProgramResult runProgramFile(const std::string& program, const std::vector<std::string>& arguments,
                             const RunOptions& options) {
    char outPath[] = "/tmp/kez-out-XXXXXX";
    char errPath[] = "/tmp/kez-err-XXXXXX";
    // O_CLOEXEC applies only to these two descriptors; the copies made by dup2 onto 1 and 2 stay
    // open across execv.
    int out = mkostemp(outPath, O_CLOEXEC);
    int err = mkostemp(errPath, O_CLOEXEC);
    pid_t pid = fork();
    if (pid == 0) {
        setsid();  // no controlling terminal, unless one is asked for
        if (options.terminal >= 0) {
            // TIOCSCTTY works only for a session leader that has no controlling terminal, which is
            // why it comes after setsid.
            ioctl(options.terminal, TIOCSCTTY, 0);
        }
        prepareChild(options, out, err);
        std::vector<char*> argv;
        // execv takes non-const char pointers, so the program name and the arguments are copied
        // into strings the child owns.
        std::string name = program;
        argv.push_back(name.data());
        std::vector<std::string> copies(arguments);
        for (auto& a : copies) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ProgramResult result;
    // A child killed by a signal reports 128 plus the signal number: SIGKILL (9) gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The child's writes moved the offset that parent and child share on these files to the end,
    // so each file is rewound before it is read.
    lseek(out, 0, SEEK_SET);
    result.output = readAll(out);
    lseek(err, 0, SEEK_SET);
    result.errors = readAll(err);
    close(out);
    close(err);
    unlink(outPath);
    unlink(errPath);
    return result;
}

bool canRunAsOtherUser() {
    return geteuid() == 0;
}

bool narrowBuildUnderTest() {
    return !kWideBuild;
}

std::string programName() {
    // Example: programName is "kez8" when kWideBuild is false.
    return narrowBuildUnderTest() ? "kez8" : "kez";
}

std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        // Example: it's becomes 'it'\''s': the quote closes, an escaped quote follows, and a new
        // quote opens.
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

std::string repeated(const std::string& text, size_t count) {
    std::string out;
    for (size_t k = 0; k < count; ++k) {
        out += text;
    }
    return out;
}

#include "platform/system/files.h"
#include "platform/text/codepages.h"

std::basic_string<Char> toName(const std::string& bytes) {
    return nameOfSystemBytes(bytes.data(), bytes.size());
}

// Each UTF-16 unit is written low byte first, so "A" gives the bytes 0x41 0x00; the optional mark
// is the little-endian byte order mark.
std::string utf16Bytes(const std::string& utf8, bool withMark) {
    std::u16string units = bytesToName(utf8.data(), utf8.size());
    std::string bytes = withMark ? std::string("\xFF\xFE", 2) : std::string();
    for (char16_t u : units) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

std::string textColumns(const std::string& utf8, int from, int count) {
    auto length = [&](size_t i) -> size_t {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the sequence length: 0xF0 and above is 4 bytes, 0xE0 is 3, 0xC0 is
        // 2, and anything else is 1.
        return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    };
    size_t i = 0;
    // Both loops stop at the end of the text, so a start or count past it gives a shorter or empty
    // result. Example: "aéb", from 1, count 1 skips one byte and returns the two bytes of "é".
    for (int k = 0; k < from && i < utf8.size(); ++k) {
        i += length(i);
    }
    size_t start = i;
    for (int k = 0; k < count && i < utf8.size(); ++k) {
        i += length(i);
    }
    return utf8.substr(start, i - start);
}

std::string expandDirectory(const std::string& text, const TempDir& dir) {
    std::string out = text;
    // Only the first "%d" is replaced; a text without one comes back unchanged.
    size_t at = out.find("%d");
    if (at != std::string::npos) {
        out.replace(at, 2, dir.path());
    }
    return out;
}
