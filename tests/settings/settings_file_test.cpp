#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/settings_block.h"
#include "support/layer_state.h"
#include "support/test_files.h"

namespace {

class SettingsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetPlatformState();
        files.programDirectory = toName(dir.path() + "/");
        // Never the real user's settings.
        setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        resetPlatformState();
    }

    std::string colours(std::initializer_list<uint16_t> words) {
        std::string bytes;
        for (uint16_t w : words) {
            bytes += static_cast<char>(w & 0xFF);
            bytes += static_cast<char>(w >> 8);
        }
        return bytes;
    }

    TempDir dir;
    SettingsBlock settings = startSettings();
    SettingsFiles files;
};

TEST(SettingsChecksum, IsCrc16Xmodem) {
    EXPECT_EQ(settingsChecksum("123456789", 9), 0x31C3);
    uint8_t zeros[88] = {};
    EXPECT_EQ(settingsChecksum(zeros, sizeof zeros), 0);
    EXPECT_EQ(settingsChecksum("A", 1), 0x58E5);
}

TEST(SettingsBlockLayout, StartValues) {
    SettingsBlock settings;
    std::memset(&settings, 0xAB, sizeof settings);
    resetSettingsBlock(settings);
    EXPECT_EQ(settings.tabWidth, 4);
    EXPECT_EQ(settings.horizontalSplit, 1);
    EXPECT_EQ(settings.menuHidden, 0);
    EXPECT_EQ(settings.matchBlockSize, 0);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&settings);
    EXPECT_EQ(bytes[24], 4);                      // tabWidth, little-endian at offset 24
    EXPECT_EQ(bytes[28], 1);                      // horizontalSplit at 28
    EXPECT_EQ(bytes[15], kAccurateAlignmentBit);  // a new user's alignment method
}

TEST_F(SettingsFileTest, NoFilesGiveTheBuiltInScheme) {
    settings.colourWords[colourReserved] = 0x1234;
    loadSettings(settings, files);
    EXPECT_EQ(settings.colourWords[0], 27);
    EXPECT_EQ(settings.colourWords[1], 27);
    EXPECT_EQ(settings.colourWords[2], 30);
    EXPECT_EQ(settings.colourWords[3], 0);
    EXPECT_EQ(settings.colourWords[4], 79);
    EXPECT_EQ(settings.colourWords[5], 0x5F);  // a background of its own
    EXPECT_EQ(settings.colourWords[6], 23);
    EXPECT_EQ(settings.tabWidth, 4);
    EXPECT_TRUE(accurateAlignment(settings));   // a new user's method
    EXPECT_EQ(settings.highlightDiffChars, 1);  // and highlight, aligned
    EXPECT_EQ(settings.alignedHighlight, 1);
    EXPECT_EQ(files.loadedChecksum, 0);
}

TEST_F(SettingsFileTest, HostColoursComeFromCrvIni) {
    struct Case {
        uint8_t b32, b33, b37;
        uint16_t expected[7];
    };
    const Case cases[] = {
        {0x1E, 0x1F, 0x13, {0x1F, 0x1F, 0x1E, 0, 0x46, 0x4E, 0x13}},
        {0x9F, 0x9F, 0x07, {0x9F, 0x9F, 0x9F, 0, 0x47, 0x4F, 0x07}},
    };
    for (const Case& c : cases) {
        std::string host(38, '\0');
        host[32] = static_cast<char>(c.b32);
        host[33] = static_cast<char>(c.b33);
        host[37] = static_cast<char>(c.b37);
        dir.write("crv.ini", host);
        loadSettings(settings, files);
        for (int w = 0; w < 7; ++w) {
            EXPECT_EQ(settings.colourWords[w], c.expected[w]) << "word " << w;
        }
    }
}

TEST_F(SettingsFileTest, ShortCrvIniReadsAsZeros) {
    dir.write("crv.ini", std::string(33, '\x1E'));  // byte 32 only
    loadSettings(settings, files);
    EXPECT_EQ(settings.colourWords[colourIdentical], 0x1E);
    EXPECT_EQ(settings.colourWords[colourFrame], 0);
    EXPECT_EQ(settings.colourWords[colourLineNumbers], 0);
}

TEST_F(SettingsFileTest, KezIniWinsOverCrvIni) {
    dir.write("crv.ini", std::string(38, '\x55'));
    dir.write("kez.ini", colours({1, 2, 3, 4, 5, 6, 7}));
    loadSettings(settings, files);
    for (int w = 0; w < 7; ++w) {
        EXPECT_EQ(settings.colourWords[w], w + 1);
    }
    EXPECT_EQ(settings.persistentMode, 0);
    EXPECT_EQ(settings.tabWidth, 4);
    EXPECT_NE(files.loadedChecksum, 0);
}

