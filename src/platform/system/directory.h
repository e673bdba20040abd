// The directory search by pattern that name recovery relies on: the entries
// of one directory whose names match the last component of a name, "?"
// standing for any one character.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/chars.h"

// Attribute bits of a directory entry, with the values the program's design
// gave them; only these three are ever set.
inline constexpr uint32_t kAttributeReadOnly = 0x01;
inline constexpr uint32_t kAttributeDirectory = 0x10;
inline constexpr uint32_t kAttributeNormal = 0x80;

struct DirectoryEntry {
    // The name as the file system stores it: in kez its UTF-8 converted to
    // UTF-16 (a byte that is not UTF-8 as U+DC00 + byte), in kez8 the bytes.
    std::basic_string<Char> name;
    uint32_t attributes;
    // 100-nanosecond units since 1601-01-01; 0 when the system does not know.
    uint64_t creationTime;
    uint64_t lastAccessTime;
    uint64_t lastWriteTime;
    uint64_t size;
};

// True when `name` matches `pattern` whole, each "?" of the pattern standing
// for one character of the name: in kez one code point (a surrogate pair is
// one character, so is a unit that stands for a byte), in kez8 one byte.
// Every other character matches only itself; case counts.
bool matchesPattern(const Char* name, size_t nameLength, const Char* pattern, size_t patternLength);

// Lists the entries of the directory named by `pattern` up to its last '/'
// whose names match the rest of `pattern`, sorted by their stored bytes, into
// `matches`. False when nothing matches, when the pattern has no '/', when its
// directory part holds a "?" (directories are never searched by pattern) or
// when the directory cannot be read.
bool searchDirectory(const Char* pattern, std::vector<DirectoryEntry>& matches);
