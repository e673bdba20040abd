// The terminal console's signal handling, the one part of the console that
// runs inside signal handlers. Only one console owns the process's signals
// at a time (TerminalOptions::handleSignals); its installSignals,
// removeSignals and handleSignalFlags live in terminal_signals.cpp beside the
// handlers and the state they share.
//
// What the handlers do:
// - SIGINT, SIGQUIT, SIGHUP, SIGTERM: while the program waits for a key, note
//   the signal and wake the wait (the program ends the run itself on its own
//   path, handleSignalFlags); while it is busy, give the terminal back from
//   the handler and end at once with 128 + signal.
// - SIGABRT: give the terminal back and end by the signal, as abort does.
// - SIGTSTP: give the terminal back, stop; when continued, take it again and
//   ask for a full redraw. SIGCONT alone takes it again as well.
// - SIGWINCH: note the resize and wake the wait.
// Every way a signal ends the run removes the file named for removal on a
// signal (platform/system/signal_cleanup.h) first.
//
// The rules inside the handlers: only async-signal-safe calls (write,
// tcsetattr, raise, unlink, sigaction, _exit), only the state of terminal_signals.cpp, which
// the console fills before it can be needed (the sequences and modes
// below), errno kept.
//
// The functions here are for the console's own code (terminal_console.cpp).
#pragma once

#include <termios.h>

#include <cstddef>

// The bytes that leave the full-screen display and enter it again, sent by
// the handlers of a stop or a fatal signal; each is cut at 511 bytes.
void setSignalSequences(const char* leave, size_t leaveLength, const char* enter,
                        size_t enterLength);
// Whether the full-screen display is up: the handlers leave it only then.
void setSignalDisplayEntered(bool entered);
// The raw mode the handlers put back when the program is continued.
void setSignalRawMode(const struct termios& raw);

// Marks the wait for a key, during which a terminating signal is left to
// the program. False, with no wait marked, when a signal is already waiting
// to be handled: the caller handles it first (handleSignalFlags).
bool beginKeyWait();
void endKeyWait();
