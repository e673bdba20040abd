/*
 * Batches opens, reads and closes through the system's io_uring submission ring so that one call
 * hands over many of them. The constructor sets up the ring and maps the submission ring, the
 * completion ring and the entry table, all shared with the system. openAt, readAt and close each
 * fill one entry through queue(). run() submits them and waits, and reap() writes each result
 * through the pointer carried in the entry. Callers check ready() before queuing and queue no more
 * than room() between runs, since queue() itself does not check for space.
 */
#include "platform/system/file_queue.h"

#include <linux/io_uring.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

struct FileQueue::Operation : io_uring_sqe {};

namespace {

// Returns the ring descriptor or a negative value. The first attempt asks for the cheaper flags
// and the second for none.
int setUpRing(unsigned entries, io_uring_params& params) {
    // Only the thread that made the ring uses it, and completions are
    // wanted only when it waits for them: the cheapest way where the
    // system knows it, else the plain one.
    const unsigned cheapest =
        IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN | IORING_SETUP_SUBMIT_ALL;
    for (unsigned flags : {cheapest, 0u}) {
        params = io_uring_params{};
        params.flags = flags;
        int ring = static_cast<int>(syscall(__NR_io_uring_setup, entries, &params));
        // EINVAL is what a system returns for flags it does not know, so only that error leads to
        // a retry without them. Any other failure returns at once.
        if (ring >= 0 || errno != EINVAL) {
            return ring;
        }
    }
    return -1;
}

// The heads and tails are shared with the system, which reads and writes
// them as it goes.
unsigned loadAcquire(const unsigned* at) {
    return __atomic_load_n(at, __ATOMIC_ACQUIRE);
}

void storeRelease(unsigned* at, unsigned value) {
    __atomic_store_n(at, value, __ATOMIC_RELEASE);
}

}  // namespace

FileQueue::FileQueue() {
    io_uring_params params;
    int ring = setUpRing(kCapacity, params);
    if (ring < 0) {
        return;
    }
    // Opens, reads and closes came with the ring's fifth version, with
    // these features; a system without them is not asked.
    const unsigned needed = IORING_FEAT_SINGLE_MMAP | IORING_FEAT_NODROP | IORING_FEAT_RW_CUR_POS;
    // The sq_entries check ensures that kCapacity queued entries fit without overwriting slots the
    // system has not yet consumed.
    if ((params.features & needed) != needed || params.sq_entries < kCapacity) {
        ::close(ring);
        return;
    }
    ring_ = ring;
    // With IORING_FEAT_SINGLE_MMAP, one mapping serves both rings, so it is sized to the larger of
    // the two. The completion fields below are then read from the same base.
    size_t submissionSize = params.sq_off.array + params.sq_entries * sizeof(unsigned);
    size_t completionSize = params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe);
    submissionMapSize_ = submissionSize > completionSize ? submissionSize : completionSize;
    void* rings = mmap(nullptr, submissionMapSize_, PROT_READ | PROT_WRITE,
                       MAP_SHARED | MAP_POPULATE, ring_, IORING_OFF_SQ_RING);
    entriesMapSize_ = params.sq_entries * sizeof(io_uring_sqe);
    void* entries = mmap(nullptr, entriesMapSize_, PROT_READ | PROT_WRITE,
                         MAP_SHARED | MAP_POPULATE, ring_, IORING_OFF_SQES);
    // Storing MAP_FAILED as null lets shutDown unmap only the mappings that succeeded.
    submissionMap_ = rings == MAP_FAILED ? nullptr : rings;
    entriesMap_ = entries == MAP_FAILED ? nullptr : entries;
    if (submissionMap_ == nullptr || entriesMap_ == nullptr) {
        shutDown();
        return;
    }
    char* base = static_cast<char*>(submissionMap_);
    submissionHead_ = reinterpret_cast<unsigned*>(base + params.sq_off.head);
    submissionTail_ = reinterpret_cast<unsigned*>(base + params.sq_off.tail);
    // The mask is the ring size minus one. With 128 entries, a tail of 130 lands in slot 2.
    submissionMask_ = *reinterpret_cast<unsigned*>(base + params.sq_off.ring_mask);
    submissionArray_ = reinterpret_cast<unsigned*>(base + params.sq_off.array);
    completionHead_ = reinterpret_cast<unsigned*>(base + params.cq_off.head);
    completionTail_ = reinterpret_cast<unsigned*>(base + params.cq_off.tail);
    completionMask_ = *reinterpret_cast<unsigned*>(base + params.cq_off.ring_mask);
    completions_ = base + params.cq_off.cqes;
    entries_ = static_cast<Operation*>(entriesMap_);
}

