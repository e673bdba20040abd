// Searching and going to a line on the in-memory console: scripted keys,
// the top row and the screen taken each time the main loop waits for a key.
#include "app/search.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/compare_run.h"
#include "app/interactive.h"
#include "app/program_flow.h"
#include "compare/align_support.h"
#include "platform/console/console.h"
#include "platform/console/memory_console.h"
#include "platform/text/codepages.h"
#include "platform/text/utf16.h"
#include "screen/match_marks.h"
#include "settings/settings_block.h"
#include "support/program_runner.h"
#include "support/program_state.h"
#include "support/test_files.h"

namespace {

constexpr uint16_t kF3 = 114;

// What the main loop showed when it waited for a key.
struct Turn {
    uint32_t topRow;
    uint32_t scrollLimit;
    MemoryConsole screen;
};

std::vector<Turn>* turns = nullptr;
MemoryConsole* observed = nullptr;

void recordTurn(const CompareRun& run) {
    turns->push_back({run.topRow, run.scrollLimit, *observed});
}

class SearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        environment.programDirectory = toName(dir.path() + "/");
        turns = &taken;
        observed = &screen;
        environment.observer = recordTurn;
    }
    void TearDown() override {
        setConsole(nullptr);
        resetAllProgramState();
        turns = nullptr;
        observed = nullptr;
    }

    int run(const std::vector<std::string>& words) {
        return runProgramInProcess(&screen, filesIn(dir, words), environment);
    }
    void type(const std::u16string& text) {
        for (char16_t c : text) {
            screen.pushCharacter(c);
        }
    }
    void enter() { screen.pushVirtualKey(13); }
    void escape() { screen.pushVirtualKey(27); }
    // A search typed at the prompt of `key` ('/' or '?').
    void find(char16_t key, const std::u16string& text) {
        screen.pushCharacter(key);
        type(text);
        enter();
    }
    std::vector<uint32_t> tops() const {
        std::vector<uint32_t> rows;
        for (const Turn& t : taken) {
            rows.push_back(t.topRow);
        }
        return rows;
    }

    TempDir dir;
    RunEnvironment environment;  // the program directory is the test's own
    MemoryConsole screen{80, 25};
    std::vector<Turn> taken;
};

std::string numbered(int count, const std::vector<std::pair<int, std::string>>& changes = {}) {
    std::string text;
    for (int k = 1; k <= count; ++k) {
        std::string line = "line " + std::to_string(k);
        for (const auto& [at, replacement] : changes) {
            if (at == k) {
                line = replacement;
            }
        }
        text += line + "\n";
    }
    return text;
}

// Screen rows of the 80 x 25 stacked layout: the upper (left) pane's content
// rows 1-9, the lower (right) pane's 12-20, the bottom menu row 24. Numbers
// of up to three digits take columns 1-4, the text starts at column 5.
constexpr int kLeftFirst = 1;
constexpr int kRightFirst = 12;
constexpr int kTextColumn = 5;

// ASCII text as the prompt gives it.
std::u32string typedText(const std::string& ascii) {
    return std::u32string(ascii.begin(), ascii.end());
}

bool marked(const MemoryConsole& s, int row, int column) {
    uint16_t a = s.attributeAt(row, column);
    return a == 0xE0 || a == 0x0E;
}

// Columns [from, to) of the row are marked, the cells beside them not.
void expectMarked(const MemoryConsole& s, int row, int from, int to) {
    EXPECT_FALSE(marked(s, row, from - 1)) << row << ":" << from - 1;
    for (int c = from; c < to; ++c) {
        EXPECT_TRUE(marked(s, row, c)) << row << ":" << c;
    }
    EXPECT_FALSE(marked(s, row, to)) << row << ":" << to;
}

bool showsNotice(const MemoryConsole& s, const std::string& notice) {
    for (int r = 0; r < 25; ++r) {
        if (s.rowText(r).find(notice) != std::string::npos) {
            // On the bottom row, never among the files' text.
            return r == 24;
        }
    }
    return false;
}

