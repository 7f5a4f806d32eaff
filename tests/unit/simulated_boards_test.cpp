// The simulated boards are the ground every race test stands on: their latches,
// drive, multiplexer, log and clock must behave as the boards do.
#include "support/simulated_boards.h"
#include "support/track_fixture.h"
#include "track/detection.h"
#include "track/isa_ports.h"
#include "track/pci_bus.h"
#include "track/registers.h"
#include "track/usb_link.h"
#include "track/usb_module.h"

#include <gtest/gtest.h>

using SimulatedBoards = TrackTest;

TEST_F(SimulatedBoards, ACarPassingBetweenReadsIsStillSeen)
{
    SimulatedPciCard card;
    card.SelectAsInterface();
    // The car has come and gone before the first read, so only the latch can show it: channel 4 is
    // bit 4, value 16.
    card.PassCar(4);
    EXPECT_EQ(ReadRegister(0), RegisterValue(16));
    EXPECT_EQ(ReadRegister(0), RegisterValue(16));  // latched until a reset
    ClearRegister(4);
    EXPECT_EQ(ReadRegister(0), RegisterValue(0));
}

// A second car before the reset finds the latch set: the board holds one crossing for
// both, and counts the car it could not hold.
TEST_F(SimulatedBoards, ACarOnASetLatchIsCounted)
{
    SimulatedPciCard card;
    card.SelectAsInterface();
    card.PassCar(1);
    EXPECT_EQ(card.CrossingsOnASetLatch(1), 0);
    card.SetCarOnSensor(1, true);
    // Only the change from no car to car counts as a crossing, so repeating true adds nothing and
    // the count ends at 1, not 2.
    card.SetCarOnSensor(1, true);  // the same car, still there
    card.SetCarOnSensor(1, false);
    EXPECT_EQ(card.CrossingsOnASetLatch(1), 1);
    ClearRegister(1);
    // The clear has re-armed the latch, so this car is held in the normal way and the count stays
    // at 1.
    card.PassCar(1);
    EXPECT_EQ(card.CrossingsOnASetLatch(1), 1);
    EXPECT_EQ(card.CrossingsOnASetLatch(0), 0);
}

TEST_F(SimulatedBoards, PciLaneCountDriveFollowsTheWiredLanes)
{
    SimulatedPciCard card;
    card.SelectAsInterface();
    card.SetLanesWired(4);
    card.SetLaneWired(5, true);  // a lane beyond a gap
    // All eight channels are driven, but only wired ones answer: lanes 0 to 3 give 0x0F and lane 5
    // gives 0x20, together 0x2F. The gap at lane 4 stays visible as a zero bit.
    for (int ch = 0; ch < 8; ++ch)
        WriteRegister(ch, 1);
    EXPECT_EQ(ReadRegister(0), RegisterValue(0x2F));
    for (int ch = 0; ch < 8; ++ch)
        WriteRegister(ch, 0);
    EXPECT_EQ(ReadRegister(0), RegisterValue(0));
}

TEST_F(SimulatedBoards, IsaLaneCountDriveReadsActiveLow)
{
    SimulatedIsaBoard isa;
    isa.SelectAsInterface();
    isa.SetLanesWired(3);
    for (int ch = 0; ch < 6; ++ch)
        WriteRegister(ch, 1);
    // Bits are low where a car shows: 0x3F without bits 0 to 2 is 0x38. The mask keeps the six
    // sensor bits and drops the two above them, which carry other signals.
    EXPECT_EQ(ReadRegister(0) & 0x3F, 0x38);  // lanes 1 to 3 show a car
    for (int ch = 0; ch < 6; ++ch)
        WriteRegister(ch, 0);
    EXPECT_EQ(ReadRegister(0) & 0x3F, 0x3F);
}

