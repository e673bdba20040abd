// Two trees compared as kez DIR1 DIR2 compares them, timed in its two
// stages: the listing of both trees and the merge of their paths (what the
// list needs before its first screen), then every status filled in by the
// workers (what batch mode waits for). Prints the rows, both times with the
// processor time each took (on all threads), the peak memory and the memory
// per row.
//
// Usage: tree_measure DIR1 DIR2
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "app/tree_compare.h"
#include "platform/system/files.h"
#include "platform/system/threads.h"

namespace {

std::basic_string<Char> nameOf(const char* text) {
    std::string bytes = text;
    return nameOfSystemBytes(bytes.data(), bytes.size());
}

long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tree_measure DIR1 DIR2\n");
        return 2;
    }
    long before = peakKiB();
    TreeComparison trees;
    double cpuStart = cpuSeconds();
    auto start = std::chrono::steady_clock::now();
    RootTrouble trouble = trees.list(nameOf(argv[1]), nameOf(argv[2]));
    if (trouble.side >= 0) {
        std::fprintf(stderr, "tree_measure: directory %d cannot be listed\n", trouble.side + 1);
        return 2;
    }
    double listed = secondsSince(start);
    double listCpu = cpuSeconds() - cpuStart;
    long afterList = peakKiB();
    trees.start(startSettings(), processorCount());
    trees.finish();
    double compared = secondsSince(start);
    double compareCpu = cpuSeconds() - cpuStart - listCpu;
    size_t differing = 0;
    for (size_t k = 0; k < trees.size(); ++k) {
        PairStatus status = trees.status(k);
        differing += status != PairStatus::identical && status != PairStatus::similar ? 1 : 0;
    }
    std::printf(
        "rows %zu differing %zu list %.3f s (cpu %.3f s) all statuses %.3f s (cpu %.3f s more) "
        "peak %ld KiB list bytes/row %.0f\n",
        trees.size(), differing, listed, listCpu, compared, compareCpu, peakKiB(),
        trees.size() == 0 ? 0.0 : (afterList - before) * 1024.0 / trees.size());
    return 0;
}
