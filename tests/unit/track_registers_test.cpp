/*
 * Checks lane power, register access, the switch input and lane voltages against simulated PCI,
 * ISA and USB boards. A test selects a board as the interface, calls the free function under test,
 * and compares its result with what the simulator counted or recorded. The choice of board and the
 * remembered state live in globals such as PciOpen, UsbInUse and LastAdcChannel, so the order of
 * selecting, clearing counts and calling matters. The ISA port tests use a temporary file as the
 * port space instead.
 */
#include "support/simulated_boards.h"
#include "support/track_fixture.h"
#include "track/isa_ports.h"
#include "track/registers.h"
#include "track/usb_module.h"

#include <QComboBox>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <random>

namespace {

// Lane numbers count from 1 and the table from 0, so {2} clears flags[1]; lanes not named stay on.
LaneTable<Flag> PowerFlags(std::initializer_list<int> lanesOff)
{
    LaneTable<Flag> flags;
    flags.fill(kTrue);
    for (int lane : lanesOff)
        flags[lane - 1] = kFalse;
    return flags;
}

struct PowerCase {
    // An initializer_list only refers to its elements. They live as long as the table below
    // because they are written directly in its initializer.
    std::initializer_list<int> lanesOff;  // lane numbers 1..8
    int byte;
};

// Lane n switched off sets bit n-1, so 0 means all lanes on. Lanes 1 and 3 give 1 + 4 = 5; lanes
// 2, 4, 6 and 8 give 2 + 8 + 32 + 128 = 170.
const PowerCase kPowerCases[] = {
    {{}, 0}, {{1}, 1}, {{1, 3}, 5}, {{8}, 128}, {{2, 4, 6, 8}, 170}, {{1, 2, 3, 4, 5, 6, 7, 8}, 255},
};

}  // namespace

using LanePower = TrackTest;

TEST_F(LanePower, ByteHasOneBitPerLaneOffOnEveryBoard)
{
    SimulatedPciCard card;
    SimulatedIsaBoard isa;
    SimulatedUsbModule usb;
    for (const PowerCase& c : kPowerCases) {
        LanePowerOn = PowerFlags(c.lanesOff);

        card.SelectAsInterface();
        WriteLanePower();
        EXPECT_EQ(PowerOutputByte, c.byte);
        EXPECT_EQ(card.PowerByte(), c.byte);

        // The card was selected just before; it has to be closed for the write to reach the ISA
        // board.
        PciOpen = kFalse;
        isa.SelectAsInterface();
        WriteLanePower();
        EXPECT_EQ(isa.PowerByte(), c.byte);

        usb.SelectAsInterface();
        // A nonzero value in another byte of the report shows that writing the power changes byte
        // 7 alone.
        UsbOutReport[3] = 2;  // the green light stays as it was
        WriteLanePower();
        EXPECT_EQ(usb.LastOutReport()[7], c.byte);
        EXPECT_EQ(usb.LastOutReport()[0], 0);
        EXPECT_EQ(usb.LastOutReport()[3], 2);
        // Ends the use of the module before the next case selects the PCI card again.
        UsbInUse = kFalse;
    }
}

TEST_F(LanePower, AllOffAndAllOnSetEveryFlagAndWriteOnce)
{
    SimulatedPciCard card;
    card.SelectAsInterface();
    // Starting with one lane off and the rest on, neither call finds the flags already as it
    // should leave them.
    LanePowerOn = PowerFlags({2});

    AllLanesPowerOff();
    EXPECT_EQ(PowerOutputByte, 255);
    for (int lane = 0; lane < 8; ++lane)
        EXPECT_EQ(LanePowerOn[lane], kFalse);
    AllLanesPowerOn();
    EXPECT_EQ(PowerOutputByte, 0);
    for (int lane = 0; lane < 8; ++lane)
        EXPECT_EQ(LanePowerOn[lane], kTrue);

    // One write per call, not one per lane: 255 for all off, then 0 for all on. The size is
    // asserted first because the lines after it index the list.
    const auto writes = card.WritesTo(11);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].value, 255);
    EXPECT_EQ(writes[1].value, 0);
    EXPECT_EQ(card.Writes().size(), 2u);  // nothing but the relays
}

