/*
 * Finds the entries of one directory whose converted names match a pattern with "?" wildcards, and
 * fills a DirectoryEntry for each with attributes, times and size from statx. Times are counted in
 * 100-nanosecond units from 1601. Matching runs on the build's characters, while statx and the
 * final sort use the raw bytes that readdir returned.
 */
#include "platform/system/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/system/files.h"
#include "platform/text/utf16.h"

namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDifference = 11644473600;

uint64_t fileTime(const struct statx_timestamp& stamp) {
    // Moves the count to the 1601 epoch; a time before 1601 gives 0. For example, tv_sec 0 and
    // tv_nsec 500 give 116444736000000005.
    int64_t seconds = stamp.tv_sec + kEpochDifference;
    if (seconds < 0) {
        return 0;
    }
    return static_cast<uint64_t>(seconds) * 10000000u + stamp.tv_nsec / 100u;
}

// Units of the character that starts at name[n].
size_t characterLength(const Char* name, size_t nameLength, size_t n) {
    // In kez8 every byte is a character of its own.
    bool pair =
        kWideBuild && isHighSurrogate(name[n]) && n + 1 < nameLength && isLowSurrogate(name[n + 1]);
    // A valid pair counts as 2 units, so one "?" steps over a whole code point; an unpaired
    // surrogate counts as 1.
    return pair ? 2 : 1;
}

std::basic_string<Char> entryName(const char* bytes) {
    return nameOfSystemBytes(bytes, std::strlen(bytes));
}

// Attributes, times and size of one entry; a symbolic link tells of its
// target, a dangling one of itself.
void describeEntry(int directory, const char* name, DirectoryEntry& entry) {
    entry.attributes = kAttributeNormal;
    entry.creationTime = entry.lastAccessTime = entry.lastWriteTime = 0;
    entry.size = 0;
    struct statx info;
    unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    // statx first follows a symbolic link. If that fails, as for a dangling link, it retries on
    // the link itself. AT_NO_AUTOMOUNT avoids mounting a file system merely to look.
    if (statx(directory, name, AT_NO_AUTOMOUNT, mask, &info) != 0 &&
        statx(directory, name, AT_NO_AUTOMOUNT | AT_SYMLINK_NOFOLLOW, mask, &info) != 0) {
        // When both calls fail, the entry keeps Normal, zero times and zero size.
        return;
    }
    uint32_t attributes = 0;
    if (S_ISDIR(info.stx_mode)) {
        attributes |= kAttributeDirectory;
    }
    // Read-only is judged by the owner's write bit alone.
    if ((info.stx_mode & S_IWUSR) == 0) {
        attributes |= kAttributeReadOnly;
    }
    // Normal appears only when no other bit is set: a writable file gives 0x80, a read-only
    // directory 0x11.
    entry.attributes = attributes == 0 ? kAttributeNormal : attributes;
    // Some file systems do not report a birth time; creationTime then stays 0.
    if ((info.stx_mask & STATX_BTIME) != 0) {
        entry.creationTime = fileTime(info.stx_btime);
    }
    entry.lastAccessTime = fileTime(info.stx_atime);
    entry.lastWriteTime = fileTime(info.stx_mtime);
    entry.size = info.stx_size;
}

}  // namespace

bool matchesPattern(const Char* name, size_t nameLength, const Char* pattern,
                    size_t patternLength) {
    size_t n = 0;
    for (size_t p = 0; p < patternLength; ++p) {
        // The pattern must use up the name exactly, so "a?c" matches "abc" but neither "ab" nor
        // "abcd".
        if (n == nameLength) {
            return false;
        }
        if (pattern[p] == '?') {
            n += characterLength(name, nameLength, n);
        } else if (pattern[p] == name[n]) {
            ++n;
        } else {
            return false;
        }
    }
    return n == nameLength;
}

bool searchDirectory(const Char* pattern, std::vector<DirectoryEntry>& matches) {
    matches.clear();
    std::basic_string<Char> whole(pattern);
    size_t slash = whole.rfind('/');
    // A name with no '/' is refused, so a bare relative name never searches the current directory.
    if (slash == std::basic_string<Char>::npos) {
        return false;
    }
    std::basic_string<Char> directoryPart = whole.substr(0, slash + 1);
    if (directoryPart.find('?') != std::basic_string<Char>::npos) {
        return false;
    }
    const Char* leaf = pattern + slash + 1;
    size_t leafLength = whole.size() - slash - 1;

    // The directory part is opened in system bytes, trailing '/' included.
    DIR* directory = opendir(systemName(directoryPart.c_str()).c_str());
    if (directory == nullptr) {
        return false;
    }
    std::vector<std::pair<std::string, DirectoryEntry>> found;
    while (struct dirent* item = readdir(directory)) {
        DirectoryEntry entry;
        // "." and ".." are read like any entry and are kept only if the pattern matches them.
        entry.name = entryName(item->d_name);
        if (!matchesPattern(entry.name.data(), entry.name.size(), leaf, leafLength)) {
            continue;
        }
        describeEntry(dirfd(directory), item->d_name, entry);
        found.emplace_back(std::string(item->d_name), std::move(entry));
    }
    closedir(directory);

    // readdir's order depends on the file system; a sorted list makes the
    // choice among several acceptable files the same everywhere.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // Entries are moved out in sorted order, so matches follows the byte order of the stored
    // names.
    for (auto& item : found) {
        matches.push_back(std::move(item.second));
    }
    return !matches.empty();
}
