// One reset for tests: everything the program keeps between calls back to
// its start values, the switches tests use included.
#pragma once

#include <gtest/gtest.h>

#include "settings/settings_block.h"

// No allocation failure pending, output not held (a run keeps everything
// else to itself).
void resetAllProgramState();

// A fixture whose tests start and end with the whole program at its start
// values.
class ProgramStateTest : public ::testing::Test {
  protected:
    void SetUp() override { resetAllProgramState(); }
    void TearDown() override { resetAllProgramState(); }
};

// The settings of a run without kez.ini or crv.ini: the start values and the
// built-in colour scheme.
SettingsBlock builtInSettings();