TEST_F(LanePower, UsbModuleGetsTheByteInAnEightByteReport)
{
    SimulatedUsbModule usb;
    usb.SelectAsInterface();
    UsbOutReport[0] = 9;  // whatever a caller left there, the id goes out as 0
    AllLanesPowerOff();
    ASSERT_EQ(usb.Writes().size(), 1u);
    // The power byte is the last of the eight, and the 9 put in byte 0 must not show up.
    const std::array<uint8_t, 8> expected{0, 0, 0, 0, 0, 0, 0, 255};
    EXPECT_EQ(usb.Writes()[0].bytes, expected);
}

using Registers = TrackTest;

TEST_F(Registers, PciCardReadsAndWritesInsideItsRegionOnly)
{
    SimulatedPciCard card;
    card.SelectAsInterface();
    // 31 is the last offset inside the region, so it must still reach the card.
    card.OverrideRead(31, 0x5A);

    WriteRegister(9, 3);
    EXPECT_EQ(ReadRegister(9), RegisterValue(3));
    EXPECT_EQ(ReadRegister(31), RegisterValue(0x5A));
    // Offsets past either end read as empty and never touch the card. The totals below therefore
    // hold only the write to 9 and the reads of 9 and 31.
    for (int offset : {32, 33, 1000, -1}) {
        WriteRegister(offset, 1);
        EXPECT_TRUE(ReadRegister(offset).IsEmpty()) << offset;
    }
    ASSERT_EQ(card.Writes().size(), 1u);
    EXPECT_EQ(card.Reads(), 2);
}

TEST_F(Registers, ValueOutsideAByteIsRefusedAndNothingWritten)
{
    SimulatedPciCard card;
    card.SelectAsInterface();
    // The check comes before the card is touched: these three throw, and only the limits 255 and 0
    // are counted as writes.
    for (int value : {256, -1, 0x1FF}) {
        EXPECT_THROW(WriteRegister(11, value), RegisterOverflow) << value;
    }
    WriteRegister(11, 255);
    WriteRegister(11, 0);
    EXPECT_EQ(card.WritesTo(11).size(), 2u);
    EXPECT_EQ(card.Writes().size(), 2u);
}

TEST_F(Registers, UsbModuleWithoutPciCardHasNoRegisters)
{
    SimulatedPciCard card;
    SimulatedIsaBoard isa;
    SimulatedUsbModule usb;
    usb.SelectAsInterface();
    WriteRegister(0, 1);
    ClearRegister(0);
    EXPECT_TRUE(ReadRegister(0).IsEmpty());
    // An empty result still converts: to 0 as a number and to an empty string as text. Only
    // IsEmpty tells it from a register that holds 0.
    EXPECT_EQ(ReadRegister(0).Number(), 0);
    EXPECT_EQ(ReadRegister(0).Text(), QString());
    EXPECT_TRUE(card.Writes().empty());
    EXPECT_TRUE(isa.Writes().empty());
    EXPECT_EQ(card.Reads() + isa.Reads(), 0);
    EXPECT_TRUE(usb.Writes().empty());
}

TEST_F(Registers, ClearRegisterResetsALaneChannelOnceTheCarHasLeft)
{
    SimulatedPciCard card;
    card.SelectAsInterface();
    // The sensor index counts from 0, so index 2 shows as bit 2 of the trigger register, value 4.
    card.SetCarOnSensor(2, true);
    EXPECT_EQ(ReadRegister(TriggerRegister), RegisterValue(4));
    ClearRegister(2);  // the car is still there: the latch holds
    EXPECT_EQ(ReadRegister(TriggerRegister), RegisterValue(4));
    card.SetCarOnSensor(2, false);
    // Leaving the sensor does not drop the latch; it takes a clear after the car has gone.
    EXPECT_EQ(ReadRegister(TriggerRegister), RegisterValue(4));
    ClearRegister(2);
    EXPECT_EQ(ReadRegister(TriggerRegister), RegisterValue(0));
}

