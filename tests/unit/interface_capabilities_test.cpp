// The found dialog's capability tests and lane counts, without the dialog, on the
// simulated boards.
#include "support/simulated_boards.h"
#include "support/track_fixture.h"
#include "track/interface_test.h"
#include "track/registers.h"
#include "track/usb_module.h"

#include <gtest/gtest.h>

using InterfaceCapabilities = TrackTest;

namespace {
template <typename Board>
void WireLanes(Board& board, std::initializer_list<int> lanes)
{
    for (int lane = 0; lane < board.Channels(); ++lane)
        board.SetLaneWired(lane, false);
    for (int lane : lanes)
        board.SetLaneWired(lane - 1, true);
}

struct WiringCase {
    std::initializer_list<int> lanes;
    int16_t expected;
};
const WiringCase kWiring[] = {
    {{1, 2, 3, 4}, 4},
    {{1, 2, 4}, 2},
    {{1, 2, 3, 4, 5, 6, 7, 8}, 8},
    {{2, 3}, 0},
    {{}, 0},
};
}  // namespace

TEST_F(InterfaceCapabilities, LaneCountOnThePciCardFollowsTheWiredLanes)
{
    SimulatedPciCard card;
    card.SelectAsInterface();
    for (const WiringCase& c : kWiring) {
        WireLanes(card, c.lanes);
        EXPECT_EQ(CountLanes(), c.expected) << c.lanes.size();
        EXPECT_EQ(LanesFound, c.expected);
    }
    // Every channel driven with 1, then released with 0, in offset order.
    card.ClearLog();
    CountLanes();
    ASSERT_EQ(card.Writes().size(), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(card.Writes()[i].offset, i % 8);
        EXPECT_EQ(card.Writes()[i].value, i < 8 ? 1 : 0);
    }
}

