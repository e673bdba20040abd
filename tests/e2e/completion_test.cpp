// The shell completions: bash's, loaded into a bash that completes words as
// the line editor would ask it to, offers the options and the long options'
// values, and every word it offers is an option the program takes; zsh's
// parses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace {

const char kBash[] = "/bin/bash";
const std::string kBashCompletion = std::string(KEZ_SOURCE_DIR) + "/completions/kez.bash";
const std::string kZshCompletion = std::string(KEZ_SOURCE_DIR) + "/completions/_kez";

// Loads the completion and completes the line given as $1 up to its end, as
// the line editor asks for it: the words split at blanks, the last one the
// word being completed. Prints the replies one a line.
const char kCompleteScript[] = R"(
source "$0" || exit 3
line=$1
read -ra words <<< "$line"
[[ $line == *' ' || -z $line ]] && words+=('')
COMP_LINE=$line
COMP_POINT=${#line}
COMP_WORDS=("${words[@]}")
COMP_CWORD=$((${#words[@]} - 1))
COMPREPLY=()
spec=$(complete -p "${words[0]}") || exit 4
function=${spec#*-F }
function=${function%% *}
"$function" "${words[0]}" "${words[COMP_CWORD]}" "${words[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
)";

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

class BashCompletionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ProgramResult probe = runProgramFile(kBash, {"-c", "type -t complete"}, {});
        if (probe.exitCode != 0 || probe.output != "builtin\n") {
            GTEST_SKIP() << "this bash has no programmable completion";
        }
    }

    // The replies for a line that starts with the program's name.
    std::vector<std::string> complete(const std::string& line) {
        ProgramResult result =
            runProgramFile(kBash, {"-c", kCompleteScript, kBashCompletion, line}, {});
        EXPECT_EQ(result.exitCode, 0) << line << "\n" << result.errors;
        EXPECT_EQ(result.errors, "") << line;
        return linesOf(result.output);
    }
};

TEST_F(BashCompletionTest, CompletesOptionsAndTheirValues) {
    struct Case {
        std::string line;
        std::vector<std::string> replies;
    };
    const std::string kez = programName();
    const Case cases[] = {
        {kez + " --al", {"--align="}},
        {kez + " --hi", {"--highlight="}},
        {kez + " --la", {"--label="}},
        {kez + " --ver", {"--version"}},
        {kez + " -s", {"-s", "-s+"}},
        {kez + " a.txt --align=", {"accurate", "windowed"}},
        {kez + " --align=w", {"windowed"}},
        {kez + " --highlight=", {"aligned", "positional", "none"}},
        {kez + " --highlight=p", {"positional"}},
        {kez + " --highlight=x", {}},
        // A label is any text; file names are the line editor's own.
        {kez + " --label=", {}},
        {kez + " ", {}},
        {kez + " notes", {}},
        // After "--" every word is a name, one that starts with "-" too.
        {kez + " -- -", {}},
        {kez + " --unknown", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(complete(c.line), c.replies) << c.line;
    }
    // The largest screen is kez's alone.
    std::vector<std::string> largest = complete(kez + " -y");
    EXPECT_EQ(largest,
              narrowBuildUnderTest() ? std::vector<std::string>{} : std::vector<std::string>{"-y"});
}

// Every option the completion offers, with each value of a long option, is
// one the program takes: run as "kez -b WORD ./a ./b", none is an invalid
// option, and each compares the files (names with a "/", which name recovery
// looks up too).
TEST_F(BashCompletionTest, EveryOfferedWordIsAnOptionTheProgramTakes) {
    const std::string kez = programName();
    std::vector<std::string> words;
    for (const std::string& offered : complete(kez + " -")) {
        if (offered.back() != '=') {
            words.push_back(offered);
            continue;
        }
        std::vector<std::string> values = complete(kez + " " + offered);
        if (values.empty()) {
            words.push_back(offered + "TEXT");  // --label= takes any text
        }
        for (const std::string& value : values) {
            words.push_back(offered + value);
        }
    }
    ASSERT_GE(words.size(), 30u);
    TempDir dir;
    dir.write("a", "one\ntwo\n");
    dir.write("b", "one\nTwo\n");
    for (const std::string& word : words) {
        ProgramResult result = runInstalled(dir, {"-b", word, "./a", "./b"});
        EXPECT_EQ(result.output.find("Invalid option"), std::string::npos) << word;
        EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 1)
            << word << " exit " << result.exitCode << "\n"
            << result.output << result.errors;
    }
}

// The long options that --help names are all offered.
TEST_F(BashCompletionTest, OffersEveryLongOptionOfTheUsage) {
    TempDir dir;
    ProgramResult usage = runInstalled(dir, {"--help"});
    ASSERT_EQ(usage.exitCode, 0);
    std::vector<std::string> offered = complete(programName() + " --");
    std::set<std::string> offeredSet(offered.begin(), offered.end());
    for (size_t at = usage.output.find("--"); at != std::string::npos;
         at = usage.output.find("--", at + 2)) {
        size_t end = usage.output.find_first_of(" ,=\n", at + 2);
        std::string option = usage.output.substr(at, end - at);
        if (end != std::string::npos && usage.output[end] == '=') {
            option += '=';
        }
        EXPECT_EQ(offeredSet.count(option), 1u) << option;
    }
}

TEST(ZshCompletionTest, Parses) {
    if (std::system("command -v zsh >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "zsh is not installed";
    }
    std::string command = "zsh -n " + shellQuoted(kZshCompletion) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string errors;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        errors.append(buffer, n);
    }
    EXPECT_EQ(pclose(pipe), 0) << errors;
    EXPECT_EQ(errors, "");
}

}  // namespace
