#include "platform/system/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>

#include "platform/system/memory.h"
#include "support/test_files.h"

namespace {

TEST(CompareFileContents, AnswersOnlyForRegularFiles) {
    TempDir dir;
    std::string big(200000, 'x');
    dir.write("a", big);
    dir.write("b", big);
    dir.write("c", big.substr(0, 199999) + "y");
    dir.write("d", big + "z");
    // The halves are compared apart: a difference in the first byte, and on
    // either side of the middle.
    auto changedAt = [&big](size_t at) {
        std::string text = big;
        text[at] = 'y';
        return text;
    };
    dir.write("first", changedAt(0));
    dir.write("beforeMiddle", changedAt(99999));
    dir.write("atMiddle", changedAt(100000));
    dir.write("odd", big + "z");  // the same as d, of an odd size
    dir.write("empty1", "");
    dir.write("empty2", "");
    mkfifo(dir.file("fifo").c_str(), 0600);
    constexpr FileContents same = FileContents::identical;
    constexpr FileContents differ = FileContents::different;
    constexpr FileContents unknown = FileContents::unknown;
    struct Case {
        const char* first;
        const char* second;
        FileContents answer;
    };
    const Case cases[] = {
        {"a", "b", same},           {"a", "c", differ},        {"a", "d", differ},
        {"empty1", "empty2", same}, {"a", "missing", unknown}, {"fifo", "a", unknown},
        {"a", ".", unknown},        {"a", "first", differ},    {"beforeMiddle", "a", differ},
        {"a", "atMiddle", differ},  {"d", "odd", same},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compareFileContents(toName(dir.file(c.first)).c_str(),
                                      toName(dir.file(c.second)).c_str()),
                  c.answer)
            << c.first << " " << c.second;
    }
}

// The blocks the halves read into belong to the call: without them the answer
// is left to the load, whatever the files hold.
TEST(CompareFileContents, WithoutMemoryForItsBlocksItCannotTell) {
    TempDir dir;
    dir.write("a", "same bytes");
    dir.write("b", "same bytes");
    setAllocationFailureCountdown(0);
    FileContents answer =
        compareFileContents(toName(dir.file("a")).c_str(), toName(dir.file("b")).c_str());
    setAllocationFailureCountdown(-1);
    EXPECT_EQ(answer, FileContents::unknown);
    EXPECT_EQ(compareFileContents(toName(dir.file("a")).c_str(), toName(dir.file("b")).c_str()),
              FileContents::identical);
}

// Sizes are 32-bit: a file of 4 GiB or more is never loaded, nor compared
// with its partner byte by byte (sparse files: nothing is read).
TEST(FileSizeLimit, FourGibibytesAreTooLarge) {
    TempDir dir;
    for (const char* name : {"huge1", "huge2"}) {
        dir.write(name, "");
        ASSERT_EQ(truncate(dir.file(name).c_str(), 4294967296LL), 0);
    }
    Table<uint8_t> buffer;
    uint32_t size = 0;
    EXPECT_EQ(loadWholeFile(toName(dir.file("huge1")).c_str(), buffer, size), EFBIG);
    EXPECT_EQ(
        compareFileContents(toName(dir.file("huge1")).c_str(), toName(dir.file("huge2")).c_str()),
        FileContents::unknown);
}

// The limit lowered to a few bytes shows where reading stops; the pipe's
// own end tells how much of it the load took.
class LoadLimit : public ::testing::Test {
  protected:
    static constexpr uint64_t kLimit = 1000;
    void SetUp() override { setLoadLimit(kLimit); }
    void TearDown() override { setLoadLimit(kMaximumFileSize); }

    // Bytes 0, 1, 2, ... so that a piece in the wrong place shows.
    static std::string countingBytes(size_t count) {
        std::string bytes(count, '\0');
        for (size_t k = 0; k < count; ++k) {
            bytes[k] = static_cast<char>(k * 7 % 251);
        }
        return bytes;
    }
    static int load(const std::string& path, Table<uint8_t>& buffer, uint32_t& size) {
        return loadWholeFile(toName(path).c_str(), buffer, size);
    }
};

TEST_F(LoadLimit, AStreamIsReadNoFurtherThanOneBytePastTheLimit) {
    struct Case {
        size_t length;
        int error;
    };
    const Case cases[] = {
        {0, 0}, {kLimit - 1, 0}, {kLimit, 0}, {kLimit + 1, EFBIG}, {kLimit + 500, EFBIG}};
    for (const Case& c : cases) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        std::string bytes = countingBytes(c.length);
        ASSERT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(ends[1]);
        Table<uint8_t> buffer;
        uint32_t size = 0;
        EXPECT_EQ(load("/proc/self/fd/" + std::to_string(ends[0]), buffer, size), c.error)
            << c.length;
        char rest[2048];
        ssize_t left = read(ends[0], rest, sizeof rest);
        close(ends[0]);
        if (c.error == 0) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.get()), size), bytes);
            EXPECT_EQ(left, 0);
        } else {
            EXPECT_EQ(left, static_cast<ssize_t>(c.length - kLimit - 1)) << c.length;
        }
    }
}

