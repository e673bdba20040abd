// Opens, reads and closes of many small files handed to the system in one
// call, where a call each would cross into the system eight times for every
// pair of files compared (the system's submission ring). Where the system
// has no such ring, or refuses it, `ready()` is false and the caller makes
// the calls itself.
#pragma once

#include <cstdint>

class FileQueue {
  public:
    FileQueue();
    ~FileQueue();
    FileQueue(const FileQueue&) = delete;
    FileQueue& operator=(const FileQueue&) = delete;

    bool ready() const { return ring_ >= 0; }
    // Operations that fit between two runs.
    static constexpr unsigned kCapacity = 128;
    unsigned room() const { return kCapacity - queued_; }

    // Queue an operation; `result` receives what the call would have
    // returned, or the negated error number. A queued close has no result:
    // it is made with the next run (or when the queue goes).
    void openAt(int directory, const char* name, int flags, int32_t* result);
    void readAt(int fd, void* into, uint32_t bytes, uint64_t offset, int32_t* result);
    void close(int fd);

    // Hands every queued operation to the system and waits until each has
    // been done. False when the system fails the ring itself (never for an
    // operation that fails): the queue is no longer ready, and operations
    // whose results were not filled in may or may not have been done.
    bool run();

  private:
    struct Operation;
    Operation* queue(uint8_t code, int fd, int32_t* result);
    void reap(unsigned& left);
    void shutDown();

    int ring_ = -1;
    unsigned queued_ = 0;
    // The rings shared with the system (see file_queue.cpp).
    void* submissionMap_ = nullptr;
    unsigned long submissionMapSize_ = 0;
    void* entriesMap_ = nullptr;
    unsigned long entriesMapSize_ = 0;
    unsigned* submissionHead_ = nullptr;
    unsigned* submissionTail_ = nullptr;
    unsigned submissionMask_ = 0;
    unsigned* submissionArray_ = nullptr;
    unsigned* completionHead_ = nullptr;
    unsigned* completionTail_ = nullptr;
    unsigned completionMask_ = 0;
    void* completions_ = nullptr;
    Operation* entries_ = nullptr;
};
