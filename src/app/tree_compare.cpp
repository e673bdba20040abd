/*
 * Builds the rows of a comparison of two directory trees and fills in each row's status, partly at
 * once and partly from worker threads. list walks both trees together, merges the two entry lists
 * by path into rows and settles every row whose outcome needs no file contents; two regular files
 * are left pending. start then runs work on the worker threads, or on the calling thread when none
 * start. Workers claim blocks of rows through shared atomic counters: first the bytes of every
 * pending pair, then, once all blocks' bytes are done, the line test of the rows whose bytes
 * differ. Statuses sit in an atomic array that other threads read, remaining_ counts rows not yet
 * final, and stopping_ ends both stages early.
 */
#include "app/tree_compare.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "platform/system/files.h"
#include "platform/system/system.h"
#include "platform/system/threads.h"

namespace {

bool isSpecial(EntryKind kind) {
    return kind == EntryKind::fifo || kind == EntryKind::characterDevice ||
           kind == EntryKind::blockDevice || kind == EntryKind::socket;
}

bool isLink(EntryKind kind) {
    return kind == EntryKind::linkToDirectory || kind == EntryKind::brokenLink;
}

bool isDirectoryKind(EntryKind kind) {
    return kind == EntryKind::directory;
}

// A directory on one side has its entries listed as rows of their own; it
// gets no row unless the other side holds something else of its name.
bool rowWanted(EntryKind left, EntryKind right) {
    // A directory on both sides, or facing nothing, yields no row because its entries get rows of
    // their own; a directory facing a file or a link yields one, which becomes kindsDiffer.
    bool leftFolder = isDirectoryKind(left) || left == EntryKind::missing;
    bool rightFolder = isDirectoryKind(right) || right == EntryKind::missing;
    return !(leftFolder && rightFolder);
}

std::string joinSystem(const std::string& root, const std::string& path) {
    // An empty root, as list leaves the system root, or one ending in '/' takes the path as it is:
    // "x/" with "a" gives "x/a", and "x" with "a" gives "x/a" too.
    if (root.empty() || root.back() == '/') {
        return root + path;
    }
    return root + "/" + path;
}

// The status a pair has without reading any file, or pending.
PairStatus statusOfKinds(const TreeRow& row, const std::string roots[2], int& error,
                         uint8_t& side) {
    // Unreadable is checked before anything else, so it wins over a missing or differing kind; the
    // left side is checked first. The error is not set here, so it keeps the one the walk
    // recorded.
    EntryKind kinds[2] = {row.left, row.right};
    for (int k = 0; k < 2; ++k) {
        if (kinds[k] == EntryKind::unreadable) {
            side = static_cast<uint8_t>(k);
            return PairStatus::unreadable;
        }
    }
    if (row.left == EntryKind::missing) {
        return PairStatus::onlyRight;
    }
    if (row.right == EntryKind::missing) {
        return PairStatus::onlyLeft;
    }
    if (row.left == EntryKind::file && row.right == EntryKind::file) {
        return PairStatus::pending;
    }
    // Only the same special kind on both sides counts as special: a FIFO facing a socket falls
    // through to kindsDiffer.
    if (isSpecial(row.left) && row.left == row.right) {
        return PairStatus::special;
    }
    // A link to a directory and a broken link are both links here, so they are compared by target;
    // a link facing a directory is kindsDiffer.
    if (isLink(row.left) && isLink(row.right)) {
        // Links that are not followed are the same when they lead to the
        // same place.
        std::string targets[2];
        for (int k = 0; k < 2; ++k) {
            if (!linkTarget(joinSystem(roots[k], row.path), targets[k])) {
                side = static_cast<uint8_t>(k);
                // errno is read straight after the failing call; the side is the first whose
                // target cannot be read.
                error = errno;
                return PairStatus::unreadable;
            }
        }
        return targets[0] == targets[1] ? PairStatus::identical : PairStatus::different;
    }
    return PairStatus::kindsDiffer;
}

void runWork(int /*worker*/, void* context) {
    static_cast<TreeComparison*>(context)->work();
}

}  // namespace

