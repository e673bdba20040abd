// Times the UTF-8 validity check that decides whether a file without a
// signature is read as UTF-8 (both programs, either character set): the best
// of several runs over each file named, in milliseconds and gigabytes per
// second.
//
//   utf8_check file... [runs]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/text/codepages.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: utf8_check file... [runs]\n");
        return 2;
    }
    int runs = 10;
    int files = argc - 1;
    char* end = nullptr;
    long last = std::strtol(argv[argc - 1], &end, 10);
    if (argc > 2 && end != nullptr && *end == 0 && last > 0) {
        runs = static_cast<int>(last);
        files -= 1;
    }
    for (int f = 1; f <= files; ++f) {
        std::ifstream in(argv[f], std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        double best = 1e9;
        Utf8Text answer = Utf8Text::invalid;
        for (int r = 0; r < runs; ++r) {
            auto start = std::chrono::steady_clock::now();
            answer = classifyUtf8(data, bytes.size());
            std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            best = took.count() < best ? took.count() : best;
        }
        const char* names[] = {"invalid", "ASCII only", "UTF-8 with multi-byte characters"};
        std::printf("%s: %zu bytes, %s, best %.2f ms (%.2f GB/s)\n", argv[f], bytes.size(),
                    names[static_cast<int>(answer)], best, bytes.size() / best / 1e6);
    }
    return 0;
}
