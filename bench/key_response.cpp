// Time the interactive program takes to answer a key with a complete repaint,
// on two large files: the whole program runs on an in-memory console of
// 160 x 50, and the time between two consecutive key reads is the time one
// key took (command, recompute if any, repaint). The terminal's own flush is
// measured by console_bench.
//   key_response <left file> <right file>
//       20 presses of space, then 20 of Page Down.
//   key_response <left file> <right file> [--rounds=N] key ...
//       the keys in turn, N rounds (default 5) after one round that warms
//       up, and each key's median and worst over the rounds, beside its
//       press in the warm-up round. A key that
//       toggles, given twice (c c), is measured both ways. Keys: a letter or
//       digit as typed (f folds, r wraps), space, pgdn, pgup, end, home, up, down,
//       minus, F7, F8, F9, alt1 ... alt9, alts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/program_flow.h"
#include "platform/console/memory_console.h"
#include "platform/text/codepages.h"
#include "private_settings.h"

namespace {

using Clock = std::chrono::steady_clock;

class TimingConsole : public MemoryConsole {
  public:
    using MemoryConsole::MemoryConsole;
    InputRecord readInput() override {
        reads.push_back(Clock::now());
        timespec cpu;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        cpuReads.push_back(cpu.tv_sec * 1e3 + cpu.tv_nsec / 1e6);
        return MemoryConsole::readInput();
    }
    std::vector<Clock::time_point> reads;
    std::vector<double> cpuReads;  // the process's processor time, in ms, of both cores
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

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(const char* name, const std::vector<double>& times) {
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%-10s %zu presses: median %.2f ms, worst %.2f ms\n", name, sorted.size(),
                sorted[sorted.size() / 2], sorted.back());
}

// Scripts the key of that name; false for a name it does not know.
bool pushNamedKey(MemoryConsole& screen, const std::string& name) {
    const int alt = 1024;
    if (name == "space") {
        screen.pushCharacter(u' ');
    } else if (name == "pgdn") {
        screen.pushVirtualKey(34);
    } else if (name == "pgup") {
        screen.pushVirtualKey(33);
    } else if (name == "end") {
        screen.pushVirtualKey(35);
    } else if (name == "home") {
        screen.pushVirtualKey(36);
    } else if (name == "up") {
        screen.pushVirtualKey(38);
    } else if (name == "down") {
        screen.pushVirtualKey(40);
    } else if (name == "minus") {
        screen.pushCharacter(u'-');
    } else if (name.size() == 2 && name[0] == 'F' && name[1] >= '7' && name[1] <= '9') {
        screen.pushKeyCode(256 + 118 + (name[1] - '7'));
    } else if (name.size() == 4 && name.compare(0, 3, "alt") == 0 && name[3] >= '1' &&
               name[3] <= '9') {
        screen.pushKeyCode(alt + name[3]);
    } else if (name == "alts") {
        screen.pushKeyCode(alt + 's');
    } else if (name.size() == 1 && name[0] != 'q' && name[0] > ' ' && name[0] < 127) {
        screen.pushCharacter(static_cast<char16_t>(name[0]));
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    PrivateSettings privateSettings;
    if (argc < 3) {
        std::fprintf(stderr, "usage: key_response <left> <right> [--rounds=N] [key ...]\n");
        return 2;
    }
    std::vector<std::string> keys;
    int rounds = 5;
    for (int k = 3; k < argc; ++k) {
        std::string argument = argv[k];
        if (argument.compare(0, 9, "--rounds=") == 0) {
            rounds = std::max(1, std::atoi(argument.c_str() + 9));
        } else {
            keys.push_back(argument);
        }
    }
    const int presses = 20;
    TimingConsole screen(160, 50);
    if (keys.empty()) {
        for (int k = 0; k < presses; ++k) {
            screen.pushCharacter(u' ');
        }
        for (int k = 0; k < presses; ++k) {
            screen.pushVirtualKey(34);  // Page Down
        }
    } else {
        for (int round = 0; round <= rounds; ++round) {
            for (const std::string& key : keys) {
                if (!pushNamedKey(screen, key)) {
                    std::fprintf(stderr, "key_response: no key named %s\n", key.c_str());
                    return 2;
                }
            }
        }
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
    timespec cpuAtStart;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuAtStart);
    const double cpuStart = cpuAtStart.tv_sec * 1e3 + cpuAtStart.tv_nsec / 1e6;
    runProgram(3, argv16.data(), RunEnvironment{});
    setConsole(nullptr);
    if (!keys.empty()) {
        size_t wanted = (static_cast<size_t>(rounds) + 1) * keys.size() + 1;
        if (screen.reads.size() < wanted) {
            std::fprintf(stderr, "the run ended early\n");
            return 1;
        }
        std::printf("first screen (load, align, paint): %.1f ms, processor time %.1f ms\n",
                    milliseconds(screen.reads[0] - start), screen.cpuReads[0] - cpuStart);
        // Round 0 warms up; press j of round r is read r * keys + j + 1.
        for (size_t j = 0; j < keys.size(); ++j) {
            std::vector<double> times;
            std::vector<double> cpu;
            for (int round = 1; round <= rounds; ++round) {
                size_t at = static_cast<size_t>(round) * keys.size() + j;
                times.push_back(milliseconds(screen.reads[at + 1] - screen.reads[at]));
                cpu.push_back(screen.cpuReads[at + 1] - screen.cpuReads[at]);
            }
            std::string name = keys[j] + " (" + std::to_string(j + 1) + ")";
            report(name.c_str(), times);
            // The warm-up round's press: what a key costs the first time,
            // before anything it keeps for the next one.
            std::printf("%-10s first press %.2f ms\n", "",
                        milliseconds(screen.reads[j + 1] - screen.reads[j]));
            // Processor time counts both cores: it shows the work apart from
            // the waits of a busy machine.
            std::printf("%-10s processor time, median %.2f ms\n", "", median(cpu));
        }
        return 0;
    }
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