std::basic_string<Char> shownPath(const std::basic_string<Char>& title, const std::string& path) {
    return pathBelow(title, path);
}

RootTrouble TreeComparison::list(const std::basic_string<Char>& leftRoot,
                                 const std::basic_string<Char>& rightRoot) {
    // The workers are stopped first so that none reads rows_ or statuses_ while they are replaced.
    stop();
    roots_[0] = leftRoot;
    roots_[1] = rightRoot;
    rows_.clear();
    // Both trees are walked at the same time, a thread each.
    std::vector<TreeEntry> entries[2];
    int errors[2] = {0, 0};
    bool outOfMemory[2] = {false, false};
    // Each walk writes only its own slot of errors and outOfMemory; a bad_alloc is caught inside
    // its thread and thrown again on this one once both walks are done.
    auto walk = [&](int side) {
        try {
            errors[side] = listTree(roots_[side].c_str(), entries[side]);
        } catch (const std::bad_alloc&) {
            outOfMemory[side] = true;
        }
    };
    forBothFiles(walk);
    if (outOfMemory[0] || outOfMemory[1]) {
        throw std::bad_alloc();
    }
    // When both roots fail, the left one is reported.
    for (int side = 0; side < 2; ++side) {
        if (errors[side] != 0) {
            return {side, errors[side]};
        }
    }
    // Both lists are in the walk's order: merged by path, a row per path,
    // which takes its path from the lists.
    std::vector<TreeEntry>& left = entries[0];
    std::vector<TreeEntry>& right = entries[1];
    rows_.reserve(std::max(left.size(), right.size()));
    size_t i = 0;
    size_t j = 0;
    while (i < left.size() || j < right.size()) {
        // 1 takes the right entry alone, -1 the left alone, 0 both. With left "a", "c" and right
        // "b": "a" before "b" makes a left-only row, then "c" after "b" a right-only one, then the
        // exhausted right list gives -1 for "c".
        int order = i == left.size()    ? 1
                    : j == right.size() ? -1
                                        : comparePaths(left[i].path, right[j].path);
        TreeRow row;
        if (order >= 0) {
            row.right = right[j].kind;
            row.error = right[j].error;
        }
        if (order <= 0) {
            row.left = left[i].kind;
            // A row holding both sides keeps the right side's error unless the left entry is
            // unreadable; a left-only row takes the left's.
            if (row.left == EntryKind::unreadable || order < 0) {
                row.error = left[i].error;
            }
        }
        if (rowWanted(row.left, row.right)) {
            // The path is moved only for a row that is kept; a row holding both sides takes the
            // left's.
            row.path = std::move(order <= 0 ? left[i].path : right[j].path);
            rows_.push_back(std::move(row));
        }
        i += order <= 0 ? 1 : 0;
        j += order >= 0 ? 1 : 0;
    }
    // Trees of few paths in common leave room to give back.
    if (rows_.capacity() - rows_.size() > rows_.size() / 4) {
        rows_.shrink_to_fit();
    }
    // The array starts uninitialised; the loop below stores every element before any worker can
    // start.
    statuses_.reset(new std::atomic<uint8_t>[rows_.size()]);
    lineTested_.assign(rows_.size(), 0);
    std::string* systemRoots = systemRoots_;
    for (int side = 0; side < 2; ++side) {
        systemRoots[side] = systemName(roots_[side].c_str());
        // Trailing slashes go so that joinSystem adds exactly one: "dir//" becomes "dir", and "/"
        // becomes empty.
        while (systemRoots[side].size() > 1 && systemRoots[side].back() == '/') {
            systemRoots[side].pop_back();
        }
        if (systemRoots[side] == "/") {
            systemRoots[side].clear();
        }
    }
    size_t pending = 0;
    for (size_t k = 0; k < rows_.size(); ++k) {
        TreeRow& row = rows_[k];
        int error = row.error;
        uint8_t side = 0;
        PairStatus status = statusOfKinds(row, systemRoots, error, side);
        row.error = error;
        row.errorSide = side;
        // Relaxed suffices: no worker runs yet, and starting the threads orders these stores
        // before their reads.
        statuses_[k].store(static_cast<uint8_t>(status), std::memory_order_relaxed);
        pending += status == PairStatus::pending ? 1 : 0;
    }
    // Only pending rows count as remaining; every other row is final already.
    remaining_.store(pending);
    return {};
}

