// Resets for the tests of one layer: what that layer and the layers below it
// keep between calls back to its start values. Each test resets only what the
// code it runs can reach, so the tests of a lower layer need nothing above it
// (resetAllProgramState in support/program_state.h resets the program).
// The layers above the platform keep nothing between calls: their tests
// build the blocks, views and window sizes they use.
#pragma once

#include <gtest/gtest.h>

// platform/: no allocation failure pending, output not held, sleeps that
// sleep, Unicode supported.
void resetPlatformState();

// A fixture whose tests start and end with the platform at its start values.
class PlatformStateTest : public ::testing::Test {
  protected:
    void SetUp() override { resetPlatformState(); }
    void TearDown() override { resetPlatformState(); }
};
