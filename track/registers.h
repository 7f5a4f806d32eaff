// Byte access to the track interface: one register of the board, the lane power
// output with its all-on and all-off forms, the remote button and the lane voltages.
// The PCI card is reached through PciBus() while PciOpen is set, the ISA board
// through IsaBus(); the USB module has no registers and takes the lane power byte
// in its output report.
#pragma once

#include "core/shared.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>

class QComboBox;

// ---- Interface state set by interface detection ----
// -1 for the PCI and USB register map (inverted sensor byte, light bits 1 and 2),
// 0 for the ISA map.
extern Flag PciRegisterMap;

// Register offsets, one per role (0 at program start; a board that lacks a role
// leaves its variable as it was).
extern int16_t TriggerRegister;     // lane sensor byte
extern int16_t FalseStartRegister;  // false-start input byte (ISA board)
extern int16_t RelayRegister;       // lane power relays
extern int16_t LightRegister;       // start lights
extern int16_t LeaderRegister;      // lane lamps
extern int16_t OptionRegister;      // options; bit 1 is the remote button (PCI card)
extern int16_t TestRegister;        // test register (PCI card)
extern int16_t ResetRegister;       // card reset (PCI card)
extern int16_t AdcRegister;         // first voltage converter channel

// Start-light bits of the register map in use: 1 and 2 on the PCI card and the USB
// module, 64 and 128 on the ISA board (set by the main window after detection).
extern int16_t RedLightBit;
extern int16_t GreenLightBit;

// ---- Lane power state ----
// -1 while lane n (slot n-1) is powered.
extern LaneTable<Flag> LanePowerOn;
// The lane power byte last written: bit n-1 set cuts lane n (255 all off, 0 all on).
extern int16_t PowerOutputByte;

// ---- Voltage reading state ----
// Last analogue byte the USB module reported per lane.
extern LaneTable<uint8_t> LaneSensorValues;
// Converter channel addressed by the previous voltage read.
extern int16_t LastAdcChannel;

// Register names by index 0 to 31 (filled by the low-level diagnostics window).
extern std::array<QString, 32> RegisterNames;

// The result of a register read: a byte, or empty where nothing could be read.
// An empty value counts as 0 where a number is wanted and as "" where a text is.
class RegisterValue {
public:
    RegisterValue() = default;
    explicit RegisterValue(uint8_t byte) : byte_(byte) {}
    bool IsEmpty() const { return !byte_.has_value(); }
    int16_t Number() const { return byte_ ? *byte_ : 0; }
    operator int16_t() const { return Number(); }
    QString Text() const { return byte_ ? QString::number(*byte_) : QString(); }
    bool operator==(const RegisterValue&) const = default;

private:
    std::optional<uint8_t> byte_;
};

// Raised by WriteRegister for a value outside 0..255; nothing is written.
class RegisterOverflow : public std::overflow_error {
public:
    explicit RegisterOverflow(int value);
    int value;
};

// Writes one byte to the board: the PCI card while it is open, nothing while the
// USB module is in use, else the ISA board. An offset outside the board's region is
// not written. Throws RegisterOverflow for a value outside 0..255.
void WriteRegister(int offset, int value);
// WriteRegister, giving the clock reading (Clock().Counter()) of the write: the board
// owner's just after the board took the write while the board has an owner, else the
// caller's just after the write; 0 when nothing was written.
int64_t WriteRegisterTimed(int offset, int value);
// Reads one byte from the PCI card while it is open, else from the ISA board unless
// the USB module is in use; empty when nothing could be read (also for an offset
// outside the board's region).
RegisterValue ReadRegister(int offset);
// The start lights and the leader lamps that the program lit put out, and nothing
// else, for the end signals' thread while no owner thread holds the board
// (SetEndLightsOutPath): through the board's own bus (or the USB module's link), taking
// no lock. Once an end signal came, WriteRegister writes the lights and lamps 0.
void PutTrackLightsOutAtEnd();
// Writes 0 to the register; with a lane index it resets that lane's sensor channel.
void ClearRegister(int offset);

// Sends the lane power byte built from LanePowerOn (bit n-1 set for each lane off).
void WriteLanePower();
void AllLanesPowerOff();
void AllLanesPowerOn();

// The remote stop and continue button: 0 while pressed, non-zero otherwise.
int16_t ReadSwitchInput();

// Raw converter value of a lane (0-based) among `lanes` lanes in use: 0, or 10..255.
// Reading the lanes in turn costs one register access each, any other order three.
int16_t ReadLaneVoltage(int lane, int lanes);
// Converter value to volts: 255 is 25 V.
double AdcToVolts(int raw);
// An empty value, whatever the port.
RegisterValue EmptyResult(int port);
// Fills a register list: an empty item, then RegisterNames 0 to n; selects the
// empty item.
void FillRegisterList(QComboBox& list, int n);
// The code that selects converter channel n for the low-level diagnostics.
int16_t ChannelSelectCode(int n);

// Register offsets left by detecting each board.
void UsePciRegisterOffsets();
void UseIsaRegisterOffsets();

// Puts every variable of this header and of the USB link back to its program-start
// value (the register offsets, flags, lane power and voltage state, report buffers).
void ClearTrackInterfaceState();
