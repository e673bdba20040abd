#include "app/program_flow.h"

#include <new>

#include "app/compare_options.h"
#include "app/file_names.h"
#include "app/interactive.h"
#include "app/messages.h"
#include "app/options.h"
#include "app/tree_flow.h"
#include "platform/console/interactive_console.h"
#include "platform/system/files.h"
#include "platform/system/system.h"
#include "settings/settings_file.h"

namespace {

// Batch mode's answer: one sentence.
void reportBatchOutcome(const CompareRun& run, ExitCode outcome) {
    printMessage(run.settings, "\n%S and %S are %s \n\n", run.firstTitle.c_str(),
                 run.secondTitle.c_str(), outcome == ExitCode::same ? "similar" : "different");
}

// The file that could not be loaded and why.
ExitCode reportLoadFailure(const CompareRun& run, LoadResult load) {
    int side = load.failedSide;
    const Name& title = side == 0 ? run.firstTitle : run.secondTitle;
    const Name& name = side == 0 ? run.firstName : run.secondName;
    printMessage(run.settings, "\nCan't load file %i (%S)\n", side + 1, title.c_str());
    printFileError(run.settings, name.c_str(), run.files[side].loadError);
    return ExitCode::trouble;
}

// A terminal named as a file (standard input left at the terminal, /dev/tty)
// would be read from the terminal that the display reads its keys from:
// neither would get what the user types. The run ends as with a file that
// cannot be loaded, with the reason on standard error. True when it ended.
bool refusedTerminalFile(const CompareRun& run) {
    const Name* names[2] = {&run.firstName, &run.secondName};
    const Name* titles[2] = {&run.firstTitle, &run.secondTitle};
    for (int side = 0; side < 2; ++side) {
        if (!isTerminalName(names[side]->c_str())) {
            continue;
        }
        printMessage(run.settings, "\nCan't load file %i (%S)\n", side + 1, titles[side]->c_str());
        if (!run.settings.recoverNames) {
            std::string text = formatMessage(
                "%s: %S: is a terminal, and the display reads its keys there: give the text "
                "through a pipe or a file\n",
                programName(), names[side]->c_str());
            writeStandardError(text.data(), text.size());
        }
        return true;
    }
    return false;
}

// Everything after the names: loading, the identical-bytes test, decoding and
// the main loop, or batch mode's answer. Returns the exit code.
ExitCode compareFiles(CompareRun& run) {
    bool batch = run.settings.batchMode != 0;
    if (!batch) {
        announceNames(run);
        if (refusedTerminalFile(run)) {
            return ExitCode::trouble;
        }
    }
    // Two regular files of the same bytes are recognised without loading
    // them; everything else is loaded and tested below.
    bool identical = compareFileContents(run.firstName.c_str(), run.secondName.c_str()) ==
                     FileContents::identical;
    if (!identical) {
        LoadResult load = loadBothFiles(run);
        if (!load.loaded()) {
            return reportLoadFailure(run, load);
        }
    }
    if (identical || filesIdentical(run)) {
        printMessage(run.settings, "\n%S and %S are identical\n\n", run.firstTitle.c_str(),
                     run.secondTitle.c_str());
        if (!batch) {
            printMessage(run.settings, "\nPress any key to exit!\n");
            waitForAnyKey();
        }
        return ExitCode::same;
    }
    if (!decodeAndSplit(run, batch)) {
        return reportOutOfMemory(run.settings);
    }
    if (batch) {
        ExitCode outcome = similarityOutcome(run);
        if (outcome == ExitCode::outOfMemory) {
            return reportOutOfMemory(run.settings);
        }
        reportBatchOutcome(run, outcome);
        return outcome;
    }
    if (runMainLoop(run) == LoopEnd::outOfMemory) {
        return reportOutOfMemory(run.settings);
    }
    return ExitCode::different;
}

}  // namespace

namespace {

// Standard output failed under --help or --version: said on standard
// error, exit code 2.
ExitCode reportWriteError() {
    std::string text = std::string(programName()) + ": write error\n";
    writeStandardError(text.data(), text.size());
    return ExitCode::trouble;
}

}  // namespace

namespace {

// Settings in a place that another user controls are left alone: said once,
// on standard error, unless the run is silent.
void reportUnsafeSettings(const CompareRun& run) {
    if (run.settings.recoverNames) {
        return;
    }
    for (const UnsafeSettingsPlace& place : unsafeSettingsPlaces(run.settingsFiles)) {
        std::string text = formatMessage("%s: not using the settings in %S: %S %s\n", programName(),
                                         place.directory.c_str(), place.at.c_str(), place.reason);
        writeStandardError(text.data(), text.size());
    }
}

}  // namespace

RunEnvironment programEnvironment() {
    RunEnvironment environment;
    environment.programDirectory = executableDirectory();
    return environment;
}

namespace {

ExitCode runArguments(int argumentCount, Char** arguments, const RunEnvironment& environment,
                      bool& quiet) {
    // --help and --version answer before anything else is looked at.
    switch (informationRequest(argumentCount, arguments)) {
        case helpRequested:
            return printHelp() ? ExitCode::same : reportWriteError();
        case versionRequested:
            return printVersion() ? ExitCode::same : reportWriteError();
        case nothingRequested:
            break;
    }
    CompareRun run;
    run.settingsFiles.programDirectory = environment.programDirectory;
    run.observer = environment.observer;
    run.windowSizes.settleWaits = environment.pausesWaited;
    run.searchWatchMilliseconds = environment.searchWatchMilliseconds;
    loadSettings(run.settings, run.settingsFiles);
    applyOptions(run.settings, argumentCount, arguments);
    quiet = run.settings.recoverNames != 0;
    reportUnsafeSettings(run);
    if (run.settings.badOption) {
        printUsage(run.settings);
        return ExitCode::trouble;
    }
    // The names are resolved before the console is opened: that needs no
    // console, and a command line without names then gets its usage text even
    // where there is no terminal.
    resolveFileNames(run.firstName, run.secondName, argumentCount, arguments,
                     run.settings.recoverNames != 0);
    if (run.firstName.empty() || run.secondName.empty()) {
        printUsage(run.settings);
        return ExitCode::trouble;
    }
    std::vector<std::basic_string<Char>> labels = labelArguments(argumentCount, arguments);
    run.firstTitle = labels.size() > 0 ? labels[0] : run.firstName;
    run.secondTitle = labels.size() > 1 ? labels[1] : run.secondName;
    bool batch = run.settings.batchMode != 0;
    if (!batch && !openInteractive(run)) {
        return ExitCode::trouble;
    }
    ExitCode outcome = namesAreDirectories(run) ? compareTrees(run) : compareFiles(run);
    if (!batch) {
        closeInteractive(run);
    }
    return outcome;
}

}  // namespace

int runProgram(int argumentCount, Char** arguments, const RunEnvironment& environment) {
    bool quiet = false;
    try {
        return static_cast<int>(runArguments(argumentCount, arguments, environment, quiet));
    } catch (const std::bad_alloc&) {
        // Memory ran out inside a standard container (the run's own tables
        // take the same path without throwing). The run is gone with its
        // memory; the terminal goes back before the sentence.
        closeInteractiveConsole();
        if (!quiet) {
            static const char kOutOfMemory[] = "\nOut of memory\n";
            writeStandardOutput(kOutOfMemory, sizeof kOutOfMemory - 1);
        }
        return static_cast<int>(ExitCode::outOfMemory);
    }
}
