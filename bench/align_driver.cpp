// Loads two files as the program does, splits, hashes (indexes) and aligns
// them, and prints the row count, the number of matching rows and the time of
// each stage. Options are the program's own (-c, -w, -e, -h, -1 ... -9, -s, -s+).
//
//   align_driver [options] file1 file2

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/compare_options.h"
#include "app/compare_run.h"
#include "app/options.h"
#include "app/program_flow.h"
#include "compare/align.h"
#include "compare/encoding.h"
#include "platform/codepages.h"
#include "platform/threads.h"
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

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::basic_string<Char>> texts;
    for (int k = 0; k < argc; ++k) {
        texts.push_back(argumentText(argv[k]));
    }
    std::vector<const Char*> options{texts[0].c_str()};
    std::vector<const Char*> names;
    for (int k = 1; k < argc; ++k) {
        (isOption(texts[k].c_str()) ? options : names).push_back(texts[k].c_str());
    }
    if (names.size() != 2) {
        std::fprintf(stderr, "usage: align_driver [options] file1 file2\n");
        return 2;
    }
    resetProgramState();
    applyOptions(static_cast<int>(options.size()), options.data());
    if (settings.badOption) {
        std::fprintf(stderr, "align_driver: invalid option\n");
        return 2;
    }

    CompareRun run;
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

    Clock::time_point stage = Clock::now();
    if (!decodeTexts(run.files[0], run.files[1], settings.ansiCharset, run.encodingFlags)) {
        std::printf("\nOut of memory\n");
        return 3;
    }
    double decodeTime = secondsSince(stage);

    // The split hashes the lines on the same threads, as the program does.
    stage = Clock::now();
    if (!splitFiles(run)) {
        std::printf("\nOut of memory\n");
        return 3;
    }
    double splitTime = secondsSince(stage);

    stage = Clock::now();
    Table<AlignedRow> rows = allocateRows(run.leftLines.get(), run.rightLines.get());
    LineIndex index;
    AlignOptions alignOptions = alignOptionsFor(run.encodingFlags);
    LineHashes made{run.hashes[0].get(), run.hashes[1].get()};
    if (!rows || !indexLines(run.leftLines.get(), run.rightLines.get(), alignOptions, rows.get(),
                             index, made)) {
        std::printf("\nOut of memory\n");
        return 3;
    }
    run.hashes[0].reset();  // used up, and not needed by the rows
    run.hashes[1].reset();
    double hashTime = secondsSince(stage);

    stage = Clock::now();
    uint32_t rowCount =
        fillRows(run.leftLines.get(), run.rightLines.get(), alignOptions, index, rows.get());
    double alignTime = secondsSince(stage);
    double totalTime = secondsSince(start);

    uint32_t matching = 0;
    for (uint32_t k = 0; k < rowCount; ++k) {
        matching += rows[k].match != 0 ? 1 : 0;
    }
    std::printf("lines     %u / %u\n", countRecords(run.leftLines.get()),
                countRecords(run.rightLines.get()));
    std::printf("rows      %u\n", rowCount);
    std::printf("matching  %u\n", matching);
    std::printf("load      %.3f s\n", loadTime);
    std::printf("decode    %.3f s\n", decodeTime);
    std::printf("split     %.3f s (hashing the lines too)\n", splitTime);
    std::printf("index     %.3f s\n", hashTime);
    std::printf("align     %.3f s\n", alignTime);
    std::printf("total     %.3f s\n", totalTime);
    return 0;
}
