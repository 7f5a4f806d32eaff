// Interface detection on the simulated boards: the PCI card through the program's
// own bridge path on a fake sysfs folder, the ISA board and the USB module.
#include "support/fake_pci_sysfs.h"
#include "support/simulated_boards.h"
#include "support/track_fixture.h"
#include "track/detection.h"
#include "track/pci_bridge.h"
#include "track/registers.h"
#include "track/usb_module.h"

#include <gtest/gtest.h>

class InterfaceDetection : public TrackTest {
protected:
    InterfaceDetection() { InterfaceBusy = kFalse; }
    ~InterfaceDetection() override
    {
        ClosePciCard();
        PciOpen = kFalse;
    }
    void AddCard(uint32_t deviceId)
    {
        FakePciSysfs::Card card;
        card.device = deviceId;
        sysfs.addCard(card);
    }
    FakePciSysfs sysfs;
};

TEST_F(InterfaceDetection, CardAnsweringOnlyToTheSecondDeviceIdIsFound)
{
    AddCard(0x5201);
    UsePci = kTrue;
    EXPECT_EQ(DetectTrackInterface(), 0);
    EXPECT_EQ(PciDeviceId, 0x5201);
    EXPECT_EQ(PciLocation.DeviceId, 0x5201u);
    EXPECT_EQ(PciOpen, kTrue);
    EXPECT_EQ(PciRegisterMap, kTrue);
    EXPECT_EQ(UsbInUse, kFalse);
    EXPECT_EQ(TriggerRegister, 0);
    EXPECT_EQ(RelayRegister, 11);
    EXPECT_EQ(LightRegister, 9);
    EXPECT_EQ(LeaderRegister, 10);
    EXPECT_EQ(OptionRegister, 8);
    EXPECT_EQ(TestRegister, 14);
    EXPECT_EQ(ResetRegister, 15);
    EXPECT_EQ(AdcRegister, 16);
    // The lights were set to 3 for the test and put out again.
    EXPECT_EQ(uint8_t(sysfs.registers()[9]), 0);

    ClosePciCard();
    EXPECT_EQ(PciApiStatus, kPciSuccess);
    EXPECT_FALSE(PciCardHeld());
    EXPECT_EQ(PciOpen, kTrue);  // left for the next detection to clear
}

TEST_F(InterfaceDetection, NoCardMeansTheDriverFailsToFindIt)
{
    UsePci = kTrue;
    EXPECT_EQ(DetectTrackInterface(), 1);
    EXPECT_EQ(HardwareMessage, "Driver Fails to Find Lapvane Module");
    EXPECT_EQ(PciOpen, kFalse);
    EXPECT_NE(PciApiStatus, kPciSuccess);
}

TEST_F(InterfaceDetection, CardWhoseRegistersCannotBeReachedFailsItsCommunications)
{
    FakePciSysfs::Card card;
    card.regionLength = 16;  // shorter than the registers the program uses
    sysfs.addCard(card);
    UsePci = kTrue;
    for (int attempt = 0; attempt < 10; ++attempt) {
        EXPECT_EQ(DetectTrackInterface(), 1);
        EXPECT_EQ(HardwareMessage, "Communications with Lapvane Failed");
        EXPECT_NE(PciApiStatus, kPciSuccess);
        EXPECT_EQ(PciOpen, kFalse);
        EXPECT_EQ(PciDeviceId, 0x2852);  // the card was opened: the base addresses failed
        EXPECT_TRUE(PciCardHeld());      // released by the next detection
    }
}

TEST_F(InterfaceDetection, CardWhoseLightsDoNotAnswerIsNotResponding)
{
    AddCard(0x2852);
    UsePci = kTrue;
    SimulatedPciCard card;  // the card's registers, in place of the region file
    for (uint8_t lights : {0, 1, 2}) {
        // 0: bits 0 and 1 stay clear after 3 is written; 1, 2: a bit set after 0.
        card.OverrideRead(9, lights);
        // Each retry releases the card first: eight open cards would exhaust the
        // bridge, so the tenth try would no longer find it.
        for (int attempt = 0; attempt < 10; ++attempt) {
            EXPECT_EQ(DetectTrackInterface(), 1) << int(lights);
            EXPECT_EQ(HardwareMessage, "Lapvane Hardware not Responding");
        }
        EXPECT_EQ(PciOpen, kTrue);  // the card stays open until the next detection
        EXPECT_TRUE(PciCardHeld());
    }
    card.ClearOverride(9);
    EXPECT_EQ(DetectTrackInterface(), 0);
    // Reset and lights cleared, 3 written, then the lights put out.
    std::vector<int> offsets;
    for (const BoardWrite& w : card.Writes())
        offsets.push_back(w.offset);
    ASSERT_GE(offsets.size(), 5u);
    EXPECT_EQ(std::vector<int>(offsets.end() - 5, offsets.end()),
              (std::vector<int>{15, 9, 9, 9, 10}));
    EXPECT_EQ(card.Lights(), 0);
    EXPECT_EQ(card.Lamps(), 0);
}

