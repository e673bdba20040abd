// Drawing on the terminal console: a full 318 x 100 screen flushed to a
// pseudo-terminal, then a change of one whole row and of a few cells of one
// row. Prints the bytes sent to the terminal and the time of each flush.
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/console/terminal_console.h"

namespace {

// A reader thread drains the pseudo-terminal's master side and adds every byte it reads to
// `bytesSeen`, while main draws into the console and times each `flush`. `bytesSince` waits for
// that counter to settle, so that each flush is credited with the bytes it produced. The full
// screen is measured once; the row and cell changes are each repeated 50 times and averaged.
constexpr int kColumns = 318;
constexpr int kRows = 100;

// Written by the reader thread and read by main, hence atomic.
std::atomic<long> bytesSeen{0};
std::atomic<bool> stopReading{false};

void readTerminal(int master) {
    char buffer[65536];
    while (!stopReading) {
        struct pollfd fd = {master, POLLIN, 0};
        // The 20 ms timeout lets the loop see `stopReading` soon after it is set, even when no
        // output arrives.
        if (poll(&fd, 1, 20) > 0) {
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0) {
                bytesSeen += n;
            }
        }
    }
}

// Waits until the terminal received everything and returns the bytes since
// `before`.
long bytesSince(long before) {
    long last = -1;
    // Returns only after a 30 ms sleep in which no new byte arrived, so every call takes at least
    // 30 ms; that wait is kept outside the timed flushes.
    while (bytesSeen != last) {
        last = bytesSeen;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return last - before;
}

// One row of a comparison screen: a frame character, a line number, text,
// a differing stretch.
void drawRow(TerminalConsole& terminal, int row, int variant) {
    std::vector<Char> characters(kColumns);
    std::vector<uint16_t> attributes(kColumns);
    for (int c = 0; c < kColumns; ++c) {
        // Columns 0 and 159 hold '|'. Other cells cycle through the letters, shifted by the
        // variant, so each new variant changes every letter cell of the row: row 50, variant 1,
        // column 1 gives (350 + 1 + 1) % 26 = 14, which is 'o'.
        characters[c] = static_cast<Char>(
            c == 0 || c == kColumns / 2 ? '|' : 'a' + (row * 7 + c + variant) % 26);
        // Three attribute bands: columns 0-5, 61-89 and all the rest.
        attributes[c] = c < 6 ? 0x13 : (c > 60 && c < 90) ? 0x4E : 0x17;
    }
    terminal.writeCharacters(characters.data(), kColumns, row, 0);
    terminal.writeAttributes(attributes.data(), kColumns, row, 0);
}

double millisecondsOf(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

int main() {
    struct winsize size {};
    size.ws_col = kColumns;
    size.ws_row = kRows;
    int master;
    int slave;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        std::perror("openpty");
        return 1;
    }
    std::thread reader(readTerminal, master);
    TerminalOptions options;
    options.terminalType = "xterm-256color";
    options.handleSignals = false;
    auto terminal = openTerminalConsoleOn(slave, options);
    if (terminal == nullptr) {
        std::fprintf(stderr, "no terminal console\n");
        return 1;
    }

    for (int r = 0; r < kRows; ++r) {
        drawRow(*terminal, r, 0);
    }
    long before = bytesSeen;
    auto start = std::chrono::steady_clock::now();
    terminal->flush();
    double fullTime = millisecondsOf(start);
    long fullBytes = bytesSince(before);
    std::printf("full screen %dx%d: %ld bytes, %.2f ms\n", kColumns, kRows, fullBytes, fullTime);

    constexpr int kRepeats = 50;
    double rowTime = 0;
    long rowBytes = 0;
    for (int k = 1; k <= kRepeats; ++k) {
        drawRow(*terminal, 50, k);
        // Waits until the previous flush's bytes have all arrived; the total so far becomes the
        // baseline for this flush.
        before = bytesSince(0);
        start = std::chrono::steady_clock::now();
        terminal->flush();
        rowTime += millisecondsOf(start);
        rowBytes += bytesSince(before);
    }
    std::printf("one row of %d cells changed: %ld bytes, %.3f ms (mean of %d)\n", kColumns,
                rowBytes / kRepeats, rowTime / kRepeats, kRepeats);

    double cellTime = 0;
    long cellBytes = 0;
    for (int k = 1; k <= kRepeats; ++k) {
        // The digit changes with `k`, and the start column moves one cell to the right on each
        // repeat.
        Char changed[3] = {Char('0' + k % 10), Char('x'), Char('y')};
        terminal->writeCharacters(changed, 3, 70, 100 + k);
        before = bytesSince(0);
        start = std::chrono::steady_clock::now();
        terminal->flush();
        cellTime += millisecondsOf(start);
        cellBytes += bytesSince(before);
    }
    std::printf("three cells of one row changed: %ld bytes, %.3f ms (mean of %d)\n",
                cellBytes / kRepeats, cellTime / kRepeats, kRepeats);

    terminal->restore();
    // Set only after `restore`, so the restore's own output is still drained before the join.
    stopReading = true;
    reader.join();
    return 0;
}