TEST_F(SettingsFileTest, ShortAndLongFiles) {
    // An existing short file: the file's bytes, zeros where it is short, and
    // no default colours.
    dir.write("kez.ini", std::string("\x11\x00\x22", 3));
    loadSettings(settings, files);
    EXPECT_EQ(settings.colourWords[0], 0x11);
    EXPECT_EQ(settings.colourWords[1], 0x22);
    EXPECT_EQ(settings.colourWords[2], 0);
    EXPECT_EQ(settings.colourWords[6], 0);

    // An empty file (a portable copy just made) holds no settings yet: the
    // built-in scheme, not black on black, and the first save fills it.
    dir.write("kez.ini", "");
    loadSettings(settings, files);
    EXPECT_EQ(settings.colourWords[1], 27);
    EXPECT_EQ(settings.tabWidth, 4);
    EXPECT_EQ(files.loadedChecksum, 0);

    std::string image(100, '\0');
    image[24] = 7;  // tabWidth
    image[99] = 9;  // beyond the block
    dir.write("kez.ini", image);
    loadSettings(settings, files);
    EXPECT_EQ(settings.tabWidth, 7);
}

TEST_F(SettingsFileTest, DamagedFilesAreRepaired) {
    // Per-run fields are never taken from a file.
    std::string image(88, '\0');
    image[2] = 0x1B;
    image[16] = 1;  // batchMode
    image[20] = 1;  // ignoreCase
    image[24] = 4;  // tabWidth
    image[68] = 1;  // badOption
    dir.write("kez.ini", image);
    loadSettings(settings, files);
    EXPECT_EQ(settings.batchMode, 0);
    EXPECT_EQ(settings.badOption, 0);
    EXPECT_EQ(settings.ignoreCase, 1);

    // Being odd is no reason to rewrite the file.
    image[14] = 1;  // persistentMode
    dir.write("kez.ini", image);
    loadSettings(settings, files);
    saveSettingsIfChanged(settings, files);
    EXPECT_EQ(dir.read("kez.ini"), image);
    image[14] = 0;

    // Values the program never stores: options back to their start values,
    // colours kept; the repaired block is saved once the user changes state.
    std::string damaged(88, '\x01');
    dir.write("kez.ini", damaged);
    loadSettings(settings, files);
    EXPECT_EQ(settings.ignoreCase, 0);
    EXPECT_EQ(settings.tabWidth, 4);
    EXPECT_EQ(settings.horizontalSplit, 1);
    EXPECT_EQ(settings.colourWords[1], 0x0101);
    saveSettingsIfChanged(settings, files);
    EXPECT_EQ(dir.read("kez.ini"), damaged);
    settings.persistentMode = 1;
    saveSettingsIfChanged(settings, files);
    EXPECT_EQ(dir.read("kez.ini")[20], '\0');

    for (int32_t tab : {0, 10, -3}) {
        image[24] = static_cast<char>(tab);
        dir.write("kez.ini", image);
        loadSettings(settings, files);
        EXPECT_EQ(settings.tabWidth, 4) << tab;
        EXPECT_EQ(settings.ignoreCase, 0) << tab;
    }
}

// Damage is told only by values the program never stores: -a stores a height
// of 0 or of 12 and more and any width, -y stores -1 for both.
TEST_F(SettingsFileTest, EveryStoredSizeRequestLoadsBack) {
    struct Case {
        int32_t height;
        int32_t width;
        bool kept;
    };
    const Case cases[] = {
        {40000, 0, true}, {50, -5, true},
        {0, 132, true},   {12, 0, true},
        {-1, -1, true},   {2147483647, -2147483647 - 1, true},
        {11, 0, false},   {1, 80, false},
        {-2, 0, false},   {-2147483647 - 1, 0, false},
    };
    for (const Case& c : cases) {
        std::string image(88, '\0');
        image[20] = 1;  // ignoreCase
        image[24] = 4;  // tabWidth
        image[28] = 1;  // horizontalSplit
        std::memcpy(&image[76], &c.height, 4);
        std::memcpy(&image[80], &c.width, 4);
        dir.write("kez.ini", image);
        loadSettings(settings, files);
        EXPECT_EQ(settings.ignoreCase, c.kept ? 1 : 0) << c.height << "," << c.width;
        EXPECT_EQ(settings.requestedHeight, c.kept ? c.height : 0) << c.height;
        EXPECT_EQ(settings.requestedWidth, c.kept ? c.width : 0) << c.width;
    }
}

