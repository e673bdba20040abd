#include "platform/system/tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/system/file_descriptor.h"
#include "platform/system/files.h"

namespace {

EntryKind kindOfMode(mode_t mode) {
    if (S_ISREG(mode)) {
        return EntryKind::file;
    }
    if (S_ISDIR(mode)) {
        return EntryKind::directory;
    }
    if (S_ISFIFO(mode)) {
        return EntryKind::fifo;
    }
    if (S_ISCHR(mode)) {
        return EntryKind::characterDevice;
    }
    if (S_ISBLK(mode)) {
        return EntryKind::blockDevice;
    }
    if (S_ISSOCK(mode)) {
        return EntryKind::socket;
    }
    return EntryKind::unreadable;
}

// What a symbolic link leads to: a file stands for itself, a directory is
// never entered, a special file is never opened.
TreeEntry classifyLink(int directory, const char* name, std::string path) {
    struct stat target;
    if (fstatat(directory, name, &target, 0) != 0) {
        return {std::move(path), EntryKind::brokenLink, errno};
    }
    EntryKind kind = kindOfMode(target.st_mode);
    if (kind == EntryKind::directory) {
        kind = EntryKind::linkToDirectory;
    }
    return {std::move(path), kind, 0};
}

// One entry of a directory, classed by the type the directory gives where
// it can, so that a plain file costs no call of its own.
TreeEntry classify(int directory, const dirent* item, std::string path) {
    switch (item->d_type) {
        case DT_REG:
            return {std::move(path), EntryKind::file, 0};
        case DT_DIR:
            return {std::move(path), EntryKind::directory, 0};
        case DT_LNK:
            return classifyLink(directory, item->d_name, std::move(path));
        default:
            break;
    }
    struct stat info;
    if (fstatat(directory, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return {std::move(path), EntryKind::unreadable, errno};
    }
    if (S_ISLNK(info.st_mode)) {
        return classifyLink(directory, item->d_name, std::move(path));
    }
    return {std::move(path), kindOfMode(info.st_mode), 0};
}

// The entries of one directory, sorted by name. Only one directory is open
// at a time, whatever the depth of the tree.
int readDirectory(const std::string& where, const std::string& prefix,
                  std::vector<TreeEntry>& found) {
    FileDescriptor directory(open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (directory.get() < 0) {
        return errno;
    }
    int listing = dup(directory.get());
    if (listing < 0) {
        return errno;
    }
    DIR* stream = fdopendir(listing);
    if (stream == nullptr) {
        int error = errno;
        close(listing);
        return error;
    }
    errno = 0;
    while (const dirent* item = readdir(stream)) {
        if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0) {
            found.push_back(classify(directory.get(), item, prefix + item->d_name));
        }
        errno = 0;
    }
    int error = errno;
    closedir(stream);
    std::sort(found.begin(), found.end(), [](const TreeEntry& a, const TreeEntry& b) {
        return std::strcmp(a.path.c_str(), b.path.c_str()) < 0;
    });
    return error;
}

void walk(const std::string& root, const std::string& prefix, std::vector<TreeEntry>& entries) {
    std::vector<TreeEntry> found;
    int error = readDirectory(root + "/" + prefix, prefix, found);
    if (error != 0) {
        // The directory is listed as unreadable in its own place; what was
        // read of it before the error is still shown below it.
        if (!prefix.empty()) {
            TreeEntry& self = entries.back();
            self.kind = EntryKind::unreadable;
            self.error = error;
        }
    }
    for (TreeEntry& entry : found) {
        if (entry.kind != EntryKind::directory) {
            entries.push_back(std::move(entry));
            continue;
        }
        std::string below = entry.path + "/";
        entries.push_back(std::move(entry));
        walk(root, below, entries);
    }
}

// Reads up to `capacity` bytes from `offset` in one call; -1 on an error.
// A read of a regular file gives fewer bytes than asked only where the file
// ends (a signal cuts short only reads that wait for a device or a
// network, and then only a fatal one), so a read asking one byte more than
// a file's size that gets the size back has seen its end.
ssize_t readAt(int fd, char* buffer, size_t capacity, uint64_t offset) {
    for (;;) {
        ssize_t n = pread(fd, buffer, capacity, static_cast<off_t>(offset));
        if (n >= 0 || errno != EINTR) {
            return n;
        }
    }
}

constexpr int kFileOpenFlags = O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;

// Why an opened file cannot be compared: the error of its open (negated,
// as the queue gives it) or of fstat, EINVAL when it is not a regular file;
// 0 when it can.
int unusable(int32_t fd, struct stat& info) {
    if (fd < 0) {
        return -fd;
    }
    if (fstat(fd, &info) != 0) {
        return errno;
    }
    return S_ISREG(info.st_mode) ? 0 : EINVAL;
}

// The directory part of a relative path ("" at the root) and its last name.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

const char* leafOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

bool sameFolder(const std::string& path, const std::string& folder) {
    size_t slash = path.rfind('/');
    size_t length = slash == std::string::npos ? 0 : slash;
    return length == folder.size() && path.compare(0, length, folder) == 0;
}

constexpr size_t kCompareBlock = size_t{256} << 10;

}  // namespace

int comparePaths(const std::string& a, const std::string& b) {
    size_t common = std::min(a.size(), b.size());
    for (size_t k = 0; k < common; ++k) {
        unsigned char x = static_cast<unsigned char>(a[k]);
        unsigned char y = static_cast<unsigned char>(b[k]);
        if (x == y) {
            continue;
        }
        // The end of a component comes before any byte of a longer one.
        if (x == '/') {
            return -1;
        }
        if (y == '/') {
            return 1;
        }
        return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

int listTree(const Char* root, std::vector<TreeEntry>& entries) {
    std::string top = systemName(root);
    while (top.size() > 1 && top.back() == '/') {
        top.pop_back();
    }
    // The root is followed when it is a link: it is the directory the user named.
    FileDescriptor directory(open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0) {
        return errno;
    }
    if (top == "/") {
        top.clear();
    }
    walk(top, "", entries);
    return 0;
}

bool isDirectory(const Char* name) {
    if (isStandardInputName(name)) {
        return false;
    }
    struct stat info;
    return stat(systemName(name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::basic_string<Char> pathBelow(const std::basic_string<Char>& root, const std::string& path) {
    std::basic_string<Char> joined = root;
    if (!joined.empty() && joined.back() != '/') {
        joined += '/';
    }
    joined += nameOfSystemBytes(path.data(), path.size());
    return joined;
}

PairReader::PairReader(std::string leftRoot, std::string rightRoot)
    : roots_{std::move(leftRoot), std::move(rightRoot)} {}

PairReader::~PairReader() {
    for (int fd : folders_) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

int PairReader::directoryOf(int side, const std::string& folder) {
    if (!folderKnown_ || folder != folder_) {
        for (int& fd : folders_) {
            if (fd >= 0) {
                close(fd);
            }
            fd = -1;
        }
        folder_ = folder;
        folderKnown_ = true;
    }
    if (folders_[side] < 0) {
        std::string where = roots_[side].empty() ? "/" : roots_[side];
        if (!folder.empty()) {
            where += "/" + folder;
        }
        // Below the root a directory replaced by a link meanwhile is not followed.
        int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_PATH | (folder.empty() ? 0 : O_NOFOLLOW);
        folders_[side] = open(where.c_str(), flags);
    }
    return folders_[side];
}

BytesAnswer PairReader::compare(const std::string& path) {
    std::string folder = folderOf(path);
    const char* leaf = leafOf(path);
    int fds[2] = {-1, -1};
    struct stat info[2];
    for (int side = 0; side < 2; ++side) {
        int directory = directoryOf(side, folder);
        int error = directory < 0 ? errno : 0;
        if (error == 0) {
            fds[side] = openat(directory, leaf, kFileOpenFlags);
            error = unusable(fds[side] < 0 ? -errno : fds[side], info[side]);
        }
        if (error != 0) {
            for (int fd : fds) {
                if (fd >= 0) {
                    close(fd);
                }
            }
            return {BytesCompared::failed, side, error};
        }
    }
    FileDescriptor a(fds[0]);
    FileDescriptor b(fds[1]);
    if (info[0].st_size != info[1].st_size) {
        return {BytesCompared::different};
    }
    return compareOpen(a.get(), b.get(), static_cast<uint64_t>(info[0].st_size));
}

BytesAnswer PairReader::compareOpen(int left, int right, uint64_t size) {
    for (std::vector<char>& block : blocks_) {
        block.resize(kCompareBlock);
    }
    uint64_t at = 0;
    for (;;) {
        // One byte more than the size promises, so that the read that
        // reaches the end shows it; past the size, whole blocks.
        uint64_t promised = size > at ? size - at : 0;
        size_t want = promised > 0 && promised < kCompareBlock ? static_cast<size_t>(promised) + 1
                                                               : kCompareBlock;
        ssize_t n = readAt(left, blocks_[0].data(), want, at);
        if (n < 0) {
            return {BytesCompared::failed, 0, errno};
        }
        ssize_t m = readAt(right, blocks_[1].data(), want, at);
        if (m < 0) {
            return {BytesCompared::failed, 1, errno};
        }
        if (n != m ||
            std::memcmp(blocks_[0].data(), blocks_[1].data(), static_cast<size_t>(n)) != 0) {
            return {BytesCompared::different};
        }
        if (static_cast<size_t>(n) < want) {
            return {BytesCompared::identical};  // both ended there
        }
        at += static_cast<uint64_t>(n);
    }
}

void PairReader::compareMany(const std::string* const* paths, size_t count, BytesAnswer* answers) {
    size_t first = 0;
    while (first < count) {
        if (!queue_.ready()) {
            answers[first] = compare(*paths[first]);
            ++first;
            continue;
        }
        // A run of paths in one folder, whose opens share its descriptors.
        std::string folder = folderOf(*paths[first]);
        size_t end = first + 1;
        while (end < count && end - first < kMostAtOnce && sameFolder(*paths[end], folder)) {
            ++end;
        }
        compareQueued(folder, paths + first, end - first, answers + first);
        first = end;
    }
}

void PairReader::compareQueued(const std::string& folder, const std::string* const* paths,
                               size_t count, BytesAnswer* answers) {
    // Results the queue has not filled in.
    constexpr int32_t kNotDone = INT32_MIN;
    enum class Step : uint8_t { answered, queued, alone };
    struct Pair {
        int32_t fds[2];
        int32_t read[2];
        struct stat info[2];
        size_t at;  // where its bytes are in the blocks
        Step step;
    };
    Pair pairs[kMostAtOnce];
    int directories[2];
    int folderErrors[2];
    for (int side = 0; side < 2; ++side) {
        directories[side] = directoryOf(side, folder);
        folderErrors[side] = directories[side] < 0 ? errno : 0;
    }
    for (size_t k = 0; k < count; ++k) {
        for (int side = 0; side < 2; ++side) {
            pairs[k].fds[side] = folderErrors[side] != 0 ? -folderErrors[side] : kNotDone;
            if (folderErrors[side] == 0) {
                queue_.openAt(directories[side], leafOf(*paths[k]), kFileOpenFlags,
                              &pairs[k].fds[side]);
            }
        }
    }
    auto closeAll = [&] {
        for (size_t k = 0; k < count; ++k) {
            for (int fd : pairs[k].fds) {
                if (fd >= 0 && queue_.ready()) {
                    queue_.close(fd);  // with the next opens
                } else if (fd >= 0) {
                    close(fd);
                }
            }
        }
    };
    if (!queue_.run()) {
        closeAll();
        for (size_t k = 0; k < count; ++k) {
            answers[k] = compare(*paths[k]);
        }
        return;
    }
    for (std::vector<char>& block : blocks_) {
        block.resize(kCompareBlock);
    }
    size_t used = 0;
    bool reading = false;
    for (size_t k = 0; k < count; ++k) {
        Pair& pair = pairs[k];
        pair.step = Step::answered;
        int errors[2] = {unusable(pair.fds[0], pair.info[0]), unusable(pair.fds[1], pair.info[1])};
        if (errors[0] != 0 || errors[1] != 0) {
            int side = errors[0] != 0 ? 0 : 1;
            answers[k] = {BytesCompared::failed, side, errors[side]};
            continue;
        }
        if (pair.info[0].st_size != pair.info[1].st_size) {
            answers[k] = {BytesCompared::different};
            continue;
        }
        // One byte more than the size, to see the end; files too large for
        // what is left of the blocks are read alone afterwards.
        uint64_t want = static_cast<uint64_t>(pair.info[0].st_size) + 1;
        if (want > kCompareBlock - used) {
            pair.step = Step::alone;
            continue;
        }
        pair.step = Step::queued;
        pair.at = used;
        for (int side = 0; side < 2; ++side) {
            pair.read[side] = kNotDone;
            queue_.readAt(pair.fds[side], blocks_[side].data() + used, static_cast<uint32_t>(want),
                          0, &pair.read[side]);
        }
        used += static_cast<size_t>(want);
        reading = true;
    }
    bool readsDone = !reading || queue_.run();
    for (size_t k = 0; k < count; ++k) {
        Pair& pair = pairs[k];
        if (pair.step != Step::queued) {
            continue;
        }
        uint64_t size = static_cast<uint64_t>(pair.info[0].st_size);
        int32_t n = pair.read[0];
        int32_t m = pair.read[1];
        if (!readsDone || n == kNotDone || m == kNotDone) {
            pair.step = Step::alone;
        } else if (n < 0 || m < 0) {
            int side = n < 0 ? 0 : 1;
            answers[k] = {BytesCompared::failed, side, -(side == 0 ? n : m)};
        } else if (n != m || std::memcmp(blocks_[0].data() + pair.at, blocks_[1].data() + pair.at,
                                         static_cast<size_t>(n)) != 0) {
            answers[k] = {BytesCompared::different};
        } else if (static_cast<uint64_t>(n) <= size) {
            answers[k] = {BytesCompared::identical};  // both ended there
        } else {
            pair.step = Step::alone;  // both grew alike: read on, from the start
        }
    }
    for (size_t k = 0; k < count; ++k) {
        const Pair& pair = pairs[k];
        if (pair.step == Step::alone) {
            answers[k] =
                compareOpen(pair.fds[0], pair.fds[1], static_cast<uint64_t>(pair.info[0].st_size));
        }
    }
    closeAll();
}

bool linkTarget(const std::string& path, std::string& target) {
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) {
            return false;
        }
        if (static_cast<size_t>(n) < buffer.size()) {
            target.assign(buffer.data(), static_cast<size_t>(n));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}
