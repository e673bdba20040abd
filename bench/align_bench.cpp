// Google Benchmark cases for the stages of a comparison: splitting, marking
// (hashing) and aligning, on in-memory pairs of log-like texts.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "compare/align.h"
#include "compare/encoding.h"
#include "compare/lines.h"
#include "settings/settings_block.h"

namespace {

struct Random {
    uint64_t state;
    uint32_t below(uint32_t n) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state % n);
    }
};

void appendLine(std::string& text, Random& random, const char* prefix, uint32_t index) {
    static const char* const words[] = {"alpha", "beta",  "gamma", "delta", "info", "warn",
                                        "error", "debug", "user",  "id",    "ok",   "fail"};
    char line[96];
    std::snprintf(line, sizeof line, "%s%08u %s %s %06x %s\n", prefix, index,
                  words[random.below(12)], words[random.below(12)], random.below(0x1000000),
                  words[random.below(12)]);
    text += line;
}

// A base text, a copy with about 1% of its lines edited, and a text that
// shares no line with the base.
struct Texts {
    std::string base;
    std::string changed;
    std::string different;
};

const Texts& texts() {
    static const Texts made = [] {
        constexpr uint32_t count = 200000;
        Texts t;
        Random random{12345};
        for (uint32_t k = 0; k < count; ++k) {
            appendLine(t.base, random, "", k);
        }
        Random edits{777};
        size_t position = 0;
        for (uint32_t k = 0; k < count; ++k) {
            size_t end = t.base.find('\n', position) + 1;
            uint32_t roll = edits.below(300);
            if (roll == 0) {
                appendLine(t.changed, edits, "changed ", k);
            } else if (roll == 1) {
                appendLine(t.changed, edits, "inserted ", k);
                t.changed.append(t.base, position, end - position);
            } else if (roll != 2) {
                t.changed.append(t.base, position, end - position);
            }
            position = end;
        }
        for (uint32_t k = 0; k < count; ++k) {
            appendLine(t.different, random, "other ", k);
        }
        return t;
    }();
    return made;
}

const uint8_t* bytes(const std::string& text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

uint32_t size(const std::string& text) {
    return static_cast<uint32_t>(text.size());
}

void startFresh() {
    resetSettingsBlock();
    encodingFlags = 0;
}

void BM_SplitLines(benchmark::State& state) {
    startFresh();
    const std::string& text = texts().base;
    for (auto _ : state) {
        Table<LineRecord> lines = splitLines(bytes(text), size(text), kSplit8Bit);
        benchmark::DoNotOptimize(lines.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size(text));
}
BENCHMARK(BM_SplitLines)->Unit(benchmark::kMillisecond);

// Argument: ignoreCase and compressWhiteSpace.
void BM_IndexLines(benchmark::State& state) {
    startFresh();
    settings.ignoreCase = static_cast<int32_t>(state.range(0));
    settings.compressWhiteSpace = static_cast<int32_t>(state.range(0));
    Table<LineRecord> left = splitLines(bytes(texts().base), size(texts().base), kSplit8Bit);
    Table<LineRecord> right = splitLines(bytes(texts().changed), size(texts().changed), kSplit8Bit);
    Table<AlignedRow> rows = allocateRows(left.get(), right.get());
    for (auto _ : state) {
        LineIndex index;
        benchmark::DoNotOptimize(indexLines(left.get(), right.get(), rows.get(), index));
    }
}
BENCHMARK(BM_IndexLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AlignLines(benchmark::State& state) {
    startFresh();
    const std::string& other = state.range(0) == 0 ? texts().changed : texts().different;
    settings.ignoreCase = static_cast<int32_t>(state.range(1));
    settings.compressWhiteSpace = static_cast<int32_t>(state.range(1));
    // The window: 0 200 lines, 1 2400 lines, 2 unlimited.
    settings.wideSyncScan = state.range(2) > 0 ? 1 : 0;
    settings.unlimitedSyncScan = state.range(2) == 2 ? 1 : 0;
    Table<LineRecord> left = splitLines(bytes(texts().base), size(texts().base), kSplit8Bit);
    Table<LineRecord> right = splitLines(bytes(other), size(other), kSplit8Bit);
    for (auto _ : state) {
        uint32_t rowCount = 0;
        Table<AlignedRow> rows = alignLines(left.get(), right.get(), rowCount);
        benchmark::DoNotOptimize(rows.get());
    }
}
// Arguments: the right text (0 changed, 1 different), ignoreCase and
// compressWhiteSpace, the window.
BENCHMARK(BM_AlignLines)
    ->ArgNames({"different", "fold+compress", "window"})
    ->Args({0, 0, 0})
    ->Args({0, 1, 0})
    ->Args({0, 0, 1})
    ->Args({0, 0, 2})
    ->Args({1, 0, 0})
    ->Args({1, 0, 1})
    ->Args({1, 0, 2})
    ->Unit(benchmark::kMillisecond);

}  // namespace