TEST_F(SearchTest, FindsForwardBackwardAndRepeats) {
    dir.write("left", numbered(100));
    dir.write("right", numbered(100, {{40, "needle forty"}, {70, "a needle seventy"}}));
    find('/', u"needle");                      // row 39, three rows of context above it
    screen.pushVirtualKey(kF3);                // row 69
    screen.pushVirtualKey(kF3, shiftPressed);  // back to row 39
    find('/', u"");                            // Enter alone repeats forward: row 69
    find('?', u"");                            // and backward: row 39
    screen.pushCharacter('q');
    EXPECT_EQ(run({"left", "right"}), 1);
    EXPECT_EQ(tops(), (std::vector<uint32_t>{0, 36, 66, 36, 66, 36}));
    // Only the right file holds the text; both of its places are marked
    // where they show, in the pane that shows them.
    const MemoryConsole& first = taken[1].screen;
    EXPECT_EQ(textColumns(first.rowText(kRightFirst + 3), 1, 16), " 40 needle forty");
    expectMarked(first, kRightFirst + 3, kTextColumn, kTextColumn + 6);
    EXPECT_EQ(textColumns(first.rowText(kLeftFirst + 3), 1, 11), " 40 line 40");
    EXPECT_FALSE(marked(first, kLeftFirst + 3, kTextColumn));
    const MemoryConsole& second = taken[2].screen;
    expectMarked(second, kRightFirst + 3, kTextColumn + 2, kTextColumn + 8);
    EXPECT_FALSE(showsNotice(second, "Search wrapped"));
}

TEST_F(SearchTest, FindsInTheLeftFileOnlyAndBackwardFromTheEnd) {
    dir.write("left", numbered(100, {{25, "line 25 target"}, {80, "target 80"}}));
    dir.write("right", numbered(100));
    screen.pushVirtualKey(35);  // End
    find('?', u"target");
    find('?', u"");
    screen.pushCharacter('q');
    run({"left", "right"});
    EXPECT_EQ(tops(), (std::vector<uint32_t>{0, 95, 76, 21}));
    expectMarked(taken[3].screen, kLeftFirst + 3, kTextColumn + 8, kTextColumn + 14);
}

TEST_F(SearchTest, WrapsOnceAndSaysSo) {
    dir.write("left", numbered(100, {{10, "wanted"}}));
    dir.write("right", numbered(100));
    screen.pushVirtualKey(35);   // End: row 95, past the only match
    find('/', u"wanted");        // wraps to row 9
    screen.pushVirtualKey(kF3);  // from the match itself: round again to it
    screen.pushCharacter('q');
    run({"left", "right"});
    EXPECT_EQ(tops(), (std::vector<uint32_t>{0, 95, 6, 6}));
    EXPECT_TRUE(showsNotice(taken[2].screen, "Search wrapped"));
    EXPECT_TRUE(showsNotice(taken[3].screen, "Search wrapped"));
}

TEST_F(SearchTest, TextThatIsNowhereSaysNotFoundAndStays) {
    dir.write("left", numbered(100));
    dir.write("right", numbered(100, {{50, "changed"}}));
    screen.pushVirtualKey(34);  // Page Down: row 8
    find('/', u"nowhere");
    screen.pushCharacter('q');
    run({"left", "right"});
    EXPECT_EQ(tops(), (std::vector<uint32_t>{0, 8, 8}));
    EXPECT_TRUE(showsNotice(taken[2].screen, "Not found"));
    EXPECT_FALSE(showsNotice(taken[1].screen, "Not found"));
}

// A search of a text that is nowhere, in a line of `a`s, of many `a`s and
// a `b`, repeated with F3: the keys typed while it runs (here as soon as
// it starts, read after each piece of text) are read; Esc cancels it, the
// others are dropped and never run as commands (c would ignore case, and
// draw again).
TEST_F(SearchTest, KeysTypedDuringALongSearchCancelItOrAreDropped) {
    std::string line(6 << 20, 'a');
    dir.write("left", line + "\n");
    line[line.size() / 2] = 'c';
    dir.write("right", line + "\n");
    std::u16string pattern = std::u16string(200, u'a') + u"b";
    struct Case {
        bool escape;
        const char* notice;
    };
    for (Case c : {Case{true, "Search cancelled"}, Case{false, "Not found"}}) {
        SCOPED_TRACE(c.notice);
        taken.clear();
        screen = MemoryConsole(80, 25);
        environment.searchWatchMilliseconds = 0;
        find('/', pattern);
        screen.pushVirtualKey(kF3);
        screen.typeAhead();
        if (c.escape) {
            escape();
        }
        screen.pushCharacter('c');
        EXPECT_EQ(run({"left", "right"}), 1);
        // The first screen, the first search's, the repeat's; then the Esc
        // that ends the script quits: the c made no turn of its own.
        ASSERT_EQ(taken.size(), 3u);
        EXPECT_TRUE(showsNotice(taken[1].screen, "Not found"));
        EXPECT_TRUE(showsNotice(taken[2].screen, c.notice));
        EXPECT_EQ(screen.pendingInput(), 0u);
    }
}

