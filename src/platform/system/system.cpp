/*
 * Process-level services over the system's descriptors and environment: writes that go on after
 * short writes and interruptions, the executable's and the user's configuration directory, error
 * texts, ignoring the broken-pipe signal, sleeping and a monotonic clock. Standard output and
 * standard error pass through one shared switch, outputHeld: while it is set, their bytes are
 * appended to heldOutput and heldErrors, and holdStandardOutput(false) writes them out, output
 * first. resetSystemForTest drops held bytes without writing them.
 */
#include "platform/system/system.h"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/system/files.h"

namespace {
bool outputHeld = false;
std::string heldOutput;
std::string heldErrors;
}  // namespace

bool writeAllBytes(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        // write may take fewer bytes than asked, so the loop moves on by n and asks again; a
        // result of 0 with bytes left counts as failure, so the loop cannot spin.
        ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

std::basic_string<Char> executableDirectory() {
    std::vector<char> path(4096);
    for (;;) {
        // readlink adds no terminator and silently cuts a long target, so a result that fills the
        // buffer is retried with twice the room (4096, 8192, …) until it is shorter.
        ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0) {
            return std::basic_string<Char>();
        }
        if (static_cast<size_t>(n) < path.size()) {
            path.resize(static_cast<size_t>(n));
            break;
        }
        path.resize(path.size() * 2);
    }
    std::string bytes(path.begin(), path.end());
    size_t slash = bytes.rfind('/');
    // Keeps the slash: "/usr/bin/prog" gives "/usr/bin/"; a path without one gives an empty name.
    bytes.resize(slash == std::string::npos ? 0 : slash + 1);
    return nameOfSystemBytes(bytes.data(), bytes.size());
}

std::basic_string<Char> userConfigDirectory() {
    std::string directory;
    const char* configHome = getenv("XDG_CONFIG_HOME");
    // An empty or relative XDG_CONFIG_HOME is ignored, as is a relative HOME below.
    if (configHome != nullptr && configHome[0] == '/') {
        directory = configHome;
    } else {
        const char* home = getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            const struct passwd* user = getpwuid(getuid());
            home = user != nullptr ? user->pw_dir : nullptr;
        }
        if (home == nullptr || home[0] != '/') {
            return std::basic_string<Char>();
        }
        // home[0] == '/' guarantees a length of at least 1: "/home/u" and "/home/u/" both give
        // "/home/u/.config".
        directory = std::string(home) +
                    (home[std::char_traits<char>::length(home) - 1] == '/' ? "" : "/") + ".config";
    }
    if (directory.back() != '/') {
        directory += '/';
    }
    return nameOfSystemBytes(directory.data(), directory.size());
}

bool writeStandardOutput(const char* bytes, size_t count) {
    if (outputHeld) {
        heldOutput.append(bytes, count);
        return true;
    }
    // A reader that went away (a closed pipe) loses the output quietly, as
    // the broken-pipe signal is ignored; any other failure is reported.
    return writeAllBytes(STDOUT_FILENO, bytes, count) || errno == EPIPE;
}

void writeStandardError(const char* bytes, size_t count) {
    if (outputHeld) {
        heldErrors.append(bytes, count);
        return;
    }
    writeAllBytes(STDERR_FILENO, bytes, count);
}

void holdStandardOutput(bool hold) {
    outputHeld = hold;
    if (hold) {
        return;
    }
    // Write failures are ignored here; both buffers are cleared either way.
    writeAllBytes(STDOUT_FILENO, heldOutput.data(), heldOutput.size());
    heldOutput.clear();
    writeAllBytes(STDERR_FILENO, heldErrors.data(), heldErrors.size());
    heldErrors.clear();
}

namespace {
// strerror_r comes in two forms: the GNU one returns the text (which need not
// be in the buffer), the POSIX one fills the buffer and returns 0.
[[maybe_unused]] std::string errorTextFrom(const char* text, const char*) {
    return text;
}
// In the POSIX form a nonzero result leaves the buffer's contents unspecified, so a fixed text is
// used.
[[maybe_unused]] std::string errorTextFrom(int result, const char* buffer) {
    return result == 0 ? buffer : "Unknown error";
}
}  // namespace

std::string systemErrorText(int error) {
    char buffer[256] = {};
    return errorTextFrom(strerror_r(error, buffer, sizeof buffer), buffer);
}

void ignoreBrokenPipe() {
    signal(SIGPIPE, SIG_IGN);
}

void sleepMilliseconds(unsigned milliseconds) {
    // 2500 ms becomes {2 s, 500000000 ns}.
    struct timespec wait = {static_cast<time_t>(milliseconds / 1000),
                            static_cast<long>(milliseconds % 1000) * 1000000L};
    // nanosleep stores the time left in `wait`, so after an interruption only the rest is slept.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

uint64_t monotonicMilliseconds() {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

void resetSystemForTest() {
    // Held bytes are discarded, not written.
    outputHeld = false;
    heldOutput.clear();
    heldErrors.clear();
}