TEST_F(Registers, EmptyResultAndChannelCodesAndVolts)
{
    EXPECT_TRUE(EmptyResult(256).IsEmpty());
    EXPECT_TRUE(EmptyResult(0x300).IsEmpty());

    // The pairs sit at the ends of three runs: 0 and 3 stay as they are, 4 and 20 go up by 11, 21
    // and 31 go up by 16.
    const std::pair<int, int> codes[] = {{0, 0}, {3, 3}, {4, 15}, {15, 26}, {20, 31}, {21, 37}, {31, 47}};
    for (auto [n, code] : codes)
        EXPECT_EQ(ChannelSelectCode(n), code) << n;

    // The full byte 255 stands for 25 V, so 102 gives 102 * 25 / 255 = 10 V.
    const std::pair<int, double> volts[] = {{0, 0.0}, {102, 10.0}, {255, 25.0}, {51, 5.0}, {1, 25.0 / 255}};
    for (auto [raw, v] : volts)
        EXPECT_DOUBLE_EQ(AdcToVolts(raw), v) << raw;
}

TEST_F(Registers, FillRegisterListPutsAnEmptyItemFirstAndSelectsIt)
{
    for (int i = 0; i < 32; ++i)
        RegisterNames[i] = QStringLiteral("R%1").arg(i);
    QComboBox list;
    // The second argument is the last register, included: R0 to R15 make 16 items, 17 with the
    // empty one, and register n sits at index n + 1.
    FillRegisterList(list, 15);
    ASSERT_EQ(list.count(), 17);
    EXPECT_EQ(list.itemText(0), QString());
    EXPECT_EQ(list.itemText(1), "R0");
    EXPECT_EQ(list.itemText(16), "R15");
    EXPECT_EQ(list.currentIndex(), 0);
    // The names are global, so they are emptied again for the tests that follow.
    RegisterNames.fill(QString());
}

using SwitchInput = TrackTest;

TEST_F(SwitchInput, PciOptionRegisterBitOneIsThePressedButton)
{
    SimulatedPciCard card;
    card.SelectAsInterface();
    ExternalControlGamePort = kFalse;
    // The bit is inverted: 2 means released and 0 means pressed. Each call costs one read of the
    // option register.
    EXPECT_EQ(ReadSwitchInput(), 2);
    card.SetRemotePressed(true);
    EXPECT_EQ(ReadSwitchInput(), 0);
    EXPECT_EQ(card.ReadsAt(OptionRegister), 2);
}

TEST_F(SwitchInput, GamePortWithoutUsbModuleIsNeverPressed)
{
    SimulatedIsaBoard isa;
    isa.SelectAsInterface();
    ExternalControlGamePort = kTrue;
    // Since 0 means pressed, any other value will do here.
    EXPECT_NE(ReadSwitchInput(), 0);
    EXPECT_EQ(isa.Reads(), 0);
}

TEST_F(SwitchInput, UsbButtonFromTheFirstValidOfTwoReports)
{
    SimulatedUsbModule usb;
    usb.SelectAsInterface();
    ExternalControlGamePort = kTrue;

    EXPECT_EQ(ReadSwitchInput(), 64);
    usb.SetRemotePressed(true);
    EXPECT_EQ(ReadSwitchInput(), 0);
    // Two calls have read two reports: a valid first report is enough, and a second is read only
    // after an invalid one.
    EXPECT_EQ(usb.ReportsRead(), 2);

    usb.SendInvalidReports(1);  // an invalid report, then a valid one
    EXPECT_EQ(ReadSwitchInput(), 0);
    EXPECT_EQ(usb.ReportsRead(), 4);

    usb.SendInvalidReports(2);  // two invalid ones: not pressed
    EXPECT_EQ(ReadSwitchInput(), 64);
    EXPECT_EQ(usb.ReportsRead(), 6);
    // Invalid reports are not a timeout, so the link stays up.
    EXPECT_EQ(UsbTimedOut, kFalse);

    usb.SetRemotePressed(false);
    usb.SendInvalidReports(1);  // an invalid report's button bit is not taken
    EXPECT_EQ(ReadSwitchInput(), 64);
    EXPECT_EQ(usb.ReportsRead(), 8);
}