// A paste at the prompt is its text; what came in behind the Enter that
// took it (the next lines of a paste the terminal did not bracket) is
// dropped: c would ignore case and draw again, Enter would quit.
TEST_F(SearchTest, PastedTextIsThePromptsLineAndInputBehindItsEnterIsDropped) {
    dir.write("left", numbered(100));
    dir.write("right", numbered(100, {{40, "needle forty"}}));
    screen.pushCharacter('/');
    for (char16_t c : std::u16string(u"needle")) {
        screen.pushPasted(c);
    }
    enter();
    screen.typeAhead();
    screen.pushCharacter('c');
    enter();
    EXPECT_EQ(run({"left", "right"}), 1);
    EXPECT_EQ(tops(), (std::vector<uint32_t>{0, 36}));
    EXPECT_EQ(screen.pendingInput(), 0u);
}

TEST_F(SearchTest, CaseCountsUnlessCaseIsIgnored) {
    dir.write("left", numbered(100, {{30, "Mixed Case"}}));
    dir.write("right", numbered(100, {{60, "MIXED CASE"}}));
    find('/', u"mixed case");
    screen.pushCharacter('c');
    find('/', u"");
    find('/', u"");
    screen.pushCharacter('q');
    run({"left", "right"});
    EXPECT_EQ(tops(), (std::vector<uint32_t>{0, 0, 0, 26, 56}));
    EXPECT_TRUE(showsNotice(taken[1].screen, "Not found"));
    // Under c the marks ignore case as well.
    expectMarked(taken[3].screen, kLeftFirst + 3, kTextColumn, kTextColumn + 10);
}

TEST_F(SearchTest, WideCharactersAreTypedFoundAndMarked) {
    const std::string bom = "\xEF\xBB\xBF";
    dir.write("left", bom + numbered(100));
    dir.write("right", bom + numbered(100, {{45, "line 45 東京 and 日本語"},
                                            {70, "line 70 thumbs \xF0\x9F\x91\x8D up"}}));
    find('/', u"日本");
    find('/', u"\U0001F44D");  // typed as its two surrogates, as the terminal gives it
    screen.pushCharacter('q');
    run({"left", "right"});
    EXPECT_EQ(tops(), (std::vector<uint32_t>{0, 41, 66}));
    const MemoryConsole& s = taken[1].screen;
    int row = kRightFirst + 3;
    // "line 45 東京 and " takes 17 cells: 日本 at columns 22-25.
    EXPECT_EQ(textColumns(s.rowText(row), kTextColumn, 8), "line 45 ");
    expectMarked(s, row, kTextColumn + 17, kTextColumn + 21);
    EXPECT_TRUE(s.wideAt(row, kTextColumn + 17));
    // "line 70 thumbs " takes 15 cells, the thumb two.
    expectMarked(taken[2].screen, row, kTextColumn + 15, kTextColumn + 17);
}

