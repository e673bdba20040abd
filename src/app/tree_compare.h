// Two directory trees compared file by file: one row per path found under
// either tree, in the order of the walk, each with what comparing its pair
// came to. The rows are listed at once; their outcomes are filled in by
// worker threads in the background (sizes and bytes of every pair first,
// then the line test of the pairs whose bytes differ), so that the list can
// be shown and used while they work.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/compare_run.h"
#include "platform/system/threads.h"
#include "platform/system/tree.h"
#include "platform/text/chars.h"
#include "settings/settings_block.h"

// What comparing one row's pair came to.
enum class PairStatus : uint8_t {
    pending,      // not compared yet
    bytesDiffer,  // the bytes differ; the line test is still to come
    identical,    // the same bytes (or, for two symbolic links, the same target)
    similar,      // equal under the options in force, as batch mode says
    different,
    kindsDiffer,  // not the same kind of thing (a file and a directory, say)
    onlyLeft,
    onlyRight,
    special,     // FIFOs, devices or sockets on both sides: listed, never opened
    unreadable,  // `error` and `errorSide` say why
};

// Whether the status is final (pending and bytesDiffer are not).
inline bool statusKnown(PairStatus status) {
    return status != PairStatus::pending && status != PairStatus::bytesDiffer;
}

struct TreeRow {
    std::string path;  // relative to both roots, in the system's bytes
    EntryKind left = EntryKind::missing;
    EntryKind right = EntryKind::missing;
    // Set with the status by whoever found it; read only once the status is
    // read as unreadable.
    int error = 0;
    uint8_t errorSide = 0;  // 0 left, 1 right
};

// Where a root could not be listed.
struct RootTrouble {
    int side = -1;  // -1 none
    int error = 0;
};

class TreeComparison {
  public:
    TreeComparison() = default;
    ~TreeComparison() { stop(); }
    TreeComparison(const TreeComparison&) = delete;
    TreeComparison& operator=(const TreeComparison&) = delete;

    // Lists both trees and makes the rows; the rows whose outcome needs no
    // reading (one-sided, special, of different kinds, unreadable, links
    // compared by their targets) get it at once.
    RootTrouble list(const std::basic_string<Char>& leftRoot,
                     const std::basic_string<Char>& rightRoot);

    // Starts comparing the rows still pending in the background, on up to
    // `workers` threads, under the options of `settings` (a copy is kept).
    // With no thread to be had the work is done before it returns.
    void start(const SettingsBlock& settings, int workers);
    // Stops the workers (the row each is on is finished first).
    void stop();
    // Waits for every row to be compared.
    void finish();
    // The line test again under other options: the rows it answered go
    // back to it, and the workers start anew.
    void retestLines(const SettingsBlock& settings, int workers);

    size_t size() const { return rows_.size(); }
    const TreeRow& row(size_t index) const { return rows_[index]; }
    PairStatus status(size_t index) const {
        return static_cast<PairStatus>(statuses_[index].load(std::memory_order_acquire));
    }
    // Rows whose outcome is still to come.
    size_t remaining() const { return remaining_.load(std::memory_order_relaxed); }
    // A worker ran out of memory: the run ends for want of it.
    bool outOfMemory() const { return outOfMemory_.load(std::memory_order_relaxed); }

    const std::basic_string<Char>& root(int side) const { return roots_[side]; }

    // The exit code of the trees as known now: trouble when a row is
    // unreadable, different when one differs, is one-sided or is still to
    // be compared, else same.
    ExitCode outcome() const;

    // The workers' loop (public for the thread start only).
    void work();

  private:
    void setStatus(size_t index, PairStatus status);
    // The sizes and bytes of the pending rows of [first, end).
    void compareBytesOf(size_t first, size_t end, PairReader& reader);
    void testLinesOf(size_t index);
    // Claims the next rows of a stage for the calling worker: [first, end).
    bool claimed(std::atomic<size_t>& next, size_t& first, size_t& end);

    static constexpr size_t kRowsClaimed = PairReader::kMostAtOnce;

    std::basic_string<Char> roots_[2];
    std::string systemRoots_[2];  // the same in the system's bytes
    std::vector<TreeRow> rows_;
    std::unique_ptr<std::atomic<uint8_t>[]> statuses_;
    // The rows whose status came from the line test.
    std::vector<uint8_t> lineTested_;
    std::atomic<size_t> remaining_{0};
    std::atomic<size_t> nextBytes_{0};
    std::atomic<size_t> bytesDone_{0};
    std::atomic<size_t> nextLines_{0};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> outOfMemory_{false};
    SettingsBlock settings_ = startSettings();
    WorkerThreads threads_;
};

// A row's path on one side as the program shows it: the side's title (its
// name, or a --label) joined with the relative path.
std::basic_string<Char> shownPath(const std::basic_string<Char>& title, const std::string& path);
