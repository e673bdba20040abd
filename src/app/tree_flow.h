// Two directories compared as trees: batch mode's lines, or the list of the
// files with each pair one key away.
#pragma once

#include <string>

#include "app/compare_run.h"
#include "app/tree_compare.h"

// Whether both names of the run are directories.
bool namesAreDirectories(const CompareRun& run);

// Compares the trees under the run's two names: in batch mode prints a line
// for each pair that is not identical, else shows the list until the user
// leaves it. Returns the exit code of the trees.
ExitCode compareTrees(CompareRun& run);

// The sentence of batch mode for one row (without its line break); empty
// for an identical pair.
std::string treeRowSentence(const TreeComparison& trees, size_t index,
                            const std::basic_string<Char> titles[2]);
