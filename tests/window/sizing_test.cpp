/*
 * Tests of the window sizing functions against a MemoryConsole that SetUp installs as the console
 * and TearDown removes. start and startTerminal assign a new console into the same member, so the
 * pointer that was installed still finds it. Each test sets the console's largest window size, its
 * pixel rectangles or its work areas, then calls a sizing function with a WindowSizeState. It then
 * checks the requested size, the pending flag, the buffer and window sizes, or the window moves
 * the console recorded. Some expectations differ between the wide build and kez8 and are chosen by
 * kWideBuild.
 */
#include "window/sizing.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/console/memory_console.h"
#include "screen/draw.h"
#include "support/layer_state.h"

namespace {

class SizingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Clears platform state left by earlier tests before this test's console is installed.
        resetPlatformState();
        setConsole(&screen);
    }
    // Clears the pointer so that no later code reaches this fixture's console after it is
    // destroyed.
    void TearDown() override { setConsole(nullptr); }

    // A console window of columns x rows that can grow to the largest size.
    void start(int columns, int rows, ConsoleSize largest) {
        // Assigning to the member keeps the address passed to setConsole, so the fresh console is
        // the one in use.
        screen = MemoryConsole(columns, rows);
        screen.setLargestWindowSize(largest);
    }

    MemoryConsole screen{80, 25};
    // A state the fixture shares for the calls that need one but do not check it themselves.
    WindowSizeState state;  // the sizes a run keeps, for the calls that take them
};

TEST_F(SizingTest, SetWindowAndBufferSizeGrowsAndShrinks) {
    start(80, 25, {200, 60});
    ConsoleSize result = setWindowAndBufferSize({120, 40});
    EXPECT_EQ(result.columns, 120);
    EXPECT_EQ(result.rows, 40);
    EXPECT_EQ(currentWindowSize().columns, 120);
    EXPECT_EQ(currentWindowSize().rows, 40);
    // Shrinking after growing: 90 x 30 also fits within the largest size of 200 x 60.
    result = setWindowAndBufferSize({90, 30});
    EXPECT_EQ(result.columns, 90);
    EXPECT_EQ(currentWindowSize().rows, 30);
}

TEST_F(SizingTest, ASizeBeyondTheLargestLeavesABufferLargerThanTheWindow) {
    start(80, 25, {100, 40});
    // 50 rows is more than the largest 40, so only the buffer grows and the window keeps 25 rows.
    ConsoleSize result = setWindowAndBufferSize({80, 50});
    EXPECT_EQ(result.rows, 50);               // the buffer takes the size
    EXPECT_EQ(currentWindowSize().rows, 25);  // the window could not
}

TEST_F(SizingTest, ConsoleStartingSmallerIsGrownToTheMinimumAndRestored) {
    start(80, 20, {200, 60});
    WindowSizeState sizes;
    // 20 rows is below the 25-row minimum: 25 is requested and the starting 20 is remembered; the
    // second apply returns false because nothing is pending.
    initialWindowSize(sizes, {0, 0});  // no -a
    EXPECT_TRUE(sizes.resizePending);
    EXPECT_EQ(sizes.requestedSize.rows, 25);
    EXPECT_EQ(sizes.sizeBeforeMaximum.rows, 20);
    EXPECT_TRUE(applyPendingResize(sizes));
    EXPECT_FALSE(sizes.resizePending);
    EXPECT_EQ(currentWindowSize().rows, 25);
    EXPECT_FALSE(applyPendingResize(sizes));
    setWindowAndBufferSize(sizes.startSize);
    EXPECT_EQ(screen.bufferSize().rows, 20);
    EXPECT_EQ(currentWindowSize().rows, 20);
}

