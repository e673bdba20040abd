// Entry point of kez and kez8: the arguments arrive as bytes; kez turns them
// into UTF-16 names, kez8 uses them as they are.
#include <string>
#include <vector>

#include "app/program_flow.h"
#include "platform/system/files.h"
#include "platform/system/system.h"

int main(int argc, char** argv) {
    ignoreBrokenPipe();
    std::vector<std::basic_string<Char>> converted;
    converted.reserve(static_cast<size_t>(argc));
    for (int k = 0; k < argc; ++k) {
        converted.push_back(nameOfSystemBytes(argv[k], std::char_traits<char>::length(argv[k])));
    }
    std::vector<Char*> arguments;
    for (auto& argument : converted) {
        arguments.push_back(argument.data());
    }
    arguments.push_back(nullptr);
    return runProgram(argc, arguments.data(), programEnvironment());
}
