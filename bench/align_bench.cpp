// Google Benchmark cases for the stages of a comparison: splitting, marking
// (hashing) and aligning, on in-memory pairs of log-like texts.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "compare/align.h"
#include "compare/align_index.h"
#include "compare/encoding.h"
#include "compare/lines.h"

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
// shares no line with the base. Then a pair shaped like reformatted source
// code: many lines ("}" and empty ones) repeat throughout both files, and
// the empty lines sit in different places.
struct Texts {
    std::string base;
    std::string changed;
    std::string different;
    std::string code;
    std::string reformatted;
};

// The text with every `braceEvery`-th line replaced by "}" and every other
// `blankEvery`-th by an empty line.
std::string codeLike(const std::string& text, uint32_t braceEvery, uint32_t blankEvery) {
    std::string out;
    size_t position = 0;
    for (uint32_t k = 1; position < text.size(); ++k) {
        size_t end = text.find('\n', position) + 1;
        if (k % braceEvery == 0) {
            out += "}\n";
        } else if (k % blankEvery == 0) {
            out += "\n";
        } else {
            out.append(text, position, end - position);
        }
        position = end;
    }
    return out;
}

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
        t.code = codeLike(t.base, 5, 7);
        t.reformatted = codeLike(t.changed, 5, 11);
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

void BM_SplitLines(benchmark::State& state) {
    const std::string& text = texts().base;
    for (auto _ : state) {
        LineTable lines = splitLines(bytes(text), size(text), {kSplit8Bit});
        benchmark::DoNotOptimize(lines.count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size(text));
}
BENCHMARK(BM_SplitLines)->Unit(benchmark::kMillisecond);

// The split with a key per line, as the program splits. Argument: ignoreCase
// and compressWhiteSpace.
void BM_SplitAndKeyLines(benchmark::State& state) {
    const std::string& text = texts().base;
    LineTestOptions lineTest{state.range(0) != 0, state.range(0) != 0, false};
    for (auto _ : state) {
        Table<uint32_t> keys;
        LineTable lines = splitAndKeyLines(bytes(text), size(text), {kSplit8Bit}, lineTest, keys);
        benchmark::DoNotOptimize(lines.count());
        benchmark::DoNotOptimize(keys.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size(text));
}
BENCHMARK(BM_SplitAndKeyLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Argument: ignoreCase and compressWhiteSpace.
void BM_IndexLines(benchmark::State& state) {
    AlignOptions options;
    options.lineTest.fold = state.range(0) != 0;
    options.lineTest.compress = state.range(0) != 0;
    LineTable left = splitLines(bytes(texts().base), size(texts().base), {kSplit8Bit});
    LineTable right = splitLines(bytes(texts().changed), size(texts().changed), {kSplit8Bit});
    for (auto _ : state) {
        LineIndex index;
        benchmark::DoNotOptimize(indexLines(left.lines(), right.lines(), options, index));
    }
}
BENCHMARK(BM_IndexLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AlignLines(benchmark::State& state) {
    const Texts& t = texts();
    const std::string& left = state.range(0) == 2 ? t.code : t.base;
    const std::string& right = state.range(0) == 0   ? t.changed
                               : state.range(0) == 1 ? t.different
                                                     : t.reformatted;
    AlignOptions options;
    options.lineTest.fold = state.range(1) != 0;
    options.lineTest.compress = state.range(1) != 0;
    // The window: 0 200 lines, 1 2400 lines, 2 unlimited.
    options.wideSyncScan = state.range(2) > 0;
    options.unlimitedSyncScan = state.range(2) == 2;
    LineTable leftLines = splitLines(bytes(left), size(left), {kSplit8Bit});
    LineTable rightLines = splitLines(bytes(right), size(right), {kSplit8Bit});
    for (auto _ : state) {
        RowRuns rows;
        benchmark::DoNotOptimize(alignLines(leftLines.lines(), rightLines.lines(), options, rows));
    }
}
// Arguments: the pair (0 changed, 1 different, 2 reformatted code), ignoreCase
// and compressWhiteSpace, the window.
BENCHMARK(BM_AlignLines)
    ->ArgNames({"pair", "fold+compress", "window"})
    ->Args({0, 0, 0})
    ->Args({0, 1, 0})
    ->Args({0, 0, 1})
    ->Args({0, 0, 2})
    ->Args({1, 0, 0})
    ->Args({1, 0, 1})
    ->Args({1, 0, 2})
    ->Args({2, 0, 0})
    ->Args({2, 0, 1})
    ->Args({2, 0, 2})
    ->Unit(benchmark::kMillisecond);

}  // namespace