// Accented text typed at the prompt is looked for as each file holds it:
// UTF-8 bytes in a UTF-8 file, also where kez8 keeps the file's bytes, and in
// hex mode beside a file of plain ASCII.
TEST_F(SearchTest, AccentedTextIsFoundAsEachFileHoldsIt) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        uint32_t top;
    };
    const Case cases[] = {
        {"text", {}, 36},
        {"hex mode", {"-h"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        taken.clear();
        screen = MemoryConsole(80, 25);
        dir.write("left", numbered(100));
        dir.write("right", numbered(100, {{40, "un caf\xC3\xA9 noir"}}));
        find('/', u"caf\u00E9");  // kez8 gets the code page 437 byte of the e acute
        screen.pushCharacter('q');
        std::vector<std::string> words = c.options;
        words.push_back("left");
        words.push_back("right");
        run(words);
        ASSERT_EQ(taken.size(), 2u);
        EXPECT_FALSE(showsNotice(taken[1].screen, "Not found"));
        if (c.options.empty()) {
            EXPECT_EQ(taken[1].topRow, c.top);
        }
    }
}

// Texts typed at the prompt are looked for as each file holds them (UTF-8,
// UTF-16 or code page 437 bytes) and marked where they show: in text mode
// the cells of the characters, in hex mode the hex digits and characters of
// the bytes found.
enum class Holds { utf8, utf16, codePage };

std::string encodedAs(Holds holds, const std::u16string& text) {
    std::string bytes;
    for (size_t k = 0; k < text.size(); ++k) {
        char32_t c = text[k];
        if (isHighSurrogate(c) && k + 1 < text.size()) {
            c = joinSurrogates(text[k], text[k + 1]);
            ++k;
        }
        if (holds == Holds::utf16) {
            std::u16string units = c > 0xFFFF ? text.substr(k - 1, 2) : std::u16string(1, text[k]);
            for (char16_t u : units) {
                bytes += static_cast<char>(u & 0xFF);
                bytes += static_cast<char>(u >> 8);
            }
        } else if (holds == Holds::codePage) {
            bytes += c == u'\u00E8' ? '\x8A' : static_cast<char>(c);  // è in code page 437
        } else {
            appendUtf8(bytes, c);
        }
    }
    return bytes;
}

TEST_F(SearchTest, TextIsFoundAndMarkedAsEachFileHoldsIt) {
    struct Case {
        const char* name;
        Holds holds;
        std::u16string word;   // as it stands in the right file
        std::u16string typed;  // as typed at the prompt
        bool ignoreCase;
        int cells;  // the cells the word takes in text mode
    };
    const Case cases[] = {
        {"ASCII, UTF-8", Holds::utf8, u"Roma", u"Roma", false, 4},
        {"accented, UTF-8", Holds::utf8, u"Gen\u00E8ve", u"Gen\u00E8ve", false, 6},
        {"CJK, UTF-8", Holds::utf8, u"東京", u"東京", false, 4},
        {"emoji, UTF-8", Holds::utf8, u"\U0001F44D", u"\U0001F44D", false, 2},
        {"case ignored, UTF-8", Holds::utf8, u"Roma", u"rOMA", true, 4},
        {"accented, code page", Holds::codePage, u"Gen\u00E8ve", u"Gen\u00E8ve", false, 6},
        {"case ignored, code page", Holds::codePage, u"Gen\u00E8ve", u"GEN\u00E8VE", true, 6},
        {"accented, UTF-16", Holds::utf16, u"Gen\u00E8ve", u"Gen\u00E8ve", false, 6},
        {"CJK, UTF-16", Holds::utf16, u"東京", u"東京", false, 4},
        {"case ignored, UTF-16", Holds::utf16, u"Gen\u00E8ve", u"gEN\u00C8VE", true, 6},
    };
    for (const Case& c : cases) {
        if (c.holds == Holds::utf16 && narrowBuildUnderTest()) {
            continue;  // kez8 keeps a UTF-16 file's bytes as they are
        }
        for (bool hex : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (hex ? ", hex" : ", text"));
            taken.clear();
            screen = MemoryConsole(80, 25);
            std::string bom = c.holds == Holds::utf16 ? "\xFF\xFE" : "";
            std::string leftText = numbered(100);
            std::string rightText = numbered(100, {{40, "xx @ yy"}});
            if (hex) {
                // The word at offset 0x23: in the record of 0x20, from its
                // fourth byte.
                leftText = std::string(1024, '.');
                rightText = std::string(35 - bom.size(), '.') + "@" + std::string(1000, '.');
            }
            auto encode = [&](const std::string& ascii, const std::u16string& word) {
                std::string out = bom;
                for (char ch : ascii) {
                    out += ch == '@' ? encodedAs(c.holds, word)
                                     : encodedAs(c.holds, std::u16string(1, char16_t(ch)));
                }
                return out;
            };
            dir.write("left", encode(leftText, u""));
            dir.write("right", encode(rightText, c.word));
            find('/', c.typed);
            screen.pushCharacter('q');
            std::vector<std::string> words;
            if (hex) {
                words.push_back("-h");
            }
            if (c.ignoreCase) {
                words.push_back("-c");
            }
            words.push_back("left");
            words.push_back("right");
            run(words);
            ASSERT_EQ(taken.size(), 2u);
            ASSERT_FALSE(showsNotice(taken[1].screen, "Not found"));
            const MemoryConsole& s = taken[1].screen;
            if (!hex) {
                EXPECT_EQ(taken[1].topRow, 36u);
                int at = kTextColumn + 3;  // after "xx "
                expectMarked(s, kRightFirst + 3, at, at + c.cells);
                for (int row = kLeftFirst; row < kLeftFirst + 9; ++row) {
                    for (int col = 0; col < 80; ++col) {
                        EXPECT_FALSE(marked(s, row, col)) << row << ":" << col;
                    }
                }
                continue;
            }
            // Hex mode: the marked digits of the right pane's rows spell the
            // word's bytes (in the records of 0x20 on, the word may run on
            // into the next), and each of its bytes (each unit in UTF-16)
            // marks one character cell. The left pane has nothing marked.
            std::string digits;
            int characters = 0;
            for (int row = kRightFirst; row < kRightFirst + 9; ++row) {
                std::string shown = s.rowText(row);
                bool inDigits = true;
                for (int col = kTextColumn; col < 79; ++col) {
                    std::string cell = textColumns(shown, col, 1);
                    if (cell == " " && textColumns(shown, col + 1, 1) == " ") {
                        inDigits = false;  // the blank between the digits and the characters
                    }
                    if (!marked(s, row, col)) {
                        continue;
                    }
                    if (inDigits) {
                        digits += cell;
                    } else {
                        ++characters;
                    }
                }
            }
            for (int row = kLeftFirst; row < kLeftFirst + 9; ++row) {
                for (int col = 0; col < 80; ++col) {
                    EXPECT_FALSE(marked(s, row, col)) << row << ":" << col;
                }
            }
            std::string hexDigits = "0123456789ABCDEF";
            std::string bytes = encodedAs(c.holds, c.word);
            std::string wanted;
            for (char b : bytes) {
                wanted += hexDigits[static_cast<uint8_t>(b) >> 4];
                wanted += hexDigits[static_cast<uint8_t>(b) & 15];
            }
            if (!c.ignoreCase) {
                EXPECT_EQ(digits, wanted);
            } else {
                EXPECT_EQ(digits.size(), wanted.size());
            }
            size_t perCharacter = c.holds == Holds::utf16 ? 2 : 1;
            EXPECT_EQ(static_cast<size_t>(characters), bytes.size() / perCharacter);
        }
    }
}

