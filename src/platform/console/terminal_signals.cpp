/*
 * Installs process-wide handlers for the terminating, stop, continue, abort and resize signals on
 * behalf of one TerminalConsole, and reports back to it through sig_atomic_t flags plus a byte
 * written to a non-blocking wake pipe. The console calls installSignals first, then fills the
 * escape sequences, display flag and raw mode through the setters so the handlers can leave and
 * re-enter the screen. Each blocking read is bracketed by beginKeyWait and endKeyWait, and
 * handleSignalFlags afterwards ends the run, re-measures or redraws on the program's own path.
 * removeSignals puts the previous actions back and closes the pipe.
 */
#include "platform/console/terminal_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/console/terminal_console.h"
#include "platform/system/signal_cleanup.h"
#include "platform/system/system.h"

namespace {

// --- State shared with the handlers ------------------------------------------
volatile sig_atomic_t signalPending = 0;   // a terminating signal to act on
volatile sig_atomic_t resizePending = 0;   // SIGWINCH came
volatile sig_atomic_t redrawPending = 0;   // SIGCONT came: draw everything
volatile sig_atomic_t blockedInRead = 0;   // the program waits in readInput
volatile sig_atomic_t displayEntered = 0;  // the alternate screen is up
// Set only by setSignalRawMode; the handlers apply signalRaw only when this is 1, so a
// never-filled termios is not written to the terminal.
volatile sig_atomic_t rawModeValid = 0;
// The owner's terminal descriptor, copied at install; the handlers send sequences and tcsetattr
// through it, and it is -1 when no console owns the signals.
int signalFd = -1;
// Write end of the wake pipe; at -1, wake writes nothing.
int signalWakeFd = -1;
struct termios signalOriginal;
struct termios signalRaw;
// Fixed arrays let the handlers send the sequences without allocating; the length travels
// separately because the bytes are not zero-terminated.
char leaveSequence[512];
size_t leaveLength = 0;
char enterSequence[512];
size_t enterLength = 0;
TerminalConsole* signalOwner = nullptr;

constexpr int kHandledSignals[] = {SIGINT,  SIGQUIT, SIGHUP,  SIGTERM,
                                   SIGABRT, SIGTSTP, SIGCONT, SIGWINCH};
// Indexed like kHandledSignals; holds the actions that installSignals replaced, so removeSignals
// can restore each one.
struct sigaction previousActions[sizeof kHandledSignals / sizeof kHandledSignals[0]];

// --- The handlers --------------------------------------------------------------

void wake() {
    // The pipe is non-blocking, so a full pipe makes the write fail instead of stalling the
    // handler, and a byte already waiting still wakes the reader.
    if (signalWakeFd >= 0) {
        char byte = 0;
        ssize_t ignored = write(signalWakeFd, &byte, 1);
        (void)ignored;
    }
}

void leaveTerminalFromHandler() {
    if (displayEntered) {
        writeAllBytes(signalFd, leaveSequence, leaveLength);
    }
    tcsetattr(signalFd, TCSADRAIN, &signalOriginal);
}

void onTerminatingSignal(int signal) {
    int savedErrno = errno;
    if (blockedInRead) {
        // The program waits for a key: it ends the run itself, cleanly.
        signalPending = signal;
        wake();
        errno = savedErrno;
        return;
    }
    // Busy: give the terminal back from here and end at once.
    leaveTerminalFromHandler();
    // _exit runs no destructors or atexit work, so the file named for removal has to go before it.
    removeFileOnSignal();
    // For example, SIGINT (2) exits with 130 and SIGTERM (15) with 143.
    _exit(128 + signal);
}

// abort(): the terminal back, then the signal's own end (a core dump where
// the system keeps them), which the handler's return lets through.
void onAbort(int) {
    leaveTerminalFromHandler();
    removeFileOnSignal();
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    // With the default action in place, the raised SIGABRT ends the process when the handler
    // returns and the mask is lifted, instead of entering onAbort again.
    sigaction(SIGABRT, &standard, nullptr);
    raise(SIGABRT);  // held until the handler returns
}

void onStop(int) {
    int savedErrno = errno;
    leaveTerminalFromHandler();
    // SIGSTOP cannot be caught, so the process stops here and resumes on the next line once
    // continued.
    raise(SIGSTOP);
    // Continued.
    if (rawModeValid) {
        // leaveTerminalFromHandler restored the original mode, so raw mode has to be set again
        // before the program reads keys.
        tcsetattr(signalFd, TCSADRAIN, &signalRaw);
    }
    if (displayEntered) {
        writeAllBytes(signalFd, enterSequence, enterLength);
    }
    redrawPending = 1;
    wake();
    errno = savedErrno;
}

// This also covers a continue that did not pass through onStop, such as one after an uncaught
// SIGSTOP; raw mode is reapplied in case the terminal was changed meanwhile.
void onContinue(int) {
    int savedErrno = errno;
    if (rawModeValid) {
        tcsetattr(signalFd, TCSADRAIN, &signalRaw);
    }
    redrawPending = 1;
    wake();
    errno = savedErrno;
}

void onResize(int) {
    int savedErrno = errno;
    resizePending = 1;
    wake();
    errno = savedErrno;
}

void copySequence(char* buffer, size_t size, size_t& length, const char* bytes, size_t count) {
    // At most size - 1 bytes are kept: 600 bytes offered to a 512-byte buffer store 511.
    length = std::min(count, size - 1);
    std::memcpy(buffer, bytes, length);
}

}  // namespace