TEST_F(LoadLimit, AStreamOfManyPiecesIsPutTogetherInOrder) {
    setLoadLimit(kMaximumFileSize);
    TempDir dir;
    mkfifo(dir.file("fifo").c_str(), 0600);
    std::string bytes = countingBytes(3 * 1024 * 1024 + 17);
    std::thread writer([&] {
        FILE* out = std::fopen(dir.file("fifo").c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    });
    Table<uint8_t> buffer;
    uint32_t size = 0;
    EXPECT_EQ(load(dir.file("fifo"), buffer, size), 0);
    writer.join();
    EXPECT_TRUE(std::string(reinterpret_cast<char*>(buffer.get()), size) == bytes);
}

// What a load watcher is shown: every byte, once, in order, in pieces small
// enough to be still at hand, whether the input is a regular file, a file
// that reports no size or a stream read in pieces of growing size.
class RecordingWatcher : public LoadWatcher {
  public:
    void bytesRead(const uint8_t* bytes, size_t count) override {
        seen.append(reinterpret_cast<const char*>(bytes), count);
        largest = std::max(largest, count);
    }
    std::string seen;
    size_t largest = 0;
};

TEST_F(LoadLimit, AWatcherSeesEveryByteOnceInOrder) {
    setLoadLimit(kMaximumFileSize);
    TempDir dir;
    std::string bytes = countingBytes(3 * 1024 * 1024 + 17);
    dir.write("file", bytes);
    mkfifo(dir.file("fifo").c_str(), 0600);
    std::thread writer([&] {
        FILE* out = std::fopen(dir.file("fifo").c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    });
    for (const char* name : {"file", "fifo", "/proc/self/maps"}) {
        SCOPED_TRACE(name);
        std::string path = name[0] == '/' ? name : dir.file(name);
        RecordingWatcher watcher;
        Table<uint8_t> buffer;
        uint32_t size = 0;
        ASSERT_EQ(loadWholeFile(toName(path).c_str(), buffer, size, FileKinds::any, &watcher), 0);
        EXPECT_TRUE(watcher.seen == std::string(reinterpret_cast<char*>(buffer.get()), size));
        EXPECT_LE(watcher.largest, size_t{256} * 1024);
        if (name[0] != '/') {
            EXPECT_TRUE(watcher.seen == bytes);
        }
    }
    writer.join();
}

// A regular file is read past the size it reports (the proc file system
// reports 0), and only up to the limit.
TEST_F(LoadLimit, AFileHoldingMoreThanItsSizeStopsAtTheLimit) {
    TempDir dir;
    dir.write("limit", countingBytes(kLimit));
    dir.write("over", countingBytes(kLimit + 1));
    Table<uint8_t> buffer;
    uint32_t size = 0;
    EXPECT_EQ(load(dir.file("limit"), buffer, size), 0);
    EXPECT_EQ(size, kLimit);
    EXPECT_EQ(load(dir.file("over"), buffer, size), EFBIG);
    std::string maps = "/proc/self/maps";
    ASSERT_EQ(std::filesystem::file_size(maps), 0u);
    EXPECT_EQ(load(maps, buffer, size), EFBIG);
    setLoadLimit(kMaximumFileSize);
    ASSERT_EQ(load(maps, buffer, size), 0);
    EXPECT_GT(size, kLimit);
}

// A name found as a file in a directory may be something else by the time
// it is loaded. Where only a regular file will do, nothing else is read or
// waited for: a FIFO without a writer would hold an ordinary open forever,
// and one with a writer keeps what was written for its reader.
TEST(LoadRegularFileOnly, RefusesWhatIsNotARegularFileWithoutWaiting) {
    TempDir dir;
    dir.write("file", "the bytes\n");
    ASSERT_EQ(mkfifo(dir.file("idle").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.file("busy").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("folder"));
    struct Case {
        std::string name;
        int error;
    };
    const Case cases[] = {
        {dir.file("file"), 0},
        {dir.file("idle"), EINVAL},
        {dir.file("busy"), EINVAL},
        {dir.file("folder"), EISDIR},
        {"/dev/null", EINVAL},
        {dir.file("missing"), ENOENT},
        {"-", EINVAL},
    };
    // The busy FIFO's reader end is held open here, so that its writer can
    // write without waiting.
    int reader = open(dir.file("busy").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    int writer = open(dir.file("busy").c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "queued", 6), 6);
    for (const Case& c : cases) {
        Table<uint8_t> buffer;
        uint32_t size = 0;
        EXPECT_EQ(loadWholeFile(toName(c.name).c_str(), buffer, size, FileKinds::regularOnly),
                  c.error)
            << c.name;
        if (c.error == 0) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.get()), size), "the bytes\n");
        }
    }
    char queued[16];
    EXPECT_EQ(read(reader, queued, sizeof queued), 6);
    close(writer);
    close(reader);
}