TEST_F(SearchTest, TheTypedTextShowsInThePromptAndCanBeEdited) {
    dir.write("left", numbered(100));
    dir.write("right", numbered(100, {{40, "needle"}}));
    screen.pushCharacter('/');
    type(u"zz");
    screen.pushCharacter(0x15);  // Ctrl+U clears
    type(u"needlx");
    screen.pushVirtualKey(8);  // Backspace
    type(u"e");
    enter();
    screen.pushCharacter('q');
    run({"left", "right"});
    EXPECT_EQ(tops(), (std::vector<uint32_t>{0, 36}));
}

// The prompt is drawn over the bottom row; Esc gives that row back as it was
// and changes nothing else.
TEST_F(SearchTest, EscapeCancelsAndRestoresTheScreen) {
    dir.write("left", numbered(100));
    dir.write("right", numbered(100, {{40, "needle"}}));
    class PromptWatch : public MemoryConsole {
      public:
        using MemoryConsole::MemoryConsole;
        InputRecord readInput() override {
            bottomRows.push_back(rowText(24));
            return MemoryConsole::readInput();
        }
        std::vector<std::string> bottomRows;
    };
    PromptWatch watched(80, 25);
    observed = &watched;
    watched.pushCharacter('/');
    for (char16_t c : std::u16string(u"needle")) {
        watched.pushCharacter(c);
    }
    watched.pushVirtualKey(27);
    watched.pushCharacter('q');
    runProgramInProcess(&watched, filesIn(dir, {"left", "right"}), environment);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[1].topRow, 0u);
    for (int r = 0; r < 25; ++r) {
        EXPECT_EQ(taken[1].screen.rowText(r), taken[0].screen.rowText(r)) << r;
        for (int c = 0; c < 80; ++c) {
            ASSERT_EQ(taken[1].screen.attributeAt(r, c), taken[0].screen.attributeAt(r, c))
                << r << ":" << c;
        }
    }
    // While typing: the label and the text so far.
    ASSERT_GE(watched.bottomRows.size(), 8u);
    EXPECT_EQ(watched.bottomRows[7].rfind("Find: needle ", 0), 0u);
    EXPECT_EQ(watched.bottomRows[1].rfind("Find:  ", 0), 0u);
}

TEST_F(SearchTest, HexModeFindsTheBytesAndShowsTheirRecord) {
    std::string left(1024, '.');
    std::string right = left;
    right.replace(0x123, 3, "XYZ");
    dir.write("left", left);
    dir.write("right", right);
    find('/', u"xyz");  // case counts: nowhere
    find('/', u"XYZ");  // record 0x120 of 16 bytes: row 18
    screen.pushCharacter('q');
    run({"-h", "left", "right"});
    EXPECT_EQ(tops(), (std::vector<uint32_t>{0, 0, 15}));
    EXPECT_TRUE(showsNotice(taken[1].screen, "Not found"));
    EXPECT_EQ(textColumns(taken[2].screen.rowText(kRightFirst + 3), 1, 4), "120 ");
}

TEST_F(SearchTest, GoesToALineOfEitherFile) {
    // The right file has ten more lines at its start: its line 60 is on the
    // row of the left file's line 50.
    std::string extra;
    for (int k = 1; k <= 10; ++k) {
        extra += "extra " + std::to_string(k) + "\n";
    }
    dir.write("left", numbered(200));
    dir.write("right", extra + numbered(200));
    auto goTo = [&](char16_t key, const std::u16string& text) {
        screen.pushCharacter(key);
        type(text);
        enter();
    };
    goTo('g', u"50");    // row 59
    goTo(':', u"60r");   // the same row
    goTo('g', u"1");     // row 10, context cut by the top
    goTo('g', u"5x");    // not a number: a notice, nothing else
    goTo('g', u"9999");  // past the end: the end
    goTo('g', u"15R");   // right line 15: row 14
    screen.pushCharacter('q');
    run({"left", "right"});
    ASSERT_EQ(taken.size(), 7u);
    uint32_t end = taken[0].scrollLimit;
    EXPECT_EQ(tops(), (std::vector<uint32_t>{0, 56, 56, 7, 7, end, 11}));
    EXPECT_EQ(textColumns(taken[1].screen.rowText(kLeftFirst + 3), 1, 11), " 50 line 50");
    EXPECT_TRUE(showsNotice(taken[4].screen, "Not a line number"));
    EXPECT_FALSE(showsNotice(taken[5].screen, "Not a line number"));
}

