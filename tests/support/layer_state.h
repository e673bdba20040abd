// Resets for the tests of one layer: what that layer and the layers below it
// keep between calls back to its start values. Each test resets only what the
// code it runs can reach, so the tests of a lower layer need nothing above it
// (resetAllProgramState in support/program_state.h resets the program).
#pragma once

#include <gtest/gtest.h>

// platform/: no allocation failure pending, output not held, sleeps that
// sleep, Unicode supported.
void resetPlatformState();

// settings/ (the settings block, what kez.ini was loaded from and the
// program's own directory), and the platform.
void resetSettingsState();

// window/ (the window placement), and the settings and the platform; the
// tests of the window feed it sizes through the settings block.
void resetWindowState();

// screen/ (the status row), and the window, the settings and the platform.
void resetScreenState();

// A fixture whose tests start and end with the platform at its start values.
class PlatformStateTest : public ::testing::Test {
  protected:
    void SetUp() override { resetPlatformState(); }
    void TearDown() override { resetPlatformState(); }
};
