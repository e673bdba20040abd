// Two directory trees side by side: listing everything below a directory
// without following symbolic links to directories, and comparing the bytes
// of two files found there without ever opening anything but regular files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/file_queue.h"
#include "platform/text/chars.h"

// What an entry of a tree is. A symbolic link is classed by what it leads
// to: to a file it stands for that file, to a directory it is listed as a
// link and never entered.
enum class EntryKind : uint8_t {
    missing,  // not in the tree (the other side of a pair only)
    file,     // a regular file, or a symbolic link to one
    directory,
    linkToDirectory,
    brokenLink,  // a symbolic link that leads nowhere (or to itself)
    fifo,
    characterDevice,
    blockDevice,
    socket,
    unreadable,  // a directory that could not be listed, or an entry that could not be examined
};

// One entry below the root: its path relative to the root in the system's
// bytes ("src/main.c"), what it is, and the error number that made it
// unreadable (0 otherwise).
struct TreeEntry {
    std::string path;
    EntryKind kind;
    int error;
};

// Orders relative paths as the tree is walked: component by component, each
// by its bytes, so that "a/b" comes before "a-b" and "a.c". Negative, 0 or
// positive.
int comparePaths(const std::string& a, const std::string& b);

// Lists every entry below `root` (a name of the build), directories
// included, in comparePaths order: a directory's entries follow it. Returns
// 0, or the error number for which the root itself cannot be listed.
int listTree(const Char* root, std::vector<TreeEntry>& entries);

// Whether the name is a directory now (following symbolic links).
bool isDirectory(const Char* name);

// The root joined with a relative path in the system's bytes, as a name of
// the build ("dir" + "a/b" = "dir/a/b").
std::basic_string<Char> pathBelow(const std::basic_string<Char>& root, const std::string& path);

// What comparing the bytes of two files found.
enum class BytesCompared : uint8_t {
    identical,
    different,
    failed,  // one could not be read, or is no regular file now: `error` and `side` say which
};
struct BytesAnswer {
    BytesCompared outcome;
    int side = 0;   // 0 left, 1 right
    int error = 0;  // the system's error number
};

// Compares the files of the same relative path under two roots, as one
// worker does for row after row: by size, then by their bytes, symbolic
// links to files followed. Anything that is not a regular file when opened
// (a FIFO put in a file's place meanwhile) is not read: it fails with
// EINVAL. A file that changes while it is read gives whatever the reads
// saw; the reads go on to the end of both files, so that a file that grew
// since its size was taken is not judged by its first bytes only.
//
// Small files are compared many pairs at a time: their opens, then their
// reads, then their closes are each handed to the system in one call
// (FileQueue), where a call each would cost eight crossings into the system
// for every pair. The directory the last paths were in stays open on both
// sides, so that the files of one directory are opened without looking up
// its path again.
class PairReader {
  public:
    // The roots in the system's bytes.
    PairReader(std::string leftRoot, std::string rightRoot);
    ~PairReader();
    PairReader(const PairReader&) = delete;
    PairReader& operator=(const PairReader&) = delete;

    BytesAnswer compare(const std::string& path);
    // Compares `count` pairs at once (at most kMostAtOnce): answers[k] for
    // *paths[k].
    static constexpr size_t kMostAtOnce = 32;
    void compareMany(const std::string* const* paths, size_t count, BytesAnswer* answers);

  private:
    // The descriptor of the directory of `path` on a side, opened when it
    // is not the one held; -1 with errno set when it cannot be opened.
    int directoryOf(int side, const std::string& folder);
    // The pairs of one folder, through the queue.
    void compareQueued(const std::string& folder, const std::string* const* paths, size_t count,
                       BytesAnswer* answers);
    // Two open regular files of the same size, read and compared to their
    // ends by the calling thread.
    BytesAnswer compareOpen(int left, int right, uint64_t size);

    std::string roots_[2];
    std::string folder_;  // the relative directory both descriptors are of
    int folders_[2] = {-1, -1};
    bool folderKnown_ = false;
    std::vector<char> blocks_[2];
    FileQueue queue_;
};

// Where a symbolic link leads, as written in it (system bytes); false when
// the name is no link or cannot be read.
bool linkTarget(const std::string& path, std::string& target);
