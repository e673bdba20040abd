// The settings loader on any file content: no crash, and whatever the file
// held, the block it leaves is one the program can run with.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/compare_run.h"
#include "app/program_flow.h"
#include "fuzz_support.h"
#include "platform/text/codepages.h"
#include "settings/settings_block.h"
#include "settings/settings_file.h"

namespace {

std::string directory() {
    static std::string path = [] {
        char pattern[] = "/tmp/kez-fuzz-XXXXXX";
        return std::string(mkdtemp(pattern)) + "/";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    resetProgramState();
    std::string dir = directory();
#ifdef KEZ_NARROW
    programDirectory = dir;
#else
    programDirectory = bytesToName(dir.data(), dir.size());
#endif
    std::string path = dir + "kez.ini";
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    loadSettings();
    FUZZ_CHECK(settings.batchMode == 0);
    FUZZ_CHECK(settings.badOption == 0);
    FUZZ_CHECK(settings.tabWidth >= 1 && settings.tabWidth <= 9);
    FUZZ_CHECK(settings.matchBlockSize >= 0 && settings.matchBlockSize <= 9);
    // A size request is -1 (-y), 0 (none) or a height of 12 and more (-a).
    FUZZ_CHECK(settings.requestedHeight >= 12 || settings.requestedHeight == 0 ||
               settings.requestedHeight == -1);
    unlink(path.c_str());
    resetProgramState();
    return 0;
}
