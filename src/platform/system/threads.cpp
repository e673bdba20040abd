/*
 * Runs work on POSIX threads. runForBothFiles gives side 1 to a second thread while the caller
 * does side 0, or does both in order when no thread starts. WorkerThreads starts up to
 * kMostWorkers threads on one function, each given its index, and join waits for them; the
 * heap-held Started keeps the arguments the threads read until join deletes it.
 */
#include "platform/system/threads.h"

#include <pthread.h>

namespace {

struct SideWork {
    void (*work)(int, void*);
    void* context;
};

void* runSecondSide(void* argument) {
    SideWork* side = static_cast<SideWork*>(argument);
    side->work(1, side->context);
    return nullptr;
}

}  // namespace

void runForBothFiles(void (*work)(int side, void* context), void* context) {
    // `second` stays on this frame until pthread_join returns, so the thread can read it
    // throughout.
    SideWork second{work, context};
    pthread_t thread;
    if (pthread_create(&thread, nullptr, runSecondSide, &second) != 0) {
        work(0, context);
        work(1, context);
        return;
    }
    work(0, context);
    pthread_join(thread, nullptr);
}

#include <sched.h>
#include <unistd.h>

struct WorkerThreads::Started {
    struct Work {
        void (*work)(int, void*);
        void* context;
        int worker;
    };
    Work works[kMostWorkers];
    pthread_t threads[kMostWorkers];
    int count = 0;
};

namespace {

void* runWorker(void* argument) {
    auto* work = static_cast<WorkerThreads::Started::Work*>(argument);
    work->work(work->worker, work->context);
    return nullptr;
}

}  // namespace

int WorkerThreads::start(int count, void (*work)(int worker, void* context), void* context) {
    // Joins any earlier start first, so its threads end and its Started is freed before being
    // replaced.
    join();
    started_ = new Started;
    // Clamped: 0 gives 1 thread, 12 gives 8.
    count = count < 1 ? 1 : (count > kMostWorkers ? kMostWorkers : count);
    for (int k = 0; k < count; ++k) {
        started_->works[k] = {work, context, k};
        if (pthread_create(&started_->threads[started_->count], nullptr, runWorker,
                           &started_->works[k]) != 0) {
            // On failure the threads already started keep running; the return value tells the
            // caller how many.
            break;
        }
        ++started_->count;
    }
    return started_->count;
}

void WorkerThreads::join() {
    if (started_ == nullptr) {
        return;
    }
    for (int k = 0; k < started_->count; ++k) {
        pthread_join(started_->threads[k], nullptr);
    }
    delete started_;
    started_ = nullptr;
}

int processorCount() {
    cpu_set_t set;
    // The affinity mask can be narrower than the processors online; sysconf is the fallback, and 1
    // the last resort.
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0) {
            return count;
        }
    }
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}
