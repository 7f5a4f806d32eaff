// The surroundings of a printout test: a program folder, recorded messages, a fixed
// wall clock for the printed dates, and the lane names put back when the test ends.
#pragma once

#include "core/shared.h"
#include "support/fixed_wall_clock.h"
#include "support/message_recorder.h"
#include "support/temp_program_folder.h"

#include <QSize>
#include <gtest/gtest.h>

// The papers a printout must fit: A4 and Letter with a quarter-inch and a half-inch
// margin, by their printable size upright.
struct PrintPaper {
    const char* name;
    QSize portrait;  // printable twips
};

inline const PrintPaper kPrintPapers[] = {
    {"A4 less a quarter inch", {11180, 16120}},
    {"A4 less half an inch", {10466, 15398}},
    {"Letter less a quarter inch", {11520, 15120}},
    {"Letter less half an inch", {10800, 14400}},
};

class PrintoutTest : public ::testing::Test {
protected:
    ~PrintoutTest() override { LaneNames = savedLaneNames_; }

    LaneTable<QString> savedLaneNames_ = LaneNames;
    TempProgramFolder folder_;
    MessageRecorder messages_;
    FixedWallClock clock_{2024, 3, 5, 14, 30};
};
