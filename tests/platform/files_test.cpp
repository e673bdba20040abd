/*
 * Checks two file helpers against files made in a temporary directory. compareFileContents answers
 * 1 for equal contents, 0 for different contents, and -1 when either name is missing, a FIFO or a
 * directory. loadWholeFile refuses a 4 GiB file with EFBIG.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/test_files.h"

namespace {

TEST(CompareFileContents, AnswersOnlyForRegularFiles) {
    TempDir dir;
    std::string big(200000, 'x');
    dir.write("a", big);
    dir.write("b", big);
    // "c" differs from "a" only in its last byte and "d" is one byte longer, so both give 0
    // against "a" even though they share its first 199999 bytes.
    dir.write("c", big.substr(0, 199999) + "y");
    dir.write("d", big + "z");
    dir.write("empty1", "");
    dir.write("empty2", "");
    mkfifo(dir.file("fifo").c_str(), 0600);
    struct Case {
        const char* first;
        const char* second;
        int answer;
    };
    const Case cases[] = {
        {"a", "b", 1},        {"a", "c", 0},     {"a", "d", 0},  {"empty1", "empty2", 1},
        {"a", "missing", -1}, {"fifo", "a", -1}, {"a", ".", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compareFileContents(toName(dir.file(c.first)).c_str(),
                                      toName(dir.file(c.second)).c_str()),
                  c.answer)
            << c.first << " " << c.second;
    }
}

// Sizes are 32-bit: a file of 4 GiB or more is never loaded, nor compared
// with its partner byte by byte (sparse files: nothing is read).
TEST(FileSizeLimit, FourGibibytesAreTooLarge) {
    TempDir dir;
    for (const char* name : {"huge1", "huge2"}) {
        dir.write(name, "");
        // Truncating an empty file to 4294967296 bytes makes a sparse file one byte past the
        // largest uint32_t size, so the test needs no real disk space.
        ASSERT_EQ(truncate(dir.file(name).c_str(), 4294967296LL), 0);
    }
    Table<uint8_t> buffer;
    uint32_t size = 0;
    EXPECT_EQ(loadWholeFile(toName(dir.file("huge1")).c_str(), buffer, size), EFBIG);
    EXPECT_EQ(
        compareFileContents(toName(dir.file("huge1")).c_str(), toName(dir.file("huge2")).c_str()),
        -1);
}

}  // namespace
