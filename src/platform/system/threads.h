// Running the same work for the two files at once: one thread per file.
#pragma once

// Calls work(0, context) on the calling thread and work(1, context) on a
// second thread, and returns when both have returned. When no thread can be
// started, both calls are made on the calling thread, first 0, then 1.
void runForBothFiles(void (*work)(int side, void* context), void* context);

// The same for any callable taking the side (0 or 1). Without `concurrently`
// (work too small to be worth a thread) both calls run on the calling thread.
template <typename Work>
void forBothFiles(Work& work, bool concurrently = true) {
    if (!concurrently) {
        work(0);
        work(1);
        return;
    }
    runForBothFiles([](int side, void* context) { (*static_cast<Work*>(context))(side); }, &work);
}

// Threads that run one function until it returns, started together and
// joined together: the comparison of a tree's files in the background while
// the program reads keys. The function gets its thread's number and the
// context.
class WorkerThreads {
  public:
    WorkerThreads() = default;
    ~WorkerThreads() { join(); }
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Starts `count` threads (at most kMostWorkers). Returns how many could
    // be started; with none the caller does the work itself.
    int start(int count, void (*work)(int worker, void* context), void* context);
    // Waits for every thread started to return.
    void join();

    static constexpr int kMostWorkers = 8;
    struct Started;  // the threads and what each runs

  private:
    Started* started_ = nullptr;
};

// The number of processors this program may run on (at least 1).
int processorCount();
