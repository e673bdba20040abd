/*
 * Runs the whole program in this process as a user would start it, with the console set only for
 * the run, and turns test words into paths of files in a directory.
 */
#include "support/program_runner.h"

int runProgramInProcess(Console* screen, const std::vector<std::string>& arguments,
                        const RunEnvironment& environment) {
    // The name "kez" goes first, as argv[0], so the count passed to runProgram is the number of
    // arguments plus one.
    std::vector<std::basic_string<Char>> texts{toName("kez")};
    for (const auto& argument : arguments) {
        texts.push_back(toName(argument));
    }
    std::vector<Char*> pointers;
    for (auto& text : texts) {
        pointers.push_back(text.data());
    }
    // The null pointer ends the list, as argv is ended, and the pointers point into texts, which
    // must stay alive until runProgram returns.
    pointers.push_back(nullptr);
    setConsole(screen);
    int code = runProgram(static_cast<int>(texts.size()), pointers.data(), environment);
    setConsole(nullptr);
    return code;
}

std::vector<std::string> filesIn(const TempDir& dir, const std::vector<std::string>& words) {
    std::vector<std::string> arguments;
    for (const auto& word : words) {
        // For example, "-b" stays as it is and "a.txt" becomes dir.file("a.txt"); an empty word is
        // also passed to dir.file.
        arguments.push_back(!word.empty() && word[0] == '-' ? word : dir.file(word));
    }
    return arguments;
}