mode_t modeOf(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

bool replaceWith(const TempDir& dir, const std::string& name, const std::string& bytes) {
    return replaceFile(toName(dir.file(name)).c_str(), bytes.data(), bytes.size());
}

TEST(ReplaceFile, WritesThroughATemporaryFileKeepingThePermissions) {
    TempDir dir;
    ASSERT_TRUE(replaceWith(dir, "new", "first"));
    EXPECT_EQ(dir.read("new"), "first");
    dir.write("private", "old");
    chmod(dir.file("private").c_str(), 0600);
    ASSERT_TRUE(replaceWith(dir, "private", "second"));
    EXPECT_EQ(dir.read("private"), "second");
    EXPECT_EQ(modeOf(dir.file("private")), 0600u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2);  // no temporary file left
}

// Read-only means read-only also for root: no write permission bit at all.
TEST(ReplaceFile, LeavesWhatTheUserMayNotWrite) {
    TempDir dir;
    dir.write("locked", "keep");
    chmod(dir.file("locked").c_str(), 0444);
    EXPECT_FALSE(replaceWith(dir, "locked", "lost"));
    EXPECT_FALSE(deleteFile(toName(dir.file("locked")).c_str()));
    EXPECT_EQ(dir.read("locked"), "keep");

    std::filesystem::create_directory(dir.file("shut"));
    dir.write("shut/inside", "keep");
    chmod(dir.file("shut").c_str(), 0555);
    EXPECT_FALSE(replaceWith(dir, "shut/inside", "lost"));
    EXPECT_FALSE(replaceWith(dir, "shut/new", "lost"));
    EXPECT_FALSE(deleteFile(toName(dir.file("shut/inside")).c_str()));
    EXPECT_EQ(dir.read("shut/inside"), "keep");
    EXPECT_FALSE(dir.exists("shut/new"));
    chmod(dir.file("shut").c_str(), 0755);

    std::filesystem::create_directory(dir.file("folder"));
    EXPECT_FALSE(replaceWith(dir, "folder", "lost"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder")));
}

TEST(ReplaceFile, FollowsSymbolicLinks) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("real"));
    dir.write("real/target", "old");
    std::filesystem::create_symlink("real/target", dir.file("hop"));
    std::filesystem::create_symlink(dir.file("hop"), dir.file("link"));  // absolute, two hops
    ASSERT_TRUE(replaceWith(dir, "link", "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link")));
    EXPECT_EQ(dir.read("real/target"), "new");

    ASSERT_TRUE(deleteFile(toName(dir.file("link")).c_str()));
    EXPECT_FALSE(dir.exists("real/target"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link")));  // the link stays
    EXPECT_TRUE(pathExists(toName(dir.file("link")).c_str()));
    ASSERT_TRUE(replaceWith(dir, "link", "again"));  // a dangling link gets its target
    EXPECT_EQ(dir.read("real/target"), "again");

    std::filesystem::create_symlink("loop2", dir.file("loop1"));
    std::filesystem::create_symlink("loop1", dir.file("loop2"));
    EXPECT_FALSE(replaceWith(dir, "loop1", "lost"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("loop1")));
}

TEST(MakeDirectories, CreatesMissingParentsForTheUserAlone) {
    TempDir dir;
    std::string deep = dir.file("one/two/three/");
    EXPECT_TRUE(makeDirectories(toName(deep).c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_EQ(modeOf(dir.file("one/two/three")), 0700u);
    EXPECT_TRUE(makeDirectories(toName(deep).c_str()));  // already there
    dir.write("file", "");
    EXPECT_FALSE(makeDirectories(toName(dir.file("file/sub/")).c_str()));
    EXPECT_TRUE(directoryWritable(toName(deep).c_str()));
    chmod(deep.c_str(), 0500);
    EXPECT_FALSE(directoryWritable(toName(deep).c_str()));
    chmod(deep.c_str(), 0700);
}

}  // namespace