// The answers of a search take the bottom row, in the notice colour, never
// a row of the files' text; the row comes back at the next key. The marks
// follow the text last searched for, found or not.
TEST_F(SearchTest, NoticesTakeTheBottomRowAndGoAtTheNextKey) {
    dir.write("left", numbered(100));
    dir.write("right", numbered(100, {{40, "needle"}}));
    find('/', u"line 3");       // marks on the first screen
    find('/', u"nowhere");      // not found: the marks of "line 3" go
    screen.pushVirtualKey(40);  // Down
    screen.pushCharacter('q');
    run({"left", "right"});
    ASSERT_EQ(taken.size(), 4u);
    const MemoryConsole& notFound = taken[2].screen;
    EXPECT_NE(notFound.rowText(24).find("Not found"), std::string::npos) << notFound.rowText(24);
    for (int r = 0; r < 24; ++r) {
        EXPECT_EQ(notFound.rowText(r), taken[1].screen.rowText(r)) << r;
        for (int c = 0; c < 80; ++c) {
            EXPECT_FALSE(marked(notFound, r, c)) << r << ":" << c;
        }
    }
    uint16_t noticeColour = notFound.attributeAt(24, 0);
    for (int c = 0; c < 80; ++c) {
        EXPECT_EQ(notFound.attributeAt(24, c), noticeColour) << c;
    }
    EXPECT_EQ(taken[3].screen.rowText(24), taken[0].screen.rowText(24));
}

// A resize while a prompt is open lays the screen out again and reopens the
// prompt with what was typed: the keys typed after it go on into the
// prompt, never to the main loop as commands.
TEST_F(SearchTest, APromptSurvivesAResizeWithItsText) {
    dir.write("left", numbered(200));
    dir.write("right", numbered(200, {{80, "Romano"}}));
    struct Case {
        char16_t key;
        std::u16string before;
        std::u16string after;
        const char* label;
    };
    for (const Case& c :
         {Case{'/', u"Rom", u"ano", "Find: Rom"}, Case{'g', u"8", u"0", "Go to line: 8"}}) {
        SCOPED_TRACE(c.label);
        taken.clear();
        screen = MemoryConsole(80, 25);
        screen.pushCharacter(c.key);
        type(c.before);
        screen.pushResize(100, 30);
        type(c.after);
        enter();
        screen.pushCharacter('q');
        EXPECT_EQ(run({"left", "right"}), 1);
        // The first screen, the screen at the new size with the prompt
        // reopened, the line found.
        ASSERT_EQ(taken.size(), 3u);
        EXPECT_EQ(taken[1].screen.bufferSize().columns, 100);
        EXPECT_EQ(taken[1].topRow, 0u);
        EXPECT_EQ(taken[2].topRow, 76u);
        EXPECT_EQ(screen.pendingInput(), 0u);
    }
}

TEST_F(SearchTest, HexModeGoesToAnOffset) {
    dir.write("left", std::string(4096, 'a'));
    dir.write("right", std::string(4096, 'b'));
    screen.pushCharacter('g');
    type(u"2a0");  // record 0x2A0 / 16 = 42
    enter();
    screen.pushCharacter('g');
    type(u"100r");
    enter();
    screen.pushCharacter('q');
    run({"-h", "left", "right"});
    EXPECT_EQ(tops(), (std::vector<uint32_t>{0, 39, 13}));
    EXPECT_EQ(textColumns(taken[1].screen.rowText(kLeftFirst + 3), 1, 5), "02A0 ");
}

TEST_F(SearchTest, JAndKScrollAsTheCursorKeys) {
    dir.write("left", numbered(100));
    dir.write("right", numbered(100, {{1, "first"}}));
    for (char16_t key : {u'k', u'j', u'j', u'k'}) {
        screen.pushCharacter(key);
    }
    screen.pushCharacter('q');
    run({"left", "right"});
    EXPECT_EQ(tops(), (std::vector<uint32_t>{0, 0, 1, 2, 1}));
}