TEST_F(SwitchInput, UnpluggedBetweenTheTwoReadsReadsNotPressedAndLosesTheLink)
{
    SimulatedUsbModule usb;
    usb.SelectAsInterface();
    // With the button held down, a result of 64 can only come from the failed read, not from the
    // button.
    usb.SetRemotePressed(true);
    usb.SendInvalidReports(1);
    usb.UnplugAfterReports(1);

    EXPECT_EQ(ReadSwitchInput(), 64);
    EXPECT_EQ(UsbTimedOut, kTrue);
    EXPECT_EQ(UsbFound, kFalse);
    EXPECT_FALSE(usb.IsOpen());
    EXPECT_EQ(UsbInUse, kTrue);  // the callers report the lost link and leave
}

// ---- Lane voltages ----

class LaneVoltage : public TrackTest {
protected:
    void SetUp() override
    {
        card.SelectAsInterface();
        VoltageSensingAvailable = kTrue;
        // Lanes get 50, 70 and so on up to 190: all different, so a mixed-up lane shows, and all
        // above the cutoff under which a value reads as 0.
        for (int lane = 0; lane < 8; ++lane)
            card.SetLaneVoltage(lane, uint8_t(50 + 20 * lane));
    }
    SimulatedPciCard card;
};

TEST_F(LaneVoltage, LanesReadInTurnCostOneAccessEach)
{
    ReadLaneVoltage(3, 4);  // addresses channel 0 for what follows
    card.ClearCounts();
    for (int lane : {0, 1, 2, 3, 0, 1}) {
        EXPECT_EQ(ReadLaneVoltage(lane, 4), 50 + 20 * lane) << lane;
    }
    // A read returns the channel addressed before it and addresses the next one through its
    // offset, 16 plus the channel. Lane 0 is thus read at 17, and lane 3 of 4 at 16, because the
    // turn wraps to channel 0.
    EXPECT_EQ(card.ReadOffsets(), (std::vector<int>{17, 18, 19, 16, 17, 18}));
}

TEST_F(LaneVoltage, AnyOtherOrderCostsThreeAccessesAndReadsTheRightLane)
{
    ReadLaneVoltage(0, 4);
    card.ClearCounts();
    // Reading lane 0 left channel 1 addressed, so lane 2 is out of turn.
    EXPECT_EQ(ReadLaneVoltage(2, 4), 90);
    EXPECT_EQ(card.Reads(), 3);

    // The fixed seed gives the same order of lanes in each run.
    std::mt19937 random(7);
    for (int lanes : {1, 2, 5, 8}) {
        for (int i = 0; i < 200; ++i) {
            const int lane = int(random() % lanes);
            card.ClearCounts();
            // Taken before the read, because the read itself moves LastAdcChannel on.
            const bool inTurn = LastAdcChannel == lane;
            ASSERT_EQ(ReadLaneVoltage(lane, lanes), 50 + 20 * lane) << lanes << " lanes, lane " << lane;
            EXPECT_EQ(card.Reads(), inTurn ? 1 : 3);
        }
    }
}

TEST_F(LaneVoltage, ValuesBelowTenReadAsZero)
{
    // 10 comes back as 10, so the cutoff is not subtracted from the values that pass it.
    const std::pair<int, int> cases[] = {{0, 0}, {9, 0}, {10, 10}, {255, 255}};
    for (auto [raw, expected] : cases) {
        card.SetLaneVoltage(1, uint8_t(raw));
        EXPECT_EQ(ReadLaneVoltage(1, 3), expected) << raw;
    }
}

