// Writes the test pairs of align-vs-diff.sh: a file of log-like lines, a copy
// of it in which about 1% of the lines are changed, inserted or deleted in
// small blocks, and a file that shares no line with the first.
//
//   align_gen lines base changed different

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A small fixed generator, so that every run writes the same files.
struct Random {
    uint64_t state;
    uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
};

const char* const kWords[] = {"alpha", "beta", "gamma", "delta", "info", "warn",  "error",
                              "debug", "user", "id",    "ok",    "fail", "reply", "request"};
constexpr uint32_t kWordCount = sizeof kWords / sizeof kWords[0];

// About 32 bytes: a number, three words and a hex value. `separator` follows
// the number: lines with different separators are never equal.
std::string logLine(Random& random, const char* prefix, uint32_t index, char separator = ' ') {
    char line[96];
    std::snprintf(line, sizeof line, "%s%08u%c%s %s %06x %s", prefix, index, separator,
                  kWords[random.below(kWordCount)], kWords[random.below(kWordCount)],
                  random.below(0x1000000), kWords[random.below(kWordCount)]);
    return line;
}

bool writeLines(const char* name, const std::vector<std::string>& lines) {
    FILE* file = std::fopen(name, "wb");
    if (file == nullptr) {
        return false;
    }
    for (const std::string& line : lines) {
        std::fwrite(line.data(), 1, line.size(), file);
        std::fputc('\n', file);
    }
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: align_gen lines base changed different\n");
        return 2;
    }
    uint32_t count = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    Random random{0x9E3779B97F4A7C15ull};
    std::vector<std::string> base;
    base.reserve(count);
    for (uint32_t k = 0; k < count; ++k) {
        base.push_back(logLine(random, "", k));
    }

    // About one line in 100 is touched: an edit starts at one line in 300
    // and changes, inserts or deletes a block of 1-5 lines (3 on average).
    std::vector<std::string> changed;
    changed.reserve(count + count / 50);
    for (uint32_t k = 0; k < count;) {
        uint32_t roll = random.below(900);
        uint32_t blockLength = 1 + random.below(5);
        if (roll == 0) {
            for (uint32_t j = 0; j < blockLength && k < count; ++j, ++k) {
                changed.push_back(base[k] + " changed");
            }
        } else if (roll == 1) {
            for (uint32_t j = 0; j < blockLength; ++j) {
                changed.push_back(logLine(random, "inserted ", k));
            }
        } else if (roll == 2) {
            k += blockLength;
        } else {
            changed.push_back(base[k++]);
        }
    }

    std::vector<std::string> different;
    different.reserve(count);
    for (uint32_t k = 0; k < count; ++k) {
        different.push_back(logLine(random, "", k, ':'));
    }

    if (!writeLines(argv[2], base) || !writeLines(argv[3], changed) ||
        !writeLines(argv[4], different)) {
        std::fprintf(stderr, "align_gen: cannot write the files\n");
        return 1;
    }
    return 0;
}
