// The keys of the comparison screen that open the full-screen views, through
// dispatchKey: F1 the help viewer, Alt+F10 the colour setup.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "app/commands.h"
#include "app/compare_run.h"
#include "platform/console/keyboard.h"
#include "screen/colour_setup_test.h"
#include "screen/help.h"
#include "screen/help_viewer_test.h"
#include "settings/settings_file.h"

namespace {

// F1 on the comparison screen opens the main help for the screen's height
// and has the screen laid out again afterwards.
TEST_F(HelpViewerTest, F1OnTheComparisonScreen) {
    RedrawRecordingConsole& console = open(80, 50);
    CompareRun run;
    loadColours(run.settings, run.settingsFiles, true);
    run.windowSizes.requestedSize = ConsoleSize{80, 50};
    run.relayoutPending = false;
    console.pushKeyCode(kKeyDown);
    EXPECT_FALSE(dispatchKey(kKeyF1, run));
    ASSERT_EQ(console.copies.size(), 2u);
    expectHelpPage(console.copies[0], mainHelpPages, 0, 50, frame, text);
    expectHelpPage(console.copies[1], mainHelpPages, 1, 50, frame, text);
    EXPECT_TRUE(run.relayoutPending);
}

// Alt+F10 on the comparison screen: the setup's result goes to kez.ini and the
// screen is laid out again.
class ColourSetupFileTest : public ColourSetupTest {
  protected:
    void SetUp() override {
        ColourSetupTest::SetUp();
        dir.write("kez.ini", colourBytes(kStored));
        compareRun.settingsFiles = files;
        loadSettings(compareRun.settings, compareRun.settingsFiles);
        palette = paletteOf(compareRun.settings);
        ASSERT_EQ(currentColours(), kStored);
    }

    bool openSetup(std::initializer_list<int> keys) {
        for (int key : keys) {
            screen->pushKeyCode(key);
        }
        compareRun.relayoutPending = false;
        bool quit = dispatchKey(1401, compareRun);
        EXPECT_TRUE(compareRun.relayoutPending);
        palette = paletteOf(compareRun.settings);
        return quit;
    }

    CompareRun compareRun;
};

TEST_F(ColourSetupFileTest, HiddenMenuOfTheComparisonScreenStaysHidden) {
    compareRun.settings.menuHidden = 1;
    EXPECT_FALSE(openSetup({kKeyEnter}));
    ASSERT_EQ(screen->copies.size(), 1u);
    expectSetupScreen(screen->copies[0], kStored);
    EXPECT_EQ(compareRun.settings.menuHidden, 1);
}

TEST_F(ColourSetupFileTest, KillThenEscDeletesTheFileAndKeepsItsColours) {
    EXPECT_FALSE(openSetup({'F', 'k', kKeyEscape}));
    EXPECT_FALSE(dir.exists("kez.ini"));
    EXPECT_EQ(currentColours(), kStored);
    // k reloads the stored colours at once.
    ASSERT_EQ(screen->copies.size(), 3u);
    expectSetupScreen(screen->copies[2], kStored);
}

TEST_F(ColourSetupFileTest, KillSurvivesRestoreAndFurtherEdits) {
    EXPECT_EQ(run({'k', 'R', 'i', 'L', kKeyEscape}), colourFileDelete);
    EXPECT_EQ(currentColours(), kStored);
}

TEST_F(ColourSetupFileTest, KillThenEnterWritesTheFileAgain) {
    EXPECT_FALSE(openSetup({'k', 'F', kKeyEnter}));
    Colours expected = kStored;
    expected[colourFrame] = 0x72;
    EXPECT_EQ(currentColours(), expected);
    EXPECT_EQ(dir.read("kez.ini"), colourBytes(expected));
}

TEST_F(ColourSetupFileTest, EscWithoutKillLeavesTheFileAlone) {
    dir.write("kez.ini", colourBytes(kStored) + std::string(74, '\0'));
    EXPECT_FALSE(openSetup({'F', 'd', 'M', kKeyEscape}));
    EXPECT_EQ(currentColours(), kStored);
    EXPECT_EQ(dir.read("kez.ini").size(), 88u);
}

}  // namespace
