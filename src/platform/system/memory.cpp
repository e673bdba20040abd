#include "platform/system/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>

namespace {

// Shared by the threads that load and split the two files at once.
std::atomic<long> failureCountdown{-1};

// Tables of many megabytes (file buffers, line tables, keys) are
// placed on 2 MiB boundaries and offered to the kernel for huge pages: the
// first touch of such a table then costs one fault per 2 MiB instead of one
// per 4 KiB, which dominates the time to load and compare large files. The
// part of the last 2 MiB that the table only partly fills keeps small pages,
// so no table holds more memory than it uses.
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kLargeTable = 2 * kHugePage;

void* allocateLarge(size_t bytes) {
    // aligned_alloc wants a whole number of alignments; the pages past `bytes`
    // are never touched, so they cost no memory.
    void* table = std::aligned_alloc(kHugePage, (bytes + kHugePage - 1) & ~(kHugePage - 1));
    if (table != nullptr) {
        madvise(table, bytes & ~(kHugePage - 1), MADV_HUGEPAGE);  // a hint; failure changes nothing
    }
    return table;
}

// Counts one allocation down; true for the one that is to fail.
bool failureDue() {
    long countdown = failureCountdown.load(std::memory_order_relaxed);
    while (countdown >= 0) {
        long next = countdown == 0 ? -1 : countdown - 1;
        if (failureCountdown.compare_exchange_weak(countdown, next, std::memory_order_relaxed)) {
            return countdown == 0;
        }
    }
    return false;
}

}  // namespace

void releasePages(const void* begin, const void* end) {
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    uintptr_t from = (reinterpret_cast<uintptr_t>(begin) + page - 1) & ~(page - 1);
    uintptr_t to = reinterpret_cast<uintptr_t>(end) & ~(page - 1);
    if (from < to) {
        // A hint as well: memory that stays is only memory not saved.
        madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
    }
}

void zeroBytes(void* begin, void* end) {
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    auto* first = static_cast<uint8_t*>(begin);
    auto* last = static_cast<uint8_t*>(end);
    uintptr_t from = (reinterpret_cast<uintptr_t>(first) + page - 1) & ~(page - 1);
    uintptr_t to = reinterpret_cast<uintptr_t>(last) & ~(page - 1);
    if (from >= to || madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) != 0) {
        std::memset(first, 0, static_cast<size_t>(last - first));
        return;
    }
    std::memset(first, 0, from - reinterpret_cast<uintptr_t>(first));
    std::memset(reinterpret_cast<void*>(to), 0, reinterpret_cast<uintptr_t>(last) - to);
}

void setAllocationFailureCountdown(long countdown) {
    failureCountdown = countdown;
}

void* allocateTable(size_t bytes) {
    if (failureDue()) {
        return nullptr;
    }
    if (bytes >= kLargeTable && bytes <= static_cast<size_t>(-1) - kHugePage) {
        return allocateLarge(bytes);
    }
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void* allocatePageAligned(size_t bytes) {
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    if (failureDue() || bytes > static_cast<size_t>(-1) - page) {
        return nullptr;
    }
    return std::aligned_alloc(page, (bytes + page - 1) & ~(page - 1));
}
