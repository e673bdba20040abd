// Opens, reads and closes handed to the system together: each operation's
// result as the call would give it, failures included, and the closes
// still queued made when the queue goes.
#include "platform/system/file_queue.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "support/test_files.h"

namespace {

TEST(FileQueue, GivesEachOperationItsResultAndClosesWhatIsLeft) {
    FileQueue queue;
    if (!queue.ready()) {
        GTEST_SKIP() << "the system refuses submission rings";
    }
    TempDir dir;
    dir.write("text", "the bytes");
    int directory = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    int32_t opened = INT32_MIN;
    int32_t missing = INT32_MIN;
    queue.openAt(directory, "text", O_RDONLY | O_CLOEXEC, &opened);
    queue.openAt(directory, "missing", O_RDONLY | O_CLOEXEC, &missing);
    ASSERT_TRUE(queue.run());
    ASSERT_GE(opened, 0);
    EXPECT_EQ(missing, -ENOENT);
    char bytes[16] = {};
    int32_t read = INT32_MIN;
    int32_t fromFour = INT32_MIN;
    int32_t badDescriptor = INT32_MIN;
    char tail[16] = {};
    queue.readAt(opened, bytes, sizeof bytes, 0, &read);
    queue.readAt(opened, tail, sizeof tail, 4, &fromFour);
    queue.readAt(directory, tail, sizeof tail, 0, &badDescriptor);
    ASSERT_TRUE(queue.run());
    EXPECT_EQ(read, 9);
    EXPECT_EQ(std::string(bytes, 9), "the bytes");
    EXPECT_EQ(fromFour, 5);
    EXPECT_EQ(std::string(tail, 5), "bytes");
    EXPECT_EQ(badDescriptor, -EISDIR);
    EXPECT_TRUE(queue.run());  // nothing queued
    {
        FileQueue closing;
        ASSERT_TRUE(closing.ready());
        closing.close(opened);
        EXPECT_EQ(fcntl(opened, F_GETFD), FD_CLOEXEC);  // queued, not made yet
    }
    EXPECT_EQ(fcntl(opened, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
    close(directory);
}

}  // namespace
