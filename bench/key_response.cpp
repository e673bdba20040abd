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
//       digit as typed (f folds, r wraps), space, pgdn, pgup, end, home, up,
//       down, minus, F7, F8, F9, alt1 ... alt9, alts; /TEXT (search: / then
//       the text and Enter) and gN (go to line N: g, the number and Enter),
//       each timed from its last key to the read after it.
// The peak resident memory of the run is printed last.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Types a prompt's command key, its text and Enter; the number of keys.
int pushPrompt(MemoryConsole& screen, char command, const std::string& text) {
    screen.pushCharacter(static_cast<char16_t>(command));
    for (char c : text) {
        screen.pushCharacter(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    screen.pushVirtualKey(13);
    return static_cast<int>(text.size()) + 2;
}

// Scripts the key of that name; the number of keys it types, 0 for a name it
// does not know.
int pushNamedKey(MemoryConsole& screen, const std::string& name) {
    const int alt = 1024;
    if (name.size() > 1 && name[0] == '/') {
        return pushPrompt(screen, '/', name.substr(1));
    }
    if (name.size() > 1 && name[0] == 'g' &&
        name.find_first_not_of("0123456789", 1) == std::string::npos) {
        return pushPrompt(screen, 'g', name.substr(1));
    }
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
        return 0;
    }
    return 1;
}

// The peak resident memory of the process so far, in KiB.
long peakResidentKiB() {
    FILE* status = std::fopen("/proc/self/status", "r");
    long peak = 0;
    char line[256];
    while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            peak = std::atol(line + 6);
        }
    }
    if (status != nullptr) {
        std::fclose(status);
    }
    return peak;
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
    std::vector<int> keyStarts;  // the keys each named key types, in order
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
                int typed = pushNamedKey(screen, key);
                if (typed == 0) {
                    std::fprintf(stderr, "key_response: no key named %s\n", key.c_str());
                    return 2;
                }
                // The read where each key begins.
                keyStarts.push_back(typed);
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
        // The read that begins each named key: the first read is the first
        // screen's; each key's keys are read in turn.
        std::vector<size_t> begins;
        size_t read = 0;
        for (int typed : keyStarts) {
            begins.push_back(read);
            read += static_cast<size_t>(typed);
        }
        begins.push_back(read);
        if (screen.reads.size() < read + 1) {
            std::fprintf(stderr, "the run ended early\n");
            return 1;
        }
        std::printf("first screen (load, align, paint): %.1f ms, processor time %.1f ms\n",
                    milliseconds(screen.reads[0] - start), screen.cpuReads[0] - cpuStart);
        // Round 0 warms up.
        for (size_t j = 0; j < keys.size(); ++j) {
            std::vector<double> times;
            std::vector<double> cpu;
            for (int round = 1; round <= rounds; ++round) {
                size_t key = static_cast<size_t>(round) * keys.size() + j;
                // From the read of the key's last key (a prompt's Enter) to
                // the next read: the work the key asks for and the repaint.
                size_t last = begins[key + 1] - 1;
                times.push_back(milliseconds(screen.reads[last + 1] - screen.reads[last]));
                cpu.push_back(screen.cpuReads[last + 1] - screen.cpuReads[last]);
            }
            std::string name = keys[j] + " (" + std::to_string(j + 1) + ")";
            report(name.c_str(), times);
            // The warm-up round's press: what a key costs the first time,
            // before anything it keeps for the next one.
            size_t firstLast = begins[j + 1] - 1;
            std::printf("%-10s first press %.2f ms\n", "",
                        milliseconds(screen.reads[firstLast + 1] - screen.reads[firstLast]));
            // Processor time counts both cores: it shows the work apart from
            // the waits of a busy machine.
            std::printf("%-10s processor time, median %.2f ms\n", "", median(cpu));
        }
        std::printf("peak resident memory: %ld KiB\n", peakResidentKiB());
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