TEST_F(SizingTest, RequestedSizesFromTheCommandLine) {
    // The fields are height then width, following the -aH,W comments; initialWindowSize takes them
    // as width then height.
    const struct {
        int32_t height;
        int32_t width;
        int16_t columns;
        int16_t rows;
        bool pending;
    } cases[] = {
        {60, 120, 120, 60, true},  // -a60,120
        {20, 0, 100, 25, true},    // -a20: the minimum height wins
        {0, 0, 100, 30, false},    // no -a: the console as it is
        {30, 50, 80, 30, true},    // too narrow: 80 columns
    };
    for (const auto& c : cases) {
        // Every case starts from a 100 x 30 console that can grow to 200 x 70: -a20 keeps the 100
        // columns but raises the rows to 25, and a width of 50 is raised to 80.
        start(100, 30, {200, 70});
        WindowSizeState sizes;
        initialWindowSize(sizes, {c.width, c.height});
        EXPECT_EQ(sizes.requestedSize.columns, c.columns) << c.height << "," << c.width;
        EXPECT_EQ(sizes.requestedSize.rows, c.rows) << c.height << "," << c.width;
        EXPECT_EQ(sizes.resizePending, c.pending);
        EXPECT_EQ(sizes.startSize.columns, 100);
        // Applied even when nothing is pending, because the window must match the requested size
        // either way.
        applyPendingResize(sizes);
        EXPECT_EQ(currentWindowSize().columns, c.columns);
        EXPECT_EQ(currentWindowSize().rows, c.rows);
    }
}

TEST_F(SizingTest, OptionYLeavesABufferExactlyAsLargeAsTheWindow) {
    if (!kWideBuild) {
        GTEST_SKIP() << "kez8 has no -y";
    }
    start(100, 30, {200, 70});
    ASSERT_TRUE(screen.setBufferSize({100, 300}));  // a console with a long history
    WindowSizeState sizes;
    // After this call the window is already 99 columns wide while the request stays at 100 x 30;
    // applying it cuts the 300-row buffer down to the window's 30 rows.
    initialWindowSize(sizes, {0, -1});  // -y
    EXPECT_EQ(currentWindowSize().columns, 99);
    EXPECT_EQ(sizes.requestedSize.columns, 100);
    EXPECT_EQ(sizes.requestedSize.rows, 30);
    EXPECT_TRUE(sizes.resizePending);
    applyPendingResize(sizes);
    EXPECT_EQ(screen.bufferSize().rows, 30);
    EXPECT_EQ(screen.bufferSize().columns, 100);
}

std::vector<int> heightsAfterF9(int count, int16_t largestRows) {
    std::vector<int> heights;
    WindowSizeState sizes;
    sizes.requestedSize = {80, 25};
    console().setBufferSize({80, 25});
    // The cast holds because the fixture installed its MemoryConsole as the console.
    static_cast<MemoryConsole&>(console()).setLargestWindowSize({80, largestRows});
    for (int k = 0; k < count; ++k) {
        cycleHeight(sizes);
        EXPECT_TRUE(sizes.resizePending);
        heights.push_back(sizes.requestedSize.rows);
    }
    return heights;
}

TEST_F(SizingTest, HeightCycle) {
    // With a largest height of 63 the steps are 50, 60, then the largest, then back to 25; with 50
    // or 30 the cycle reaches the largest at once and then returns to 25.
    EXPECT_EQ(heightsAfterF9(4, 63), (std::vector<int>{50, 60, 63, 25}));
    EXPECT_EQ(heightsAfterF9(2, 50), (std::vector<int>{50, 25}));
    EXPECT_EQ(heightsAfterF9(2, 30), (std::vector<int>{30, 25}));
}

TEST_F(SizingTest, WidthCycle) {
    screen.setLargestWindowSize({150, 50});
    WindowSizeState sizes;
    sizes.requestedSize = {80, 25};
    std::vector<int> widths;
    for (int k = 0; k < 5; ++k) {
        cycleWidth(sizes);
        widths.push_back(sizes.requestedSize.columns);
    }
    // The width steps by 20 from 100, stops at the largest 150, then returns to 80, and the rows
    // are never touched.
    EXPECT_EQ(widths, (std::vector<int>{100, 120, 140, 150, 80}));
    EXPECT_EQ(sizes.requestedSize.rows, 25);
}

