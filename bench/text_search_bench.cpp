// The search's time against the length of the text it looks through, for
// texts that make candidate places everywhere: a line of `a`s (one `c` in
// it) searched for 255 `a`s and a `b`, forward and backward, with and
// without case folding, and an ordinary text for comparison. The bytes per
// second stay the same from 1 MiB to 64 MiB: the time is linear in the text.
//   text_search_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "compare/text_search.h"

namespace {

std::string pathologicalText(size_t bytes) {
    std::string text(bytes, 'a');
    text[bytes / 2] = 'c';
    return text;
}

std::string ordinaryText(size_t bytes) {
    std::string text;
    for (uint32_t k = 0; text.size() < bytes; ++k) {
        text += "line " + std::to_string(k) + " of an ordinary text, words and numbers\n";
    }
    text.resize(bytes);
    return text;
}

SearchPattern patternOf(const std::string& units, bool fold) {
    SearchPattern pattern;
    pattern.units.assign(units.begin(), units.end());
    pattern.fold = fold;
    return pattern;
}

void search(benchmark::State& state, const std::string& text, const std::string& pattern, bool fold,
            bool forward) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    TextSearcher searcher(patternOf(pattern, fold), bytes, text.size());
    for (auto _ : state) {
        const uint8_t* found = forward ? searcher.findForward(bytes, bytes + text.size())
                                       : searcher.findBackward(bytes, bytes + text.size());
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}

const std::string kManyAsAndB = std::string(255, 'a') + "b";

void BM_Pathological(benchmark::State& state) {
    std::string text = pathologicalText(static_cast<size_t>(state.range(0)) << 20);
    search(state, text, kManyAsAndB, state.range(1) != 0, state.range(2) != 0);
}

void BM_Ordinary(benchmark::State& state) {
    std::string text = ordinaryText(static_cast<size_t>(state.range(0)) << 20);
    search(state, text, "words and numbers zebra", state.range(1) != 0, true);
}

}  // namespace

// Arguments: MiB of text, case folding, forward.
BENCHMARK(BM_Pathological)
    ->ArgsProduct({{1, 4, 16, 64}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ordinary)->ArgsProduct({{16, 64}, {0, 1}})->Unit(benchmark::kMillisecond);
