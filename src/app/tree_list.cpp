#include "app/tree_list.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "app/interactive.h"
#include "app/messages.h"
#include "platform/console/console.h"
#include "platform/console/keyboard.h"
#include "platform/system/files.h"
#include "platform/system/system.h"
#include "platform/text/codepages.h"
#include "screen/file_list.h"
#include "screen/help.h"
#include "screen/product.h"
#include "screen/prompt.h"
#include "window/sizing.h"

namespace {

// How long the list waits for a key before it shows the statuses found
// meanwhile, while the comparison goes on.
constexpr unsigned kRefreshMilliseconds = 40;

// F3: find the next path holding the text.
constexpr int kFindNextKey = kVirtualKeyBase + 114;

// The name of the missing side of a one-sided pair: read as an empty file,
// as git hands over an added or deleted file.
const Char* const kEmptyFile = KEZ_TEXT("/dev/null");

const char* statusWord(PairStatus status) {
    switch (status) {
        case PairStatus::pending:
        case PairStatus::bytesDiffer:
            return "...";
        case PairStatus::identical:
            return "identical";
        case PairStatus::similar:
            return "similar";
        case PairStatus::different:
            return "different";
        case PairStatus::kindsDiffer:
            return "kinds";
        case PairStatus::onlyLeft:
            return "only left";
        case PairStatus::onlyRight:
            return "only right";
        case PairStatus::special:
            return "special";
        case PairStatus::unreadable:
            return "unreadable";
    }
    return "";
}

int colourWordOf(PairStatus status) {
    switch (status) {
        case PairStatus::identical:
            return colourIdentical;
        case PairStatus::similar:
            return colourMatchChars;
        case PairStatus::pending:
        case PairStatus::bytesDiffer:
        case PairStatus::special:
            return colourLineNumbers;
        default:
            return colourDiffering;
    }
}

// The options under which the line test answers: another value of any of
// them may change what is similar.
bool lineTestChanged(const SettingsBlock& a, const SettingsBlock& b) {
    return a.ignoreCase != b.ignoreCase || a.compressWhiteSpace != b.compressWhiteSpace ||
           a.suppressEmptyLines != b.suppressEmptyLines || a.hexMode != b.hexMode ||
           a.ansiCharset != b.ansiCharset;
}

// What the list shows and where the user is in it.
struct TreeList {
    TreeList(CompareRun& r, TreeComparison& t, int w) : run(r), trees(t), workers(w) {}

    CompareRun& run;
    TreeComparison& trees;
    int workers;
    std::basic_string<Char> titles[2];
    ListLayout layout;
    bool relayout = true;
    bool showIdentical = false;
    // The rows shown (indices of the trees' rows, in order), the one
    // selected (a row of the trees) and the first shown on the screen (an
    // index of `shown`).
    std::vector<size_t> shown;
    size_t selected = 0;
    size_t top = 0;
    size_t remainingShown = static_cast<size_t>(-1);
    std::string searchText;  // UTF-8
    std::string notice;      // on the status row until the next key

    bool hidden(size_t index) const {
        return !showIdentical && trees.status(index) == PairStatus::identical;
    }

    // The shown rows again, from the statuses as they stand; the selection
    // stays on its row, or moves to the next shown one.
    void collectShown() {
        shown.clear();
        for (size_t k = 0; k < trees.size(); ++k) {
            if (!hidden(k)) {
                shown.push_back(k);
            }
        }
        remainingShown = trees.remaining();
    }

    // The place of the selection in `shown`.
    size_t selectedPlace() const {
        auto at = std::lower_bound(shown.begin(), shown.end(), selected);
        if (at == shown.end()) {
            return shown.empty() ? 0 : shown.size() - 1;
        }
        return static_cast<size_t>(at - shown.begin());
    }

    void select(size_t place) {
        if (shown.empty()) {
            return;
        }
        place = std::min(place, shown.size() - 1);
        selected = shown[place];
        size_t page = static_cast<size_t>(std::max(1, layout.rows));
        if (place < top) {
            top = place;
        } else if (place >= top + page) {
            top = place + 1 - page;
        }
    }

    void keepSelectionInView() {
        size_t page = static_cast<size_t>(std::max(1, layout.rows));
        if (shown.size() <= page) {
            top = 0;
        } else {
            top = std::min(top, shown.size() - page);
        }
        if (!shown.empty()) {
            select(selectedPlace());
        }
    }

    void drawRows() {
        const Palette palette = paletteOf(run.settings);
        size_t selectedAt = selectedPlace();
        for (int k = 0; k < layout.rows; ++k) {
            size_t place = top + static_cast<size_t>(k);
            if (place >= shown.size()) {
                drawListRow(layout, k, nullptr, false, palette);
                continue;
            }
            size_t index = shown[place];
            PairStatus status = trees.status(index);
            const TreeRow& row = trees.row(index);
            std::basic_string<Char> path = nameOfSystemBytes(row.path.data(), row.path.size());
            if (status == PairStatus::unreadable) {
                std::string reason = std::string(row.errorSide == 0 ? "  (left: " : "  (right: ") +
                                     reasonText(row) + ")";
                path += nameOfSystemBytes(reason.data(), reason.size());
            }
            ListRow shownRow{statusWord(status), path.c_str(), colourWordOf(status)};
            drawListRow(layout, k, &shownRow, place == selectedAt && !shown.empty(), palette);
        }
    }