TEST_F(SizingTest, MaximumToggle) {
    screen.setLargestWindowSize({160, 60});
    WindowSizeState sizes;
    sizes.requestedSize = {100, 40};
    sizes.sizeBeforeMaximum = {100, 40};
    toggleMaximumSize(sizes);
    EXPECT_EQ(sizes.requestedSize.columns, 160);
    EXPECT_EQ(sizes.requestedSize.rows, 60);
    toggleMaximumSize(sizes);
    EXPECT_EQ(sizes.requestedSize.columns, 100);
    EXPECT_EQ(sizes.requestedSize.rows, 40);

    // Already at the maximum at start: it stays there.
    WindowSizeState atMaximum;
    atMaximum.requestedSize = {160, 60};
    atMaximum.sizeBeforeMaximum = {160, 60};
    // When the request already equals the largest size, the toggle keeps it and still marks a
    // resize as pending.
    toggleMaximumSize(atMaximum);
    EXPECT_EQ(atMaximum.requestedSize.columns, 160);
    EXPECT_EQ(atMaximum.requestedSize.rows, 60);
    EXPECT_TRUE(atMaximum.resizePending);
}

TEST_F(SizingTest, TallDisplayToggle) {
    const struct {
        int16_t largestRows;
        int16_t startRows;
        // The height expected after the first toggle; the second toggle always brings back 25
        // rows.
        int16_t tall;
    } cases[] = {
        {60, 40, 40},                // back to the start height
        {60, 25, 50},                // the tall height
        {30, 40, 30},                // both limited by the terminal
        {30, 25, 30}, {25, 25, 25},  // a 25-row terminal: nothing changes, the menu stays
    };
    // Example: largest 60 and start 40 give back the start height of 40, while start 25 gives the
    // tall height of 50 because the terminal allows it.
    for (const auto& c : cases) {
        screen.setLargestWindowSize({100, c.largestRows});
        WindowSizeState sizes;
        sizes.startSize = {80, c.startRows};
        sizes.requestedSize = {80, 25};
        toggleTallDisplay(sizes);
        EXPECT_EQ(sizes.requestedSize.rows, c.tall) << c.largestRows << " " << c.startRows;
        toggleTallDisplay(sizes);
        EXPECT_EQ(sizes.requestedSize.rows, 25);
    }
}

// A console as a terminal reports it: its cells of 8 x 16 pixels, the work
// area being the terminal itself.
void startTerminal(MemoryConsole& screen, int columns, int rows) {
    screen = MemoryConsole(columns, rows);
    // Window, client and work areas are all the same rectangle of 8 x 16-pixel cells, so nothing
    // beyond the terminal is reported as available.
    PixelRect cells{0, 0, 8 * columns, 16 * rows};
    screen.setWindowPixels(cells);
    screen.setClientPixels(cells);
    screen.setMonitorWorkArea(cells);
    screen.setPrimaryWorkArea(cells);
}

TEST_F(SizingTest, SmallTerminalKeepsItsSize) {
    startTerminal(screen, 40, 10);
    WindowSizeState sizes;
    initialWindowSize(sizes, {0, 0});
    EXPECT_EQ(sizes.requestedSize.columns, 40);
    EXPECT_EQ(sizes.requestedSize.rows, 10);
    // Unlike the 20-row console grown to 25 rows above, a terminal smaller than the minimum keeps
    // its size with nothing pending.
    EXPECT_FALSE(sizes.resizePending);

    // The sizes the keys pick never exceed the terminal.
    toggleTallDisplay(sizes);
    EXPECT_EQ(sizes.requestedSize.rows, 10);
    cycleHeight(sizes);
    EXPECT_EQ(sizes.requestedSize.rows, 10);
    cycleWidth(sizes);
    EXPECT_EQ(sizes.requestedSize.columns, 40);
    toggleMaximumSize(sizes);
    EXPECT_EQ(sizes.requestedSize.columns, 40);
    EXPECT_EQ(sizes.requestedSize.rows, 10);

    // A size remembered before the terminal shrank.
    sizes.sizeBeforeMaximum = {200, 60};
    // The remembered 200 x 60 is cut down to the terminal's 40 x 10.
    toggleMaximumSize(sizes);
    EXPECT_EQ(sizes.requestedSize.columns, 40);
    EXPECT_EQ(sizes.requestedSize.rows, 10);
}

