/*
 * Wraps an openpty pair sized to the requested window: the slave descriptor goes to the program
 * under test, while the test writes key bytes to the master and reads back what was sent to the
 * screen. Delayed typing runs on threads that the destructor joins before it closes both ends, so
 * no typist writes to a closed master.
 */
#include "support/pseudo_terminal.h"

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

PseudoTerminal::PseudoTerminal(int columns, int rows) {
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        throw std::runtime_error("openpty failed");
    }
}

PseudoTerminal::~PseudoTerminal() {
    for (auto& typist : typists_) {
        typist.join();
    }
    // closeMaster sets master_ to -1, so a test that already closed the master is not closed again
    // here.
    closeMaster();
    close(slave_);
}

void PseudoTerminal::type(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        // A failed or zero-length write stops the typing and leaves the rest of the bytes unsent.
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

void PseudoTerminal::typeLater(const std::string& bytes, int milliseconds) {
    // The bytes are captured by value because the caller's string may be gone before the thread
    // wakes.
    typists_.emplace_back([this, bytes, milliseconds] {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        type(bytes);
    });
}

std::string PseudoTerminal::output(int quietMilliseconds) {
    std::string text;
    for (;;) {
        struct pollfd fd = {master_, POLLIN, 0};
        // Each chunk read starts a new wait, so with the default of 30 the call returns 30 ms
        // after the last byte arrived, or at once on an error.
        if (poll(&fd, 1, quietMilliseconds) <= 0 || !(fd.revents & POLLIN)) {
            return text;
        }
        char buffer[65536];
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) {
            return text;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
}

void PseudoTerminal::resize(int columns, int rows) {
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
}

void PseudoTerminal::closeMaster() {
    if (master_ >= 0) {
        close(master_);
        master_ = -1;
    }
}
