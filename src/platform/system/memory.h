// Table allocation. Every table of the program (line tables, row runs,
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

// Zeros the bytes [begin, end) of a table: the whole pages inside are given
// back (they read as zeros, and pages never touched stay untouched), the
// rest is written.
void zeroBytes(void* begin, void* end);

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
