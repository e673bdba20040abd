#include "platform/system/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Shared by the threads that load and split the two files at once.
std::atomic<long> failureCountdown{-1};

// Tables of many megabytes (file buffers, line tables, aligned rows) are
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

struct PagesAhead::Shared {
    std::mutex lock;
    std::condition_variable changed;
    size_t written = 0;  // reported by the writer
    bool stopping = false;
    std::thread thread;
};

PagesAhead::PagesAhead(void* table, size_t expected, size_t ahead)
    : table_(static_cast<uint8_t*>(table)),
      expected_(expected),
      ahead_(ahead),
      nextReport_(static_cast<size_t>(-1)) {
#ifdef MADV_POPULATE_WRITE
    if (table == nullptr || ahead == 0 || expected == 0) {
        return;
    }
    shared_ = std::make_unique<Shared>();
    try {
        shared_->thread = std::thread([this] { backPages(); });
    } catch (const std::system_error&) {
        shared_.reset();  // no thread: the writer touches its pages itself
        return;
    }
    nextReport_ = ahead_ / 4;
#endif
}

PagesAhead::~PagesAhead() {
    if (!shared_) {
        return;
    }
    {
        std::lock_guard<std::mutex> hold(shared_->lock);
        shared_->stopping = true;
    }
    shared_->changed.notify_one();
    shared_->thread.join();
}

void PagesAhead::report(size_t bytes) {
    {
        std::lock_guard<std::mutex> hold(shared_->lock);
        shared_->written = bytes;
    }
    shared_->changed.notify_one();
    nextReport_ = bytes + ahead_ / 4;
}

void PagesAhead::backPages() {
#ifdef MADV_POPULATE_WRITE
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // Steps of at most a quarter of the distance, so that a stop is heard soon.
    const size_t step = std::max<size_t>(ahead_ / 4, page);
    size_t done = 0;
    std::unique_lock<std::mutex> hold(shared_->lock);
    while (!shared_->stopping && done < expected_) {
        size_t limit = std::min(expected_, shared_->written + ahead_);
        if (done >= limit) {
            shared_->changed.wait(hold);
            continue;
        }
        size_t next = std::min(limit, done + step);
        hold.unlock();
        // Whole pages from the one holding byte `done` to the one holding
        // byte `next` - 1; making a page present never changes its contents.
        uintptr_t from = reinterpret_cast<uintptr_t>(table_ + done) & ~(page - 1);
        uintptr_t to = reinterpret_cast<uintptr_t>(table_ + next);
        // A hint: a failure only leaves the pages to the writer.
        madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
        hold.lock();
        done = next;
    }
#endif
}
