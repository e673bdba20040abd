// The list of two trees' files on the screen: a row per path with what its
// pair came to, filled in while the user moves; Enter opens a pair in the
// comparison screen and leaving it comes back to the list.
#pragma once

#include "app/compare_run.h"
#include "app/tree_compare.h"

// Shows the list until the user leaves it; the workers compare the rows in
// the background meanwhile (`workers` threads). Returns the exit code of
// the trees.
ExitCode showTreeList(CompareRun& run, TreeComparison& trees, int workers);

// Why a row is unreadable, in words.
std::string reasonText(const TreeRow& row);
// The same for the system's error number a pair's file gave.
std::string reasonText(int error);
