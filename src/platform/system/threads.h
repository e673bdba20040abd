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