// A card keeps what it was given last: a program killed mid-race leaves its lights
// and lamps lit, and the next program puts them out as it takes the card. The lane
// power stays as the card has it.
TEST_F(InterfaceDetection, TakingTheCardPutsOutWhatAKilledProgramLeftLit)
{
    struct Left {
        uint8_t lights, lamps, relays;
    };
    AddCard(0x2852);
    UsePci = kTrue;
    for (const Left left : {Left{2, 1, 0}, Left{1, 255, 0xF0}, Left{3, 31, 255}}) {
        sysfs.setRegister(9, left.lights);
        sysfs.setRegister(10, left.lamps);
        sysfs.setRegister(11, left.relays);
        EXPECT_EQ(DetectTrackInterface(), 0);
        const QByteArray r = sysfs.registers();
        EXPECT_EQ(uint8_t(r[9]), 0) << int(left.lights);
        EXPECT_EQ(uint8_t(r[10]), 0) << int(left.lamps);
        EXPECT_EQ(uint8_t(r[11]), left.relays);
    }
}

TEST_F(InterfaceDetection, IsaBoardAnswersThroughBitSevenOfItsSensorByte)
{
    UsePci = kFalse;
    PortAddress = 768;
    {
        SimulatedIsaBoard board;
        EXPECT_EQ(DetectTrackInterface(), 0);
        EXPECT_EQ(PciRegisterMap, kFalse);
        EXPECT_EQ(FalseStartRegister, 1);
        EXPECT_EQ(RelayRegister, 6);
        EXPECT_EQ(LightRegister, 7);
        EXPECT_EQ(LeaderRegister, 7);
        EXPECT_EQ(AdcRegister, 8);
        EXPECT_EQ(board.LightsAndLamps(), 0);

        board.OverrideRead(0, 0x80);  // bit 7 set before 128 is written
        EXPECT_EQ(DetectTrackInterface(), 1);
        EXPECT_EQ(HardwareMessage, "Lapvane Hardware not Responding");
    }
    // No board (and no port access on this machine): not found, never a crash.
    EXPECT_EQ(DetectTrackInterface(), 1);
}

TEST_F(InterfaceDetection, UsbModuleIsOpenedOnceAndItsBuffersCleared)
{
    UsePci = kFalse;
    PortAddress = 256;
    SimulatedUsbModule usb;
    EXPECT_EQ(DetectTrackInterface(), 0);
    EXPECT_EQ(UsbInUse, kTrue);
    EXPECT_EQ(UsbFound, kTrue);
    EXPECT_EQ(InterfaceBusy, kTrue);
    EXPECT_EQ(PciRegisterMap, kTrue);
    EXPECT_EQ(usb.Opens(), 1);

    UsbOutReport.fill(9);
    ReadUsbReport();
    EXPECT_EQ(DetectTrackInterface(), 0);
    EXPECT_EQ(usb.Opens(), 1);  // already open: not enumerated again
    for (uint8_t b : UsbOutReport)
        EXPECT_EQ(b, 0);
    for (uint8_t b : UsbInReport)
        EXPECT_EQ(b, 0);

    usb.Unplug();
    ReadUsbReport();  // the lost link closes the module
    EXPECT_EQ(DetectTrackInterface(), 1);
    EXPECT_EQ(HardwareMessage, "Lapvane Hardware not Responding");
    EXPECT_EQ(UsbInUse, kFalse);
}

TEST_F(InterfaceDetection, SwitchingFromTheUsbModuleToTheCardLeavesTheModule)
{
    SimulatedUsbModule usb;
    UsePci = kFalse;
    PortAddress = 256;
    ASSERT_EQ(DetectTrackInterface(), 0);
    ASSERT_EQ(UsbInUse, kTrue);

    AddCard(0x2852);
    UsePci = kTrue;
    EXPECT_EQ(DetectTrackInterface(), 0);
    EXPECT_EQ(UsbInUse, kFalse);
    EXPECT_EQ(PciOpen, kTrue);
    // Register writes now reach the card, not the module's report.
    usb.ClearLog();
    AllLanesPowerOff();
    EXPECT_TRUE(usb.Writes().empty());
    EXPECT_EQ(uint8_t(sysfs.registers()[11]), 255);
}
