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