    void drawStatus() {
        const Palette palette = paletteOf(run.settings);
        if (!notice.empty()) {
            drawListStatus(layout, notice, true, palette);
            return;
        }
        size_t remaining = trees.remaining();
        size_t differing = 0;
        size_t identical = 0;
        for (size_t k = 0; k < trees.size(); ++k) {
            PairStatus status = trees.status(k);
            identical += status == PairStatus::identical ? 1 : 0;
            differing += statusKnown(status) && status != PairStatus::identical &&
                                 status != PairStatus::similar && status != PairStatus::special
                             ? 1
                             : 0;
        }
        std::string text =
            std::to_string(trees.size()) + " files, " + std::to_string(differing) + " differ";
        if (remaining > 0) {
            text += ", " + std::to_string(remaining) + " still to compare";
        }
        text += showIdentical ? ", identical shown"
                              : (", " + std::to_string(identical) + " identical hidden");
        drawListStatus(layout, text, false, palette);
    }

    void paint() {
        if (relayout) {
            const ConsoleSize& size = run.windowSizes.requestedSize;
            layout = layoutFileList(size.columns, size.rows, run.settings.menuHidden != 0,
                                    titles[0].c_str(), titles[1].c_str(), paletteOf(run.settings));
            relayout = false;
        }
        collectShown();
        keepSelectionInView();
        drawRows();
        drawStatus();
    }

    // The next (or previous) row after the selection that is not identical;
    // false when there is none.
    bool nextDifference(bool forward) {
        size_t count = trees.size();
        for (size_t k = 1; k <= count && count > 0; ++k) {
            if (!forward && k > selected) {
                return false;
            }
            size_t index = forward ? selected + k : selected - k;
            if (index >= count) {
                return false;
            }
            if (trees.status(index) != PairStatus::identical) {
                selected = index;
                return true;
            }
        }
        return false;
    }

    // Whether the row's path holds the text (UTF-8, as the paths are on
    // this system), letters of ASCII in either case.
    bool pathHolds(size_t index, const std::string& text) const {
        const std::string& path = trees.row(index).path;
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        auto at = std::search(path.begin(), path.end(), text.begin(), text.end(),
                              [&](char a, char b) { return lower(a) == lower(b); });
        return at != path.end();
    }

    // The next shown row after the selection whose path holds the text,
    // from the top again after the last.
    void findPath() {
        if (searchText.empty() || shown.empty()) {
            return;
        }
        size_t from = selectedPlace();
        for (size_t k = 1; k <= shown.size(); ++k) {
            size_t place = (from + k) % shown.size();
            if (pathHolds(shown[place], searchText)) {
                select(place);
                return;
            }
        }
        notice = "No path holds the text looked for";
    }

    void askForPath() {
        ConsoleSize visible = currentWindowSize();
        const ConsoleSize& laidOut = run.windowSizes.requestedSize;
        int row = std::min(visible.rows, laidOut.rows) - 1;
        int width = std::min(visible.columns, laidOut.columns);
        if (row < 0 || width <= 0) {
            return;
        }
        std::u32string text;
        PromptEnd end =
            readPromptLine(KEZ_TEXT("Find path: "), row, width, text, paletteOf(run.settings));
        relayout = true;
        if (end == PromptEnd::resized) {
            followTerminalSize(run);
            return;
        }
        if (end == PromptEnd::accepted && !text.empty()) {
            searchText.clear();
            for (char32_t c : text) {
                appendUtf8(searchText, c);
            }
            findPath();
        }
    }

    void setTitle() {
        std::basic_string<Char> title = KEZ_TEXT(KEZ_PRODUCT_TITLE "   - ");
        title += titles[0];
        title += ' ';
        title += titles[1];
        console().setTitle(title.c_str());
    }

