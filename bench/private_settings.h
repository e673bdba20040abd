// The benchmarks that run the program in process read and write settings as
// the program does. They get a settings directory of their own for the run
// (HOME and XDG_CONFIG_HOME in a temporary directory, removed at the end),
// so that a user's kez.ini never shapes the figures and no run writes one.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class PrivateSettings {
  public:
    PrivateSettings() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kez-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();  // running with the user's own settings is not an option
        }
        home_ = pattern;
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_ + "/.config").c_str(), 1);
    }
    ~PrivateSettings() {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }
    PrivateSettings(const PrivateSettings&) = delete;
    PrivateSettings& operator=(const PrivateSettings&) = delete;

  private:
    std::string home_;
};
