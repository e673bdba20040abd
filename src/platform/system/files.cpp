#include "platform/system/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/system/file_descriptor.h"
#include "platform/system/signal_cleanup.h"
#include "platform/system/threads.h"
#include "platform/text/char_unicode.h"
#include "platform/text/codepages.h"

namespace {

// Reads until `size` bytes are in or the file ends (or on an error); returns
// the count read. From the file's position, or with an `offset` of 0 or more
// from there, leaving the position alone.
size_t readFully(int fd, uint8_t* into, size_t size, int64_t offset = -1) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = offset < 0 ? read(fd, into + done, size - done)
                               : pread(fd, into + done, size - done,
                                       static_cast<off_t>(offset + static_cast<int64_t>(done)));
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

// The largest file loadWholeFile takes; tests lower it.
uint64_t loadLimit = kMaximumFileSize;

// A stream (or a file that grew past its size) is read into pieces of
// growing size, never into one table that doubles: doubling holds the old
// and the new table together, twice the file for a moment.
constexpr size_t kFirstPiece = 64 * 1024;
constexpr size_t kLargestPiece = size_t{64} << 20;
// Pieces are copied into the final table in steps of this many bytes, each
// step given back to the system right after it is copied, so the copy holds
// little more than the file once.
constexpr size_t kCopyStep = size_t{2} << 20;

// With a watcher, a read asks for at most this many bytes, so that the
// watcher finds them in the processor's second-level cache.
constexpr size_t kWatchedRead = size_t{256} << 10;

struct Piece {
    Table<uint8_t> data;
    size_t used = 0;
};

// Copies the pieces in order into `into`, freeing each as it goes.
void gatherPieces(Piece* pieces, size_t count, uint8_t* into) {
    for (size_t k = 0; k < count; ++k) {
        const uint8_t* from = pieces[k].data.get();
        for (size_t at = 0; at < pieces[k].used; at += kCopyStep) {
            size_t step = std::min(kCopyStep, pieces[k].used - at);
            std::memcpy(into, from + at, step);
            into += step;
            releasePages(from + at, from + at + step);
        }
        pieces[k].data.reset();
    }
}

// Reads to the end of the input, the first `firstSize` bytes into one piece
// (the size a regular file reports, plus one to see its end). No read asks
// for more than loadLimit + 1 bytes in all: having that many means the input
// is too large. Returns 0 or the reason it failed.
int loadStream(int fd, Table<uint8_t>& buffer, uint32_t& size, size_t firstSize,
               LoadWatcher* watcher) {
    const uint64_t most = loadLimit + 1;
    // Pieces double from kFirstPiece up to kLargestPiece: 4 GiB take fewer
    // than 100.
    std::vector<Piece> pieces;
    uint64_t total = 0;
    size_t pieceSize = std::min<uint64_t>(firstSize, most);
    for (;;) {
        Piece piece;
        piece.data.reset(static_cast<uint8_t*>(allocateTable(pieceSize)));
        if (!piece.data) {
            return ENOMEM;
        }
        while (piece.used < pieceSize) {
            size_t room = pieceSize - piece.used;
            uint8_t* into = piece.data.get() + piece.used;
            ssize_t n = read(fd, into, watcher != nullptr ? std::min(room, kWatchedRead) : room);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                return errno;
            }
            if (n == 0) {
                break;
            }
            if (watcher != nullptr) {
                watcher->bytesRead(into, static_cast<size_t>(n));
            }
            piece.used += static_cast<size_t>(n);
        }
        total += piece.used;
        bool ended = piece.used < pieceSize;
        if (piece.used > 0 || pieces.empty()) {
            pieces.push_back(std::move(piece));
        }
        if (total >= most) {
            return EFBIG;
        }
        if (ended) {
            break;
        }
        size_t next = std::max(kFirstPiece, std::min(pieceSize * 2, kLargestPiece));
        pieceSize = static_cast<size_t>(std::min<uint64_t>(next, most - total));
    }
    if (pieces.size() == 1) {
        buffer = std::move(pieces[0].data);
    } else {
        Table<uint8_t> whole(static_cast<uint8_t*>(allocateTable(static_cast<size_t>(total))));
        if (!whole) {
            return ENOMEM;
        }
        gatherPieces(pieces.data(), pieces.size(), whole.get());
        buffer = std::move(whole);
    }
    size = static_cast<uint32_t>(total);
    return 0;
}

}  // namespace

