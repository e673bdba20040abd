#include "platform/system/signal_cleanup.h"

#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

// The handler reads the buffer only while `named` is set; the setter fills
// it while `named` is clear. Lock-free atomics are safe in a handler, and
// their ordering holds for a handler running on another thread as well.
char pathBuffer[kLongestPathRemovedOnSignal + 1];
std::atomic<bool> named{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

bool setFileRemovedOnSignal(const char* path) {
    named.store(false, std::memory_order_seq_cst);
    size_t length = std::strlen(path);
    if (length > kLongestPathRemovedOnSignal) {
        return false;
    }
    std::memcpy(pathBuffer, path, length + 1);
    named.store(true, std::memory_order_seq_cst);
    return true;
}

void clearFileRemovedOnSignal() {
    named.store(false, std::memory_order_seq_cst);
}

void removeFileOnSignal() {
    if (named.exchange(false, std::memory_order_seq_cst)) {
        unlink(pathBuffer);
    }
}
