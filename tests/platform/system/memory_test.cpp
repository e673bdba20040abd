// Giving the memory of part of a table back: only whole pages inside the
// range read as zeros afterwards; every byte outside them keeps its value.
// Making a table present ahead of its writer never changes what the writer
// wrote, and stops when the writer is done, wherever that is.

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

TEST(MemoryTest, PagesAheadKeepTheWritersBytes) {
    struct Case {
        const char* name;
        size_t expected;  // bytes the writer is said to fill
        size_t written;   // bytes it does fill
        size_t ahead;
    };
    const size_t size = size_t{8} << 20;
    const Case cases[] = {
        {"the whole table", size, size, 256 << 10},
        {"a writer that stops half way", size, size / 2, 256 << 10},
        {"a writer that passes what was expected", size / 4, size, 1 << 20},
        {"a distance of less than a page", size, size, 100},
        {"nothing expected", 0, size, 1 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table<uint8_t> table = allocateRecords<uint8_t>(size);
        ASSERT_TRUE(table);
        {
            PagesAhead ahead(table.get(), c.expected, c.ahead);
            const size_t step = 4096 + 7;  // steps across page boundaries
            for (size_t k = 0; k < c.written; k += step) {
                size_t end = k + step < c.written ? k + step : c.written;
                for (size_t j = k; j < end; ++j) {
                    table[j] = static_cast<uint8_t>(j * 31 + 1);
                }
                ahead.reached(end);
            }
        }
        for (size_t j = 0; j < c.written; ++j) {
            if (table[j] != static_cast<uint8_t>(j * 31 + 1)) {
                ADD_FAILURE() << "byte " << j << " changed";
                break;
            }
        }
    }
    // No table: nothing to do, and nothing goes wrong.
    PagesAhead none(nullptr, size, 1 << 20);
    none.reached(size);
}

}  // namespace
