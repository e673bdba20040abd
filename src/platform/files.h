// File access for the rest of the program. Names are zero-terminated strings
// of the build's character type; kez turns them into the system's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/chars.h"
#include "platform/memory.h"

// The system's bytes for a name of the build.
std::string systemName(const Char* name);

// Reads a whole file into one new buffer. A regular file is read to the size
// it had when opened (a file that shrinks meanwhile keeps what was read); a
// pipe or device is read to its end. Fails for directories, unreadable files,
// files of 4 GiB or more and when the buffer cannot be had.
bool loadWholeFile(const Char* name, Table<uint8_t>& buffer, uint32_t& size);

// Whether two regular files hold the same bytes, compared in small blocks
// without loading them: 1 identical, 0 different, -1 when it cannot be told
// this way (not both regular files, or one cannot be opened or read).
int compareFileContents(const Char* first, const Char* second);

// True when the name is a regular file now (not a pipe, device or
// directory): reading it can never block. Looks at the name only.
bool isRegularFile(const Char* name);

// True when the name can be opened for reading as an existing file that is
// not a directory. Never consumes from or blocks on a pipe.
bool canOpenAsFile(const Char* name);

// Reads up to `capacity` bytes from the start of a file; -1 when it cannot be
// opened.
long readFilePrefix(const Char* name, void* destination, size_t capacity);

// Replaces the file with the given bytes through a temporary file in the same
// directory renamed over it, so a crash never leaves a half-written file.
bool replaceFile(const Char* name, const void* data, size_t size);

// Deletes the file; a missing file is not an error worth reporting.
bool deleteFile(const Char* name);
