#include "platform/system/tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// Reads up to `capacity` bytes, less only at the end of the file; -1 on an
// error.
ssize_t readBlock(int fd, char* buffer, size_t capacity) {
    size_t have = 0;
    while (have < capacity) {
        ssize_t n = read(fd, buffer + have, capacity - have);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            break;
        }
        have += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(have);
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
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const char* leaf = path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
    int fds[2] = {-1, -1};
    struct stat info[2];
    for (int side = 0; side < 2; ++side) {
        int directory = directoryOf(side, folder);
        int error = directory < 0 ? errno : 0;
        if (error == 0) {
            fds[side] = openat(directory, leaf, O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
            error = fds[side] < 0 ? errno : 0;
        }
        if (error == 0 && fstat(fds[side], &info[side]) != 0) {
            error = errno;
        }
        if (error == 0 && !S_ISREG(info[side].st_mode)) {
            error = EINVAL;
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
    // The bytes the sizes promise are compared; a file that shrinks
    // meanwhile ends early and differs unless both end alike.
    uint64_t left = static_cast<uint64_t>(info[0].st_size);
    for (std::vector<char>& block : blocks_) {
        block.resize(kCompareBlock);
    }
    while (left > 0) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(left, kCompareBlock));
        ssize_t n = readBlock(a.get(), blocks_[0].data(), want);
        if (n < 0) {
            return {BytesCompared::failed, 0, errno};
        }
        ssize_t m = readBlock(b.get(), blocks_[1].data(), want);
        if (m < 0) {
            return {BytesCompared::failed, 1, errno};
        }
        if (n != m || std::memcmp(blocks_[0].data(), blocks_[1].data(), n) != 0) {
            return {BytesCompared::different};
        }
        if (static_cast<size_t>(n) < want) {
            break;  // both shrank alike
        }
        left -= want;
    }
    return {BytesCompared::identical};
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
