// Register access to the PCI card through the bridge library, on a simulated sysfs
// folder: the program's real code path from WriteRegister to the card's region.
#include "support/fake_pci_sysfs.h"
#include "support/track_fixture.h"
#include "track/pci_bridge.h"
#include "track/registers.h"

#include <gtest/gtest.h>

class PciRegisters : public TrackTest {
protected:
    void Open(uint32_t regionLength)
    {
        FakePciSysfs::Card card;
        card.regionLength = regionLength;
        sysfs.addCard(card);
        ZelDeviceLocation location{};
        ASSERT_EQ(PciOpenCard(location, handle), kPciSuccess);
        ZelVirtualAddresses addresses{};
        ASSERT_EQ(PciBaseAddressesGet(handle, addresses), kPciSuccess);
        PciBase = static_cast<int32_t>(addresses.Address[2]);
        PciOpen = kTrue;
        PciRegisterMap = kTrue;
        UsePciRegisterOffsets();
    }
    ~PciRegisters() override
    {
        if (handle)
            PciDeviceClose(handle);
    }
    FakePciSysfs sysfs;
    uint32_t handle = 0;
};

TEST_F(PciRegisters, RegistersAreTheBytesOfTheCardsRegion)
{
    Open(128);
    WriteRegister(LightRegister, 3);
    AllLanesPowerOff();
    EXPECT_EQ(uint8_t(sysfs.registers()[9]), 3);
    EXPECT_EQ(uint8_t(sysfs.registers()[11]), 255);
    sysfs.setRegister(0, 0x81);
    EXPECT_EQ(ReadRegister(TriggerRegister), RegisterValue(0x81));
    EXPECT_EQ(ReadRegister(LightRegister), RegisterValue(3));
    EXPECT_THROW(WriteRegister(LightRegister, 256), RegisterOverflow);
    EXPECT_EQ(uint8_t(sysfs.registers()[9]), 3);
}

TEST_F(PciRegisters, OffsetsOutsideTheMappedRegionAreRefused)
{
    Open(24);  // the shortest block a card may have: offsets 0 to 23
    sysfs.setRegister(23, 7);
    EXPECT_EQ(ReadRegister(23), RegisterValue(7));
    EXPECT_TRUE(ReadRegister(24).IsEmpty());
    EXPECT_TRUE(ReadRegister(31).IsEmpty());
    EXPECT_TRUE(ReadRegister(-1).IsEmpty());
    WriteRegister(24, 1);
    WriteRegister(-1, 1);
    EXPECT_EQ(sysfs.registers().size(), 24);
    EXPECT_EQ(sysfs.registers().count('\1'), 0);
}

TEST_F(PciRegisters, ACardNeverOpenedReadsEmpty)
{
    PciOpen = kTrue;  // flagged open, but no block mapped
    EXPECT_TRUE(ReadRegister(0).IsEmpty());
    WriteRegister(9, 1);  // refused by the library, quietly
}
