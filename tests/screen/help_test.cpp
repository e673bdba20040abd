#include "screen/help.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/console/keyboard.h"
#include "screen/file_list.h"
#include "screen/help_viewer_test.h"
#include "settings/settings_block.h"
#include "settings/settings_file.h"
#include "support/program_state.h"
#include "support/test_files.h"

namespace {

std::vector<const char*> pagesOf(const char* const* list) {
    std::vector<const char*> pages;
    for (; *list != nullptr; ++list) {
        pages.push_back(*list);
    }
    return pages;
}

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

struct HelpList {
    const char* name;
    const char* const* pages;
    std::vector<int> rows;
    // Titles of the pages after the first one that has a plain title; empty
    // for the main help's first page, which carries the product title.
    std::vector<std::string> titles;
    std::vector<int> continued;  // pages that end with "(continued on next page)"
};

const HelpList kHelpLists[] = {
    {"main",
     mainHelpPages,
     {22, 16, 10, 20, 20, 21, 22, 15, 22},
     {"", "Specifying file names on the command line", "Command line examples", "Interactive usage",
      "Interactive usage II", "Interactive usage III", "Interactive usage IV", "Reviewing a change",
      "More keys and the long options"},
     {3, 4, 5}},
    {"pair from the list",
     pairFromListHelpPages,
     {22, 16, 10, 20, 20, 21, 22, 15, 22},
     {"", "Specifying file names on the command line", "Command line examples", "Interactive usage",
      "Interactive usage II", "Interactive usage III", "Interactive usage IV", "Reviewing a change",
      "More keys and the long options"},
     {3, 4, 5}},
    {"colour", colourHelpPages, {20, 14}, {"Colour Setup", "Colour Setup II"}, {0}},
    {"list", listHelpPages, {22}, {"Two directories: the list of their files"}, {}},
};

TEST(HelpPages, EveryPageHasItsRowsOfPrintableText) {
    for (const HelpList& list : kHelpLists) {
        std::vector<const char*> pages = pagesOf(list.pages);
        ASSERT_EQ(pages.size(), list.rows.size()) << list.name;
        for (size_t p = 0; p < pages.size(); ++p) {
            size_t expected = static_cast<size_t>(kHelpRowWidth * list.rows[p]);
            if ((list.pages == mainHelpPages || list.pages == pairFromListHelpPages) && p == 0) {
                --expected;  // the first page's last row is one character short
            }
            EXPECT_EQ(std::strlen(pages[p]), expected) << list.name << " page " << p;
            for (const char* c = pages[p]; *c; ++c) {
                ASSERT_TRUE(*c >= 32 && *c <= 126)
                    << list.name << " page " << p << " offset " << (c - pages[p]);
            }
        }
    }
}

TEST(HelpPages, TitlesAndContinuationRows) {
    for (const HelpList& list : kHelpLists) {
        std::vector<const char*> pages = pagesOf(list.pages);
        for (size_t p = 0; p < pages.size(); ++p) {
            const std::string& title = list.titles[p];
            if (!title.empty()) {
                EXPECT_EQ(helpPageRow(pages[p], 0), padded(std::string(19, ' ') + title, 80))
                    << list.name << " page " << p;
                EXPECT_EQ(trimmed(helpPageRow(pages[p], 1)), "") << list.name << " page " << p;
            }
            bool continued = false;
            for (int c : list.continued) {
                continued = continued || c == static_cast<int>(p);
            }
            std::string last = trimmed(helpPageRow(pages[p], helpPageRows(pages[p]) - 1));
            EXPECT_EQ(last == "(continued on next page)", continued) << list.name << " page " << p;
        }
    }
}

// In a pair opened from the list of two trees the keys that leave go back
// to the list: the first page says so in their row, the rest is the main
// help's.
TEST(HelpPages, PairFromTheListSaysTheKeysThatLeaveGoBackToIt) {
    std::vector<const char*> main = pagesOf(mainHelpPages);
    std::vector<const char*> pair = pagesOf(pairFromListHelpPages);
    ASSERT_EQ(pair.size(), main.size());
    for (int row = 0; row < 22; ++row) {
        std::string mainRow = helpPageRow(main[0], row);
        std::string pairRow = helpPageRow(pair[0], row);
        if (mainRow.find("ESC ENTER Q") == std::string::npos) {
            EXPECT_EQ(pairRow, mainRow) << row;
            continue;
        }
        EXPECT_NE(mainRow.find("leave kez"), std::string::npos);
        EXPECT_EQ(trimmed(pairRow), "ESC ENTER Q    back to the list of the two directories");
    }
    for (size_t p = 1; p < pair.size(); ++p) {
        EXPECT_STREQ(pair[p], main[p]) << p;
    }
}

TEST(HelpPages, FirstPageIsHeadedByTheProductTitleAndListsEveryKey) {
    const char* page = mainHelpPages[0];
    std::string title = helpPageRow(page, 0);
    std::string underline = helpPageRow(page, 1);
    size_t at = title.find("Varnel's File Compare 3.8");
    ASSERT_NE(at, std::string::npos);
    // Equals signs exactly under the title.
    EXPECT_EQ(underline, padded(std::string(at, ' ') + std::string(25, '='), 80));
    EXPECT_EQ(trimmed(helpPageRow(page, 2)), "");
    std::string header = helpPageRow(page, 3);
    EXPECT_NE(header.find("KEY"), std::string::npos);
    EXPECT_NE(header.find("DESCRIPTION"), std::string::npos);

    const char* const keys[] = {"ESC", "ARROWS", "SPACE", "-", "C", "D", "E",    "H",
                                "L",   "O",      "P",     "S", "T", "W", "1..9", "Alt-F10"};
    for (const char* key : keys) {
        bool found = false;
        for (int r = 4; r < helpPageRows(page); ++r) {
            std::string row = trimmed(helpPageRow(page, r));
            found = found || row.rfind(std::string(key) + " ", 0) == 0;
        }
        EXPECT_TRUE(found) << key;
    }
}

// The pages written before the last one keep their text word for word: a
// digest of each (64-bit FNV-1a) stands for it.
TEST(HelpPages, BuiltInPagesKeepTheirText) {
    const uint64_t digests[] = {0x074c3e041f9f3cd0, 0x0f90002f8cc39067, 0x62035259be8841cf,
                                0x0b6af9861a49a5f5, 0x4b6250134907d862, 0xbb294e886c856586,
                                0xe8bba869197e0084};
    std::vector<const char*> pages = pagesOf(mainHelpPages);
    ASSERT_GT(pages.size(), std::size(digests));
    for (size_t p = 0; p < std::size(digests); ++p) {
        uint64_t digest = 14695981039346656037ull;
        for (const char* c = pages[p]; *c != 0; ++c) {
            digest = (digest ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
        }
        EXPECT_EQ(digest, digests[p]) << "page " << p;
    }
}

// The last page names the keys and long options that the pages before it
// lack, each at the start of a row, where a reader looks for it.
TEST(HelpPages, LastPageNamesTheKeysAndLongOptionsTheOthersLack) {
    std::vector<const char*> pages = pagesOf(mainHelpPages);
    const char* last = pages.back();
    const char* const starts[] = {"/  ?",
                                  "F3  Shift-F3",
                                  "g  :",
                                  "j  k",
                                  "a ",
                                  "HOME ",
                                  "- ",
                                  "-- ",
                                  "--label=TEXT ",
                                  "--align=accurate|windowed ",
                                  "--highlight=aligned|positional|none",
                                  "--help  --version "};
    for (const char* start : starts) {
        bool found = false;
        for (int r = 0; r < helpPageRows(last); ++r) {
            found = found || helpPageRow(last, r).rfind(std::string("  ") + start, 0) == 0;
        }
        EXPECT_TRUE(found) << start;
    }
    // None of these keys has a row of its own on the pages before.
    for (size_t p = 0; p + 1 < pages.size(); ++p) {
        for (int r = 0; r < helpPageRows(pages[p]); ++r) {
            std::string row = trimmed(helpPageRow(pages[p], r));
            for (const char* key : {"/ ", "? ", "F3 ", "g ", ": ", "j ", "k ", "a ", "--"}) {
                EXPECT_NE(row.rfind(key, 0), 0u) << "page " << p << " row " << r << ": " << row;
            }
        }
    }
}

// Every long option that --help names is on the help's last page too.
TEST(HelpPages, LastPageNamesEveryLongOptionOfTheUsage) {
    TempDir dir;
    ProgramResult usage = runInstalled(dir, {"--help"});
    ASSERT_EQ(usage.exitCode, 0);
    std::string last = pagesOf(mainHelpPages).back();
    std::vector<std::string> options;
    for (size_t at = usage.output.find("--"); at != std::string::npos;
         at = usage.output.find("--", at + 2)) {
        size_t end = usage.output.find_first_of(" ,=\n", at + 2);
        options.push_back(usage.output.substr(at, end - at));
    }
    ASSERT_GE(options.size(), 5u) << usage.output;
    for (const std::string& option : options) {
        EXPECT_NE(last.find("  " + option), std::string::npos) << option;
    }
}

// A row that ends inside a word and a next row that goes on with it would show
// the word cut in two: every row must end or start with a blank or a sign.
TEST(HelpPages, NoWordIsCutBetweenRows) {
    for (const HelpList& list : kHelpLists) {
        std::vector<const char*> pages = pagesOf(list.pages);
        for (size_t p = 0; p < pages.size(); ++p) {
            for (int r = 0; r + 1 < helpPageRows(pages[p]); ++r) {
                std::string row = helpPageRow(pages[p], r);
                std::string next = helpPageRow(pages[p], r + 1);
                EXPECT_FALSE(std::isalnum(static_cast<unsigned char>(row.back())) &&
                             std::isalnum(static_cast<unsigned char>(next.front())))
                    << list.name << " page " << p << " row " << r;
            }
        }
    }
}

TEST_F(HelpViewerTest, FirstPageOn25And50RowScreens) {
    for (int height : {25, 50}) {
        RedrawRecordingConsole& console = open(80, height);
        console.pushKeyCode(kKeyEscape);
        showHelp(mainHelpPages, height, palette, sizes);
        ASSERT_EQ(console.copies.size(), 1u);
        const ScreenCopy& shown = console.copies[0];
        SCOPED_TRACE(height);
        expectHelpPage(shown, mainHelpPages, 0, height, frame, text);
        // The 22-row first page fills rows 1 to 22.
        EXPECT_EQ(shown.text(22, 0, 79), helpPageRow(mainHelpPages[0], 21).substr(0, 79));
        EXPECT_EQ(shown.text(height - 2, 0, 80), repeated("\u2500", 80));
        // Key line: the key names in the text colour, the rest in the frame colour.
        EXPECT_EQ(shown.attribute(height - 1, 0), frame);
        EXPECT_EQ(shown.text(height - 1, 3, 6), "PAGEUP");
        for (int c = 3; c < 9; ++c) {
            EXPECT_EQ(shown.attribute(height - 1, c), text);
        }
        EXPECT_EQ(shown.attribute(height - 1, 9), frame);
        size_t esc = std::string(kHelpKeyLine).find("ESC");
        EXPECT_EQ(shown.attribute(height - 1, static_cast<int>(esc)), text);
        EXPECT_EQ(shown.attribute(height - 1, static_cast<int>(esc) + 3), frame);
    }
}

TEST_F(HelpViewerTest, ColourHelpUsesRows23And24OnATallerScreen) {
    RedrawRecordingConsole& console = open(80, 50);
    console.pushKeyCode(kKeyDown);
    showHelp(colourHelpPages, 25, palette, sizes);
    ASSERT_EQ(console.copies.size(), 2u);
    expectHelpPage(console.copies[0], colourHelpPages, 0, 25, frame, text);
    expectHelpPage(console.copies[1], colourHelpPages, 1, 25, frame, text);
    EXPECT_EQ(console.copies[0].text(23, 0, 80), repeated("\u2500", 80));
    EXPECT_EQ(console.copies[0].text(24, 3, 6), "PAGEUP");
    EXPECT_EQ(trimmed(console.copies[0].text(48, 0, 80)), "");
}

// Each key's page, read from the screen that follows it; the screen is
// scribbled over after every copy, so a key that did not redraw would show.
TEST_F(HelpViewerTest, PagingKeysAtBothEnds) {
    struct Step {
        int key;
        int page;
    };
    const Step steps[] = {
        {kKeyPageUp, 0},    {kKeyLeft, 0},     {kKeyUp, 0},     {kKeyEnter, 1}, {' ', 2},
        {kKeyPageDown, 3},  {kKeyRight, 4},    {kKeyDown, 5},   {kKeyF1, 6},    {kKeyEnter, 7},
        {' ', 8},           {kKeyPageDown, 8}, {kKeyRight, 8},  {kKeyDown, 8},  {kKeyF1, 8},
        {kKeyUp, 7},        {kKeyLeft, 6},     {kKeyPageUp, 5}, {kKeyHome, 0},  {kKeyHome, 0},
        {kKeyDown, 1},      {'q', 1},          {'Q', 1},        {'x', 1},       {kKeyEnd, 1},
        {880, 1},            // Shift+F1
        {kKeyF1 + 1024, 1},  // Alt+F1
        {kKeyDown, 2},      {kKeyHome, 0},
    };
    RedrawRecordingConsole& console = open(80, 25);
    for (const Step& step : steps) {
        console.pushKeyCode(step.key);
    }
    showHelp(mainHelpPages, 25, palette, sizes);
    // One copy before the first key, one after each key; Esc came from the
    // end of the script.
    ASSERT_EQ(console.copies.size(), std::size(steps) + 1);
    EXPECT_EQ(console.exhaustedReads(), 1);
    expectHelpPage(console.copies[0], mainHelpPages, 0, 25, frame, text);
    for (size_t k = 0; k < std::size(steps); ++k) {
        SCOPED_TRACE("after key " + std::to_string(k) + " (" + std::to_string(steps[k].key) + ")");
        expectHelpPage(console.copies[k + 1], mainHelpPages, steps[k].page, 25, frame, text);
    }
}

TEST_F(HelpViewerTest, ColourHelpPagesAtBothEnds) {
    RedrawRecordingConsole& console = open(80, 25);
    for (int key : {kKeyUp, kKeyPageDown, kKeyPageDown, int{' '}, kKeyHome, kKeyRight, kKeyLeft}) {
        console.pushKeyCode(key);
    }
    showHelp(colourHelpPages, 25, palette, sizes);
    // Before the first key, then after each key.
    const int pages[] = {0, 0, 1, 1, 1, 0, 1, 0};
    ASSERT_EQ(console.copies.size(), std::size(pages));
    for (size_t k = 0; k < std::size(pages); ++k) {
        expectHelpPage(console.copies[k], colourHelpPages, pages[k], 25, frame, text);
    }
}

TEST_F(HelpViewerTest, EscLeavesAtOnceAndTheNextCallStartsAtPageZero) {
    RedrawRecordingConsole& console = open(80, 25);
    for (int key : {kKeyDown, kKeyDown, kKeyEscape, kKeyDown}) {
        console.pushKeyCode(key);
    }
    showHelp(mainHelpPages, 25, palette, sizes);
    EXPECT_EQ(console.copies.size(), 3u);
    EXPECT_EQ(console.pendingInput(), 1u);  // the key after Esc is left unread
    showHelp(mainHelpPages, 25, palette, sizes);
    ASSERT_EQ(console.copies.size(), 5u);
    expectHelpPage(console.copies[3], mainHelpPages, 0, 25, frame, text);
    expectHelpPage(console.copies[4], mainHelpPages, 1, 25, frame, text);
}

TEST_F(HelpViewerTest, TerminalResizeDrawsThePageAgain) {
    RedrawRecordingConsole& console = open(80, 25);
    console.pushKeyCode(kKeyDown);
    console.pushResize(120, 40);
    showHelp(mainHelpPages, 25, palette, sizes);
    ASSERT_EQ(console.copies.size(), 3u);
    expectHelpPage(console.copies[2], mainHelpPages, 1, 25, frame, text);
}

// Opened in a small terminal, the help is drawn whole once the terminal has
// grown: the main help takes the terminal's height, the colour help its 25
// rows.
TEST_F(HelpViewerTest, OpenedSmallItIsDrawnWholeOnceTheTerminalGrows) {
    RedrawRecordingConsole& main = open(20, 6);
    main.pushResize(80, 25);
    showHelp(mainHelpPages, 6, palette, sizes, true);
    ASSERT_EQ(main.copies.size(), 2u);
    expectHelpPage(main.copies[1], mainHelpPages, 0, 25, frame, text);

    RedrawRecordingConsole& colour = open(20, 6);
    colour.pushResize(100, 30);
    showHelp(colourHelpPages, 25, palette, sizes);
    ASSERT_EQ(colour.copies.size(), 2u);
    expectHelpPage(colour.copies[1], colourHelpPages, 0, 25, frame, text);
}

TEST_F(HelpViewerTest, ColoursAreReadAtEveryDrawing) {
    RedrawRecordingConsole& console = open(80, 25);
    palette.words[colourFrame] = 0x70;
    palette.words[colourIdentical] = 0x02;
    console.pushKeyCode(kKeyEscape);
    showHelp(colourHelpPages, 25, palette, sizes);
    expectHelpPage(console.copies[0], colourHelpPages, 0, 25, 0x70, 0x02);
}

TEST_F(HelpViewerTest, WiderScreenKeepsTheRestBlankInTheFrameColour) {
    RedrawRecordingConsole& console = open(200, 60);
    console.pushKeyCode(kKeyPageDown);
    showHelp(mainHelpPages, 60, palette, sizes);
    expectHelpPage(console.copies[0], mainHelpPages, 0, 60, frame, text);
    expectHelpPage(console.copies[1], mainHelpPages, 1, 60, frame, text);
}

// Screens too small for a page, heights that do not match the console, and
// an empty page list: the viewer draws what fits, never writes before the
// first row, and still leaves on Esc.
TEST_F(HelpViewerTest, AnyConsoleAndHeightIsSafe) {
    const char* const noPages[] = {nullptr};
    struct Case {
        int columns, rows, height;
    };
    const Case cases[] = {{1, 1, 1},   {10, 3, 3},   {40, 10, 10},   {80, 25, 0}, {80, 25, 1},
                          {80, 25, 2}, {80, 25, -5}, {80, 25, 1000}, {80, 5, 25}, {300, 120, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows) + " height " +
                     std::to_string(c.height));
        const char* const* lists[] = {mainHelpPages, colourHelpPages, noPages};
        for (const char* const* pages : lists) {
            RedrawRecordingConsole& console = open(c.columns, c.rows);
            for (int key : {kKeyDown, kKeyPageDown, kKeyUp, kKeyHome, kKeyEnd}) {
                console.pushKeyCode(key);
            }
            showHelp(pages, c.height, palette, sizes);
            EXPECT_EQ(console.copies.size(), 6u);
            EXPECT_EQ(console.exhaustedReads(), 1);
        }
    }
}

TEST_F(HelpViewerTest, EmptyPageListShowsHeaderAndKeyLine) {
    const char* const noPages[] = {nullptr};
    RedrawRecordingConsole& console = open(80, 25);
    showHelp(noPages, 25, palette, sizes);
    ASSERT_EQ(console.copies.size(), 1u);
    EXPECT_EQ(console.copies[0].text(0, 0, 8), "  Page 0");
    EXPECT_EQ(trimmed(console.copies[0].text(1, 0, 80)), "");
    EXPECT_EQ(console.copies[0].text(23, 0, 80), repeated("\u2500", 80));
}

}  // namespace