void TreeComparison::setStatus(size_t index, PairStatus status) {
    // The release store pairs with the acquire load in status(), so a reader that sees unreadable
    // also sees the error and side written before it.
    statuses_[index].store(static_cast<uint8_t>(status), std::memory_order_release);
    // A row moving from pending to bytesDiffer and then to different is counted off once, on the
    // final status.
    if (statusKnown(status)) {
        remaining_.fetch_sub(1, std::memory_order_relaxed);
    }
}

bool TreeComparison::claimed(std::atomic<size_t>& next, size_t& first, size_t& end) {
    // A few rows at a time: the rows of a directory mostly go to one worker,
    // which keeps the directory open and compares them together.
    if (stopping_.load(std::memory_order_relaxed)) {
        return false;
    }
    // The counter may run past the end: a claim starting at or beyond the row count returns false,
    // and end is clamped for the last partial block.
    first = next.fetch_add(kRowsClaimed, std::memory_order_relaxed);
    end = std::min(first + kRowsClaimed, rows_.size());
    return first < rows_.size();
}

void TreeComparison::compareBytesOf(size_t first, size_t end, PairReader& reader) {
    // The pending rows of the claim, compared together.
    size_t indexes[kRowsClaimed];
    const std::string* paths[kRowsClaimed];
    size_t count = 0;
    // Rows of the block that are already final are skipped; the arrays are sized by kRowsClaimed
    // because a block never holds more.
    for (size_t index = first; index < end; ++index) {
        if (status(index) == PairStatus::pending) {
            indexes[count] = index;
            paths[count] = &rows_[index].path;
            ++count;
        }
    }
    BytesAnswer answers[kRowsClaimed];
    reader.compareMany(paths, count, answers);
    for (size_t k = 0; k < count; ++k) {
        size_t index = indexes[k];
        TreeRow& row = rows_[index];
        switch (answers[k].outcome) {
            case BytesCompared::identical:
                setStatus(index, PairStatus::identical);
                break;
            case BytesCompared::different:
                setStatus(index, PairStatus::bytesDiffer);
                break;
            case BytesCompared::failed:
                // The error and side are written before setStatus publishes the status.
                row.error = answers[k].error;
                row.errorSide = static_cast<uint8_t>(answers[k].side);
                setStatus(index, PairStatus::unreadable);
                break;
        }
    }
}

void TreeComparison::testLinesOf(size_t index) {
    TreeRow& row = rows_[index];
    CompareRun run;
    run.settings = settings_;
    // The copy of the settings runs the line test as batch mode would, without touching settings_
    // shared with other workers.
    run.settings.batchMode = 1;
    run.firstName = pathBelow(roots_[0], row.path);
    run.secondName = pathBelow(roots_[1], row.path);
    // A file replaced meanwhile by something reading could wait on is
    // refused (EINVAL). The workers share the rows: each loads its pair
    // alone.
    LoadWay way;
    way.kinds[0] = way.kinds[1] = FileKinds::regularOnly;
    way.onThreads = false;
    LoadResult load = loadBothFiles(run, way);
    if (!load.loaded()) {
        int error = run.files[load.failedSide].loadError;
        if (error == ENOMEM) {
            // Running out of memory stops every worker and leaves the row at bytesDiffer, so
            // remaining_ still counts it.
            outOfMemory_.store(true);
            stopping_.store(true);
            return;
        }
        row.error = error;
        row.errorSide = static_cast<uint8_t>(load.failedSide);
        setStatus(index, PairStatus::unreadable);
        return;
    }
    // Marked before the outcome is known, so that retestLines finds every row this test settled.
    lineTested_[index] = 1;
    if (filesIdentical(run)) {
        setStatus(index, PairStatus::identical);
        return;
    }
    // A failing decode or split is treated as running out of memory.
    ExitCode outcome = decodeAndSplit(run, true) ? similarityOutcome(run) : ExitCode::outOfMemory;
    if (outcome == ExitCode::outOfMemory) {
        outOfMemory_.store(true);
        stopping_.store(true);
        return;
    }
    setStatus(index, outcome == ExitCode::same ? PairStatus::similar : PairStatus::different);
}

