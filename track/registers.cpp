/*
 * Moves bytes between the program and the track interface in use, and turns them into lane power,
 * button and voltage results. RegisterPath picks the bus afresh on each access from PciOpen and
 * UsbInUse, so those flags and the register offsets must be set beforehand. Register writes go
 * through WriteRegister, which checks them and notes lit lights in litRegisters;
 * PutTrackLightsOutAtEnd reads that mask and writes its zeros straight to the bus. With the USB
 * module, power and button go by reports, and voltages come from LaneSensorValues.
 */
#include "track/registers.h"

#include "platform/clock.h"
#include "platform/end_signals.h"
#include "track/register_bus.h"
#include "track/usb_link.h"
#include "track/usb_module.h"

#include <QComboBox>
#include <atomic>
#include <string>

Flag PciRegisterMap{};
int16_t TriggerRegister{};
int16_t FalseStartRegister{};
int16_t RelayRegister{};
int16_t LightRegister{};
int16_t LeaderRegister{};
int16_t OptionRegister{};
int16_t TestRegister{};
int16_t ResetRegister{};
int16_t AdcRegister{};
int16_t RedLightBit{};
int16_t GreenLightBit{};
LaneTable<Flag> LanePowerOn{};
int16_t PowerOutputByte{};
LaneTable<uint8_t> LaneSensorValues{};
int16_t LastAdcChannel{};
std::array<QString, 32> RegisterNames{};

RegisterOverflow::RegisterOverflow(int v)
    : std::overflow_error("Overflow: register value " + std::to_string(v) + " is not a byte"),
      value(v)
{
}

namespace {
// The bus that register access goes to, or nullptr while the USB module is the
// interface (it has no registers).
RegisterBus* RegisterPath()
{
    if (PciOpen)
        return &PciBus();
    if (UsbInUse)
        return nullptr;
    return &IsaBus();
}

bool InRegion(const RegisterBus& bus, int offset)
{
    // A region length of 0 rejects every offset, so a board that can't be reached is neither read
    // nor written.
    return offset >= 0 && static_cast<std::size_t>(offset) < bus.RegionLength();
}

// The light and lamp registers the program left lit (bit n: offset n), for the end
// signals' thread: it puts out only what the program lit, on a board it found.
std::atomic<uint32_t> litRegisters{0};

// The ISA offsets put lights and lamps in the same register, 7, so there the LightRegister test
// covers both.
bool LightOrLamp(int offset)
{
    // Both are 0 until a board is found.
    return offset > 0 && offset < 32 &&
           (offset == LightRegister || (PciRegisterMap == kTrue && offset == LeaderRegister));
}

// Sends PowerOutputByte to the lane power outputs.
void SendPowerByte()
{
    if (UsbInUse) {
        UsbOutReport[7] = static_cast<uint8_t>(PowerOutputByte);
        WriteUsbReport();
    } else {
        WriteRegister(RelayRegister, PowerOutputByte);
    }
}

// The remote button from one valid USB report: 0 pressed, 64 not; -1 when the
// report is not valid.
int16_t UsbButton()
{
    ReadUsbReport();
    const uint8_t status = UsbInReport[2];
    if (!(status & 0x80))
        return -1;
    return (status & 0x40) ? 0 : 64;
}
}  // namespace

void WriteRegister(int offset, int value)
{
    RegisterBus* bus = RegisterPath();
    if (!bus)
        return;
    // Checked before the region, so a bad value throws even for an offset outside it. With the USB
    // module in use the return above comes first and nothing is thrown.
    if (value < 0 || value > 255)
        throw RegisterOverflow(value);
    if (!InRegion(*bus, offset))
        return;
    if (LightOrLamp(offset)) {
        // Once the program is ending from outside, the lights stay out.
        if (EndLightsOutAsked())
            value = 0;
        const uint32_t bit = 1u << offset;
        // The bit is set before a lighting write and cleared only after a zero write. A thread
        // that reads the mask between the two steps then finds the light marked, at worst once too
        // often, and does not miss one that is on.
        if (value != 0)
            litRegisters.fetch_or(bit);
        bus->WriteByte(static_cast<std::size_t>(offset), static_cast<uint8_t>(value));
        if (value == 0)
            litRegisters.fetch_and(~bit);
        return;
    }
    bus->WriteByte(static_cast<std::size_t>(offset), static_cast<uint8_t>(value));
}

void PutTrackLightsOutAtEnd()
{
    if (UsbInUse && !PciOpen) {
        WriteUsbLightsOutAtEnd();
        return;
    }
    RegisterBus* bus = RegisterPath();
    const uint32_t lit = litRegisters.load();
    if (!bus || lit == 0)
        return;
    // Starts at 1 because LightOrLamp keeps offset 0 out of the mask. A mask with bits 9 and 10
    // set gives two zero writes, to offsets 9 and 10.
    for (int offset = 1; offset < 32; ++offset)
        if ((lit >> offset) & 1u && InRegion(*bus, offset))
            bus->WriteByte(static_cast<std::size_t>(offset), 0);
}

int64_t WriteRegisterTimed(int offset, int value)
{
    RegisterBus* bus = RegisterPath();
    if (!bus || !InRegion(*bus, offset)) {
        // Still called although nothing can be written, so that an out-of-range value throws here
        // too when there is a bus.
        WriteRegister(offset, value);
        return 0;
    }
    WriteRegister(offset, value);
    // The owner's clock just after it gave the board the write; else ours.
    const int64_t made = bus->LastWriteCount();
    return made != 0 ? made : Clock().Counter();
}