TEST_F(SizingTest, ExplicitSizeLargerThanTheTerminalIsKept) {
    startTerminal(screen, 40, 10);
    WindowSizeState sizes;
    initialWindowSize(sizes, {100, 30});
    EXPECT_EQ(sizes.requestedSize.columns, 100);
    EXPECT_EQ(sizes.requestedSize.rows, 30);
    applyPendingResize(sizes);
    // The explicit 100 columns go to the buffer while the window stays at the terminal's 40.
    EXPECT_EQ(screen.bufferSize().columns, 100);
    EXPECT_EQ(currentWindowSize().columns, 40);

    // -a20 in a 10-row terminal: 20 rows, not the terminal's 10 nor 25.
    startTerminal(screen, 40, 10);
    WindowSizeState small;
    initialWindowSize(small, {0, 20});
    EXPECT_EQ(small.requestedSize.rows, 20);
    EXPECT_EQ(small.requestedSize.columns, 40);
}

TEST_F(SizingTest, FallbackFollowsATerminalThatChangesSize) {
    if (!kWideBuild) {
        GTEST_SKIP() << "kez8 has no fallback";
    }
    // As a terminal reports it: a window of 40 x 10 cells of 8 x 16 pixels,
    // the work area being the terminal.
    start(40, 10, {40, 10});
    // Client and window are the same size, so the frame is zero and the largest size follows from
    // the work area alone.
    screen.setClientPixels({0, 0, 320, 160});
    screen.setWindowPixels({0, 0, 320, 160});
    screen.setPrimaryWorkArea({0, 0, 320, 160});
    EXPECT_EQ(largestWindowSize(state).columns, 40);
    // The terminal grows to 60 x 15, still under 25 rows.
    screen.setLargestWindowSize({60, 15});
    // 480 / 8 = 60 columns and 240 / 16 = 15 rows: the answer follows the grown terminal instead
    // of keeping the first one.
    screen.setPrimaryWorkArea({0, 0, 480, 240});
    ConsoleSize largest = largestWindowSize(state);
    EXPECT_EQ(largest.columns, 60);
    EXPECT_EQ(largest.rows, 15);
}

TEST_F(SizingTest, LargestSizeFallsBackToPixelsOnce) {
    start(80, 20, {80, 20});
    screen.setClientPixels({0, 0, 640, 320});  // 8 x 16 cells
    screen.setWindowPixels({0, 0, 660, 360});
    screen.setPrimaryWorkArea({0, 0, 1280, 1000});
    ConsoleSize largest = largestWindowSize(state);
    if (!kWideBuild) {
        EXPECT_EQ(largest.columns, 80);  // kez8 trusts the console
        EXPECT_EQ(largest.rows, 20);
        return;
    }
    // The frame is 660 - 640 = 20 pixels wide and 360 - 320 = 40 high, so the columns are (1280 -
    // 20) / 8 = 157 with integer division and the rows are 960 / 16 = 60.
    EXPECT_EQ(largest.columns, (1280 - 660 + 640) / 8);
    EXPECT_EQ(largest.rows, (1000 - 360 + 320) / 16);
    screen.setPrimaryWorkArea({0, 0, 2000, 2000});
    EXPECT_EQ(largestWindowSize(state).columns, largest.columns);  // cached
    // Once the console reports a largest size other than the window's, its answer is used again.
    screen.setLargestWindowSize({90, 30});
    EXPECT_EQ(largestWindowSize(state).rows, 30);  // the console is trusted again
}

TEST_F(SizingTest, LargestSizeWithAnEmptyClientAreaIsTheConsolesAnswer) {
    if (!kWideBuild) {
        GTEST_SKIP() << "kez8 has no fallback";
    }
    start(80, 20, {80, 20});
    screen.setClientPixels({0, 0, 0, 0});
    screen.setWindowPixels({0, 0, 0, 0});
    // A zero client area gives no cell size, so the console's own 80 x 20 is returned.
    ConsoleSize largest = largestWindowSize(state);
    EXPECT_EQ(largest.columns, 80);
    EXPECT_EQ(largest.rows, 20);
    // Not cached: a later client area is used.
    screen.setClientPixels({0, 0, 640, 320});
    screen.setWindowPixels({0, 0, 640, 320});
    screen.setPrimaryWorkArea({0, 0, 800, 800});
    // With no frame: (800 - 320 + 320) / 16 = 50 rows.
    EXPECT_EQ(largestWindowSize(state).rows, 50);
}