FileQueue::~FileQueue() {
    if (queued_ > 0) {
        run();  // the closes still queued
    }
    shutDown();
}

void FileQueue::shutDown() {
    if (submissionMap_ != nullptr) {
        munmap(submissionMap_, submissionMapSize_);
        submissionMap_ = nullptr;
    }
    if (entriesMap_ != nullptr) {
        munmap(entriesMap_, entriesMapSize_);
        entriesMap_ = nullptr;
    }
    if (ring_ >= 0) {
        ::close(ring_);
        ring_ = -1;
    }
    queued_ = 0;
}

FileQueue::Operation* FileQueue::queue(uint8_t code, int fd, int32_t* result) {
    // Only this thread writes the tail, so a plain read is enough.
    unsigned tail = *submissionTail_;
    unsigned slot = tail & submissionMask_;
    Operation* operation = &entries_[slot];
    std::memset(static_cast<io_uring_sqe*>(operation), 0, sizeof(io_uring_sqe));
    operation->opcode = code;
    operation->fd = fd;
    // The result pointer travels in user_data. A close passes null, which reap skips.
    operation->user_data = reinterpret_cast<uintptr_t>(result);
    submissionArray_[slot] = slot;
    // The release store makes the filled entry visible before the system sees the new tail.
    storeRelease(submissionTail_, tail + 1);
    ++queued_;
    return operation;
}

void FileQueue::openAt(int directory, const char* name, int flags, int32_t* result) {
    Operation* operation = queue(IORING_OP_OPENAT, directory, result);
    operation->addr = reinterpret_cast<uintptr_t>(name);
    operation->open_flags = static_cast<uint32_t>(flags);
}

void FileQueue::readAt(int fd, void* into, uint32_t bytes, uint64_t offset, int32_t* result) {
    Operation* operation = queue(IORING_OP_READ, fd, result);
    operation->addr = reinterpret_cast<uintptr_t>(into);
    operation->len = bytes;
    operation->off = offset;
}

void FileQueue::close(int fd) {
    queue(IORING_OP_CLOSE, fd, nullptr);
}

void FileQueue::reap(unsigned& left) {
    // The head is advanced only here. The tail is written by the system and is read with acquire,
    // so the entries below it are complete.
    unsigned head = *completionHead_;
    unsigned tail = loadAcquire(completionTail_);
    const io_uring_cqe* done = static_cast<const io_uring_cqe*>(completions_);
    for (; head != tail && left > 0; ++head, --left) {
        const io_uring_cqe& completion = done[head & completionMask_];
        if (completion.user_data != 0) {
            *reinterpret_cast<int32_t*>(static_cast<uintptr_t>(completion.user_data)) =
                completion.res;
        }
    }
    // Publishing the new head returns the consumed completion slots to the system.
    storeRelease(completionHead_, head);
}

bool FileQueue::run() {
    // queued_ is cleared first, so a failing run leaves nothing counted as pending for the
    // destructor.
    unsigned left = queued_;
    queued_ = 0;
    while (left > 0) {
        // Every operation handed over completes once, failed or not.
        unsigned unsent = *submissionTail_ - loadAcquire(submissionHead_);
        long entered =
            syscall(__NR_io_uring_enter, ring_, unsent, left, IORING_ENTER_GETEVENTS, nullptr, 0);
        // These errors are transient and the loop retries them. Any other error ends the ring
        // after collecting whatever results already arrived.
        if (entered < 0 && errno != EINTR && errno != EAGAIN && errno != EBUSY) {
            reap(left);
            shutDown();
            return false;
        }
        reap(left);
    }
    return true;
}
