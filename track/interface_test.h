// What the found dialog tests of the interface in use, without any widget: which
// optional functions it has (false-start detection, lane power control, voltage
// measurement) and how many lanes are wired to it. Tests run these against the
// simulated boards.
#pragma once

#include <cstdint>
#include <optional>

enum class InterfaceBoard { UsbModule, PciCard, IsaBoard };

// The board that detection left in use.
InterfaceBoard BoardInUse();

struct InterfaceTestResult {
    InterfaceBoard board = InterfaceBoard::IsaBoard;
    bool issue2Module = false;          // ISA board reporting itself as issue 2
    bool voltageTestPassed = false;     // PCI card and ISA board: the converter answered
    std::optional<double> relayVolts;   // PCI card: relay drive voltage when shown
};

// Clears the capability flags and DiagnosticsWithoutInterface, tests the board in use
// and counts its lanes: sets FalseStartAvailable, PowerControlAvailable,
// VoltageSensingAvailable and LanesFound (and ExternalControlGamePort on the USB module).
InterfaceTestResult TestInterfaceCapabilities();

// The lane count on the PCI card or the ISA board: drives every channel register
// with 1, then 0, and reads the sensor byte each time. Sets and returns LanesFound.
int16_t CountLanes();
// The lane count on the USB module: drives every lane through the output report,
// then releases it, reading an input report each time. Sets and returns LanesFound.
int16_t CountLanesUsb();

// The USB module's optional functions from status byte 2 of an input report:
// bit 5 clear, false-start detection and voltage measurement; bit 4 clear, lane power.
struct UsbCapabilities {
    bool falseStartAndVoltage = false;
    bool powerControl = false;
};
UsbCapabilities UsbCapabilitiesFromStatus(uint8_t status);
