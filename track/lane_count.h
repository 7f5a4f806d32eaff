// The lane count of the found dialog, without any widget: the lanes that follow the
// channel test on the PCI card, the ISA board and the USB module.
#pragma once

#include <cstdint>

// Lanes counted from lane 1 upward that follow the channel test: each reads as a car
// (normalised sensor bit clear) in `driven`, read while every channel was driven, and
// as no car (bit set) in `released`, read after the drive was removed. Counting stops
// at the first lane that fails. `channels` is 8 (PCI card, USB module) or 6 (ISA board).
int16_t LanesFollowingTest(int driven, int released, int channels);
