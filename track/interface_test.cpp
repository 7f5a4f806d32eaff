#include "track/interface_test.h"

#include "core/alert.h"
#include "core/shared.h"
#include "track/lane_count.h"
#include "track/registers.h"
#include "track/usb_module.h"

#include <QCoreApplication>

namespace {
constexpr int kUsbValidBit = 0x80;
constexpr int kPciChannels = 8;
constexpr int kIsaChannels = 6;

int16_t Read(int offset)
{
    return ReadRegister(offset).Number();
}

void PumpEvents()
{
    QCoreApplication::processEvents();
}

// The sensor byte normalised so that a clear bit means a car: inverted on the
// PCI/USB register map, as read on the ISA map.
int ReadSensorByte()
{
    int raw = Read(TriggerRegister);
    return PciRegisterMap ? (raw ^ 0xFF) : raw;
}

// Reads the module's next report, once more when it holds no valid inputs, as the
// module asks of callers that need its inputs. Reports queued before are dropped so
// that the report shows the state after the last output report.
void ReadFreshUsbReport()
{
    DrainUsbReports();
    ReadUsbReport();
    if (!UsbTimedOut && !(UsbInReport[2] & kUsbValidBit))
        ReadUsbReport();
}

// Status byte 2 of the last report, read again while it holds no valid inputs and
// the link is alive. An invalid or zeroed report never counts as capabilities.
std::optional<uint8_t> ValidUsbStatus()
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (UsbInReport.size() > 2 && (UsbInReport[2] & kUsbValidBit))
            return UsbInReport[2];
        if (UsbTimedOut)
            return std::nullopt;
        ReadUsbReport();
    }
    return std::nullopt;
}

void TestUsb()
{
    ExternalControlGamePort = kTrue;
    CountLanesUsb();
    if (std::optional<uint8_t> status = ValidUsbStatus()) {
        UsbCapabilities caps = UsbCapabilitiesFromStatus(*status);
        if (caps.falseStartAndVoltage) {
            FalseStartAvailable = kTrue;
            VoltageSensingAvailable = kTrue;
        }
        if (caps.powerControl)
            PowerControlAvailable = kTrue;
    }
}

void TestPci(InterfaceTestResult& result)
{
    if ((Read(OptionRegister) & 1) == 0)
        PowerControlAvailable = kTrue;
    WriteRegister(TestRegister, 1);
    Read(AdcRegister);
    Read(AdcRegister);
    PumpEvents();
    Read(AdcRegister + 6);
    int16_t v = Read(AdcRegister + 7);
    if (v <= 9) {
        Read(AdcRegister + 7);
        int16_t w = Read(AdcRegister);
        result.voltageTestPassed = true;
        VoltageSensingAvailable = kTrue;
        FalseStartAvailable = kTrue;
        if (PowerControlAvailable && w > 20)
            result.relayVolts = AdcToVolts(w);
    }
    WriteRegister(TestRegister, 0);
}

void TestIsa(InterfaceTestResult& result)
{
    if ((Read(1) & 0x7F) == 0 && (Read(3) & 0x7F) == 0x1F)
        result.issue2Module = true;
    if (result.issue2Module) {
        if ((Read(0) & 64) == 0)
            PowerControlAvailable = kTrue;
    } else {
        int16_t fs = Read(FalseStartRegister);
        if ((fs & 128) == 0)
            FalseStartAvailable = kTrue;
        if ((fs & 64) == 0)
            PowerControlAvailable = kTrue;
    }
    Read(AdcRegister);
    Read(AdcRegister);
    PumpEvents();
    Read(AdcRegister + 6);
    int16_t v = Read(AdcRegister + 7);
    int16_t w = 0;
    if (v <= 9)
        w = Read(AdcRegister);
    if (v <= 9 && w > 200) {
        result.voltageTestPassed = true;
        VoltageSensingAvailable = kTrue;
        FalseStartAvailable = kTrue;
        if (!result.issue2Module)
            PowerControlAvailable = kTrue;
    }
}
}  // namespace

InterfaceBoard BoardInUse()
{
    if (UsbInUse)
        return InterfaceBoard::UsbModule;
    return PciRegisterMap ? InterfaceBoard::PciCard : InterfaceBoard::IsaBoard;
}

UsbCapabilities UsbCapabilitiesFromStatus(uint8_t status)
{
    return {(status & 0x20) == 0, (status & 0x10) == 0};
}

InterfaceTestResult TestInterfaceCapabilities()
{
    InterfaceTestResult result;
    result.board = BoardInUse();
    FalseStartAvailable = kFalse;
    PowerControlAvailable = kFalse;
    VoltageSensingAvailable = kFalse;
    DiagnosticsWithoutInterface = kFalse;
    switch (result.board) {
    case InterfaceBoard::UsbModule:
        TestUsb();
        break;
    case InterfaceBoard::PciCard:
        TestPci(result);
        CountLanes();
        break;
    case InterfaceBoard::IsaBoard:
        TestIsa(result);
        CountLanes();
        break;
    }
    return result;
}

int16_t CountLanes()
{
    const int channels = PciRegisterMap ? kPciChannels : kIsaChannels;
    for (int channel = 0; channel < channels; ++channel)
        WriteRegister(channel, 1);
    const int driven = ReadSensorByte();
    for (int channel = 0; channel < channels; ++channel)
        WriteRegister(channel, 0);
    const int released = ReadSensorByte();
    LanesFound = LanesFollowingTest(driven, released, channels);
    return LanesFound;
}

int16_t CountLanesUsb()
{
    LanesFound = 0;
    UsbOutReport[1] = 255;
    UsbOutReport[2] = 0;
    UsbOutReport[3] = 4;
    UsbOutReport[7] = 0;
    WriteUsbReport();
    PumpEvents();
    Pause(100);
    ReadFreshUsbReport();
    const int driven = ~UsbInReport[1] & 0xFF;

    UsbOutReport[3] = 0;
    WriteUsbReport();
    PumpEvents();
    Pause(100);
    UsbOutReport[1] = 0;  // goes out with the next report written
    ReadFreshUsbReport();
    const int released = ~UsbInReport[1] & 0xFF;

    LanesFound = LanesFollowingTest(driven, released, kPciChannels);
    return LanesFound;
}