RegisterValue ReadRegister(int offset)
{
    RegisterBus* bus = RegisterPath();
    if (!bus || !InRegion(*bus, offset))
        return {};
    const std::optional<uint8_t> byte = bus->ReadByte(static_cast<std::size_t>(offset));
    return byte ? RegisterValue(*byte) : RegisterValue();
}

void ClearRegister(int offset)
{
    WriteRegister(offset, 0);
}

void WriteLanePower()
{
    // The byte is inverted against LanePowerOn: a set bit cuts the lane. With only slots 0 and 2
    // off it is 1 + 4 = 5.
    int16_t byte = 0;
    for (int lane = 0; lane < 8; ++lane)
        if (LanePowerOn[lane] == 0)
            byte |= int16_t(1 << lane);
    PowerOutputByte = byte;
    SendPowerByte();
}

void AllLanesPowerOff()
{
    PowerOutputByte = 255;
    for (int lane = 0; lane < 8; ++lane)
        LanePowerOn[lane] = kFalse;
    SendPowerByte();
}

void AllLanesPowerOn()
{
    PowerOutputByte = 0;
    for (int lane = 0; lane < 8; ++lane)
        LanePowerOn[lane] = kTrue;
    SendPowerByte();
}

int16_t ReadSwitchInput()
{
    if (ExternalControlGamePort) {
        if (!UsbInUse)
            return 64;  // no game port on this system: never pressed
        int16_t button = UsbButton();
        // One invalid report gets a second try; after two the button counts as not pressed, so a
        // bad report can't act as a press.
        if (button < 0)
            button = UsbButton();
        return button < 0 ? 64 : button;
    }
    return (ReadRegister(OptionRegister) & 2) ? 0 : 2;
}

int16_t ReadLaneVoltage(int lane, int lanes)
{
    if (UsbInUse) {
        const int value = lane >= 0 && lane < 9 ? LaneSensorValues[lane] : 0;
        return value >= 10 ? int16_t(value) : int16_t(0);
    }
    // A converter read returns the channel addressed by the read before it and addresses its own
    // for the next. Reading lane + 1 therefore yields this lane's value and prepares the next
    // lane. With 4 lanes, lane 2 reads channel 3 and lane 3 wraps round to channel 0.
    const int next = lane + 1 == lanes ? 0 : lane + 1;
    if (VoltageSensingAvailable) {
        int16_t v = ReadRegister(AdcRegister + next);
        // Another channel was addressed last, so the value just read belongs to that one. Address
        // this lane, then read again.
        if (LastAdcChannel != lane) {
            ReadRegister(AdcRegister + lane);
            v = ReadRegister(AdcRegister + next);
        }
        LastAdcChannel = static_cast<int16_t>(next);
        return v >= 10 ? v : int16_t(0);
    }
    const int bit = lane == lanes ? 0 : lane;
    if (bit < 0 || bit > 7)
        return 0;
    // Without a converter there is only an on/off bit per lane. A set bit is reported as 102,
    // which AdcToVolts turns into 102 * 25 / 255 = 10 V.
    return (ReadRegister(FalseStartRegister) >> bit) & 1 ? int16_t(102) : int16_t(0);
}

double AdcToVolts(int raw)
{
    return raw * 25 / 255.0;
}

RegisterValue EmptyResult(int)
{
    return {};
}

void FillRegisterList(QComboBox& list, int n)
{
    list.addItem(QString());
    // Stops at the end of RegisterNames when n is larger. Name i lands at index i + 1, after the
    // empty item, if the list came in empty.
    for (int i = 0; i <= n && i < int(RegisterNames.size()); ++i)
        list.addItem(RegisterNames[i]);
    list.setCurrentIndex(0);
}

int16_t ChannelSelectCode(int n)
{
    // Three ranges with different shifts: 3 stays 3, 4 to 20 become 15 to 31, and 21 becomes 37.
    if (n < 4)
        return static_cast<int16_t>(n);
    if (n > 20)
        return static_cast<int16_t>(n + 16);
    return static_cast<int16_t>(n + 11);
}

void UsePciRegisterOffsets()
{
    TriggerRegister = 0;
    RelayRegister = 11;
    LightRegister = 9;
    LeaderRegister = 10;
    ResetRegister = 15;
    OptionRegister = 8;
    TestRegister = 14;
    AdcRegister = 16;
}

void UseIsaRegisterOffsets()
{
    TriggerRegister = 0;
    FalseStartRegister = 1;
    RelayRegister = 6;
    LightRegister = 7;
    LeaderRegister = 7;
    AdcRegister = 8;
}

// With LightRegister back at 0 and the PCI map off, LightOrLamp matches no offset, so writes are
// not noted as lit until offsets are set again.
void ClearTrackInterfaceState()
{
    PciRegisterMap = kFalse;
    TriggerRegister = FalseStartRegister = RelayRegister = LightRegister = LeaderRegister = 0;
    OptionRegister = TestRegister = ResetRegister = AdcRegister = 0;
    RedLightBit = GreenLightBit = 0;
    LanePowerOn.fill(kFalse);
    PowerOutputByte = 0;
    LaneSensorValues.fill(0);
    LastAdcChannel = 0;
    UsbFound = kFalse;
    UsbTimedOut = kFalse;
    UsbDevicePath.clear();
    UsbInputReportLength = 0;
    UsbOutputReportLength = 0;
    ClearUsbReportBuffers();
}