// kez turns names into UTF-8 and back (a byte that is not UTF-8 survives the
// round trip), kez8 takes the bytes as they are.
std::string systemName(const Char* name) {
#ifdef KEZ_NARROW
    return std::string(name);
#else
    return nameToBytes(name, textLength(name));
#endif
}

std::basic_string<Char> nameOfSystemBytes(const char* bytes, size_t count) {
#ifdef KEZ_NARROW
    return std::string(bytes, count);
#else
    return bytesToName(bytes, count);
#endif
}

std::string shownName(const Char* name) {
    std::u16string units = nameUnits(name, textLength(name));
    return printableName(units.data(), units.size());
}

bool isStandardInputName(const Char* name) {
    return name[0] == '-' && name[1] == 0;
}

bool isTerminalName(const Char* name) {
    if (isStandardInputName(name)) {
        return isatty(STDIN_FILENO) != 0;
    }
    struct stat info;
    std::string path = systemName(name);
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) {
        return false;
    }
    FileDescriptor device(open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    return device.get() >= 0 && isatty(device.get()) != 0;
}

void setLoadLimit(uint64_t bytes) {
    loadLimit = bytes;
}

int loadWholeFile(const Char* name, Table<uint8_t>& buffer, uint32_t& size, FileKinds kinds,
                  LoadWatcher* watcher) {
    std::string path = systemName(name);
    if (path.empty()) {
        return ENOENT;
    }
    bool regularOnly = kinds == FileKinds::regularOnly;
    if (regularOnly && isStandardInputName(name)) {
        return EINVAL;
    }
    // Standard input is read through a copy of its descriptor, which the
    // load closes as it would a file of its own. Where only a regular file
    // will do, the open must not wait for a FIFO's writer: it does not wait
    // with O_NONBLOCK, and what it opened is known before anything is read.
    int flags = O_RDONLY | O_NOCTTY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0);
    FileDescriptor file(isStandardInputName(name) ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                                                  : open(path.c_str(), flags));
    if (file.get() < 0) {
        return errno;
    }
    struct stat info;
    if (fstat(file.get(), &info) != 0) {
        return errno;
    }
    if (S_ISDIR(info.st_mode)) {
        return EISDIR;
    }
    if (regularOnly && !S_ISREG(info.st_mode)) {
        return EINVAL;
    }
    // Reading a regular file never waits anyway; the flag goes so that a
    // file system that heeds it cannot end a read early. O_NONBLOCK is the
    // only flag set that F_SETFL changes.
    if (regularOnly && fcntl(file.get(), F_SETFL, 0) != 0) {
        return errno;
    }
    if (!S_ISREG(info.st_mode)) {
        return loadStream(file.get(), buffer, size, kFirstPiece, watcher);
    }
    if (static_cast<uint64_t>(info.st_size) > loadLimit) {
        return EFBIG;
    }
    // The size is only a hint: files of the proc and sys file systems report
    // 0 and have contents, and a file may grow or shrink while it is read.
    // One byte more than the size finds the end without growing the table.
    posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return loadStream(file.get(), buffer, size, static_cast<size_t>(info.st_size) + 1, watcher);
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
    if (isStandardInputName(name)) {
        return false;
    }
    struct stat info;
    return stat(systemName(name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

namespace {

constexpr size_t kCompareBlock = 64 * 1024;

// What one half of the comparison reads into: a block of each file.
struct CompareBlocks {
    uint8_t first[kCompareBlock];
    uint8_t second[kCompareBlock];
};

// Compares bytes [from, to) of the two files, a block at a time: 1 the same,
// 0 different (or another range was found different), -1 when a file ended
// early (it changed meanwhile) or could not be read.
int compareRange(int a, int b, uint64_t from, uint64_t to, CompareBlocks& blocks,
                 std::atomic<bool>& differs) {
    for (uint64_t at = from; at < to; at += kCompareBlock) {
        if (differs.load(std::memory_order_relaxed)) {
            return 0;
        }
        size_t want = to - at < kCompareBlock ? static_cast<size_t>(to - at) : kCompareBlock;
        if (readFully(a, blocks.first, want, static_cast<int64_t>(at)) != want ||
            readFully(b, blocks.second, want, static_cast<int64_t>(at)) != want) {
            return -1;
        }
        if (std::memcmp(blocks.first, blocks.second, want) != 0) {
            differs.store(true, std::memory_order_relaxed);
            return 0;
        }
    }
    return 1;
}

}  // namespace

FileContents compareFileContents(const Char* first, const Char* second) {
    if (isStandardInputName(first) || isStandardInputName(second)) {
        return FileContents::unknown;
    }
    FileDescriptor a(openRegularFile(systemName(first)));
    FileDescriptor b(openRegularFile(systemName(second)));
    struct stat infoA;
    struct stat infoB;
    if (a.get() < 0 || b.get() < 0 || fstat(a.get(), &infoA) != 0 || fstat(b.get(), &infoB) != 0 ||
        !S_ISREG(infoA.st_mode) || !S_ISREG(infoB.st_mode)) {
        return FileContents::unknown;
    }
    // Files too large to load give the load error whatever their partner.
    uint64_t sizeA = static_cast<uint64_t>(infoA.st_size);
    uint64_t sizeB = static_cast<uint64_t>(infoB.st_size);
    if (sizeA > kMaximumFileSize || sizeB > kMaximumFileSize) {
        return FileContents::unknown;
    }
    if (sizeA != sizeB) {
        return FileContents::different;
    }
    posix_fadvise(a.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    posix_fadvise(b.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    // Copying the bytes out of the system's cache is most of the work: the
    // first halves of the two files are compared on one thread, the second
    // halves on another. The first difference found stops both. Each half
    // reads into blocks of its own, owned by this call. Without the memory
    // for them the files are loaded, and the load meets the shortage. The
    // blocks start on a page: the system copies its cached file pages into
    // a block that starts a few bytes past a page boundary (as the memory
    // of an ordinary allocation of this size does) several times slower.
    Table<CompareBlocks> blocks(
        static_cast<CompareBlocks*>(allocatePageAligned(2 * sizeof(CompareBlocks))));
    if (!blocks) {
        return FileContents::unknown;
    }
    const uint64_t half = sizeA / 2;
    const uint64_t bounds[3] = {0, half, sizeA};
    int answers[2] = {1, 1};
    std::atomic<bool> differs{false};
    auto compareHalf = [&](int side) {
        answers[side] =
            compareRange(a.get(), b.get(), bounds[side], bounds[side + 1], blocks[side], differs);
    };
    forBothFiles(compareHalf, sizeA >= 2 * kCompareBlock);
    if (answers[0] != 1 || answers[1] != 1) {
        return answers[0] == -1 || answers[1] == -1 ? FileContents::unknown
                                                    : FileContents::different;
    }
    // A file that grew meanwhile: load it.
    uint8_t after;
    return pread(a.get(), &after, 1, static_cast<off_t>(sizeA)) == 0 &&
                   pread(b.get(), &after, 1, static_cast<off_t>(sizeA)) == 0
               ? FileContents::identical
               : FileContents::unknown;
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

namespace {

// The directory part of a path, ending with '/'; empty for a bare name.
std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The path a chain of symbolic links ends in (which need not exist); empty
// when the links loop.
std::string followLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        std::string target(4096, '\0');
        ssize_t n;
        while ((n = readlink(path.c_str(), target.data(), target.size())) >= 0 &&
               static_cast<size_t>(n) == target.size()) {
            target.resize(target.size() * 2);
        }
        if (n <= 0) {
            return std::string();
        }
        target.resize(static_cast<size_t>(n));
        path = target[0] == '/' ? target : directoryOf(path) + target;
    }
    return std::string();
}

// Write permission as the user sees it; root is held to the permission bits,
// so a file or directory made read-only stays untouched by root as well.
bool userMayWrite(const std::string& path, const struct stat& info) {
    return (info.st_mode & 0222) != 0 && access(path.c_str(), W_OK) == 0;
}

bool directoryPathWritable(const std::string& directory) {
    std::string path = directory.empty() ? std::string(".") : directory;
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && userMayWrite(path, info);
}

// A new file next to `path` that no other run uses, created with `mode`
// (which the umask limits); -1 when none can be made.
int createTemporaryBeside(const std::string& path, mode_t mode, std::string& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + ".new" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Whether `name` is the name of a temporary file beside `base` (as
// createTemporaryBeside makes them: BASE.newPID-N) of a process that no
// longer runs.
bool staleTemporaryName(const std::string& name, const std::string& base) {
    std::string prefix = base + ".new";
    if (name.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const char* p = name.c_str() + prefix.size();
    char* end = nullptr;
    errno = 0;
    long pid = digit(*p) ? std::strtol(p, &end, 10) : 0;
    if (pid <= 0 || errno != 0 || *end != '-' || pid == getpid() || !digit(end[1])) {
        return false;
    }
    for (const char* attempt = end + 1; *attempt != 0; ++attempt) {
        if (!digit(*attempt)) {
            return false;
        }
    }
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes the temporary files a run left beside `path` when a signal it
// could not catch (SIGKILL) ended it during a save: regular files of this
// user, named as createTemporaryBeside names them, of processes that are
// gone.
void removeStaleTemporaries(const std::string& path) {
    std::string directory = directoryOf(path);
    std::string base = path.substr(directory.size());
    std::unique_ptr<DIR, int (*)(DIR*)> entries(
        opendir(directory.empty() ? "." : directory.c_str()), closedir);
    if (!entries) {
        return;
    }
    while (const struct dirent* entry = readdir(entries.get())) {
        std::string name = entry->d_name;
        struct stat info;
        std::string full = directory + name;
        if (staleTemporaryName(name, base) && lstat(full.c_str(), &info) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == geteuid()) {
            unlink(full.c_str());
        }
    }
}

bool writeAll(int fd, const uint8_t* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool trustedOwner(uid_t owner) {
    return owner == 0 || owner == geteuid();
}

// The components of a path, the first one last (so that back() is the next
// one to walk), without empty ones and ".".
void pushComponents(const std::string& path, std::vector<std::string>& pending) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        size_t end = slash == std::string::npos ? path.size() : slash;
        std::string part = path.substr(start, end - start);
        if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
}

std::string parentOf(const std::string& directory) {
    size_t slash = directory.rfind('/');
    return slash == std::string::npos ? std::string() : directory.substr(0, slash);
}

// What is wrong with a directory on the way to a settings file; null when
// nothing is.
const char* directoryProblem(const struct stat& info) {
    if (!trustedOwner(info.st_uid)) {
        return "is owned by another user";
    }
    if ((info.st_mode & S_IWOTH) != 0 && (info.st_mode & S_ISVTX) == 0) {
        return "is writable by every user";
    }
    return nullptr;
}

// Walks the path from the root a component at a time, following symbolic
// links as the system would, so that every directory and link the system
// would pass through is looked at. `at` is "" for the root.
const char* placeProblemOf(const std::string& path, std::string& at) {
    at.assign(1, '/');  // not = "/": GCC 12 -O2 warns of an overlap there (-Wrestrict)
    struct stat info;
    if (path.empty() || path[0] != '/') {
        at = path;
        return "is not an absolute path";
    }
    if (lstat("/", &info) != 0) {
        return "cannot be read";
    }
    if (const char* problem = directoryProblem(info)) {
        return problem;
    }
    std::vector<std::string> pending;
    pushComponents(path, pending);
    std::string current;  // the directory reached so far, "" for the root
    for (int links = 0; !pending.empty();) {
        std::string part = pending.back();
        pending.pop_back();
        if (part == "..") {
            current = parentOf(current);
            continue;
        }
        at = current + "/" + part;
        if (lstat(at.c_str(), &info) != 0) {
            return nullptr;  // what is missing would be made in `current`
        }
        if (S_ISLNK(info.st_mode)) {
            if (!trustedOwner(info.st_uid)) {
                return "is a symbolic link of another user";
            }
            std::string target(4096, '\0');
            ssize_t n = readlink(at.c_str(), target.data(), target.size());
            if (++links > 40 || n <= 0 || static_cast<size_t>(n) >= target.size()) {
                return "leads through too many symbolic links";
            }
            target.resize(static_cast<size_t>(n));
            if (target[0] == '/') {
                current.clear();
            }
            pushComponents(target, pending);
            continue;
        }
        if (pending.empty() || !S_ISDIR(info.st_mode)) {
            return nullptr;  // the file itself, or nothing can lie below it
        }
        if (const char* problem = directoryProblem(info)) {
            return problem;
        }
        current = at;
    }
    return nullptr;
}

}  // namespace

PlaceProblem unsafePlace(const Char* name) {
    std::string at;
    const char* reason = placeProblemOf(systemName(name), at);
    PlaceProblem problem;
    if (reason != nullptr) {
        problem.at = nameOfSystemBytes(at.data(), at.size());
        problem.reason = reason;
    }
    return problem;
}

bool pathExists(const Char* name) {
    struct stat info;
    return lstat(systemName(name).c_str(), &info) == 0;
}

bool fileWritable(const Char* name) {
    std::string path = followLinks(systemName(name));
    if (path.empty() || !directoryPathWritable(directoryOf(path))) {
        return false;
    }
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        return errno == ENOENT;
    }
    return S_ISREG(info.st_mode) && userMayWrite(path, info);
}

bool directoryWritable(const Char* directory) {
    return directoryPathWritable(systemName(directory));
}

bool makeDirectories(const Char* directory) {
    std::string path = systemName(directory);
    while (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    struct stat info;
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string step = path.substr(0, slash);
        // A directory made read-only gets nothing new, also from root.
        if (stat(step.c_str(), &info) != 0 &&
            (!directoryPathWritable(directoryOf(step)) || mkdir(step.c_str(), 0700) != 0)) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool replaceFile(const Char* name, const void* data, size_t size) {
    std::string path = followLinks(systemName(name));
    if (path.empty() || !directoryPathWritable(directoryOf(path))) {
        return false;
    }
    struct stat info;
    bool exists = stat(path.c_str(), &info) == 0;
    if (exists && (!S_ISREG(info.st_mode) || !userMayWrite(path, info))) {
        return false;
    }
    removeStaleTemporaries(path);
    std::string temporary;
    int fd = createTemporaryBeside(path, exists ? (info.st_mode & 07777) : 0666, temporary);
    if (fd < 0) {
        return false;
    }
    // A signal that ends the run before the rename takes the file with it.
    setFileRemovedOnSignal(temporary.c_str());
    bool ok = writeAll(fd, static_cast<const uint8_t*>(data), size);
    if (exists) {
        // The replacement keeps what the old file had: its permissions and,
        // where the user may give them, its owner and group.
        if (fchown(fd, info.st_uid, info.st_gid) != 0) {
            // Not the user's to give: the replacement is the user's own.
        }
        fchmod(fd, info.st_mode & 07777);
    }
    ok = ok && fsync(fd) == 0;
    if (close(fd) != 0) {
        ok = false;
    }
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        clearFileRemovedOnSignal();
        return false;
    }
    clearFileRemovedOnSignal();
    return true;
}

bool deleteFile(const Char* name) {
    std::string path = followLinks(systemName(name));
    struct stat info;
    if (path.empty() || lstat(path.c_str(), &info) != 0 || !userMayWrite(path, info) ||
        !directoryPathWritable(directoryOf(path))) {
        return false;
    }
    return unlink(path.c_str()) == 0;
}
