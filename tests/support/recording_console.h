// Test support: in-memory consoles that keep what the program showed.
//
// ScreenRecordingConsole keeps the whole console each time the program waits
// for a key or flushes, and how many writes came before each key: for tests
// of the program's screens as the user sees them.
//
// RedrawRecordingConsole keeps a copy of the cells each time a view waits for
// a key, then scribbles over the whole buffer, so that the next copy shows
// only what the view drew again after that key: for tests of the full-screen
// views (help viewer, colour setup).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console/memory_console.h"

class ScreenRecordingConsole : public MemoryConsole {
  public:
    using MemoryConsole::MemoryConsole;
    InputRecord readInput() override;
    // The program flushes before long work, with a notice up.
    void flush() override;

    std::vector<MemoryConsole> screens;  // at each key read, in order
    std::vector<MemoryConsole> flushed;  // at each flush, in order
    std::vector<long> writesBefore;      // write calls before each key read
};

struct ScreenCopy {
    // Each cell's character as UTF-8, and its attribute.
    std::vector<std::vector<std::string>> cells;
    std::vector<std::vector<uint16_t>> attributes;

    int rows() const { return static_cast<int>(cells.size()); }
    int columns() const { return cells.empty() ? 0 : static_cast<int>(cells[0].size()); }
    const std::string& cell(int r, int c) const {
        return cells[static_cast<size_t>(r)][static_cast<size_t>(c)];
    }
    uint16_t attribute(int r, int c) const {
        return attributes[static_cast<size_t>(r)][static_cast<size_t>(c)];
    }
    std::string text(int r, int from, int count) const;
};

class RedrawRecordingConsole : public MemoryConsole {
  public:
    static constexpr uint16_t kScribble = 0xEE;

    RedrawRecordingConsole(int columns, int rows) : MemoryConsole(columns, rows) {}

    InputRecord readInput() override;
    ScreenCopy copyScreen() const;

    // One copy per key read, in order.
    std::vector<ScreenCopy> copies;
};
