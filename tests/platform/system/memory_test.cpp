// Giving the memory of part of a table back: only whole pages inside the
// range read as zeros afterwards; every byte outside them keeps its value.

#include "platform/system/memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

TEST(MemoryTest, ReleasedPagesStayInsideTheRange) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    struct Case {
        const char* name;
        size_t from;  // offsets from the first page boundary of the table
        size_t to;
    };
    const Case cases[] = {
        {"within one page", 10, page - 10},
        {"ragged ends", 100, 3 * page + 50},
        {"whole pages", page, 3 * page},
        {"an empty range", 2 * page, 2 * page},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t size = 6 * page;
        Table<uint8_t> table = allocateRecords<uint8_t>(size);
        ASSERT_TRUE(table);
        uint8_t* start = reinterpret_cast<uint8_t*>(
            (reinterpret_cast<uintptr_t>(table.get()) + page - 1) & ~(uintptr_t{page} - 1));
        std::memset(table.get(), 0xAA, size);
        releasePages(start + c.from, start + c.to);
        size_t firstWhole = (c.from + page - 1) / page * page;
        size_t endWhole = c.to / page * page;
        for (size_t k = 0; start + k < table.get() + size; ++k) {
            bool released = k >= firstWhole && k < endWhole;
            if (!released && start[k] != 0xAA) {
                ADD_FAILURE() << "byte " << k << " outside the whole pages changed";
                break;
            }
        }
        for (uint8_t* p = table.get(); p < start; ++p) {
            ASSERT_EQ(*p, 0xAA);
        }
    }
}

}  // namespace