void TreeComparison::work() {
    try {
        size_t first = 0;
        size_t end = 0;
        {
            // The reader lives only through the bytes stage and is gone before the wait below.
            PairReader reader(systemRoots_[0], systemRoots_[1]);
            while (claimed(nextBytes_, first, end)) {
                compareBytesOf(first, end, reader);
                // The whole block is counted, skipped rows included, so bytesDone_ reaches the row
                // count exactly when every block is through.
                bytesDone_.fetch_add(end - first, std::memory_order_acq_rel);
            }
        }
        // The line tests begin once every pair's bytes are known, so that
        // all differences by size and bytes show first.
        while (bytesDone_.load(std::memory_order_acquire) < rows_.size()) {
            if (stopping_.load(std::memory_order_relaxed)) {
                return;
            }
            sleepMilliseconds(1);
        }
        while (claimed(nextLines_, first, end)) {
            for (size_t index = first; index < end; ++index) {
                // Only rows whose bytes differ get the line test; the others in the block are
                // already final.
                if (status(index) == PairStatus::bytesDiffer) {
                    testLinesOf(index);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        outOfMemory_.store(true);
        stopping_.store(true);
    }
}

void TreeComparison::start(const SettingsBlock& settings, int workers) {
    // The counters are reset after the old workers are joined; stopping_ stays true from stop
    // until it is cleared here.
    stop();
    settings_ = settings;
    stopping_.store(false);
    nextBytes_.store(0);
    bytesDone_.store(0);
    nextLines_.store(0);
    if (remaining_.load() == 0) {
        return;
    }
    // When no thread starts, the caller does all the work and returns only once it is done.
    if (threads_.start(workers, runWork, this) == 0) {
        work();
    }
}

void TreeComparison::stop() {
    // Workers see the flag at their next claim or wait, so each finishes the rows it holds before
    // join returns.
    stopping_.store(true);
    threads_.join();
}

void TreeComparison::finish() {
    threads_.join();
}

void TreeComparison::retestLines(const SettingsBlock& settings, int workers) {
    stop();
    for (size_t k = 0; k < rows_.size(); ++k) {
        // Only rows whose final status came from the line test go back; rows still at bytesDiffer
        // already count as remaining.
        if (lineTested_[k] != 0 && statusKnown(status(k))) {
            lineTested_[k] = 0;
            // Stored directly rather than through setStatus, because remaining_ is raised by hand
            // on the next line. start then finds no pending rows in the bytes stage and runs only
            // the line test.
            statuses_[k].store(static_cast<uint8_t>(PairStatus::bytesDiffer));
            remaining_.fetch_add(1);
        }
    }
    start(settings, workers);
}

ExitCode TreeComparison::outcome() const {
    ExitCode answer = ExitCode::same;
    for (size_t k = 0; k < rows_.size(); ++k) {
        switch (status(k)) {
            case PairStatus::unreadable:
                // Unreadable returns at once, so trouble beats different wherever the row lies;
                // pending and bytesDiffer rows count as different.
                return ExitCode::trouble;
            case PairStatus::identical:
            case PairStatus::similar:
            case PairStatus::special:
                break;
            default:
                answer = ExitCode::different;
                break;
        }
    }
    return answer;
}
