// Google Benchmark of the whole program up to its first complete screen: the
// program runs on an in-memory console of 160 x 50 (no terminal in the way)
// with the alignment benchmark's pair of 1,000,000 and of 10,000,000 lines
// (about 1% of the lines changed). The time runs from the start of the
// program to the moment it first waits for a key, with every row painted;
// the quit key and the freeing of the tables afterwards are not timed.
//
// The pairs are written by align_gen into KEZ_BENCH_DATA (default: the
// directory bench-data beside this executable) once and kept there; the
// 10,000,000-line pair takes about 640 MB of disk.

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/interactive.h"
#include "app/program_flow.h"
#include "platform/console/console.h"
#include "platform/console/memory_console.h"
#include "platform/text/codepages.h"
#include "private_settings.h"

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point firstScreen;
bool painted = false;

void noteFirstScreen(const CompareRun&) {
    if (!painted) {
        firstScreen = Clock::now();
        painted = true;
    }
}

std::string dataDirectory() {
    const char* chosen = std::getenv("KEZ_BENCH_DATA");
    return chosen != nullptr ? chosen : std::string(KEZ_BENCH_DIR) + "/bench-data";
}

bool exists(const std::string& name) {
    struct stat info;
    return stat(name.c_str(), &info) == 0;
}

// The pair of `lines` lines, written when missing; empty names on failure.
std::vector<std::string> pairOf(long lines) {
    std::string directory = dataDirectory();
    std::string prefix = directory + "/" + std::to_string(lines);
    std::vector<std::string> names = {prefix + "-base.txt", prefix + "-changed.txt"};
    if (!exists(names[0]) || !exists(names[1])) {
        std::string command = "mkdir -p '" + directory + "' && '" + ALIGN_GEN + "' " +
                              std::to_string(lines) + " '" + names[0] + "' '" + names[1] + "' '" +
                              prefix + "-different.txt'";
        if (std::system(command.c_str()) != 0) {
            return {};
        }
    }
    return names;
}

std::basic_string<Char> nameOf(const std::string& bytes) {
#ifdef KEZ_NARROW
    return bytes;
#else
    return bytesToName(bytes.data(), bytes.size());
#endif
}

void firstCompleteScreen(benchmark::State& state) {
    std::vector<std::string> names = pairOf(state.range(0));
    if (names.empty()) {
        state.SkipWithError("align_gen could not write the pair");
        return;
    }
    std::vector<std::basic_string<Char>> arguments = {nameOf("kez"), nameOf(names[0]),
                                                      nameOf(names[1])};
    std::vector<Char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    RunEnvironment environment;
    environment.programDirectory = nameOf(dataDirectory() + "/");
    environment.observer = noteFirstScreen;
    PrivateSettings privateSettings;
    for (auto _ : state) {
        MemoryConsole screen(160, 50);
        screen.pushCharacter(u'q');
        setConsole(&screen);
        painted = false;
        Clock::time_point start = Clock::now();
        int code = runProgram(static_cast<int>(argv.size()), argv.data(), environment);
        setConsole(nullptr);
        if (code != 1 || !painted) {
            state.SkipWithError("the run did not reach its first screen");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(firstScreen - start).count());
    }
}

BENCHMARK(firstCompleteScreen)
    ->Arg(1000000)
    ->Arg(10000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