TEST_F(SettingsFileTest, SavesOnlyWhenTheBlockChanged) {
    dir.write("kez.ini", "");  // a portable copy
    loadSettings(settings, files);
    settings.persistentMode = 1;
    saveSettingsIfChanged(settings, files);
    ASSERT_EQ(dir.read("kez.ini").size(), 88u);

    loadSettings(settings, files);
    EXPECT_EQ(settings.persistentMode, 1);
    struct stat before;
    ASSERT_EQ(stat(dir.file("kez.ini").c_str(), &before), 0);
    dir.write("kez.ini", dir.read("kez.ini") + "marker");  // would vanish on a rewrite
    saveSettingsIfChanged(settings, files);
    EXPECT_EQ(dir.read("kez.ini").size(), 94u);

    settings.ignoreCase = 1;
    saveSettingsIfChanged(settings, files);
    std::string saved = dir.read("kez.ini");
    ASSERT_EQ(saved.size(), 88u);
    EXPECT_EQ(std::memcmp(saved.data(), &settings, 88), 0);
}

TEST_F(SettingsFileTest, ColourFileActions) {
    dir.write("kez.ini", "");  // a portable copy
    loadSettings(settings, files);
    settings.ignoreCase = 1;
    storeColourFile(settings, files, colourFileWrite);
    std::string saved = dir.read("kez.ini");
    ASSERT_EQ(saved.size(), 14u);
    EXPECT_EQ(std::memcmp(saved.data(), &settings, 14), 0);

    storeColourFile(settings, files, colourFileNothing);
    EXPECT_TRUE(dir.exists("kez.ini"));
    storeColourFile(settings, files, colourFileDelete);
    EXPECT_FALSE(dir.exists("kez.ini"));
    storeColourFile(settings, files, colourFileDelete);  // a missing file is no error
    EXPECT_FALSE(dir.exists("kez.ini"));
}

// Settings under a directory of another user, or behind a link of another
// user, are neither read, written nor deleted, and their directories are
// not created.
TEST_F(SettingsFileTest, AnotherUsersPlaceIsLeftAlone) {
    if (!canRunAsOtherUser()) {
        GTEST_SKIP() << "needs root to own files as another user";
    }
    const std::string target = dir.file("root-owned");
    const std::string stored = colours({1, 2, 3, 4, 5, 6, 7});
    struct Case {
        const char* what;
        std::string directoryOwner;  // made and given to the other user
        std::string linkDirectory;   // holds kez.ini, a link to `target`
        bool linkOfOtherUser;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"foreign home", "home", "home/.config/kez", false, "home is owned by another user"},
        {"foreign link", "", "home/.config/kez", true,
         "home/.config/kez/kez.ini is a symbolic link of another user"},
        {"open directory", "", "home/.config/kez", false, "home is writable by every user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir.file("home"));
        std::filesystem::create_directories(dir.file(c.linkDirectory));
        dir.write("root-owned", stored);
        ASSERT_EQ(symlink(target.c_str(), dir.file(c.linkDirectory + "/kez.ini").c_str()), 0);
        if (c.linkOfOtherUser) {
            ASSERT_EQ(
                lchown(dir.file(c.linkDirectory + "/kez.ini").c_str(), kOtherUserId, kOtherUserId),
                0);
        }
        if (!c.directoryOwner.empty()) {
            ASSERT_EQ(chown(dir.file(c.directoryOwner).c_str(), kOtherUserId, kOtherUserId), 0);
        }
        if (c.reason.find("every user") != std::string::npos) {
            chmod(dir.file("home").c_str(), 0777);
        }
        setenv("XDG_CONFIG_HOME", dir.file("home/.config").c_str(), 1);
        std::vector<UnsafeSettingsPlace> places = unsafeSettingsPlaces(files);
        ASSERT_EQ(places.size(), 1u);
        EXPECT_EQ(places[0].directory, toName(dir.file("home/.config/kez/")));
        EXPECT_EQ(places[0].at, toName(dir.file(c.reason.substr(0, c.reason.find(' ')))));
        EXPECT_EQ(places[0].reason, c.reason.substr(c.reason.find(' ') + 1));
        EXPECT_TRUE(settingsWritePath(files).empty());

        loadSettings(settings, files);
        EXPECT_EQ(settings.colourWords[1], 27);  // the built-in scheme, not the file's
        settings.ignoreCase = 1;
        saveSettingsIfChanged(settings, files);
        saveColours(settings, files);
        storeColourFile(settings, files, colourFileWrite);
        EXPECT_EQ(dir.read("root-owned"), stored);
        storeColourFile(settings, files, colourFileDelete);
        EXPECT_EQ(dir.read("root-owned"), stored);
        EXPECT_TRUE(std::filesystem::is_symlink(dir.file(c.linkDirectory + "/kez.ini")));
    }
    // Nothing is made in a directory of another user.
    std::filesystem::remove_all(dir.file("home"));
    std::filesystem::create_directories(dir.file("home"));
    ASSERT_EQ(chown(dir.file("home").c_str(), kOtherUserId, kOtherUserId), 0);
    settings.ignoreCase = 0;
    saveSettingsIfChanged(settings, files);
    EXPECT_FALSE(dir.exists("home/.config"));
}

