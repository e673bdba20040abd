// File access for the rest of the program. Names are zero-terminated strings
// of the build's character type; kez turns them into the system's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/system/memory.h"
#include "platform/text/chars.h"

// The system's bytes for a name of the build.
std::string systemName(const Char* name);
// The name of the build that the system's bytes stand for: the reverse of
// systemName.
std::basic_string<Char> nameOfSystemBytes(const char* bytes, size_t count);
// A name (or a label, an option) as a sentence of the program shows it:
// UTF-8 with its control characters replaced (printableName).
std::string shownName(const Char* name);

// Largest file that can be loaded: sizes are 32-bit byte counts.
inline constexpr uint64_t kMaximumFileSize = 0xFFFFFFFFull;

// What a load takes: anything that can be read (the names the user gave,
// which may be pipes), or regular files only (a name found in a directory
// as a file, which something that reading could wait on may have replaced
// since).
enum class FileKinds : uint8_t { any, regularOnly };

// Reads a whole file into one new buffer. A regular file is read to its end
// (a file that shrinks meanwhile keeps what was read); so is a pipe or device
// unless `kinds` asks for a regular file, when anything else is refused with
// EINVAL without a byte read or a moment waited for (the open itself does
// not wait on a FIFO).
// Returns 0, or the system's error number of the reason it failed: the
// open's own, EISDIR for a directory, EFBIG for more than kMaximumFileSize
// bytes, ENOMEM when the buffer cannot be had.
// The name "-" is standard input, read from where it stands to its end.
//
// A `watcher` sees every byte as it is read, in order, each once, while the
// bytes are still in the processor's caches: work that reads them all then
// costs no pass of its own over the whole file in memory.
class LoadWatcher {
  public:
    virtual ~LoadWatcher() = default;
    virtual void bytesRead(const uint8_t* bytes, size_t count) = 0;
};
int loadWholeFile(const Char* name, Table<uint8_t>& buffer, uint32_t& size,
                  FileKinds kinds = FileKinds::any, LoadWatcher* watcher = nullptr);

// Whether the name is "-", which names standard input, not a file.
bool isStandardInputName(const Char* name);

// Whether the name is a terminal: "-" while standard input is one, or a
// terminal device such as /dev/tty. Opens nothing that could block.
bool isTerminalName(const Char* name);

// Tests: the largest file loadWholeFile takes (kMaximumFileSize unless
// changed), so that the stop at the limit shows on small inputs.
void setLoadLimit(uint64_t bytes);

// What comparing two files without loading them found.
enum class FileContents {
    different,
    identical,
    // It cannot be told this way: not both regular files, one cannot be
    // opened or read, one is too large to load, one changed size meanwhile,
    // or the memory to read them into cannot be had.
    unknown,
};

// Whether two regular files hold the same bytes, compared in small blocks
// without loading them (the halves of large files on a thread each).
FileContents compareFileContents(const Char* first, const Char* second);

// True when the name is a regular file now (not a pipe, device or
// directory): reading it can never block. Looks at the name only.
bool isRegularFile(const Char* name);

// True when the name can be opened for reading as an existing file that is
// not a directory. Never consumes from or blocks on a pipe.
bool canOpenAsFile(const Char* name);

// Reads up to `capacity` bytes from the start of a file; -1 when it cannot be
// opened.
long readFilePrefix(const Char* name, void* destination, size_t capacity);

// Whether something of that name exists (a symbolic link, even one that
// leads nowhere, counts).
bool pathExists(const Char* name);

// Whether the user may replace the file a name leads to (following symbolic
// links): it is a regular file the user may write, or missing behind a link,
// and its directory takes the temporary file a replacement needs. A file
// without any write permission bit counts as read-only also for root.
bool fileWritable(const Char* name);

// Whether the user may create files in the directory. A directory without any
// write permission bit counts as read-only also for root.
bool directoryWritable(const Char* directory);

// Why a name is no safe place for the program's own files (its settings),
// which it reads and writes also for root and under another user's home: a
// directory on the way, or on the way to where a symbolic link leads, that
// is owned by a user other than the effective one and root, or that every
// user may write (unless sticky, as /tmp is); or a symbolic link on the way
// owned by such a user. `at` names the directory or link at fault and is
// empty when the place is safe. Parts that do not exist yet are safe: they
// would be made inside a safe directory.
struct PlaceProblem {
    std::basic_string<Char> at;
    const char* reason = "";
};
PlaceProblem unsafePlace(const Char* name);

// Creates the directory and any missing parent, for the user alone (0700),
// never inside a directory without write permission bits; true when it exists
// afterwards.
bool makeDirectories(const Char* directory);

// Replaces the file with the given bytes through a temporary file in the same
// directory renamed over it, so a crash never leaves a half-written file. A
// symbolic link is followed and the file it leads to replaced, keeping its
// permissions. A file the user may not write (also one without any write
// permission bit when the user is root), or one in a directory where the
// temporary file cannot be made, is left as it is: false.
bool replaceFile(const Char* name, const void* data, size_t size);

// Deletes the file a name leads to (following symbolic links, which stay);
// a file the user may not write is left. A missing file is not an error worth
// reporting.
bool deleteFile(const Char* name);
