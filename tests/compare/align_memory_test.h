// The fixture of the out-of-memory tests of the alignment, shared by those of
// the alignment itself and those of the program's runs, and the two texts
// they align.
#pragma once

#include <gtest/gtest.h>

#include "platform/system/memory.h"
#include "support/program_state.h"

class AlignMemoryTest : public ::testing::Test {
  protected:
    void SetUp() override { resetAllProgramState(); }
    void TearDown() override {
        setAllocationFailureCountdown(-1);
        resetAllProgramState();
    }
};

inline const char kLeft[] = "a\nb\nc\nd\ne\nf\n";
inline const char kRight[] = "a\nx\nc\nd\ny\nf\ng\n";
