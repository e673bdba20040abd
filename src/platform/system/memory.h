// Table allocation. Every table of the program (line tables, aligned rows,
// hash arrays, file buffers) comes from here, so that a failed allocation is
// reported as a null result and takes the program's out-of-memory path, and
// so that tests can make the n-th allocation fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// Returns null when the memory cannot be had (or a test asked for a failure).
void* allocateTable(size_t bytes);
// The same on a page boundary.
void* allocatePageAligned(size_t bytes);

// Gives the memory of the whole pages inside [begin, end) back to the
// system; they read as zeros afterwards. For the part of a table that is
// never read again before the table is freed.
void releasePages(const void* begin, const void* end);

// Backs a table with memory ahead of a writer that fills it from its start,
// on a second thread. The first touch of fresh memory costs about as much as
// writing it; here that cost moves to the core the writer leaves idle. The
// pages are made present without being written, so the writer's data is never
// touched. The thread stays at most `ahead` bytes past what the writer has
// reported, so memory is taken no faster than the writer would take it. A
// hint: without a thread, or where the system cannot, nothing happens.
class PagesAhead {
  public:
    // `expected`: the bytes from `table` on that the writer is sure to fill.
    PagesAhead(void* table, size_t expected, size_t ahead);
    ~PagesAhead();  // stops the thread and waits for it
    PagesAhead(const PagesAhead&) = delete;
    PagesAhead& operator=(const PagesAhead&) = delete;

    // The writer has filled the table's first `bytes` bytes. Cheap: the
    // thread hears of it only every `ahead` / 4 bytes.
    void reached(size_t bytes) {
        if (bytes >= nextReport_) {
            report(bytes);
        }
    }

  private:
    struct Shared;
    void report(size_t bytes);
    void backPages();

    uint8_t* table_;
    size_t expected_;
    size_t ahead_;
    size_t nextReport_;
    std::unique_ptr<Shared> shared_;
};

// Tests: the allocation after `countdown` further successful ones fails; a
// negative countdown switches failures off.
void setAllocationFailureCountdown(long countdown);

struct TableFree {
    void operator()(void* p) const { std::free(p); }
};

// An owned table of trivially copyable records.
template <typename T>
using Table = std::unique_ptr<T[], TableFree>;

template <typename T>
Table<T> allocateRecords(size_t count) {
    if (count > static_cast<size_t>(-1) / sizeof(T)) {
        return Table<T>();
    }
    return Table<T>(static_cast<T*>(allocateTable(count * sizeof(T) == 0 ? 1 : count * sizeof(T))));
}
