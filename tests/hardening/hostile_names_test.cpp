// Names, labels and option texts come from outside (a repository's file
// names reach the program through git): whatever bytes they hold, no
// sentence the program writes may carry a control character or a direction
// control to the terminal. Each sentence that shows a name is run with
// hostile ones, in batch and interactive runs, and standard output and
// standard error are read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/codepages.h"
#include "support/pseudo_terminal.h"
#include "support/test_files.h"

namespace {

// Escape sequences that set the title and clear the screen, a C1 control
// as UTF-8 and as a bare byte, DEL, a right-to-left override, line breaks
// and a tab, and a Latin-1 byte that is not UTF-8.
const std::string kHostileName =
    "x\x1b]2;OWNED\x07\x1b[2J"
    "\x9b"
    "\xc2\x9b"
    "\x7f"
    "\xe2\x80\xae"
    "\r\n\t"
    "\xe9.txt";
// As the sentences show it: controls as '?', the override as its arrow, the
// Latin-1 byte as it is.
const std::string kHostileShown =
    "x?]2;OWNED??[2J???"
    "\xe2\x87\x87"
    "???"
    "\xe9.txt";

// A label with a title sequence and a left-to-right isolate.
const std::string kHostileLabel = "L\x1b]0;pwned\x07\xe2\x81\xa6";
const std::string kHostileLabelShown = "L?]0;pwned?\xe2\x86\xa6";

// What in the text could steer the terminal: a control character other than
// the sentences' own line breaks, a C1 control (as UTF-8 or as a byte that
// is not UTF-8) or a direction control. Empty when there is none.
std::string steeringIn(const std::string& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t i = 0; i < text.size();) {
        char32_t c;
        size_t length = utf8SequenceAt(bytes, text.size(), i, c);
        if (length == 0) {
            if (bytes[i] >= 0x80 && bytes[i] < 0xA0) {
                return "byte " + std::to_string(bytes[i]) + " at " + std::to_string(i);
            }
            ++i;
            continue;
        }
        if ((c < 0x20 && c != '\n') || (c >= 0x7F && c < 0xA0) || directionControlStandIn(c) != 0) {
            return "character " + std::to_string(c) + " at " + std::to_string(i);
        }
        i += length;
    }
    return std::string();
}

class HostileNamesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.write(kHostileName, "alpha\n");
        dir.write("same.txt", "alpha\n");
        dir.write("upper.txt", "ALPHA\n");
        dir.write("b.txt", "beta\n");
        program = installProgram(dir);
        options.workingDirectory = dir.path();
        options.environment = {"TERM=xterm"};
    }

    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string output;  // standard output, or how it starts
        std::string errors;
        bool interactive = false;
    };

    ProgramResult run(const Case& c) {
        if (!c.interactive) {
            return runProgramFile(program, c.arguments, options);
        }
        // The identical-files sentence waits for a key.
        PseudoTerminal terminal(80, 25);
        terminal.typeLater("q", 500);
        RunOptions withTerminal = options;
        withTerminal.terminal = terminal.slave();
        return runProgramFile(program, c.arguments, withTerminal);
    }

    TempDir dir;
    std::string program;
    RunOptions options;
};

TEST_F(HostileNamesTest, NoSentenceCarriesControlCharactersOfANameLabelOrOption) {
    const std::string name = programName();
    const std::string usageStart = "\n  Invalid option ";
    const std::vector<Case> cases = {
        {"different",
         {"-b", kHostileName, "b.txt"},
         "\n" + kHostileShown + " and b.txt are different \n\n",
         ""},
        {"identical",
         {"-b", kHostileName, "same.txt"},
         "\n" + kHostileShown + " and same.txt are identical\n\n",
         ""},
        {"similar",
         {"-b", "-c", "upper.txt", kHostileName},
         "\nupper.txt and " + kHostileShown + " are similar \n\n",
         ""},
        {"label",
         {"-b", "--label=" + kHostileLabel, kHostileName, "b.txt"},
         "\n" + kHostileLabelShown + " and b.txt are different \n\n",
         ""},
        {"file 1",
         {"-b", "no" + kHostileName, "b.txt"},
         "\nCan't load file 1 (no" + kHostileShown + ")\n",
         name + ": no" + kHostileShown + ": No such file or directory\n"},
        // A second name that is no file is taken for a directory.
        {"file 2",
         {"-b", "--label=" + kHostileLabel, "b.txt", "no" + kHostileName},
         "\nCan't load file 2 (no" + kHostileShown + "/b.txt)\n",
         name + ": no" + kHostileShown + "/b.txt: No such file or directory\n"},
        {"option",
         {"-b", "-q\x1b[2J\x9b\xc2\x85", "b.txt", "same.txt"},
         usageStart + "-q?[2J?? found on the command line\n",
         ""},
        {"long option",
         {"-b", "--" + kHostileLabel, "b.txt", "same.txt"},
         usageStart + "--" + kHostileLabelShown + " found on the command line\n",
         ""},
        {"too many",
         {"-b", "b.txt", "same.txt", kHostileName},
         "\nToo many file names (" + kHostileShown + ")\n",
         ""},
        {"interactive identical",
         {"--label=" + kHostileLabel, kHostileName, "same.txt"},
         "\n" + kHostileLabelShown + " and same.txt are identical\n\n\nPress any key to exit!\n",
         "",
         true},
        {"interactive load error",
         {"b.txt", "no" + kHostileName},
         "\nCan't load file 2 (no" + kHostileShown + "/b.txt)\n",
         name + ": no" + kHostileShown + "/b.txt: No such file or directory\n",
         true},
    };
    for (const Case& c : cases) {
        ProgramResult result = run(c);
        EXPECT_EQ(steeringIn(result.output), "") << c.what;
        EXPECT_EQ(steeringIn(result.errors), "") << c.what;
        EXPECT_EQ(result.output.substr(0, c.output.size()), c.output) << c.what;
        EXPECT_EQ(result.errors, c.errors) << c.what;
    }
}

}  // namespace