// a switches the aligned highlight: its state shows as "A" in the status
// row, and persistent mode keeps it in byte 45 of kez.ini. A new user (here
// a portable copy's empty kez.ini) starts with it on.
TEST_F(SearchTest, AlignedHighlightKeyShowsItsStateAndIsSaved) {
    dir.write("kez.ini", "");  // a portable copy beside the program
    dir.write("left", "Gruesse aus Koeln\n");
    dir.write("right", "Gruese aus Koeln\n");
    screen.pushCharacter('a');
    screen.pushCharacter('a');
    screen.pushCharacter('q');
    run({"-p", "left", "right"});
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(textColumns(taken[0].screen.rowText(23), 0, 8), " P    A ");
    EXPECT_EQ(textColumns(taken[1].screen.rowText(23), 0, 8), " P      ");
    EXPECT_EQ(textColumns(taken[2].screen.rowText(23), 0, 8), " P    A ");
    // "Gruesse" against "Gruese": only the inserted s differs.
    EXPECT_EQ(taken[2].screen.attributeAt(1, 3 + 5),
              builtInSettings().colourWords[colourDiffering]);
    EXPECT_EQ(taken[2].screen.attributeAt(1, 3 + 6),
              builtInSettings().colourWords[colourMatchChars]);
    std::string saved = dir.read("kez.ini");
    ASSERT_EQ(saved.size(), 88u);
    EXPECT_EQ(saved[45], 1);
    EXPECT_EQ(saved[46], 0);

    taken.clear();
    screen.pushCharacter('A');
    screen.pushCharacter('q');
    run({"left", "right"});
    EXPECT_EQ(textColumns(taken[0].screen.rowText(23), 0, 8), " P    A ");
    EXPECT_EQ(textColumns(taken[1].screen.rowText(23), 0, 8), " P      ");
    EXPECT_EQ(dir.read("kez.ini")[45], 0);
}

// Rows made by hand over two texts, as the alignment makes them: both
// sides, one side only, and blank lines that no row shows (left out as
// blank lines are), so that a match can lie between the lines of two rows.
class RowTable {
  public:
    RowTable(std::mt19937& random, int rowCount) {
        texts_[0].reserve(8 * rowCount + 16);
        texts_[1].reserve(8 * rowCount + 16);
        for (int r = 0; r < rowCount; ++r) {
            int kind = static_cast<int>(random() % 4);  // 0, 1: both, 2 left, 3 right
            Line sides[2] = {{0, 0, 0}, {0, 0, 0}};
            for (int s = 0; s < 2; ++s) {
                if (kind == 2 + (1 - s)) {
                    continue;
                }
                if (random() % 5 == 0) {
                    addLine(s, random, false);  // a line no row shows
                }
                sides[s] = addLine(s, random, true);
            }
            layout_.push_back({sides[0], sides[1]});
        }
    }

    // The rows for `run`, the texts being complete by now.
    void fill(CompareRun& run) const {
        std::string notation;
        for (const RowLayout& row : layout_) {
            const Line* l = row.sides;
            notation += notation.empty() ? "" : ", ";
            if (l[0].number != 0 && l[1].number != 0) {
                notation += "P " + std::to_string(l[0].number) + "/" + std::to_string(l[1].number);
            } else {
                notation += l[0].number != 0 ? "L " + std::to_string(l[0].number)
                                             : "R " + std::to_string(l[1].number);
            }
        }
        SplitOptions split{kSplit8Bit, true};
        run.leftLines = splitLines(at(0, 0), static_cast<uint32_t>(texts_[0].size()), split);
        run.rightLines = splitLines(at(1, 0), static_cast<uint32_t>(texts_[1].size()), split);
        rowsOf(notation, run.leftLines.lines(), run.rightLines.lines(), run.rows);
        run.rowCount = run.rows.rowCount();
    }