TEST_F(SimulatedBoards, IsaSensorByteIsActiveLowWithLightReadBack)
{
    SimulatedIsaBoard isa;
    isa.SelectAsInterface();
    EXPECT_EQ(ReadRegister(0), RegisterValue(0x3F));
    // The car pulls bit 0 low, turning 0x3F into 0x3E, while the light value 128 reads back as bit
    // 7 of the same byte.
    isa.SetCarOnSensor(0, true);
    WriteRegister(LightRegister, 128);
    EXPECT_EQ(ReadRegister(0), RegisterValue(0x80 | 0x3E));
    WriteRegister(LightRegister, 0);
    // Missing power control shows as bit 6. The car is still on sensor 0, so the low bits stay
    // 0x3E.
    isa.SetPowerControlFitted(false);
    EXPECT_EQ(ReadRegister(0), RegisterValue(0x40 | 0x3E));
    EXPECT_EQ(ReadRegister(3), RegisterValue(31));  // issue 2 board
    isa.SetIssue(1);
    EXPECT_EQ(ReadRegister(1), RegisterValue(0x40));
    EXPECT_EQ(ReadRegister(3), RegisterValue(0));
}

TEST_F(SimulatedBoards, PciOptionsLightsAndOverrides)
{
    SimulatedPciCard card;
    card.SelectAsInterface();
    EXPECT_EQ(ReadRegister(8), RegisterValue(0));
    card.SetPowerControlFitted(false);
    // Missing power control and a pressed remote have a bit each in register 8, so both together
    // read 3.
    card.SetRemotePressed(true);
    EXPECT_EQ(ReadRegister(8), RegisterValue(3));
    WriteRegister(9, 3);
    WriteRegister(10, 0x81);
    EXPECT_EQ(ReadRegister(9), RegisterValue(3));
    EXPECT_EQ(card.Lights(), 3);
    EXPECT_EQ(card.Lamps(), 0x81);
    card.OverrideRead(9, 1);  // a light bit stuck on
    // The override hides the register from reads only. This write still reaches the board, which
    // is why 0 comes back once the override is cleared.
    WriteRegister(9, 0);
    EXPECT_EQ(ReadRegister(9), RegisterValue(1));
    card.ClearOverride(9);
    EXPECT_EQ(ReadRegister(9), RegisterValue(0));
}

TEST_F(SimulatedBoards, ConverterReturnsThePreviouslyAddressedChannel)
{
    SimulatedPciCard card;
    card.SelectAsInterface();
    for (int ch = 0; ch < 8; ++ch)
        card.SetAdcChannel(ch, uint8_t(ch + 1));
    // A read hands over the channel addressed before it and then addresses its own. With channel n
    // holding n + 1, asking for 5 gives channel 0's 1, asking for 2 gives channel 5's 6, and
    // asking for 2 again gives 3.
    EXPECT_EQ(ReadRegister(16 + 5), RegisterValue(1));  // channel 0 addressed at first
    EXPECT_EQ(ReadRegister(16 + 2), RegisterValue(6));
    EXPECT_EQ(ReadRegister(16 + 2), RegisterValue(3));
    card.SetConverterFitted(false);
    EXPECT_EQ(ReadRegister(16), RegisterValue(255));
}