TEST_F(LaneVoltage, WithoutConverterAThrottleBitReadsAsFullThrottle)
{
    SimulatedIsaBoard isa;
    isa.SelectAsInterface();
    // SetUp selected the PCI card, so it is closed here to leave the ISA board in charge.
    PciOpen = kFalse;
    VoltageSensingAvailable = kFalse;
    isa.SetThrottle(1, true);
    // 102 is the reading that AdcToVolts turns into 10 V.
    EXPECT_EQ(ReadLaneVoltage(1, 4), 102);
    EXPECT_EQ(ReadLaneVoltage(0, 4), 0);
    EXPECT_EQ(ReadLaneVoltage(2, 4), 0);
    EXPECT_EQ(isa.ReadsAt(FalseStartRegister), 3);
}

TEST_F(LaneVoltage, UsbModuleGivesTheLastReportedValue)
{
    SimulatedUsbModule usb;
    usb.SelectAsInterface();
    // The values are taken from this table without reading a report, and the cutoff at 10 applies
    // to them too.
    LaneSensorValues[2] = 9;
    LaneSensorValues[3] = 10;
    EXPECT_EQ(ReadLaneVoltage(2, 4), 0);
    EXPECT_EQ(ReadLaneVoltage(3, 4), 10);
    EXPECT_EQ(usb.ReportsRead(), 0);
    EXPECT_EQ(card.Reads(), 0);
}

// ---- ISA ports ----

TEST(IsaPortAddress, PlausibleBoardBasesOnly)
{
    // Accepted bases lie on a 16-port boundary from 0x200 to 0x3F0, whose last port is 0x3FF.
    // 0x308 is in range and fails on the boundary alone.
    for (int ok : {0x200, 0x210, 0x300, 0x3F0})
        EXPECT_TRUE(IsValidIsaPortAddress(ok)) << ok;
    for (int bad : {256, 0, 0x1F0, 0x301, 0x308, 0x400, -768, 0x7FFF})
        EXPECT_FALSE(IsValidIsaPortAddress(bad)) << bad;
}

// The file holds 0x400 zero bytes, one per port, so a port number is also an offset into it.
class IsaPorts : public TrackTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ports.open());
        ports.write(QByteArray(0x400, '\0'));
        // The zeros must be in the file before it is opened again by name.
        ports.flush();
        IsaPortBus::Instance().SetDevicePath(qPrintable(path = ports.fileName()));
        UsePci = kFalse;
        UseIsaRegisterOffsets();
    }
    // The bus is a single shared instance and the file goes away with the fixture, so its path
    // must not stay set.
    void TearDown() override { IsaPortBus::Instance().SetDevicePath(nullptr); }
    // Opens the file anew on each call, so the bytes are those the bus has written by then.
    QByteArray Ports()
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QTemporaryFile ports;
    QString path;
};

TEST_F(IsaPorts, RegistersAreThePortsAtTheBase)
{
    PortAddress = 0x300;
    WriteRegister(7, 128);
    WriteRegister(15, 0x42);
    EXPECT_EQ(Ports()[0x307], char(128));
    EXPECT_EQ(Ports()[0x30F], char(0x42));
    EXPECT_EQ(ReadRegister(7), RegisterValue(128));
    WriteRegister(16, 1);  // beyond the board's sixteen ports
    EXPECT_EQ(Ports()[0x310], char(0));
    EXPECT_TRUE(ReadRegister(16).IsEmpty());
}

TEST_F(IsaPorts, AnInvalidBaseTouchesNoPort)
{
    // 0x3F8 + 7 is 0x3FF, still inside the file, so a write let through there would show in the
    // comparison below.
    for (int base : {0x301, 256, 0x100, 0x3F8}) {
        PortAddress = int16_t(base);
        WriteRegister(7, 128);
        WriteRegister(0, 255);
        EXPECT_TRUE(ReadRegister(0).IsEmpty()) << base;
    }
    EXPECT_EQ(Ports(), QByteArray(0x400, '\0'));
}

TEST_F(IsaPorts, NoPortDeviceMeansNoBoard)
{
    // The path cannot be opened: the write passes without an exception and the read comes back
    // empty.
    IsaPortBus::Instance().SetDevicePath("/nonexistent/port");
    PortAddress = 0x300;
    WriteRegister(7, 128);
    EXPECT_TRUE(ReadRegister(0).IsEmpty());
}
