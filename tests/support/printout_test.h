// The surroundings of a printout test: a program folder, recorded messages, a fixed
// wall clock for the printed dates, and the lane names put back when the test ends.
#pragma once

#include "core/shared.h"
#include "support/fixed_wall_clock.h"
#include "support/message_recorder.h"
#include "support/temp_program_folder.h"

#include <gtest/gtest.h>

class PrintoutTest : public ::testing::Test {
protected:
    ~PrintoutTest() override { LaneNames = savedLaneNames_; }

    LaneTable<QString> savedLaneNames_ = LaneNames;
    TempProgramFolder folder_;
    MessageRecorder messages_;
    FixedWallClock clock_{2024, 3, 5, 14, 30};
};