TEST_F(SimulatedBoards, WritesAreLoggedWithTheirClockTimeAndAccessesCostTime)
{
    SimulatedPciCard card;
    card.SelectAsInterface();
    card.SetAccessCost(&clock, 2'000);  // 2 microseconds per access
    clock.SetMs(1000);
    // A write is stamped with the time before its own cost is added. From 1'000'000'000 ns, this
    // write and the read take 2'000 ns each, so the next write is stamped 1'000'004'000 and the
    // clock ends at 1'000'006'000. The read costs time but does not enter the write log.
    WriteRegister(9, 1);
    ReadRegister(0);
    WriteRegister(9, 2);
    ASSERT_EQ(card.Writes().size(), 2u);
    EXPECT_EQ(card.Writes()[0], (BoardWrite{1'000'000'000, 9, 1}));
    EXPECT_EQ(card.Writes()[1], (BoardWrite{1'000'004'000, 9, 2}));
    EXPECT_EQ(clock.Counter(), 1'000'006'000);
}

TEST_F(SimulatedBoards, BoardsPutTheRealOnesBackWhenDestroyed)
{
    {
        SimulatedPciCard card;
        SimulatedIsaBoard isa;
        SimulatedUsbModule usb;
        EXPECT_EQ(&PciBus(), &card);
        EXPECT_EQ(&IsaBus(), &isa);
        EXPECT_EQ(&CurrentUsbLink(), &usb);
    }
    EXPECT_EQ(&PciBus(), &PciCardBus::Instance());
    EXPECT_EQ(&IsaBus(), &IsaPortBus::Instance());
    // The real USB link is checked by its type, not by its address as the two buses are.
    EXPECT_NE(dynamic_cast<HidapiUsbLink*>(&CurrentUsbLink()), nullptr);
}

TEST_F(SimulatedBoards, ScriptedPassagesHappenWhileTheProgramPolls)
{
    SimulatedPciCard card;
    card.SelectAsInterface();
    card.SetAccessCost(&clock, 1'000'000);  // 1 ms per access
    clock.SetMs(0);
    card.CarPassesAt(0, 10, 3);  // lane 1: on the sensor from 10 to 13 ms
    card.CarPassesAt(2, 12, 1);
    int calls = 0;
    card.OnEveryAccess([&] { ++calls; });

    std::vector<int64_t> seenAt;
    bool reset = false;
    // The clock moves only through the board accesses made here, 1 ms each. A pass without an
    // access would leave the time standing and the loop would not end.
    while (clock.NowMs() < 30) {
        // The time is taken before the read because the read itself moves the clock on.
        const int64_t now = clock.NowMs();
        const int16_t sensors = ReadRegister(TriggerRegister);
        if (sensors & 1)
            seenAt.push_back(now);
        if (now == 20 && !reset) {  // after the car has gone, re-arm lane 1
            ClearRegister(0);
            reset = true;
        }
    }
    ASSERT_FALSE(seenAt.empty());
    EXPECT_EQ(seenAt.front(), 10);
    EXPECT_EQ(seenAt.back(), 20);  // latched until the reset after the read at 20 ms
    // Only lane 1 was re-armed, so the car on channel 2 is still held.
    EXPECT_TRUE(card.Latched(2));
    EXPECT_EQ(card.PendingActions(), 0);
    EXPECT_EQ(calls, card.Reads() + int(card.Writes().size()));
}

TEST_F(SimulatedBoards, UsbModuleRunsItsScriptOnReportReads)
{
    SimulatedUsbModule usb;
    usb.SetAccessCost(&clock, 1'000'000);
    usb.SelectAsInterface();
    // The time is set after selecting the module, so accesses made by the selection cannot shift
    // the report times below.
    clock.SetMs(100);
    usb.At(102, [&] { usb.SetRemotePressed(true); });
    ReadUsbReport();  // at 100
    EXPECT_EQ(UsbInReport[2] & 0x40, 0);
    ReadUsbReport();  // at 101
    EXPECT_EQ(UsbInReport[2] & 0x40, 0);
    ReadUsbReport();  // at 102
    EXPECT_EQ(UsbInReport[2] & 0x40, 0x40);
}

// Selecting a simulated board stands for detecting it: the interface state must be
// what detection leaves, or a test on the simulated board runs on another state.
TEST_F(SimulatedBoards, SelectingABoardLeavesWhatItsDetectionLeaves)
{
    // The defaulted comparison covers every field, so a field added here is compared as well,
    // provided that now() fills it.
    struct State {
        Flag pciOpen, registerMap, usbInUse, interfaceBusy;
        int16_t trigger, relay, light, leader, adc;
        bool operator==(const State&) const = default;
    };
    auto now = [] {
        return State{PciOpen,         PciRegisterMap, UsbInUse,      InterfaceBusy, TriggerRegister,
                     RelayRegister,   LightRegister,  LeaderRegister, AdcRegister};
    };
    // Run before detection and again before selection, so that neither can match through state the
    // other left behind.
    auto reset = [] {
        ClearTrackInterfaceState();
        PciOpen = UsbInUse = InterfaceBusy = kFalse;
    };

    SimulatedUsbModule usb;
    UsePci = kFalse;
    PortAddress = 256;
    reset();
    // An assertion that stops the test: after a failed detection the snapshot would be no standard
    // to compare with.
    ASSERT_EQ(DetectTrackInterface(), 0);
    const State detectedUsb = now();
    reset();
    usb.SelectAsInterface();
    EXPECT_TRUE(now() == detectedUsb);
    EXPECT_EQ(InterfaceBusy, kTrue);

    SimulatedIsaBoard isa;
    PortAddress = 768;
    reset();
    ASSERT_EQ(DetectTrackInterface(), 0);
    const State detectedIsa = now();
    reset();
    isa.SelectAsInterface();
    EXPECT_TRUE(now() == detectedIsa);
}
