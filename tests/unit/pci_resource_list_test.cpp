// The card's regions read from the kernel's resource list of a simulated sysfs folder:
// the register block's bus address, and every list, name or region that is not in
// its form giving no address.
#include "support/fake_pci_sysfs.h"
#include "track/pci_resource_list.h"

#include <QFile>
#include <cstring>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {
ZelDeviceLocation Named(const char* name)
{
    ZelDeviceLocation location{};
    std::strncpy(location.SerialNumber, name, sizeof location.SerialNumber - 1);
    return location;
}
}  // namespace

TEST(PciResourceList, RegionStartOfAMemoryOrAnIoBlock)
{
    FakePciSysfs sysfs;
    sysfs.addCard();
    FakePciSysfs::Card io;
    io.name = "0000:05:00.0";
    io.ioRegion = true;
    sysfs.addCard(io);
    EXPECT_EQ(PciRegionBusAddress(Named("0000:03:04.0"), 2), std::optional<uint64_t>(0xfebfe000));
    EXPECT_EQ(PciRegionBusAddress(Named("0000:03:04.0"), 0), std::optional<uint64_t>(0xfebff000));
    EXPECT_EQ(PciRegionBusAddress(Named("0000:05:00.0"), 2), std::optional<uint64_t>(0xe000));
    EXPECT_EQ(PciRegionBusAddress(Named("0000:03:04.0"), 1), std::nullopt);  // unused
    EXPECT_EQ(PciRegionBusAddress(Named("0000:03:04.0"), 6), std::nullopt);
    EXPECT_EQ(PciRegionBusAddress(Named("0000:03:04.0"), -1), std::nullopt);
    EXPECT_EQ(PciRegionBusAddress(Named("0000:09:00.0"), 2), std::nullopt);  // no such card
}

TEST(PciResourceList, ANameThatIsNoDeviceFolderReadsNothing)
{
    FakePciSysfs sysfs;
    sysfs.addCard();
    // A list beside the simulated root that a path out of the folder would reach.
    sysfs.writeFile("0000:03:04.0/..", "resource", "0x1000 0x1fff 0x200\n0x1000 0x1fff 0x200\n"
                                                   "0x1000 0x1fff 0x200\n");
    for (const char* name : {"", "..", "../0000:03:04.0", "0000:03:04.0/..", "0000:03:04.8",
                             "0000:3:04.0", " 0000:03:04.0"})
        EXPECT_EQ(PciRegionBusAddress(Named(name), 2), std::nullopt) << name;
}

TEST(PciResourceList, AListNotInItsFormReadsNothing)
{
    const QByteArray unused = "0x0000000000000000 0x0000000000000000 0x0000000000000000\n";
    const QByteArray region0 = "0x00000000febff000 0x00000000febff07f 0x0000000000040200\n";
    const struct {
        const char* what;
        QByteArray region2;
    } cases[] = {
        {"two fields", "0x00000000febfe000 0x00000000febfe07f\n"},
        {"four fields", "0x00000000febfe000 0x00000000febfe07f 0x40200 0x1\n"},
        {"no 0x", "00000000febfe000 00000000febfe07f 0x0000000000040200\n"},
        {"not hexadecimal", "0x00000000febfeg00 0x00000000febfe07f 0x0000000000040200\n"},
        {"past 64 bits", "0x100000000febfe000 0x100000000febfe07f 0x0000000000040200\n"},
        {"end before start", "0x00000000febfe000 0x00000000febfd07f 0x0000000000040200\n"},
        {"empty", "\n"},
        {"one line too long", QByteArray(5000, ' ') +
                                  "0x00000000febfe000 0x00000000febfe07f 0x0000000000040200\n"},
    };
    for (const auto& c : cases) {
        FakePciSysfs sysfs;
        sysfs.addCard();
        sysfs.writeFile("0000:03:04.0", "resource", region0 + unused + c.region2);
        EXPECT_EQ(PciRegionBusAddress(Named("0000:03:04.0"), 2), std::nullopt) << c.what;
    }
    // A FIFO in the list's place is not read (it would block).
    {
        FakePciSysfs sysfs;
        sysfs.addCard();
        const QByteArray list = QFile::encodeName(sysfs.root() + "/0000:03:04.0/resource");
        ASSERT_TRUE(QFile::remove(QString::fromUtf8(list)));
        ASSERT_EQ(::mkfifo(list.constData(), 0600), 0);
        EXPECT_EQ(PciRegionBusAddress(Named("0000:03:04.0"), 2), std::nullopt);
    }
    // Blanks and a missing last line end are the list's own form.
    FakePciSysfs sysfs;
    sysfs.addCard();
    sysfs.writeFile("0000:03:04.0", "resource",
                    region0 + unused + " 0x00000000febfe000  0x00000000febfe07f 0x40200");
    EXPECT_EQ(PciRegionBusAddress(Named("0000:03:04.0"), 2), std::optional<uint64_t>(0xfebfe000));
}