    // Shows a pair in the comparison screen until the user leaves it; false
    // when memory ran out.
    bool openPair(size_t index);
    // What a key does; true when it leaves the list.
    bool handleKey(int key, bool& outOfMemory);
};

bool TreeList::openPair(size_t index) {
    const TreeRow& row = trees.row(index);
    bool sides[2] = {row.left == EntryKind::file, row.right == EntryKind::file};
    bool leftOpen = sides[0] || row.left == EntryKind::missing;
    bool rightOpen = sides[1] || row.right == EntryKind::missing;
    if (!leftOpen || !rightOpen || (!sides[0] && !sides[1])) {
        notice = "Not a pair of files: " + std::string(statusWord(trees.status(index)));
        return true;
    }
    FilePair& pair = run;
    pair = FilePair{};
    pair.firstName = sides[0] ? pathBelow(trees.root(0), row.path) : kEmptyFile;
    pair.secondName = sides[1] ? pathBelow(trees.root(1), row.path) : kEmptyFile;
    pair.firstTitle = shownPath(titles[0], row.path);
    pair.secondTitle = shownPath(titles[1], row.path);
    announceNames(run);
    relayout = true;
    SettingsBlock before = run.settings;
    bool identical = compareFileContents(run.firstName.c_str(), run.secondName.c_str()) ==
                     FileContents::identical;
    bool opened = true;
    if (!identical) {
        // The files were listed as regular files; the empty stand-in for a
        // missing one is a device.
        LoadWay way;
        for (int side = 0; side < 2; ++side) {
            way.kinds[side] = sides[side] ? FileKinds::regularOnly : FileKinds::any;
        }
        LoadResult load = loadBothFiles(run, way);
        if (!load.loaded()) {
            int side = load.failedSide;
            notice = formatMessage("Can't load file %i (%S): %s", side + 1,
                                   (side == 0 ? run.firstTitle : run.secondTitle).c_str(),
                                   reasonText(run.files[side].loadError).c_str());
            opened = false;
        }
    }
    if (opened && (identical || filesIdentical(run))) {
        notice = "The files are identical";
        opened = false;
    }
    bool memory = true;
    if (opened) {
        memory = decodeAndSplit(run, false) && runMainLoop(run) != LoopEnd::outOfMemory;
    }
    pair = FilePair{};
    setTitle();
    if (memory && lineTestChanged(before, run.settings)) {
        trees.retestLines(run.settings, workers);
    }
    return memory;
}

bool TreeList::handleKey(int key, bool& outOfMemory) {
    size_t page = static_cast<size_t>(std::max(1, layout.rows - 1));
    size_t place = selectedPlace();
    switch (key) {
        case kKeyEscape:
        case 'q':
        case 'Q':
            return true;
        case kKeyUp:
        case 'k':
            select(place == 0 ? 0 : place - 1);
            break;
        case kKeyDown:
        case 'j':
            select(place + 1);
            break;
        case kKeyPageUp:
            select(place > page ? place - page : 0);
            break;
        case kKeyPageDown:
            select(place + page);
            break;
        case kKeyHome:
            select(0);
            break;
        case kKeyEnd:
            select(shown.empty() ? 0 : shown.size() - 1);
            break;
        case ' ':
        case '+':
        case '-':
            if (!nextDifference(key != '-')) {
                notice =
                    key == '-' ? "No difference before this file" : "No difference after this file";
            }
            break;
        case 'i':
        case 'I':
            showIdentical = !showIdentical;
            break;
        case '/':
            askForPath();
            break;
        case kFindNextKey:
            findPath();
            break;
        case kKeyF1: {
            showHelp(listHelpPages, run.windowSizes.requestedSize.rows, paletteOf(run.settings),
                     run.windowSizes, true);
            followTerminalSize(run);
            relayout = true;
            break;
        }
        case kKeyEnter:
            if (!shown.empty() && !openPair(selected)) {
                outOfMemory = true;
                return true;
            }
            break;
        default:
            break;
    }
    return false;
}

}  // namespace

ExitCode showTreeList(CompareRun& run, TreeComparison& trees, int workers) {
    TreeList list(run, trees, workers);
    run.pairsFromList = true;
    list.titles[0] = run.firstTitle;
    list.titles[1] = run.secondTitle;
    findConsoleWindow(run.windowSizes);
    list.setTitle();
    trees.start(run.settings, workers);
    for (;;) {
        if (trees.outOfMemory()) {
            trees.stop();
            return reportOutOfMemory(run.settings);
        }
        if (run.windowSizes.resizePending) {
            applyPendingResize(run.windowSizes);
            list.relayout = true;
        }
        // Whether pairs are still being compared is taken before the paint:
        // the last of them may finish while it draws, and the list must then
        // be drawn once more before kez waits for a key, or a status would
        // stay pending on the screen.
        bool comparing = trees.remaining() > 0;
        list.paint();
        run.screenDrawn = true;
        int key = 0;
        if (comparing) {
            // The statuses come in while the user moves: a key is taken as
            // soon as it is there, and the list is drawn again meanwhile.
            console().flush();
            key = pollKeyOrResize();
            if (key == 0) {
                sleepMilliseconds(kRefreshMilliseconds);
                continue;
            }
        } else {
            if (run.observer != nullptr) {
                run.observer(run);
            }
            key = readKeyOrResize();
        }
        list.notice.clear();
        if (key == kResizeEvent) {
            followTerminalSize(run);
            continue;
        }
        bool outOfMemory = false;
        if (list.handleKey(key & 0xFFFF, outOfMemory)) {
            trees.stop();
            if (outOfMemory) {
                return reportOutOfMemory(run.settings);
            }
            return trees.outcome();
        }
    }
}
