// No test reads or writes the settings of the user who runs the tests: every
// test starts with HOME and XDG_CONFIG_HOME inside a fresh, empty temporary
// directory of its own, so that no test sees what another one saved. Tests
// that need other values set them for their own cases.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class PrivateHome : public ::testing::EmptyTestEventListener {
  public:
    void OnTestStart(const ::testing::TestInfo&) override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kez-test-home-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();  // running on with the user's own home is not an option
        }
        home_ = pattern;
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_ + "/.config").c_str(), 1);
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }

  private:
    std::string home_;
};

// Appended before any test starts; the listeners own it.
class RegisterPrivateHome : public ::testing::Environment {
  public:
    void SetUp() override {
        if (!appended_) {  // once, also when the tests are repeated
            ::testing::UnitTest::GetInstance()->listeners().Append(new PrivateHome);
            appended_ = true;
        }
    }

  private:
    bool appended_ = false;
};

[[maybe_unused]] ::testing::Environment* const privateHome =
    ::testing::AddGlobalTestEnvironment(new RegisterPrivateHome);

}  // namespace
