#include "track/lane_count.h"

int16_t LanesFollowingTest(int driven, int released, int channels)
{
    int mask = (1 << channels) - 1;
    int i = 0;
    // The mask loses its top lane on each pass (integer halving) until every lane
    // under it followed the test; at the latest it reaches 0 after `channels` passes.
    for (; i <= channels; ++i) {
        driven &= mask;
        released &= mask;
        if (released == mask && driven == 0)
            break;
        mask /= 2;
    }
    return i >= channels ? 0 : static_cast<int16_t>(channels - i);
}
