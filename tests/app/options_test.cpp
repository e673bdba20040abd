/*
 * Checks what applyOptions makes of command-line words by applying them to a SettingsBlock from
 * startSettings and reading its fields back. Each test builds a full argv through apply, with a
 * program name in front as main would get it, and resets the block between cases. The cases show
 * that the last option of a kind wins, that an invalid word sets badOption while the words after
 * it still apply, and how "-y", a lone "-", "--", labels and words starting with a slash are
 * taken.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/compare_run.h"
#include "app/program_flow.h"
#include "settings/settings_block.h"
#include "support/program_state.h"
#include "support/test_files.h"

namespace {

class OptionsTest : public ProgramStateTest {
  protected:
    // Converts each word to the program's Char strings, with "kez" as argv[0] so that applyOptions
    // sees the same layout as main's arguments.
    void apply(const std::vector<std::string>& words) {
        std::vector<std::basic_string<Char>> names;
        names.push_back(toName("kez"));
        for (const auto& w : words) {
            names.push_back(toName(w));
        }
        // The pointers are taken only after names is complete; pushing into names later could
        // reallocate it and leave argv pointing at freed buffers.
        std::vector<const Char*> argv;
        for (const auto& n : names) {
            argv.push_back(n.c_str());
        }
        applyOptions(settings, static_cast<int>(argv.size()), argv.data());
    }

    // apply changes whatever this block already holds, so tests reassign it from startSettings
    // before each case that must start clean.
    SettingsBlock settings = startSettings();
};

TEST_F(OptionsTest, SizeOption) {
    struct Case {
        std::vector<std::string> words;
        int height, width;
    };
    // Each case gives the height and width left after its words. "-a,132" keeps height 0; "-a11"
    // is not taken while "-a12" is; "-a50" after "-a50,132" puts the width back to 0; a number too
    // large for an int stops at 2147483647; a negative width is kept. None of them sets badOption.
    const std::vector<Case> cases = {
        {{"-a50,132"}, 50, 132},
        {{"-a,132"}, 0, 132},
        {{"-a11"}, 0, 0},
        {{"-a12"}, 12, 0},
        {{"-a50,132", "-a50"}, 50, 0},
        {{"-a 60x,7,8"}, 60, 7},
        {{"-azz"}, 0, 0},
        {{"-a99999999999999999999"}, 2147483647, 0},
        {{"-a60,-5"}, 60, -5},
    };
    for (const Case& c : cases) {
        settings = startSettings();
        apply(c.words);
        // Streaming the last word into the message names the failing case.
        EXPECT_EQ(settings.requestedHeight, c.height) << c.words.back();
        EXPECT_EQ(settings.requestedWidth, c.width) << c.words.back();
        EXPECT_EQ(settings.badOption, 0);
    }
}

TEST_F(OptionsTest, YOptionOrderAndBuild) {
    apply({"-a50", "-y"});
    // On a narrow build "-y" is an invalid option; on a wide build it sets both sizes to -1, and
    // only an "-a" that comes after it replaces them.
    if (!kWideBuild) {
        EXPECT_EQ(settings.badOption, 1);
        return;
    }
    EXPECT_EQ(settings.requestedHeight, -1);
    EXPECT_EQ(settings.requestedWidth, -1);
    settings = startSettings();
    apply({"-y", "-a50"});
    EXPECT_EQ(settings.requestedHeight, 50);
    EXPECT_EQ(settings.requestedWidth, 0);
}

TEST_F(OptionsTest, LettersAndDigits) {
    // "a.txt" is a file name, not an option, and sets nothing. "-v" leaves horizontalSplit at 0,
    // and "-7" sets a match block size of 7.
    apply({"-b", "-C", "-d", "-e", "-hex", "-l", "-o", "-p", "-v", "-W", "-z", "-7", "a.txt"});
    EXPECT_EQ(settings.batchMode, 1);
    EXPECT_EQ(settings.ignoreCase, 1);
    EXPECT_EQ(settings.highlightDiffChars, 1);
    EXPECT_EQ(settings.suppressEmptyLines, 1);
    EXPECT_EQ(settings.hexMode, 1);
    EXPECT_EQ(settings.hideLineNumbers, 1);
    EXPECT_EQ(settings.ansiCharset, 1);
    EXPECT_EQ(settings.persistentMode, 1);
    EXPECT_EQ(settings.horizontalSplit, 0);
    EXPECT_EQ(settings.compressWhiteSpace, 1);
    EXPECT_EQ(settings.recoverNames, 1);
    EXPECT_EQ(settings.matchBlockSize, 7);
    EXPECT_EQ(settings.badOption, 0);
    settings = startSettings();
    // "-n" hides line numbers just as "-l" does, and "-m" hides the menu.
    apply({"-n", "-m"});
    EXPECT_EQ(settings.hideLineNumbers, 1);
    EXPECT_EQ(settings.menuHidden, 1);
}

TEST_F(OptionsTest, SyncScan) {
    // A plain "-s" widens the sync scan without making it unlimited.
    apply({"-s"});
    EXPECT_EQ(settings.wideSyncScan, 1);
    EXPECT_EQ(settings.unlimitedSyncScan, 0);
    // Both "-s+" and "-S+" set the wide and the unlimited scan.
    for (const char* word : {"-s+", "-S+"}) {
        settings = startSettings();
        apply({word});
        EXPECT_EQ(settings.wideSyncScan, 1) << word;
        EXPECT_EQ(settings.unlimitedSyncScan, 1) << word;
    }
    settings = startSettings();
    settings.unlimitedSyncScan = 1;  // as loaded from kez.ini
    // "-sync" leaves an unlimited scan that was already set untouched.
    apply({"-sync"});
    EXPECT_EQ(settings.unlimitedSyncScan, 1);
}

// The alignment method: the last --align= wins; its bit alone changes.
TEST_F(OptionsTest, AlignmentMethod) {
    // A fresh block uses accurate alignment.
    EXPECT_TRUE(accurateAlignment(settings));
    apply({"--align=windowed"});
    EXPECT_FALSE(accurateAlignment(settings));
    EXPECT_EQ(settings.badOption, 0);
    // The expected 0x81 shows that accurate alignment sets the 0x01 bit while the 0x80 bit set
    // beforehand survives both options.
    settings.optionBits = 0x80;  // a later option's bit, as loaded
    apply({"--align=windowed", "--align=accurate"});
    EXPECT_TRUE(accurateAlignment(settings));
    EXPECT_EQ(settings.optionBits, 0x81);
}

// The highlight of differing characters: each --highlight= sets both of its
// fields, whatever was loaded; the last one wins.
TEST_F(OptionsTest, HighlightOfDifferingCharacters) {
    struct Case {
        std::vector<std::string> words;
        int32_t shown;
        uint8_t aligned;
    };
    const Case cases[] = {
        {{"--highlight=none"}, 0, 0},
        {{"--highlight=positional"}, 1, 0},
        {{"--highlight=none", "--highlight=aligned"}, 1, 1},
        {{"--highlight=none", "-d"}, 1, 0},
    };
    for (const Case& c : cases) {
        settings = startSettings();
        // The loaded values are the opposite of the expected ones, so each case proves that the
        // option wrote the field rather than left it.
        settings.highlightDiffChars = 1 - c.shown;  // as loaded from kez.ini
        settings.alignedHighlight = static_cast<uint8_t>(1 - c.aligned);
        apply(c.words);
        EXPECT_EQ(settings.highlightDiffChars, c.shown) << c.words.back();
        EXPECT_EQ(settings.alignedHighlight, c.aligned) << c.words.back();
        EXPECT_EQ(settings.badOption, 0);
    }
}

// --context folds the identical stretches, with 3 rows of context or the
// number given; the number is kept beside the folding bit.
TEST_F(OptionsTest, ContextOption) {
    const struct {
        const char* word;
        uint32_t rows;
    } cases[] = {{"--context", 3}, {"--context=0", 0}, {"--context=7", 7}, {"--context=254", 254}};
    for (const auto& c : cases) {
        settings = startSettings();
        apply({c.word});
        // Every form turns folding on; the bare "--context" gives 3 rows, and 0 to 254 are taken
        // as given.
        EXPECT_TRUE(optionBit(settings, kFoldingBit)) << c.word;
        EXPECT_EQ(foldContextRows(settings), c.rows) << c.word;
        EXPECT_EQ(settings.badOption, 0) << c.word;
    }
    // A block from an older kez.ini holds 0 there: the usual 3 rows.
    settings = startSettings();
    // A block from startSettings has folding off and a stored 0, which foldContextRows reports as
    // 3.
    EXPECT_FALSE(optionBit(settings, kFoldingBit));
    EXPECT_EQ(foldContextRows(settings), 3u);
}

TEST_F(OptionsTest, InvalidOptionsAreFlaggedAndTheRestStillApplies) {
    // The list covers missing or empty values, wrong case in values, 255 and -1 for the context,
    // trailing characters, numbers that overflow, and near-miss spellings such as "--labels=x".
    for (const char* word : {"-x",
                             "-0",
                             "-?",
                             "-!",
                             "--label",
                             "--labels=x",
                             "--align",
                             "--align=",
                             "--align=fast",
                             "--align=Accurate",
                             "--highlight",
                             "--highlight=",
                             "--highlight=on",
                             "--highlight=Aligned",
                             "--context=",
                             "--context=-1",
                             "--context=255",
                             "--context=3x",
                             "--contexts",
                             "--context=99999999999"}) {
        settings = startSettings();
        // The "-c" after each bad word checks that applying goes on after the invalid option is
        // flagged.
        apply({word, "-c"});
        EXPECT_EQ(settings.badOption, 1) << word;
        EXPECT_EQ(settings.ignoreCase, 1) << word;
    }
}

// A lone "-" names standard input, "--" ends the options and labels are no
// options: none of them is an invalid option, and nothing after "--" is
// applied.
TEST_F(OptionsTest, DashesAndLabelsAreNoOptionLetters) {
    // "-c" and "--help" come after "--", so neither is applied.
    apply({"-", "--label=a", "--label=b", "--", "-c", "--help"});
    EXPECT_EQ(settings.badOption, 0);
    EXPECT_EQ(settings.ignoreCase, 0);
    // Applied on top of the same block: a third label is flagged, but "-w" before it still sets
    // compressWhiteSpace.
    apply({"-w", "--label=a", "--label=b", "--label=c"});  // a third label
    EXPECT_EQ(settings.badOption, 1);
    EXPECT_EQ(settings.compressWhiteSpace, 1);
}

TEST_F(OptionsTest, SlashStartsAFileNameNotAnOption) {
    // isOption rejects words that start with a slash, so "/b" and "/?" are treated as file names
    // and change nothing.
    EXPECT_FALSE(isOption(toName("/etc/hosts").c_str()));
    EXPECT_FALSE(isOption(toName("/b").c_str()));
    apply({"/b", "/?"});
    EXPECT_EQ(settings.batchMode, 0);
    EXPECT_EQ(settings.badOption, 0);
}

}  // namespace