TEST_F(SizingTest, WindowIsKeptOnTheWorkArea) {
    const struct {
        const char* name;
        PixelRect window;
        PixelRect work;
        bool moves;
        int32_t left;
        int32_t top;
    } cases[] = {
        {"inside", {100, 100, 500, 400}, {0, 0, 1920, 1040}, false, 0, 0},
        {"dragged above and left", {-50, -30, 350, 270}, {0, 0, 1920, 1040}, true, 0, 0},
        {"dragged below and right", {1800, 900, 2200, 1200}, {0, 0, 1920, 1040}, true, 1520, 740},
        {"work area not at the origin", {0, 0, 400, 300}, {100, 50, 1100, 850}, true, 100, 50},
        // 2000 wide on 1920: 40 pixels on each side; 1101 high on 1040: the
        // odd pixel goes to the bottom.
        {"wider and taller than the work area",
         {300, 10, 2300, 1111},
         {0, 0, 1920, 1040},
         true,
         -40,
         -30},
    };
    // Example: the 400 x 300 window at 1800,900 on 1920 x 1040 moves to 1920 - 400 = 1520, 1040 -
    // 300 = 740; a window larger than the area is centred, so (1920 - 2000) / 2 = -40 and -61
    // halves to -30, the odd pixel going below.
    for (const auto& c : cases) {
        MemoryConsole window(80, 25);
        // Each case installs its own console; the fixture's console is put back after the loop.
        setConsole(&window);
        window.setWindowPixels(c.window);
        window.setMonitorWorkArea(c.work);
        window.setPrimaryWorkArea(c.work);
        keepWindowOnScreen(state);
        if (!c.moves) {
            EXPECT_TRUE(window.moves().empty()) << c.name;
            continue;
        }
        // Exactly one move is expected, so a window already in place must not be moved a second
        // time.
        ASSERT_EQ(window.moves().size(), 1u) << c.name;
        EXPECT_EQ(window.moves()[0].left, c.left) << c.name;
        EXPECT_EQ(window.moves()[0].top, c.top) << c.name;
    }
    setConsole(&screen);
}

TEST_F(SizingTest, Kez8UsesThePrimaryWorkArea) {
    screen.setWindowPixels({2000, 100, 2400, 400});
    screen.setMonitorWorkArea({1920, 0, 3840, 1040});  // the second monitor
    screen.setPrimaryWorkArea({0, 0, 1920, 1040});
    // The window lies on the second monitor: the wide build checks that monitor and does not move
    // it, while kez8 checks the primary area and moves it to 1920 - 400 = 1520.
    keepWindowOnScreen(state);
    if (kWideBuild) {
        EXPECT_TRUE(screen.moves().empty());
    } else {
        ASSERT_EQ(screen.moves().size(), 1u);
        EXPECT_EQ(screen.moves()[0].left, 1520);
    }
}

TEST_F(SizingTest, WindowPositionIsRestored) {
    screen.setWindowPixels({-20, 30, 620, 430});
    // The position is recorded before keepWindowOnScreen moves the window, which is partly off the
    // left edge; restoring adds a second move back to -20, 30.
    findConsoleWindow(state);
    keepWindowOnScreen(state);
    restoreWindowPosition(state);
    ASSERT_EQ(screen.moves().size(), 2u);
    EXPECT_EQ(screen.moves()[1].left, -20);
    EXPECT_EQ(screen.moves()[1].top, 30);
}

TEST_F(SizingTest, ClearScreen) {
    start(10, 3, {10, 3});
    auto word = std::basic_string<Char>(5, Char('x'));
    screen.writeCharacters(word.data(), 5, 2, 7);
    screen.setCursorPosition(2, 2);
    // The cursor starts hidden and away from the corner, so the checks below show that clearScreen
    // homes it and makes it visible.
    screen.setCursorInfo(25, false);
    clearScreen(0x1E);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(screen.rowText(r), "          ");
        // Column 9 is the last cell of each row, so the attribute reaches across the full width.
        EXPECT_EQ(screen.attributeAt(r, 9), 0x1E);
    }
    EXPECT_EQ(screen.textAttribute(), 0x1E);
    EXPECT_EQ(screen.cursorRow(), 0);
    EXPECT_EQ(screen.cursorColumn(), 0);
    EXPECT_TRUE(screen.cursorVisible());
    EXPECT_EQ(screen.outsideWrites(), 1);  // only the test's own write
}

}  // namespace
