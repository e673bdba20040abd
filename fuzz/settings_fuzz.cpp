// The settings loader on any file content: no crash, and whatever the file
// held, the block it leaves is one the program can run with.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "platform/text/codepages.h"
#include "settings/settings_block.h"
#include "settings/settings_file.h"

namespace {

// A directory of the run's own in the temporary directory, removed with its
// settings file when the run ends, however many inputs it took.
class FuzzDirectory {
  public:
    FuzzDirectory() {
        char pattern[] = "/tmp/kez-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made != nullptr ? std::string(made) + "/" : std::string("/tmp/");
        removable_ = made != nullptr;
    }
    ~FuzzDirectory() {
        unlink((path_ + "kez.ini").c_str());
        if (removable_) {
            rmdir(path_.c_str());
        }
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    bool removable_ = false;
};

std::string directory() {
    static FuzzDirectory made;
    return made.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string dir = directory();
    SettingsFiles files;
#ifdef KEZ_NARROW
    files.programDirectory = dir;
#else
    files.programDirectory = bytesToName(dir.data(), dir.size());
#endif
    std::string path = dir + "kez.ini";
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    SettingsBlock settings;
    loadSettings(settings, files);
    FUZZ_CHECK(settings.batchMode == 0);
    FUZZ_CHECK(settings.badOption == 0);
    FUZZ_CHECK(settings.tabWidth >= 1 && settings.tabWidth <= 9);
    FUZZ_CHECK(settings.matchBlockSize >= 0 && settings.matchBlockSize <= 9);
    // A size request is -1 (-y), 0 (none) or a height of 12 and more (-a).
    FUZZ_CHECK(settings.requestedHeight >= 12 || settings.requestedHeight == 0 ||
               settings.requestedHeight == -1);
    unlink(path.c_str());
    return 0;
}
