// Running out of memory in a run of the program: a run that cannot have its
// line tables or its rows ends with "Out of memory" and exit code 3, and a
// failed alignment leaves the run without rows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/compare_run.h"
#include "app/program_flow.h"
#include "compare/align_memory_test.h"
#include "compare/lines.h"
#include "platform/console/console.h"
#include "platform/console/memory_console.h"
#include "platform/system/memory.h"
#include "support/program_runner.h"
#include "support/program_state.h"
#include "support/test_files.h"

namespace {

TEST_F(AlignMemoryTest, FailedAlignmentLeavesTheRunWithoutRows) {
    std::string left = kLeft;
    std::string right = kRight;
    CompareRun run;
    run.leftLines = splitLines(reinterpret_cast<const uint8_t*>(left.data()),
                               static_cast<uint32_t>(left.size()), {kSplit8Bit});
    run.rightLines = splitLines(reinterpret_cast<const uint8_t*>(right.data()),
                                static_cast<uint32_t>(right.size()), {kSplit8Bit});
    ASSERT_TRUE(alignFiles(run));
    ASSERT_GT(run.rowCount, 0u);

    setAllocationFailureCountdown(0);
    EXPECT_FALSE(alignFiles(run));
    EXPECT_FALSE(run.rows);
    EXPECT_EQ(run.rowCount, 0u);
}

TEST_F(AlignMemoryTest, BatchRunEndsWithOutOfMemoryAndExitCode3) {
    TempDir dir;
    dir.write("one.txt", kLeft);
    dir.write("two.txt", kRight);
    const std::vector<std::string> arguments = filesIn(dir, {"-b", "one.txt", "two.txt"});

    int outOfMemory = 0;
    bool finished = false;
    for (long countdown = 0; countdown < 100 && !finished; ++countdown) {
        setAllocationFailureCountdown(countdown);
        testing::internal::CaptureStdout();
        int code = runProgramInProcess(nullptr, arguments);
        std::string output = testing::internal::GetCapturedStdout();
        setAllocationFailureCountdown(-1);
        switch (code) {
            case 1:
                EXPECT_NE(output.find("different"), std::string::npos);
                finished = true;
                break;
            case 2:  // a file buffer could not be had: a load error
                EXPECT_NE(output.find("Can't load file"), std::string::npos) << output;
                break;
            case 3:
                EXPECT_EQ(output, "\nOut of memory\n") << "allocation " << countdown;
                ++outOfMemory;
                break;
            default:
                ADD_FAILURE() << "exit code " << code << " at allocation " << countdown;
                finished = true;
        }
    }
    EXPECT_TRUE(finished);
    EXPECT_GE(outOfMemory, 2) << "both line tables";
}

TEST_F(AlignMemoryTest, InteractiveRunEndsWithOutOfMemoryAndExitCode3) {
    // On the in-memory console, with q as the only key, and with c or e
    // first, which align again from the line tables that the rows give back. The
    // countdowns that fail the split or an alignment end the run with code 3
    // and the sentence, printed once the display is given back.
    TempDir dir;
    dir.write("one.txt", kLeft);
    dir.write("two.txt", kRight);
    const std::vector<std::string> arguments = filesIn(dir, {"one.txt", "two.txt"});
    RunEnvironment environment;
    environment.programDirectory = toName(dir.path() + "/");

    struct Script {
        std::vector<char16_t> keys;
        int failures;  // allocations whose failure ends the run with code 3
    };
    // Both line tables, the rows and the marks; then again both tables (made
    // from the rows), the rows and the marks. With e the tables made from the
    // rows lose their blank lines; the marks may be those kept.
    const Script scripts[] = {{{'q'}, 4}, {{'c', 'q'}, 8}, {{'e', 'q'}, 7}};
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.keys.size());
        int outOfMemory = 0;
        bool finished = false;
        for (long countdown = 0; countdown < 100 && !finished; ++countdown) {
            MemoryConsole screen(80, 25);
            for (char16_t key : script.keys) {
                screen.pushCharacter(key);
            }
            setAllocationFailureCountdown(countdown);
            testing::internal::CaptureStdout();
            int code = runProgramInProcess(&screen, arguments, environment);
            std::string output = testing::internal::GetCapturedStdout();
            setAllocationFailureCountdown(-1);
            if (code == 3) {
                EXPECT_EQ(output, "\nOut of memory\n") << "allocation " << countdown;
                ++outOfMemory;
            } else if (code == 1) {
                finished = true;  // the run got as far as the last key
                EXPECT_EQ(screen.pendingInput(), 0u);
            } else {
                EXPECT_EQ(code, 2) << "allocation " << countdown;
            }
        }
        EXPECT_TRUE(finished);
        EXPECT_GE(outOfMemory, script.failures);
    }
}

}  // namespace
