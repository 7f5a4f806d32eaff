// The PCI card's device location and the status of the last bridge call: interface
// detection fills the location when it opens the card (bus and slot of the card
// opened); the low-level diagnostics read the card's configuration with it.
#pragma once

#include "zelbridge/zelbridge.h"

#include <cstdint>

extern ZelDeviceLocation PciLocation;
extern uint32_t PciApiStatus;
