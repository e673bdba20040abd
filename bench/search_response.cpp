// Time the interactive program takes to answer a search and a go-to-line on
// two large files: the whole program runs on an in-memory console of
// 160 x 50, the keys are typed into its prompts, and the time from the read
// of the prompt's Enter to the next key read is the time the command took
// (the search or the go-to, then the repaint and any notice).
//   search_response <left file> <right file> [-c]
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/program_flow.h"
#include "platform/console/memory_console.h"
#include "platform/text/codepages.h"
#include "private_settings.h"

namespace {

using Clock = std::chrono::steady_clock;

// The processor time of this thread: what the command cost, apart from the
// time other programs on a shared machine took the processor away.
double threadMilliseconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Remembers when each Enter was handed out and when the next read came.
class TimingConsole : public MemoryConsole {
  public:
    using MemoryConsole::MemoryConsole;
    InputRecord readInput() override {
        Clock::time_point now = Clock::now();
        double cpu = threadMilliseconds();
        if (enterPending_) {
            answers.push_back(now - enterRead_);
            processor.push_back(cpu - enterCpu_);
            enterPending_ = false;
        }
        InputRecord record = MemoryConsole::readInput();
        if (record.kind == InputKind::key && record.key.virtualKey == 13) {
            enterPending_ = true;
            enterRead_ = Clock::now();
            enterCpu_ = threadMilliseconds();
        }
        return record;
    }
    std::vector<Clock::duration> answers;
    std::vector<double> processor;  // milliseconds of this thread's time

  private:
    double enterCpu_ = 0;
    bool enterPending_ = false;
    Clock::time_point enterRead_;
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

struct Command {
    const char* name;
    char key;
    const char* text;
    const char* before;  // a go-to typed first (untimed), or null
};

void typeCommand(TimingConsole& screen, char key, const char* text) {
    screen.pushCharacter(static_cast<char16_t>(key));
    for (const char* p = text; *p != 0; ++p) {
        screen.pushCharacter(static_cast<char16_t>(*p));
    }
    screen.pushVirtualKey(13);
}

}  // namespace

int main(int argc, char** argv) {
    PrivateSettings privateSettings;
    if (argc < 3) {
        std::fprintf(stderr, "usage: search_response <left> <right> [-c]\n");
        return 2;
    }
    bool ignoreCase = argc > 3 && std::strcmp(argv[3], "-c") == 0;
    const int repeats = 5;
    const Command commands[] = {
        {"not found, rare letters   /zebra", '/', "zebra", nullptr},
        {"not found, common letters /alpha alpha alpha", '/', "alpha alpha alpha", nullptr},
        {"not found, backward       ?alpha alpha alpha", '?', "alpha alpha alpha", nullptr},
        {"found near the end, from the top /09999990", '/', "09999990", "1"},
        {"go to left line 9000000   g9000000", 'g', "9000000", nullptr},
        {"go to right line 5000000  g5000000r", 'g', "5000000r", nullptr},
        {"go to line 1              g1", 'g', "1", nullptr},
    };
    TimingConsole screen(160, 50);
    for (const Command& c : commands) {
        for (int k = 0; k < repeats; ++k) {
            if (c.before != nullptr) {
                typeCommand(screen, 'g', c.before);
            }
            typeCommand(screen, c.key, c.text);
        }
    }
    screen.pushCharacter(u'q');
    setConsole(&screen);
    std::vector<std::basic_string<Char>> arguments = {nameOf("kez"), nameOf(argv[1]),
                                                      nameOf(argv[2])};
    if (ignoreCase) {
        arguments.push_back(nameOf("-c"));
    }
    std::vector<Char*> argv16;
    for (auto& a : arguments) {
        argv16.push_back(a.data());
    }
    argv16.push_back(nullptr);
    runProgram(static_cast<int>(argv16.size() - 1), argv16.data(), RunEnvironment{});
    setConsole(nullptr);
    // The times of the commands alone, without those typed before them.
    std::vector<Clock::duration> answers;
    std::vector<double> processor;
    size_t at = 0;
    for (const Command& c : commands) {
        for (int k = 0; k < repeats; ++k) {
            at += c.before != nullptr ? 1 : 0;
            if (at < screen.answers.size()) {
                answers.push_back(screen.answers[at]);
                processor.push_back(screen.processor[at]);
            }
            ++at;
        }
    }
    size_t expected = std::size(commands) * repeats;
    if (answers.size() < expected) {
        std::fprintf(stderr, "the run ended early\n");
        return 1;
    }
    std::printf("%s; of %d runs each, wall time best and median, thread time best:\n",
                ignoreCase ? "case ignored (-c)" : "case counts", repeats);
    for (size_t c = 0; c < std::size(commands); ++c) {
        std::vector<double> times;
        std::vector<double> cpu;
        for (int k = 0; k < repeats; ++k) {
            times.push_back(milliseconds(answers[c * repeats + k]));
            cpu.push_back(processor[c * repeats + k]);
        }
        std::sort(times.begin(), times.end());
        std::sort(cpu.begin(), cpu.end());
        std::printf("  %-48s %8.1f ms %8.1f ms %8.1f ms\n", commands[c].name, times[0],
                    times[repeats / 2], cpu[0]);
    }
    return 0;
}