    // Whether a row's line on either side holds the text (case folded to
    // ASCII lower case when `fold`).
    bool rowHolds(uint32_t r, const std::string& text, bool fold) const {
        for (int s = 0; s < 2; ++s) {
            const Line& l = layout_[r].sides[s];
            if (l.number == 0) {
                continue;
            }
            std::string line = texts_[s].substr(l.start, l.length);
            std::string wanted = text;
            if (fold) {
                for (char& c : line) {
                    c = static_cast<char>(std::tolower(c));
                }
                for (char& c : wanted) {
                    c = static_cast<char>(std::tolower(c));
                }
            }
            if (line.find(wanted) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // The side's line numbers, with 0 for a row without one.
    uint32_t number(uint32_t r, int side) const { return layout_[r].sides[side].number; }

  private:
    struct Line {
        size_t start;
        uint32_t length;
        uint32_t number;
    };
    struct RowLayout {
        Line sides[2];
    };

    // A line shown in a row holds a letter; one that no row shows is blank.
    Line addLine(int side, std::mt19937& random, bool shown) {
        std::string line(random() % 6 + (shown ? 1 : 0), ' ');
        for (char& c : line) {
            c = shown ? "abAB "[random() % 5] : ' ';
        }
        if (shown) {
            line[random() % line.size()] = "abAB"[random() % 4];
        }
        Line l{texts_[side].size(), static_cast<uint32_t>(line.size()), ++numbers_[side]};
        texts_[side] += line + "\n";
        if (!shown) {
            l.number = 0;
        }
        return l;
    }
    const uint8_t* at(int side, size_t offset) const {
        return reinterpret_cast<const uint8_t*>(texts_[side].data()) + offset;
    }

    std::string texts_[2];
    uint32_t numbers_[2] = {0, 0};
    std::vector<RowLayout> layout_;
};

// Every way a match is mapped to its row (one-sided rows, lines between
// rows, wrapping, both directions, folding) against looking at each row.
TEST(FindRow, AgreesWithLookingAtEveryRow) {
    resetAllProgramState();
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round) {
        RowTable table(random, 1 + static_cast<int>(random() % 40));
        CompareRun run;
        table.fill(run);
        std::string text(1 + random() % 2, ' ');
        for (char& c : text) {
            c = "abAB "[random() % 5];
        }
        bool fold = random() % 2 == 0;
        run.settings.ignoreCase = fold ? 1 : 0;
        bool forward = random() % 2 == 0;
        uint32_t origin = static_cast<uint32_t>(random() % run.rowCount);
        // Looking at each row from the one after (before) the origin, round
        // the end once, back to the origin itself.
        SearchOutcome outcome = SearchOutcome::notFound;
        uint32_t expected = 0;
        for (uint32_t step = 1; step <= run.rowCount; ++step) {
            uint32_t r = forward ? (origin + step) % run.rowCount
                                 : (origin + run.rowCount - step) % run.rowCount;
            if (table.rowHolds(r, text, fold)) {
                bool wrapped = forward ? r <= origin : r >= origin;
                outcome = wrapped ? SearchOutcome::wrapped : SearchOutcome::found;
                expected = r;
                break;
            }
        }
        SearchResult result = findRow(run, typedText(text), forward, origin);
        ASSERT_EQ(result.outcome, outcome) << round << " '" << text << "'";
        if (outcome != SearchOutcome::notFound) {
            ASSERT_EQ(result.row, expected) << round << " '" << text << "'";
        }
        // Going to a line: the first row with that line of the side or a
        // later one.
        for (int side = 0; side < 2; ++side) {
            for (uint64_t line = 1; line <= 45; ++line) {
                uint32_t r = 0;
                while (r < run.rowCount &&
                       (table.number(r, side) == 0 || table.number(r, side) < line)) {
                    ++r;
                }
                ASSERT_EQ(rowView(run).rowOfLine(side, line), r)
                    << round << " " << side << " " << line;
            }
        }
    }
    resetAllProgramState();
}

TEST(MatchMark, StaysReadableOnEveryBackground) {
    for (uint16_t attribute = 0; attribute < 256; ++attribute) {
        uint16_t mark = matchMarkColour(attribute);
        EXPECT_NE(mark & 0x0F, (mark >> 4) & 0x0F);
        EXPECT_NE(mark & 0xF0, attribute & 0xF0) << attribute;
    }
}

TEST(LineTarget, ReadsNumbersOfEitherSide) {
    struct Case {
        std::string text;
        bool hex;
        bool valid;
        int side;
        uint64_t number;
    };
    const Case cases[] = {
        {"42", false, true, 0, 42},      {" 42r ", false, true, 1, 42},
        {"42R", false, true, 1, 42},     {"ff", true, true, 0, 255},
        {"1Fr", true, true, 1, 31},      {"ff", false, false, 0, 0},
        {"", false, false, 0, 0},        {"r", false, false, 1, 0},
        {"4 2", false, false, 0, 0},     {"99999999999999999999999", false, true, 0, UINT64_MAX},
        {"0x130", true, true, 0, 0x130}, {"0X1fr", true, true, 1, 31},
        {"0x", true, false, 0, 0},       {"0x130", false, false, 0, 0},
        {"-5", false, false, 0, 0},      {"+20", false, false, 0, 0},
        {"1e3", false, false, 0, 0},     {"12abc", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        LineTarget t = parseLineTarget(typedText(c.text), c.hex);
        EXPECT_EQ(t.valid, c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(t.side, c.side) << c.text;
            EXPECT_EQ(t.number, c.number) << c.text;
        }
    }
}

}  // namespace
