/*
 * Provides process services around the system calls. writeAllBytes serves both ordinary output and
 * the signal handlers. Standard output can be held in a string while the display owns the
 * terminal, and holdStandardOutput(false) flushes it. Test switches skip sleeps or deny Unicode,
 * and resetSystemForTest restores all of them together.
 */
#include "platform/system.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "platform/codepages.h"

namespace {
bool outputHeld = false;
std::string heldOutput;
bool unicodeSupported = true;
bool sleepSkipped = false;
}  // namespace

void writeAllBytes(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // An error or a write of zero bytes ends the loop silently, leaving the rest unwritten.
        if (n <= 0) {
            return;
        }
        bytes += n;
        count -= static_cast<size_t>(n);
    }
}

std::basic_string<Char> executableDirectory() {
    std::vector<char> path(4096);
    for (;;) {
        // readlink does not terminate its result and truncates silently, so a result that fills
        // the buffer may be cut short. The loop then doubles the buffer, from 4096 to 8192 and so
        // on, and reads again.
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
    // Keeps everything up to and including the last slash: "/usr/bin/kez" gives "/usr/bin/". A
    // path with no slash gives an empty string.
    bytes.resize(slash == std::string::npos ? 0 : slash + 1);
#ifdef KEZ_NARROW
    return bytes;
#else
    return bytesToName(bytes.data(), bytes.size());
#endif
}

void writeStandardOutput(const char* bytes, size_t count) {
    if (outputHeld) {
        heldOutput.append(bytes, count);
        return;
    }
    writeAllBytes(STDOUT_FILENO, bytes, count);
}

void holdStandardOutput(bool hold) {
    outputHeld = hold;
    // Releasing the hold writes everything gathered in one pass and empties the store; setting the
    // hold again starts from nothing.
    if (!hold && !heldOutput.empty()) {
        writeAllBytes(STDOUT_FILENO, heldOutput.data(), heldOutput.size());
        heldOutput.clear();
    }
}

void sleepMilliseconds(unsigned milliseconds) {
    if (sleepSkipped) {
        return;
    }
    struct timespec wait = {static_cast<time_t>(milliseconds / 1000),
                            static_cast<long>(milliseconds % 1000) * 1000000L};
    // nanosleep stores the time still left into wait, so an interrupted sleep resumes for the
    // remainder, not the full span again.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

bool systemSupportsUnicode() {
    return unicodeSupported;
}

void setSleepSkippedForTest(bool skipped) {
    sleepSkipped = skipped;
}

void setSystemSupportsUnicodeForTest(bool supported) {
    unicodeSupported = supported;
}

void resetSystemForTest() {
    outputHeld = false;
    heldOutput.clear();
    unicodeSupported = true;
    sleepSkipped = false;
}
