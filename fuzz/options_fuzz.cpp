// Option parsing and name resolution on any argument vector.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/file_names.h"
#include "app/options.h"
#include "fuzz_support.h"
#include "platform/text/codepages.h"
#include "settings/settings_block.h"

// Runs once before any input, so the redirection below holds for the whole run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Invalid options are printed; keep the fuzzer's output readable.
    int null = open("/dev/null", O_WRONLY);
    // Only descriptor 1 is replaced, so stderr, where the fuzzer reports, stays visible; if open
    // failed, dup2 fails too and stdout is left as it was.
    dup2(null, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    std::vector<std::basic_string<Char>> arguments;
    arguments.push_back(KEZ_TEXT("kez"));
    // The cap counts the program name, so an input gives at most 11 options.
    while (in.size > 0 && arguments.size() < 12) {
        std::string part = in.part();
#ifdef KEZ_NARROW
        arguments.push_back(part.c_str());
#else
        std::u16string name = bytesToName(part.data(), part.size());
        arguments.push_back(name.c_str());
#endif
    }
    // These pointers point into the strings of arguments, which is not changed after this point.
    std::vector<Char*> argv;
    for (auto& a : arguments) {
        argv.push_back(a.data());
    }
    SettingsBlock settings = startSettings();
    applyOptions(settings, static_cast<int>(argv.size()), argv.data());
    Name first, second;
    resolveFileNames(first, second, static_cast<int>(argv.size()), argv.data(), false);
    // Whatever the options were, the requested height must be one of the values the settings
    // loader's check also allows.
    FUZZ_CHECK(settings.requestedHeight == -1 || settings.requestedHeight == 0 ||
               settings.requestedHeight >= 12);
    return 0;
}