TEST_F(InterfaceCapabilities, LaneCountOnTheIsaBoardTestsSixChannels)
{
    SimulatedIsaBoard board;
    board.SelectAsInterface();
    WireLanes(board, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(CountLanes(), 6);
    WireLanes(board, {1, 2, 4});
    EXPECT_EQ(CountLanes(), 2);
    board.ClearLog();
    CountLanes();
    for (const BoardWrite& w : board.Writes())
        EXPECT_LT(w.offset, 6);
}

TEST_F(InterfaceCapabilities, LaneCountOnTheUsbModuleFollowsTheWiredLanes)
{
    SimulatedUsbModule usb;
    usb.SelectAsInterface();
    for (const WiringCase& c : kWiring) {
        WireLanes(usb, c.lanes);
        usb.QueueStaleReports(3);  // reports from before the drive must not count
        EXPECT_EQ(CountLanesUsb(), c.expected) << c.lanes.size();
    }
    // The drive goes out with byte 3 = 4, then byte 3 = 0; byte 1 is cleared after.
    usb.ClearLog();
    CountLanesUsb();
    ASSERT_EQ(usb.Writes().size(), 2u);
    EXPECT_EQ(usb.Writes()[0].bytes[1], 255);
    EXPECT_EQ(usb.Writes()[0].bytes[3], 4);
    EXPECT_EQ(usb.Writes()[1].bytes[3], 0);
    EXPECT_EQ(UsbOutReport[1], 0);
}

TEST_F(InterfaceCapabilities, UsbStatusBitsGiveTheCapabilities)
{
    EXPECT_FALSE(UsbCapabilitiesFromStatus(0xB0).falseStartAndVoltage);
    EXPECT_FALSE(UsbCapabilitiesFromStatus(0xB0).powerControl);
    EXPECT_TRUE(UsbCapabilitiesFromStatus(0x80).falseStartAndVoltage);
    EXPECT_TRUE(UsbCapabilitiesFromStatus(0x80).powerControl);

    SimulatedUsbModule usb;
    usb.SelectAsInterface();
    usb.SetPowerControlFitted(false);
    usb.SetFalseStartFitted(false);  // status 0x30 with the valid bit
    InterfaceTestResult r = TestInterfaceCapabilities();
    EXPECT_EQ(r.board, InterfaceBoard::UsbModule);
    EXPECT_EQ(FalseStartAvailable, kFalse);
    EXPECT_EQ(PowerControlAvailable, kFalse);
    EXPECT_EQ(VoltageSensingAvailable, kFalse);
    EXPECT_EQ(LanesFound, 8);
    EXPECT_EQ(ExternalControlGamePort, kTrue);

    usb.SetPowerControlFitted(true);
    usb.SetFalseStartFitted(true);  // status 0x00 with the valid bit
    TestInterfaceCapabilities();
    EXPECT_EQ(FalseStartAvailable, kTrue);
    EXPECT_EQ(PowerControlAvailable, kTrue);
    EXPECT_EQ(VoltageSensingAvailable, kTrue);
}

TEST_F(InterfaceCapabilities, InvalidOrLostUsbReportsNeverEnableCapabilities)
{
    SimulatedUsbModule usb;
    usb.SelectAsInterface();
    usb.SetPowerControlFitted(false);
    usb.SetFalseStartFitted(false);
    // Invalid reports read as a car on every lane with clear capability bits.
    usb.SendInvalidReports(6);
    TestInterfaceCapabilities();
    EXPECT_EQ(FalseStartAvailable, kFalse);
    EXPECT_EQ(PowerControlAvailable, kFalse);
    EXPECT_EQ(VoltageSensingAvailable, kFalse);

    usb.SetPowerControlFitted(true);
    usb.SetFalseStartFitted(true);
    usb.Unplug();  // every read fails: an all-zero report
    TestInterfaceCapabilities();
    EXPECT_EQ(UsbTimedOut, kTrue);
    EXPECT_EQ(LanesFound, 0);
    EXPECT_EQ(FalseStartAvailable, kFalse);
    EXPECT_EQ(PowerControlAvailable, kFalse);
    EXPECT_EQ(VoltageSensingAvailable, kFalse);
}

TEST_F(InterfaceCapabilities, PciCardOptionsAndVoltageTest)
{
    SimulatedPciCard card;
    card.SelectAsInterface();
    struct Case {
        bool powerFitted;
        uint8_t v;  // what the converter gives for channel 7's test read
        uint8_t w;  // and for the relay drive read
        bool voltage;
        bool power;
        std::optional<double> relayVolts;
    };
    const Case cases[] = {
        {true, 9, 255, true, true, 25.0},
        {true, 10, 255, false, true, std::nullopt},
        {true, 0, 21, true, true, 21 * 25 / 255.0},
        {true, 0, 20, true, true, std::nullopt},
        {false, 0, 255, true, false, std::nullopt},  // option bit 0 set: no relay voltage
    };
    for (const Case& c : cases) {
        card.SetPowerControlFitted(c.powerFitted);
        // The multiplexer gives the channel the previous read addressed: v comes from
        // channel 6, w from channel 7.
        card.SetAdcChannel(6, c.v);
        card.SetAdcChannel(7, c.w);
        card.ClearLog();
        InterfaceTestResult r = TestInterfaceCapabilities();
        EXPECT_EQ(r.board, InterfaceBoard::PciCard);
        EXPECT_EQ(r.voltageTestPassed, c.voltage) << int(c.v);
        EXPECT_EQ(VoltageSensingAvailable != 0, c.voltage);
        EXPECT_EQ(FalseStartAvailable != 0, c.voltage);
        EXPECT_EQ(PowerControlAvailable != 0, c.power);
        EXPECT_EQ(r.relayVolts.has_value(), c.relayVolts.has_value()) << int(c.w);
        if (r.relayVolts && c.relayVolts) {
            EXPECT_NEAR(*r.relayVolts, *c.relayVolts, 0.05);
        }
        // The test register is set for the converter test and cleared after it.
        auto test = card.WritesTo(14);
        ASSERT_EQ(test.size(), 2u);
        EXPECT_EQ(test[0].value, 1);
        EXPECT_EQ(test[1].value, 0);
        EXPECT_EQ(LanesFound, 8);
    }
}

TEST_F(InterfaceCapabilities, IsaBoardIssueAndVoltageTest)
{
    SimulatedIsaBoard board;
    board.SelectAsInterface();
    struct Case {
        int issue;
        bool powerFitted;
        bool falseStartFitted;
        uint8_t w;
        bool voltage;
        bool power;
        bool falseStart;
    };
    const Case cases[] = {
        {2, true, true, 201, true, true, true},
        {2, true, true, 200, false, true, false},
        {2, false, true, 255, true, false, true},
        {1, false, false, 200, false, false, false},
        {1, false, false, 201, true, true, true},  // an issue 1 converter brings power control
    };
    for (const Case& c : cases) {
        board.SetIssue(c.issue);
        board.SetPowerControlFitted(c.powerFitted);
        board.SetFalseStartFitted(c.falseStartFitted);
        board.SetAdcChannel(6, 0);
        board.SetAdcChannel(0, c.w);  // w: the read of channel 0 after channel 7
        board.SetAdcChannel(7, c.w);
        InterfaceTestResult r = TestInterfaceCapabilities();
        EXPECT_EQ(r.board, InterfaceBoard::IsaBoard);
        EXPECT_EQ(r.issue2Module, c.issue == 2);
        EXPECT_EQ(r.voltageTestPassed, c.voltage) << c.issue << " " << int(c.w);
        EXPECT_EQ(PowerControlAvailable != 0, c.power) << c.issue << " " << int(c.w);
        EXPECT_EQ(FalseStartAvailable != 0, c.falseStart) << c.issue << " " << int(c.w);
        EXPECT_EQ(LanesFound, 6);
    }
}
