/*
 * Turns a tree comparison into what the user gets. compareTrees lists both trees, reports a root
 * that cannot be listed and then either hands the rows to the interactive list or, in batch mode,
 * waits for every pair and prints a sentence for each row that is not identical. treeRowSentence
 * and reasonText put each status and error into words, and the exit code comes from the
 * comparison's outcome.
 */
#include "app/tree_flow.h"

#include <cerrno>

#include "app/messages.h"
#include "app/tree_list.h"
#include "platform/system/system.h"
#include "platform/system/threads.h"

namespace {

// What an entry is, as the sentences name it after "a".
const char* kindWord(EntryKind kind) {
    switch (kind) {
        case EntryKind::file:
            return "file";
        case EntryKind::directory:
            return "directory";
        case EntryKind::linkToDirectory:
            return "link to a directory";
        case EntryKind::brokenLink:
            return "broken link";
        case EntryKind::fifo:
            return "FIFO";
        case EntryKind::characterDevice:
            return "character device";
        case EntryKind::blockDevice:
            return "block device";
        case EntryKind::socket:
            return "socket";
        // Missing, unreadable and any other kind fall here.
        default:
            return "missing entry";
    }
}

}  // namespace

std::string reasonText(int error) {
    // A file found to be something else when it was opened.
    if (error == EINVAL) {
        return "not a regular file";
    }
    return systemErrorText(error);
}

std::string reasonText(const TreeRow& row) {
    return reasonText(row.error);
}

bool namesAreDirectories(const CompareRun& run) {
    return isDirectory(run.firstName.c_str()) && isDirectory(run.secondName.c_str());
}

std::string treeRowSentence(const TreeComparison& trees, size_t index,
                            const std::basic_string<Char> titles[2]) {
    const TreeRow& row = trees.row(index);
    std::basic_string<Char> left = shownPath(titles[0], row.path);
    std::basic_string<Char> right = shownPath(titles[1], row.path);
    switch (trees.status(index)) {
        case PairStatus::identical:
            return {};
        case PairStatus::similar:
            return formatMessage("%S and %S are similar", left.c_str(), right.c_str());
        // A row not yet final reads as different, as outcome() also counts it.
        case PairStatus::pending:
        case PairStatus::bytesDiffer:
        case PairStatus::different:
            return formatMessage("%S and %S are different", left.c_str(), right.c_str());
        case PairStatus::kindsDiffer:
            // Worded from each side's kind, for example "L/x is a file and R/x a directory".
            return formatMessage("%S is a %s and %S a %s", left.c_str(), kindWord(row.left),
                                 right.c_str(), kindWord(row.right));
        case PairStatus::onlyLeft:
            return formatMessage("%S exists and %S does not", left.c_str(), right.c_str());
        case PairStatus::onlyRight:
            return formatMessage("%S does not exist and %S does", left.c_str(), right.c_str());
        case PairStatus::special:
            return formatMessage("%S and %S are each a %s, not compared", left.c_str(),
                                 right.c_str(), kindWord(row.left));
        case PairStatus::unreadable:
            // The error's side chooses which of the two paths follows the colon.
            return formatMessage("Can't compare %S and %S: %S: %s", left.c_str(), right.c_str(),
                                 row.errorSide == 0 ? left.c_str() : right.c_str(),
                                 reasonText(row).c_str());
    }
    // Reached only for a value outside the enumeration.
    return {};
}

namespace {

// The directory that cannot be listed and why, as a file that cannot be
// loaded is said.
ExitCode reportRootTrouble(const CompareRun& run, RootTrouble trouble) {
    // The side is 0 or 1 here; 0 names the left directory.
    const std::basic_string<Char>& title = trouble.side == 0 ? run.firstTitle : run.secondTitle;
    const std::basic_string<Char>& name = trouble.side == 0 ? run.firstName : run.secondName;
    // Printed as directory 1 or 2.
    printMessage(run.settings, "\nCan't read directory %i (%S)\n", trouble.side + 1, title.c_str());
    printFileError(run.settings, name.c_str(), trouble.error);
    return ExitCode::trouble;
}

ExitCode printTreeLines(const CompareRun& run, const TreeComparison& trees) {
    const std::basic_string<Char> titles[2] = {run.firstTitle, run.secondTitle};
    for (size_t k = 0; k < trees.size(); ++k) {
        std::string line = treeRowSentence(trees, k, titles);
        if (!line.empty()) {
            printMessage(run.settings, "%s\n", line.c_str());
        }
    }
    // The exit code is taken once every sentence has been printed.
    return trees.outcome();
}

}  // namespace

ExitCode compareTrees(CompareRun& run) {
    TreeComparison trees;
    RootTrouble trouble = trees.list(run.firstName, run.secondName);
    // A side of -1 means both roots were listed.
    if (trouble.side >= 0) {
        return reportRootTrouble(run, trouble);
    }
    int workers = processorCount();
    // The interactive list starts the workers itself and returns its own exit code.
    if (run.settings.batchMode == 0) {
        return showTreeList(run, trees, workers);
    }
    trees.start(run.settings, workers);
    trees.finish();
    // Memory is checked before anything is printed, so no partial listing appears.
    if (trees.outOfMemory()) {
        return reportOutOfMemory(run.settings);
    }
    return printTreeLines(run, trees);
}
