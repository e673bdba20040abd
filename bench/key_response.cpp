// Time the interactive program takes to answer a key with a complete repaint,
// on two large files: the whole program runs on an in-memory console of
// 160 x 50, and the time between two consecutive key reads is the time one
// key took (command, recompute if any, repaint). The terminal's own flush is
// measured by console_bench.
//   key_response <left file> <right file>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/program_flow.h"
#include "platform/console/memory_console.h"
#include "platform/text/codepages.h"

namespace {

using Clock = std::chrono::steady_clock;

class TimingConsole : public MemoryConsole {
  public:
    using MemoryConsole::MemoryConsole;
    InputRecord readInput() override {
        reads.push_back(Clock::now());
        return MemoryConsole::readInput();
    }
    std::vector<Clock::time_point> reads;
};

std::basic_string<Char> nameOf(const char* bytes) {
#ifdef KEZ_NARROW
    return bytes;
#else
    return bytesToName(bytes, std::char_traits<char>::length(bytes));
#endif
}

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void report(const char* name, const std::vector<double>& times) {
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%-10s %zu presses: median %.2f ms, worst %.2f ms\n", name, sorted.size(),
                sorted[sorted.size() / 2], sorted.back());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: key_response <left> <right>\n");
        return 2;
    }
    const int presses = 20;
    TimingConsole screen(160, 50);
    for (int k = 0; k < presses; ++k) {
        screen.pushCharacter(u' ');
    }
    for (int k = 0; k < presses; ++k) {
        screen.pushVirtualKey(34);  // Page Down
    }
    screen.pushCharacter(u'q');
    setConsole(&screen);
    std::vector<std::basic_string<Char>> arguments = {nameOf("kez"), nameOf(argv[1]),
                                                      nameOf(argv[2])};
    std::vector<Char*> argv16;
    for (auto& a : arguments) {
        argv16.push_back(a.data());
    }
    argv16.push_back(nullptr);
    Clock::time_point start = Clock::now();
    runProgram(3, argv16.data());
    setConsole(nullptr);
    if (screen.reads.size() < 2 * presses + 1) {
        std::fprintf(stderr, "the run ended early\n");
        return 1;
    }
    std::printf("first screen (load, align, paint): %.1f ms\n",
                milliseconds(screen.reads[0] - start));
    std::vector<double> space;
    std::vector<double> pageDown;
    for (int k = 0; k < presses; ++k) {
        space.push_back(milliseconds(screen.reads[k + 1] - screen.reads[k]));
        pageDown.push_back(milliseconds(screen.reads[presses + k + 1] - screen.reads[presses + k]));
    }
    report("space", space);
    report("Page Down", pageDown);
    std::printf("cell writes in all: %ld\n", screen.writeCalls());
    return 0;
}
