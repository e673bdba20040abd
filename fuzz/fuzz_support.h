// Helpers shared by the fuzz targets: reading option bits and byte strings
// from the fuzzer's input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct FuzzInput {
    const uint8_t* data;
    size_t size;

    uint8_t byte() {
        if (size == 0) {
            return 0;
        }
        --size;
        return *data++;
    }

    // The rest up to the next byte 0xFF (exclusive), or all of it, in place.
    std::string_view partView() {
        size_t n = 0;
        while (n < size && data[n] != 0xFF) {
            ++n;
        }
        std::string_view text(reinterpret_cast<const char*>(data), n);
        data += n < size ? n + 1 : n;
        size -= n < size ? n + 1 : n;
        return text;
    }

    // The same as a string of its own.
    std::string part() { return std::string(partView()); }
};

#define FUZZ_CHECK(condition) \
    do {                      \
        if (!(condition)) {   \
            __builtin_trap(); \
        }                     \
    } while (0)
