#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/codepages.h"

namespace {

constexpr uint64_t kMaximumFileSize = 0xFFFFFFFFull;

// Reads until `size` bytes are in or the file ends; returns the count read.
size_t readFully(int fd, uint8_t* into, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = read(fd, into + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

// Reads to the end of the input into a table of `capacity` bytes at first,
// doubled whenever it fills up.
bool loadStream(int fd, Table<uint8_t>& buffer, uint32_t& size, size_t capacity) {
    size_t used = 0;
    Table<uint8_t> data(static_cast<uint8_t*>(allocateTable(capacity)));
    if (!data) {
        return false;
    }
    for (;;) {
        if (used == capacity) {
            if (capacity > kMaximumFileSize) {
                return false;
            }
            size_t grown = capacity * 2;
            Table<uint8_t> bigger(static_cast<uint8_t*>(allocateTable(grown)));
            if (!bigger) {
                return false;
            }
            std::memcpy(bigger.get(), data.get(), used);
            data = std::move(bigger);
            capacity = grown;
        }
        ssize_t n = read(fd, data.get() + used, capacity - used);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            break;
        }
        used += static_cast<size_t>(n);
    }
    if (used > kMaximumFileSize - 1) {
        return false;
    }
    buffer = std::move(data);
    size = static_cast<uint32_t>(used);
    return true;
}

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

std::string systemName(const Char* name) {
#ifdef KEZ_NARROW
    return std::string(name);
#else
    return nameToBytes(name, textLength(name));
#endif
}

bool loadWholeFile(const Char* name, Table<uint8_t>& buffer, uint32_t& size) {
    std::string path = systemName(name);
    if (path.empty()) {
        return false;
    }
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        return false;
    }
    struct stat info;
    if (fstat(file.get(), &info) != 0 || S_ISDIR(info.st_mode)) {
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        return loadStream(file.get(), buffer, size, 65536);
    }
    if (static_cast<uint64_t>(info.st_size) >= kMaximumFileSize) {
        return false;
    }
    // The size is only a hint: files of the proc and sys file systems report
    // 0 and have contents, and a file may grow or shrink while it is read.
    // One byte more than the size finds the end without growing the table.
    posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return loadStream(file.get(), buffer, size, static_cast<size_t>(info.st_size) + 1);
}

// Opens a name for reading only when it is a regular file: opening a pipe,
// even for a moment, would let its writer run on and lose what it wrote.
int openRegularFile(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    return open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
}

bool isRegularFile(const Char* name) {
    struct stat info;
    return stat(systemName(name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int compareFileContents(const Char* first, const Char* second) {
    FileDescriptor a(openRegularFile(systemName(first)));
    FileDescriptor b(openRegularFile(systemName(second)));
    struct stat infoA;
    struct stat infoB;
    if (a.get() < 0 || b.get() < 0 || fstat(a.get(), &infoA) != 0 || fstat(b.get(), &infoB) != 0 ||
        !S_ISREG(infoA.st_mode) || !S_ISREG(infoB.st_mode)) {
        return -1;
    }
    if (infoA.st_size != infoB.st_size) {
        return 0;
    }
    posix_fadvise(a.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    posix_fadvise(b.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    constexpr size_t kBlock = 64 * 1024;
    static uint8_t blockA[kBlock];
    static uint8_t blockB[kBlock];
    for (;;) {
        size_t n = readFully(a.get(), blockA, kBlock);
        size_t m = readFully(b.get(), blockB, kBlock);
        if (n != m || std::memcmp(blockA, blockB, n) != 0) {
            return n == m ? 0 : -1;  // a file that changed size meanwhile: load it
        }
        if (n < kBlock) {
            return 1;
        }
    }
}

bool canOpenAsFile(const Char* name) {
    std::string path = systemName(name);
    if (path.empty()) {
        return false;
    }
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        // Opening a pipe could block or steal its data: asking for read
        // permission answers the question without touching it.
        return access(path.c_str(), R_OK) == 0;
    }
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    return file.get() >= 0;
}

long readFilePrefix(const Char* name, void* destination, size_t capacity) {
    FileDescriptor file(openRegularFile(systemName(name)));
    if (file.get() < 0) {
        return -1;
    }
    struct stat info;
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    return static_cast<long>(readFully(file.get(), static_cast<uint8_t*>(destination), capacity));
}

bool replaceFile(const Char* name, const void* data, size_t size) {
    std::string path = systemName(name);
    std::string temporary = path + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    bool ok = true;
    while (done < size) {
        ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    fchmod(fd, 0644);
    if (close(fd) != 0) {
        ok = false;
    }
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool deleteFile(const Char* name) {
    return unlink(systemName(name).c_str()) == 0;
}