TEST_F(SettingsFileTest, LoadColoursDefaultsOnlyReadsNoFile) {
    dir.write("kez.ini", colours({1, 2, 3, 4, 5, 6, 7}));
    loadColours(settings, files, true);
    EXPECT_EQ(settings.colourWords[1], 27);
    EXPECT_EQ(settings.colourWords[3], 0);
    loadColours(settings, files, false);
    EXPECT_EQ(settings.colourWords[1], 2);
    EXPECT_EQ(settings.colourWords[3], 4);
}

TEST_F(SettingsFileTest, WithoutAPortableCopyTheUserDirectoryIsUsed) {
    loadSettings(settings, files);
    EXPECT_EQ(settingsFilePath(files), toName(dir.file("config/kez/kez.ini")));
    EXPECT_EQ(settingsWritePath(files), toName(dir.file("config/kez/kez.ini")));
    files.programDirectory = toName(dir.path() + "/missing/");
    EXPECT_EQ(settingsFilePath(files), toName(dir.file("config/kez/kez.ini")));
    settings.ignoreCase = 1;
    saveSettingsIfChanged(settings, files);
    EXPECT_FALSE(dir.exists("missing"));
    EXPECT_EQ(dir.read("config/kez/kez.ini").size(), 88u);
    storeColourFile(settings, files, colourFileDelete);
    EXPECT_FALSE(dir.exists("config/kez/kez.ini"));

    // No program directory (no /proc): the current directory is not used.
    files.programDirectory.clear();
    EXPECT_EQ(settingsWritePath(files), toName(dir.file("config/kez/kez.ini")));
    dir.write("kez.ini", "");
    EXPECT_EQ(settingsFilePath(files), toName(dir.file("config/kez/kez.ini")));
    dir.remove("kez.ini");

    // Nowhere to write: nothing is written and nothing is said.
    mkdir(dir.file("shut").c_str(), 0555);
    setenv("XDG_CONFIG_HOME", dir.file("shut").c_str(), 1);
    saveSettingsIfChanged(settings, files);
    storeColourFile(settings, files, colourFileWrite);
    storeColourFile(settings, files, colourFileDelete);
    EXPECT_FALSE(dir.exists("shut/kez"));
}

}  // namespace

namespace {

// The aligned highlight lives in byte 45, which files written before it
// existed hold as 0: such a file means off, and every other field keeps its
// meaning. A value the program never stores there reads as off without
// making the block count as damaged.
TEST_F(SettingsFileTest, AlignedHighlightByteOfOlderFiles) {
    struct Case {
        uint8_t stored;
        bool on;
    };
    for (Case c : {Case{0, false}, Case{1, true}, Case{7, false}}) {
        std::string image(88, '\0');
        image[14] = 1;  // persistentMode
        image[20] = 1;  // ignoreCase
        image[24] = 4;  // tabWidth
        image[45] = static_cast<char>(c.stored);
        dir.write("kez.ini", image);
        loadSettings(settings, files);
        EXPECT_EQ(settings.alignedHighlight == 1, c.on) << int{c.stored};
        EXPECT_EQ(settings.ignoreCase, 1) << int{c.stored};
        EXPECT_EQ(settings.tabWidth, 4) << int{c.stored};
        saveSettingsIfChanged(settings, files);
        EXPECT_EQ(dir.read("kez.ini"), image) << int{c.stored};
    }
}

// The alignment method is bit 0 of byte 15. Files written before it existed
// hold the byte as 0 and keep the windowed method their user had; the other
// bits of the byte are left as they were found, for options yet to come.
TEST_F(SettingsFileTest, AlignmentMethodBitRoundTrip) {
    struct Case {
        uint8_t stored;
        bool accurate;
    };
    for (Case c : {Case{0, false}, Case{1, true}, Case{0x81, true}, Case{0x80, false}}) {
        std::string image(88, '\0');
        image[14] = 1;  // persistentMode
        image[15] = static_cast<char>(c.stored);
        image[24] = 4;  // tabWidth
        dir.write("kez.ini", image);
        loadSettings(settings, files);
        EXPECT_EQ(accurateAlignment(settings), c.accurate) << int{c.stored};
        EXPECT_EQ(settings.tabWidth, 4) << int{c.stored};
        saveSettingsIfChanged(settings, files);
        EXPECT_EQ(dir.read("kez.ini"), image) << int{c.stored};
        // Switched and saved, only the bit changes.
        setAccurateAlignment(settings, !c.accurate);
        saveSettingsIfChanged(settings, files);
        std::string switched = image;
        switched[15] = static_cast<char>(c.stored ^ kAccurateAlignmentBit);
        EXPECT_EQ(dir.read("kez.ini"), switched) << int{c.stored};
    }
}

}  // namespace
