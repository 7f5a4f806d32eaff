// A fixture for tests that reach the track interface: every shared setting at its
// built-in default, the interface state as at program start, a manual clock.
#pragma once

#include "core/shared.h"
#include "support/manual_clock.h"
#include "track/registers.h"

#include <gtest/gtest.h>

class TrackTest : public ::testing::Test {
protected:
    TrackTest()
    {
        SetBuiltInDefaults();
        ClearTrackInterfaceState();
    }
    ~TrackTest() override { ClearTrackInterfaceState(); }

    ManualClock clock;
};
