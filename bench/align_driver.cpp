// Loads two files as the program does, splits, hashes (indexes) and aligns
// them, and prints the row count, the number of matching rows, the lines left
// unmatched and the time of each stage. Options are the program's own (-c, -w,
// -e, -h, -1 ... -9, -s, -s+, --align=accurate or windowed).
// With --again the rows are then aligned once more with the case test
// switched, as the c key does: from the line tables that the rows give back.
//
//   align_driver [--again] [options] file1 file2

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/compare_options.h"
#include "app/compare_run.h"
#include "app/options.h"
#include "app/program_flow.h"
#include "compare/align.h"
#include "compare/encoding.h"
#include "platform/system/threads.h"
#include "platform/text/codepages.h"
#include "settings/settings_block.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::basic_string<Char> argumentText(const char* argument) {
#ifdef KEZ_NARROW
    return argument;
#else
    return bytesToName(argument, std::char_traits<char>::length(argument));
#endif
}

// The resident memory now and its peak so far, in KiB, as the kernel counts
// them; 0 where /proc is not there.
struct Resident {
    long now = 0;
    long peak = 0;
};

Resident residentMemory() {
    Resident resident;
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return resident;
    }
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            resident.now = std::atol(line + 6);
        } else if (std::strncmp(line, "VmHWM:", 6) == 0) {
            resident.peak = std::atol(line + 6);
        }
    }
    std::fclose(status);
    return resident;
}

// Printed after the times: what each stage left resident and the peak up to
// its end, so that the stage that sets the peak can be seen.
struct StageMemory {
    const char* stage;
    Resident resident;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::basic_string<Char>> texts;
    for (int k = 0; k < argc; ++k) {
        texts.push_back(argumentText(argv[k]));
    }
    std::vector<const Char*> options{texts[0].c_str()};
    std::vector<const Char*> names;
    bool again = false;
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--again") == 0) {
            again = true;
            continue;
        }
        (isOption(texts[k].c_str()) ? options : names).push_back(texts[k].c_str());
    }
    if (names.size() != 2) {
        std::fprintf(stderr, "usage: align_driver [--again] [options] file1 file2\n");
        return 2;
    }
    CompareRun run;
    applyOptions(run.settings, static_cast<int>(options.size()), options.data());
    if (run.settings.badOption) {
        std::fprintf(stderr, "align_driver: invalid option\n");
        return 2;
    }

    Clock::time_point start = Clock::now();
    // As the program does: a thread per file.
    bool loaded[2] = {false, false};
    auto load = [&](int side) { loaded[side] = loadFile(names[side], run.files[side]); };
    forBothFiles(load);
    if (!loaded[0] || !loaded[1]) {
        std::fprintf(stderr, "align_driver: cannot load the files\n");
        return 2;
    }
    double loadTime = secondsSince(start);
    std::vector<StageMemory> memory{{"load", residentMemory()}};

    // As the program does: both files decoded, then both split and hashed,
    // each file on a thread of its own. Hex records are split apart.
    Clock::time_point stage = Clock::now();
    if (!decodeAndSplit(run, false) || (!run.splitAhead && !splitFiles(run))) {
        std::printf("\nOut of memory\n");
        return 3;
    }
    double splitTime = secondsSince(stage);
    memory.push_back({"split", residentMemory()});

    stage = Clock::now();
    const Lines& left = run.leftLines.lines();
    const Lines& right = run.rightLines.lines();
    uint32_t leftCount = left.count();
    uint32_t rightCount = right.count();
    AlignOptions alignOptions = alignOptionsFor(run.settings, run.encodingFlags, utf8SidesOf(run));
    LineKeys made{run.hashes[0].get(), run.hashes[1].get()};
    RowRuns rows;
    double hashTime = 0;
    if (alignOptions.accurate && !alignOptions.hexRecords) {
        // The accurate method numbers the lines into classes as part of its
        // alignment: both count as the alignment here.
        if (!alignLines(left, right, alignOptions, rows, run.hashes)) {
            std::printf("\nOut of memory\n");
            return 3;
        }
    } else {
        LineIndex index;
        if (!indexLines(left, right, alignOptions, index, made)) {
            std::printf("\nOut of memory\n");
            return 3;
        }
        run.hashes[0].reset();  // used up, and not needed by the rows
        run.hashes[1].reset();
        hashTime = secondsSince(stage);
        memory.push_back({"index", residentMemory()});

        stage = Clock::now();
        if (!fillRows(left, right, alignOptions, index, rows)) {
            std::printf("\nOut of memory\n");
            return 3;
        }
    }
    double alignTime = secondsSince(stage);
    memory.push_back({"align", residentMemory()});
    double totalTime = secondsSince(start);

    // Counted a run at a time.
    uint32_t rowCount = rows.rowCount();
    uint32_t matching = 0;
    uint64_t unmatched = 0;  // lines shown as changed, inserted or deleted
    for (uint32_t r = 0; r < rows.runCount(); ++r) {
        const RowRun& run = rows.runs()[r];
        uint32_t length = rows.runs()[r + 1].firstRow - run.firstRow;
        if (run.kind == kPairedEqual) {
            matching += length;
        } else {
            unmatched += uint64_t{length} * (run.kind == kPairedDiffering ? 2 : 1);
        }
    }
    std::printf("lines     %u / %u\n", leftCount, rightCount);
    std::printf("rows      %u (%u runs)\n", rowCount, rows.runCount());
    std::printf("matching  %u\n", matching);
    std::printf("unmatched %llu\n", static_cast<unsigned long long>(unmatched));
    bool accurate = alignOptions.accurate && !alignOptions.hexRecords;
    std::printf("method    %s\n", accurate ? "accurate" : "windowed");
    std::printf("load      %.3f s\n", loadTime);
    std::printf("split     %.3f s (decoding and hashing the lines too)\n", splitTime);
    std::printf("index     %.3f s\n", hashTime);
    std::printf("align     %.3f s%s\n", alignTime,
                accurate ? " (the accurate method: hashes confirmed and aligned)" : "");
    std::printf("total     %.3f s\n", totalTime);
    if (again) {
        stage = Clock::now();
        run.settings.ignoreCase ^= 1;
        run.rows = std::move(rows);
        run.rowCount = rowCount;
        run.rowsAlignedWith = alignOptions;
        if (!alignFiles(run)) {
            std::printf("\nOut of memory\n");
            return 3;
        }
        std::printf("again     %.3f s, %u rows\n", secondsSince(stage), run.rowCount);
        memory.push_back({"again", residentMemory()});
    }
    for (const StageMemory& m : memory) {
        std::printf("memory    after %-7s %9ld KiB resident, %9ld KiB peak\n", m.stage,
                    m.resident.now, m.resident.peak);
    }
    return 0;
}
