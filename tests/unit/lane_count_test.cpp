#include "track/lane_count.h"

#include <gtest/gtest.h>

namespace {
// Normalised sensor bytes for a set of wired lanes (1-based): a wired lane reads as a
// car while driven and as no car once released; an unwired lane reads as no car always.
struct Bytes {
    int driven;
    int released;
};
Bytes Wired(std::initializer_list<int> lanes, int channels)
{
    int all = (1 << channels) - 1;
    int driven = all;
    for (int lane : lanes)
        driven &= ~(1 << (lane - 1));
    return {driven, all};
}
}  // namespace

TEST(LaneCount, CountsLanesFromLaneOneUpToTheFirstThatFails)
{
    struct Case {
        std::initializer_list<int> lanes;
        int channels;
        int16_t expected;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, 8, 4},
        {{1, 2, 4}, 8, 2},
        {{1, 2, 3, 4, 5, 6, 7, 8}, 8, 8},
        {{1}, 8, 1},
        {{2, 3, 4}, 8, 0},
        {{}, 8, 0},
        {{1, 2, 3, 4, 5, 6}, 6, 6},
        {{1, 2, 3, 4, 5, 6, 7, 8}, 6, 6},  // the ISA board tests six channels only
        {{1, 2, 3, 5, 6}, 6, 3},
    };
    for (const Case& c : cases) {
        Bytes b = Wired(c.lanes, c.channels);
        EXPECT_EQ(LanesFollowingTest(b.driven, b.released, c.channels), c.expected)
            << "lanes " << c.lanes.size() << " channels " << c.channels;
    }
}

TEST(LaneCount, LaneStuckAsCarAfterReleaseDoesNotCount)
{
    // Lanes 1-4 follow the drive, but lane 3 still reads a car after the release.
    EXPECT_EQ(LanesFollowingTest(0xF0, 0xFB, 8), 2);
    // A dead link: both bytes all cars (a zeroed report inverted) or all clear.
    EXPECT_EQ(LanesFollowingTest(0x00, 0x00, 8), 0);
    EXPECT_EQ(LanesFollowingTest(0xFF, 0xFF, 8), 0);
}