// --- What the console tells the handlers ---------------------------------------

void setSignalSequences(const char* leave, size_t leaveBytes, const char* enter,
                        size_t enterBytes) {
    copySequence(leaveSequence, sizeof leaveSequence, leaveLength, leave, leaveBytes);
    copySequence(enterSequence, sizeof enterSequence, enterLength, enter, enterBytes);
}

void setSignalDisplayEntered(bool entered) {
    displayEntered = entered ? 1 : 0;
}

void setSignalRawMode(const struct termios& raw) {
    signalRaw = raw;
    rawModeValid = 1;
}

bool beginKeyWait() {
    // The flag is raised before the pending flags are checked. A signal that arrives before the
    // check is seen by the check; one that arrives after it finds the flag set and wakes the read
    // instead of exiting.
    blockedInRead = 1;
    if (signalPending != 0 || resizePending || redrawPending) {
        blockedInRead = 0;
        return false;
    }
    return true;
}

void endKeyWait() {
    blockedInRead = 0;
}

// --- Owning the signals ----------------------------------------------------------

void TerminalConsole::installSignals() {
    // Only one console may own the signals; on refusal or pipe failure, handleSignals is switched
    // off so handleSignalFlags does nothing.
    if (signalOwner != nullptr || pipe(wakePipe_) != 0) {
        options_.handleSignals = false;
        return;
    }
    for (int fd : wakePipe_) {
        // Non-blocking keeps handler writes from stalling and lets the reader drain without
        // hanging; FD_CLOEXEC keeps the pipe out of executed programs.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    signalOwner = this;
    signalFd = fd_;
    signalWakeFd = wakePipe_[1];
    // The handlers give the terminal back to this mode.
    signalOriginal = original_;
    // Flags are cleared so nothing left over from an earlier owner is acted on.
    signalPending = 0;
    resizePending = 0;
    redrawPending = 0;
    blockedInRead = 0;
    displayEntered = 0;
    rawModeValid = 0;
    for (size_t k = 0; k < sizeof kHandledSignals / sizeof kHandledSignals[0]; ++k) {
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        // While any handler runs, every handled signal is blocked, so the handlers never
        // interleave on the shared state.
        for (int s : kHandledSignals) {
            sigaddset(&action.sa_mask, s);
        }
        action.sa_flags = SA_RESTART;
        int s = kHandledSignals[k];
        action.sa_handler = s == SIGTSTP    ? onStop
                            : s == SIGCONT  ? onContinue
                            : s == SIGWINCH ? onResize
                            : s == SIGABRT  ? onAbort
                                            : onTerminatingSignal;
        if (s == SIGTSTP) {
            // The handler stops the process itself; let SIGCONT in meanwhile.
            sigdelset(&action.sa_mask, SIGCONT);
        }
        sigaction(s, &action, &previousActions[k]);
    }
}

void TerminalConsole::removeSignals() {
    // Only the owner restores, because previousActions were saved by its installSignals.
    if (signalOwner != this) {
        return;
    }
    for (size_t k = 0; k < sizeof kHandledSignals / sizeof kHandledSignals[0]; ++k) {
        // The old actions go back before the descriptors are cleared and the pipe is closed, so no
        // handler of this file runs against a closed pipe.
        sigaction(kHandledSignals[k], &previousActions[k], nullptr);
    }
    signalOwner = nullptr;
    signalFd = -1;
    signalWakeFd = -1;
    displayEntered = 0;
    rawModeValid = 0;
    for (int& fd : wakePipe_) {
        close(fd);
        fd = -1;
    }
}

void TerminalConsole::handleSignalFlags() {
    if (!options_.handleSignals) {
        return;
    }
    // signalPending is set only during a key wait; a busy program was already ended inside the
    // handler.
    if (signalPending != 0) {
        removeFileOnSignal();
        endRun(128 + signalPending);
    }
    if (resizePending) {
        // Clearing the flag before measuring means a SIGWINCH that arrives during
        // updateTerminalSize sets it again and is not lost.
        resizePending = 0;
        if (updateTerminalSize()) {
            resizeToReport_ = true;
        }
    }
    if (redrawPending) {
        // Cleared first for the same reason: a continue during the redraw asks for another one.
        redrawPending = 0;
        redrawAfterContinue();
    }
}
