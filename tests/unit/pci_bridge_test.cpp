// The bridge library over a simulated sysfs folder, reached through the program's
// loader (a real dlopen of the built libZelbridge.so), and the loader's error paths.
#include "support/fake_pci_sysfs.h"
#include "track/pci_bridge.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>
#include <unistd.h>
#include <vector>

namespace {

// The argument count of each export, as the program binds it.
template <typename T>
struct ArgCount;
// Takes a function type apart so that its parameters can be counted. The primary template has no
// body, so a pointer or any other non-function type stops the build. decltype of a bare function
// name gives the function type itself, which is what matches here.
template <typename R, typename... A>
struct ArgCount<R(A...)> {
    static constexpr size_t value = sizeof...(A);
};
// The check runs in the compiler, so an export that gains or loses a parameter breaks the build
// before a test starts. Only the count is compared, not the parameter types. #name and #n put both
// into the message, as in "ZelMemoryRead takes 1 arguments".
#define EXPECT_ARGS(name, n) \
    static_assert(ArgCount<decltype(name)>::value == (n), #name " takes " #n " arguments")
EXPECT_ARGS(ZelMemoryRead, 1);
EXPECT_ARGS(ZelMemoryWrite, 2);
EXPECT_ARGS(ZelMemoryBlockMapping, 1);
EXPECT_ARGS(ZelRegionFileGet, 1);
EXPECT_ARGS(ZelSdkVersion, 3);
EXPECT_ARGS(ZelDriverVersion, 4);
EXPECT_ARGS(ZelChipTypeGet, 3);
EXPECT_ARGS(ZelPciBoardReset, 1);
EXPECT_ARGS(ZelPciCommonBufferGet, 2);
EXPECT_ARGS(ZelPciDeviceOpen, 2);
EXPECT_ARGS(ZelPciDeviceClose, 1);
EXPECT_ARGS(ZelPciDeviceFind, 2);
EXPECT_ARGS(ZelPciBusSearch, 1);
EXPECT_ARGS(ZelPciBaseAddressesGet, 2);
EXPECT_ARGS(ZelPciBarRangeGet, 3);
EXPECT_ARGS(ZelPciConfigRegisterRead, 4);
EXPECT_ARGS(ZelPciConfigRegisterWrite, 4);
EXPECT_ARGS(ZelPciConfigRegisterReadAll, 3);
EXPECT_ARGS(ZelRegisterRead, 3);
EXPECT_ARGS(ZelRegisterWrite, 3);
EXPECT_ARGS(ZelRegisterReadAll, 4);
EXPECT_ARGS(ZelRegisterMailboxRead, 3);
EXPECT_ARGS(ZelRegisterMailboxWrite, 3);
EXPECT_ARGS(ZelRegisterDoorbellRead, 2);
EXPECT_ARGS(ZelRegisterDoorbellSet, 2);
EXPECT_ARGS(ZelIntrEnable, 2);
EXPECT_ARGS(ZelIntrDisable, 2);
EXPECT_ARGS(ZelIntrAttach, 4);
EXPECT_ARGS(ZelIntrStatusGet, 2);
EXPECT_ARGS(ZelPciAbortAddrRead, 2);
EXPECT_ARGS(ZelBusIopRead, 7);
EXPECT_ARGS(ZelBusIopWrite, 7);
EXPECT_ARGS(ZelIoPortRead, 4);
EXPECT_ARGS(ZelIoPortWrite, 4);
EXPECT_ARGS(ZelSerialEepromPresent, 2);
EXPECT_ARGS(ZelSerialEepromRead, 4);
EXPECT_ARGS(ZelSerialEepromReadByOffset, 3);
EXPECT_ARGS(ZelSerialEepromWrite, 4);
EXPECT_ARGS(ZelSerialEepromWriteByOffset, 3);
EXPECT_ARGS(ZelDmaControl, 3);
EXPECT_ARGS(ZelDmaStatus, 2);
EXPECT_ARGS(ZelDmaBlockChannelOpen, 3);
EXPECT_ARGS(ZelDmaBlockTransfer, 4);
EXPECT_ARGS(ZelDmaBlockTransferRestart, 4);
EXPECT_ARGS(ZelDmaBlockChannelClose, 2);
EXPECT_ARGS(ZelDmaSglChannelOpen, 3);
EXPECT_ARGS(ZelDmaSglTransfer, 4);
EXPECT_ARGS(ZelDmaSglChannelClose, 2);
EXPECT_ARGS(ZelDmaShuttleChannelOpen, 3);
EXPECT_ARGS(ZelDmaShuttleTransfer, 3);
EXPECT_ARGS(ZelDmaShuttleChannelClose, 2);
EXPECT_ARGS(ZelMuInboundPortRead, 2);
EXPECT_ARGS(ZelMuInboundPortWrite, 2);
EXPECT_ARGS(ZelMuOutboundPortRead, 2);
EXPECT_ARGS(ZelMuOutboundPortWrite, 2);
EXPECT_ARGS(ZelMuHostOutboundIndexRead, 2);
EXPECT_ARGS(ZelMuHostOutboundIndexWrite, 2);
EXPECT_ARGS(ZelPowerLevelGet, 2);
EXPECT_ARGS(ZelPowerLevelSet, 2);
EXPECT_ARGS(ZelPmIdRead, 2);
EXPECT_ARGS(ZelPmNcpRead, 2);
EXPECT_ARGS(ZelHotSwapIdRead, 2);
EXPECT_ARGS(ZelHotSwapNcpRead, 2);
EXPECT_ARGS(ZelHotSwapStatus, 2);
EXPECT_ARGS(ZelVpdIdRead, 2);
EXPECT_ARGS(ZelVpdNcpRead, 2);
EXPECT_ARGS(ZelVpdRead, 3);
EXPECT_ARGS(ZelVpdWrite, 3);
EXPECT_ARGS(ZelUserRead, 3);
EXPECT_ARGS(ZelUserWrite, 3);
#undef EXPECT_ARGS

// Each test gets a new fixture with its own simulated folder and an empty handle list. TearDown
// runs before the members are destroyed, so handles still listed are closed while sysfs_ exists.
class PciBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so a missing
        // variable gives this message instead of a string of failed opens.
        ASSERT_FALSE(qEnvironmentVariable("KESTRUN_BUILD_DIR").isEmpty())
            << "run through ctest: KESTRUN_BUILD_DIR names the folder of libZelbridge.so";
    }
    void TearDown() override
    {
        // Closing a handle twice is an error, so a test that closes one itself must also take it
        // out of handles_. The status is ignored here.
        for (uint32_t h : handles_)
            PciDeviceClose(h);
    }

    // Opens the card the program's way and keeps the handle for closing.
    uint32_t Open(ZelDeviceLocation& location, uint32_t& handle)
    {
        // Cleared before the call, so a handle left in the caller's variable by an earlier open
        // can't pass for the result of this one.
        handle = 0;
        const uint32_t status = PciOpenCard(location, handle);
        // Only a successful open is recorded, which leaves TearDown nothing to close for a failed
        // one.
        if (status == kPciSuccess)
            handles_.push_back(handle);
        return status;
    }

    // Opens the card and maps its register block; fails the test otherwise.
    uint32_t OpenMapped()
    {
        ZelDeviceLocation location{};
        uint32_t handle = 0;
        // ASSERT_ macros return without a value and can't be used in a function that returns one,
        // so the checks here are EXPECT_ and the code runs on after a failure. Callers that depend
        // on the handle compare it with 0 or use it in an assertion of their own.
        EXPECT_EQ(Open(location, handle), kPciSuccess);
        ZelVirtualAddresses addresses{};
        // This call makes the registers reachable. PciMemoryRead and PciMemoryWrite take no
        // handle, so they work on the region set up here, and they are refused when this step
        // fails.
        EXPECT_EQ(PciBaseAddressesGet(handle, addresses), kPciSuccess);
        return handle;
    }

    FakePciSysfs sysfs_;
    std::vector<uint32_t> handles_;
};

// One row of the table below. When found is false, deviceId, bus and slot are not compared and are
// just zeros.
struct OpenCase {
    const char* what;
    std::vector<FakePciSysfs::Card> cards;
    bool found;
    uint32_t deviceId;
    uint32_t bus;
    uint32_t slot;
};

TEST_F(PciBridgeTest, OpensTheCardByEitherDeviceIdInOrder)
{
    // Card addresses are domain:bus:slot.function in hexadecimal, while the expected bus and slot
    // are decimal: "0000:0a:1f.0" is bus 10, slot 31.
    const std::vector<OpenCase> cases = {
        {"0x2852 found on the first try", {{"0000:03:04.0", 0x10B5, 0x2852}}, true, 0x2852, 3, 4},
        {"only 0x5201, found on the second try", {{"0000:0a:1f.0", 0x10B5, 0x5201}}, true, 0x5201, 10, 31},
        {"0x2852 preferred to 0x5201 on a lower bus",
         {{"0000:01:00.0", 0x10B5, 0x5201}, {"0000:02:05.0", 0x10B5, 0x2852}}, true, 0x2852, 2, 5},
        {"other devices of the vendor passed over",
         {{"0000:00:01.0", 0x10B5, 0x9050}, {"0000:05:02.0", 0x10B5, 0x5201}}, true, 0x5201, 5, 2},
        {"no card", {}, false, 0, 0, 0},
        {"right device id, wrong vendor", {{"0000:03:04.0", 0x1234, 0x2852}}, false, 0, 0, 0},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each row keeps the cards of one row out of the next. The library must
        // look in this one rather than in the fixture's, which stays empty in this test.
        FakePciSysfs sysfs;
        for (const auto& card : c.cards)
            sysfs.addCard(card);
        ZelDeviceLocation location{};
        uint32_t handle = 0;
        const uint32_t status = Open(location, handle);
        if (!c.found) {
            EXPECT_NE(status, kPciSuccess);
            continue;
        }
        ASSERT_EQ(status, kPciSuccess);
        EXPECT_NE(handle, 0u);
        EXPECT_EQ(location.VendorId, kPciVendorId);
        EXPECT_EQ(location.DeviceId, c.deviceId);
        EXPECT_EQ(location.BusNumber, c.bus);
        EXPECT_EQ(location.SlotNumber, c.slot);
        // Closed inside the loop, while this row's folder still exists. The pop_back that follows
        // removes exactly the handle Open just appended, so TearDown doesn't close it again.
        EXPECT_EQ(PciDeviceClose(handle), kPciSuccess);
        handles_.pop_back();
    }
}

TEST_F(PciBridgeTest, OnlyTheSecondIdAnswersTheFirstOpenFails)
{
    sysfs_.addCard({"0000:03:04.0", 0x10B5, 0x5201});
    // Goes one level below PciOpenCard, trying a single device id per call. The location is built
    // anew for the second id, so nothing from the failed search carries over.
    ZelDeviceLocation location = PciCardLocation(kPciFirstDeviceId);
    uint32_t handle = 0;
    // The library's own status comes back unchanged.
    EXPECT_EQ(PciDeviceOpen(location, handle), ZEL_STATUS_NO_DEVICE);
    location = PciCardLocation(kPciSecondDeviceId);
    ASSERT_EQ(PciDeviceOpen(location, handle), kPciSuccess);
    handles_.push_back(handle);
}

TEST_F(PciBridgeTest, MemoryRegionIsMappedReadAndWritten)
{
    // The last two fields are the length of the register region and whether it is an I/O region;
    // this one is 32 bytes of memory.
    sysfs_.addCard({"0000:03:04.0", 0x10B5, 0x2852, 32, false});
    ZelDeviceLocation location{};
    uint32_t handle = 0;
    ASSERT_EQ(Open(location, handle), kPciSuccess);
    ZelVirtualAddresses addresses;
    // Filled with a nonzero pattern so that the 0 expected below proves the call wrote the entry.
    // A zeroed struct would pass even if it were left untouched.
    std::fill(std::begin(addresses.Address), std::end(addresses.Address), 0xDEADBEEFu);
    ASSERT_EQ(PciBaseAddressesGet(handle, addresses), kPciSuccess);
    const uint32_t base = addresses.Address[2]; // what PciBase holds
    // The base is 0, so the "addresses" given to the byte functions are plain offsets into the
    // region: base + 9 is register 9.
    EXPECT_EQ(base, 0u);

    // A write stores the low byte of the value.
    EXPECT_TRUE(PciMemoryWrite(base + 9, 0x1FF));
    // 0x1FF is 256 + 255, so its low byte is 0xFF. The cast matters because at() returns a char:
    // where char is signed, 0xFF would read as -1 and never equal 255.
    EXPECT_EQ(uint8_t(sysfs_.registers().at(9)), 0xFF);
    // 31 is the last valid offset of a 32-byte region; 32 is refused further down.
    EXPECT_TRUE(PciMemoryWrite(base + 31, 3));
    EXPECT_EQ(uint8_t(sysfs_.registers().at(31)), 3);

    // What the card puts in a register is what a read returns.
    sysfs_.setRegister(0, 0x5A);
    uint8_t value = 0;
    ASSERT_TRUE(PciMemoryRead(base + 0, value));
    EXPECT_EQ(value, 0x5A);
    ASSERT_TRUE(PciMemoryRead(base + 9, value));
    EXPECT_EQ(value, 0xFF);

    // Offsets at or past the region's end are refused, the file untouched.
    const QByteArray before = sysfs_.registers();
    // A marker value: the refused read must leave the caller's variable as it was.
    value = 0x77;
    EXPECT_FALSE(PciMemoryRead(base + 32, value));
    EXPECT_EQ(value, 0x77);
    EXPECT_FALSE(PciMemoryWrite(base + 32, 1));
    // The largest 32-bit offset catches a bounds test that wraps: 0xFFFFFFFF + 1 is 0 in 32 bits,
    // which would look smaller than the length.
    EXPECT_FALSE(PciMemoryWrite(0xFFFFFFFFu, 1));
    EXPECT_EQ(sysfs_.registers(), before);

    // Closed: nothing is reached any more.
    EXPECT_EQ(PciDeviceClose(handle), kPciSuccess);
    // Emptied because the handle is already closed; the last line of the test closes it once more
    // on purpose and expects a failure.
    handles_.clear();
    EXPECT_FALSE(PciMemoryRead(base + 0, value));
    EXPECT_FALSE(PciMemoryWrite(base + 0, 1));
    EXPECT_NE(PciDeviceClose(handle), kPciSuccess);
}

TEST_F(PciBridgeTest, IoRegionIsReachedByteByByte)
{
    sysfs_.addCard({"0000:03:04.0", 0x10B5, 0x2852, 24, true});
    const uint32_t handle = OpenMapped();
    ASSERT_NE(handle, 0u);

    // 23 is the last register of this 24-byte region, and again only the low byte of 0x1FF may be
    // stored.
    EXPECT_TRUE(PciMemoryWrite(23, 0x1FF));
    EXPECT_TRUE(PciMemoryWrite(9, 3));
    const QByteArray regs = sysfs_.registers();
    ASSERT_EQ(regs.size(), 24);
    EXPECT_EQ(uint8_t(regs.at(23)), 0xFF);
    EXPECT_EQ(uint8_t(regs.at(9)), 3);

    sysfs_.setRegister(0, 0xFE);
    uint8_t value = 0;
    ASSERT_TRUE(PciMemoryRead(0, value));
    EXPECT_EQ(value, 0xFE);

    EXPECT_FALSE(PciMemoryRead(24, value));
    // Writing past the end of an ordinary file would extend it, so the unchanged size below shows
    // that the offset was refused before anything was written.
    EXPECT_FALSE(PciMemoryWrite(24, 0));
    EXPECT_EQ(sysfs_.registers().size(), 24); // the file did not grow
}

TEST_F(PciBridgeTest, RegionsThatCannotHoldTheRegistersAreRefused)
{
    struct Case {
        const char* what;
        uint32_t length;
        bool io;
        int fileLength; // length of resource2; -1: the region's, -2: no file
    };
    // The lengths sit just below what is accepted: the 24-byte I/O region in the test above works,
    // 23 bytes of memory here does not. In the third row the card announces 128 bytes but the file
    // holds 16, and stores to a mapping past its file's end would never reach the file.
    const std::vector<Case> cases = {
        {"memory region of 23 bytes", 23, false, -1},
        {"I/O region of 16 bytes", 16, true, -1},
        {"memory file shorter than the region", 128, false, 16},
        {"no register file", 128, false, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePciSysfs sysfs;
        sysfs.addCard({"0000:03:04.0", 0x10B5, 0x2852, c.length, c.io});
        // addCard comes first, then the register file is replaced by a shorter one or removed.
        // With -1 neither branch runs and the file stays as addCard made it.
        if (c.fileLength >= 0)
            sysfs.writeFile("0000:03:04.0", "resource2", QByteArray(c.fileLength, '\0'));
        if (c.fileLength == -2)
            QFile::remove(sysfs.root() + "/0000:03:04.0/resource2");
        ZelDeviceLocation location{};
        uint32_t handle = 0;
        // Opening succeeds even for these cards, because the region is only judged when its base
        // address is asked for.
        ASSERT_EQ(Open(location, handle), kPciSuccess);
        ZelVirtualAddresses addresses{};
        EXPECT_NE(PciBaseAddressesGet(handle, addresses), kPciSuccess);
        uint8_t value = 0;
        // After a refused mapping the byte functions must have no region to work on, so both
        // report failure.
        EXPECT_FALSE(PciMemoryRead(0, value));
        EXPECT_FALSE(PciMemoryWrite(0, 1));
    }
}

// The block's place in memory, for stores made without a call: the very bytes the
// byte functions reach, for a memory region only; nothing once the card is closed.
TEST_F(PciBridgeTest, MappedBlockIsGivenForAMemoryRegionOnly)
{
    sysfs_.addCard({"0000:03:04.0", 0x10B5, 0x2852, 32, false});
    ZelMappedBlock block{};
    const uint32_t handle = OpenMapped();
    ASSERT_EQ(PciMemoryBlockMapping(block), kPciSuccess);
    ASSERT_NE(block.Base, nullptr);
    EXPECT_EQ(block.Length, 32u);
    // A direct store must show up in the file, and a byte written by the library must show up
    // through the pointer, which proves that both use one shared mapping.
    block.Base[9] = 7;
    EXPECT_EQ(uint8_t(sysfs_.registers().at(9)), 7);
    EXPECT_TRUE(PciMemoryWrite(10, 5));
    EXPECT_EQ(block.Base[10], 5);

    EXPECT_EQ(PciDeviceClose(handle), kPciSuccess);
    handles_.clear();
    // block still holds the earlier pointer and length, so null and 0 here prove that the failing
    // call clears them. A caller is not left with a pointer into a closed region.
    EXPECT_EQ(PciMemoryBlockMapping(block), ZEL_STATUS_NO_REGION);
    EXPECT_EQ(block.Base, nullptr);
    EXPECT_EQ(block.Length, 0u);

    // A second simulated folder takes over from the fixture's, so the next open finds the I/O
    // card. The status now differs: a region is open, but it is of the kind that has no block.
    FakePciSysfs io;
    io.addCard({"0000:03:04.0", 0x10B5, 0x2852, 32, true});
    ASSERT_NE(OpenMapped(), 0u);
    EXPECT_EQ(PciMemoryBlockMapping(block), ZEL_STATUS_UNSUPPORTED);
    EXPECT_EQ(block.Base, nullptr);
    EXPECT_EQ(block.Length, 0u);
}

// The I/O region's open file, for writes made without a call into the library: a byte
// written at offset n through it is register n, as the byte functions see it; none for
// a memory region, and none once the card is closed.
TEST_F(PciBridgeTest, RegionFileIsGivenForAnIoRegionOnly)
{
    ZelRegionFile file{};
    sysfs_.addCard({"0000:03:04.0", 0x10B5, 0x2852, 32, true});
    const uint32_t handle = OpenMapped();
    ASSERT_EQ(PciRegionFile(file), kPciSuccess);
    ASSERT_GE(file.Descriptor, 0);
    EXPECT_EQ(file.Length, 32u);
    const uint8_t seven = 7;
    // pwrite takes the offset as an argument and leaves the file position alone, so register 9 is
    // simply offset 9.
    ASSERT_EQ(::pwrite(file.Descriptor, &seven, 1, 9), 1);
    uint8_t value = 0;
    ASSERT_TRUE(PciMemoryRead(9, value));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(uint8_t(sysfs_.registers().at(9)), 7);

    EXPECT_EQ(PciDeviceClose(handle), kPciSuccess);
    handles_.clear();
    // The descriptor and length from the first call are still in file, so -1 and 0 show that they
    // are reset on failure.
    EXPECT_EQ(PciRegionFile(file), ZEL_STATUS_NO_REGION);
    EXPECT_EQ(file.Descriptor, -1);
    EXPECT_EQ(file.Length, 0u);

    FakePciSysfs mapped;
    mapped.addCard({"0000:03:04.0", 0x10B5, 0x2852, 32, false});
    ASSERT_NE(OpenMapped(), 0u);
    EXPECT_EQ(PciRegionFile(file), ZEL_STATUS_UNSUPPORTED);
    EXPECT_EQ(file.Descriptor, -1);
}

TEST_F(PciBridgeTest, SecondCardsBlockReplacesTheFirstAndClosingTheOtherKeepsIt)
{
    sysfs_.addCard({"0000:03:04.0", 0x10B5, 0x2852, 32});
    const uint32_t first = OpenMapped();
    const uint32_t second = OpenMapped(); // same card opened again (a retried detection)
    // Opening the same card twice gives two distinct handles. The second open's mapping is the
    // current one, so closing the first handle must not take it away.
    ASSERT_NE(first, second);
    ASSERT_EQ(PciDeviceClose(first), kPciSuccess);
    // Drops the first handle, which is already closed, and leaves the second for TearDown.
    handles_ = {second};
    EXPECT_TRUE(PciMemoryWrite(5, 0x12));
    EXPECT_EQ(uint8_t(sysfs_.registers().at(5)), 0x12);
}

TEST_F(PciBridgeTest, ConfigurationRegisterIsReadLittleEndianByBusAndSlot)
{
    FakePciSysfs::Card card{"0000:0a:1f.0", 0x10B5, 0x2852};
    // Base address registers start at 0x10 and are 4 bytes each, so number 3 is at 0x10 + 3 * 4 =
    // 0x1C, the offset read below.
    card.configBar3 = 0xE301;
    sysfs_.addCard(card);
    ZelDeviceLocation location{};
    uint32_t handle = 0;
    ASSERT_EQ(Open(location, handle), kPciSuccess);

    uint32_t status = 0;
    EXPECT_EQ(PciConfigRegisterRead(location.BusNumber, location.SlotNumber, 0x1C, status), 0xE301u);
    EXPECT_EQ(status, kPciSuccess);
    // Offset 0 holds the vendor id in the low half and the device id in the high half. The bytes
    // B5 10 52 28, read little-endian, give 0x285210B5.
    EXPECT_EQ(PciConfigRegisterRead(10, 31, 0x00, status), 0x285210B5u);
    EXPECT_EQ(status, kPciSuccess);

    // No device there, an unaligned offset, an offset past what the file gives.
    PciConfigRegisterRead(10, 30, 0x1C, status);
    EXPECT_NE(status, kPciSuccess);
    PciConfigRegisterRead(10, 31, 0x1D, status);
    EXPECT_NE(status, kPciSuccess);
    PciConfigRegisterRead(10, 31, 0x100, status);
    EXPECT_NE(status, kPciSuccess);
}

// The exports the program doesn't call, bound directly from the built library.
TEST_F(PciBridgeTest, ExportsThatSysfsServesPlainly)
{
    sysfs_.addCard({"0000:03:04.0", 0x10B5, 0x2852, 64});
    sysfs_.addCard({"0000:07:01.0", 0x10B5, 0x5201, 32});
    const QByteArray path = QFile::encodeName(qEnvironmentVariable("KESTRUN_BUILD_DIR") + "/libZelbridge.so");
    // dlopen counts references, so the dlclose at the end gives up only this one and leaves the
    // loader's own use of the library intact.
    void* lib = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    // decltype takes the signature from the header without using the function, so the test needs
    // no link to the library for it.
    auto find = reinterpret_cast<decltype(&ZelPciDeviceFind)>(dlsym(lib, "ZelPciDeviceFind"));
    auto range = reinterpret_cast<decltype(&ZelPciBarRangeGet)>(dlsym(lib, "ZelPciBarRangeGet"));
    auto cfgWrite = reinterpret_cast<decltype(&ZelPciConfigRegisterWrite)>(dlsym(lib, "ZelPciConfigRegisterWrite"));
    auto cfgAll = reinterpret_cast<decltype(&ZelPciConfigRegisterReadAll)>(dlsym(lib, "ZelPciConfigRegisterReadAll"));
    auto regRead = reinterpret_cast<decltype(&ZelRegisterRead)>(dlsym(lib, "ZelRegisterRead"));
    ASSERT_TRUE(find && range && cfgWrite && cfgAll && regRead);

    // Find: how many devices of vendor 0x10B5, then the second of them.
    ZelDeviceLocation any = PciCardLocation(ZEL_ANY);
    // The request is both input and output: with ZEL_FIND_COUNT it returns the number of matches,
    // otherwise it is a zero-based index, so 1 means the second device.
    uint32_t request = ZEL_FIND_COUNT;
    ASSERT_EQ(find(&any, &request), kPciSuccess);
    EXPECT_EQ(request, 2u);
    request = 1;
    ASSERT_EQ(find(&any, &request), kPciSuccess);
    EXPECT_EQ(any.DeviceId, 0x5201u);
    EXPECT_EQ(any.BusNumber, 7u);
    EXPECT_STREQ(any.SerialNumber, "0000:07:01.0");
    request = 2;
    // A fresh location is needed because the successful find filled any with the details of the
    // second card, which would narrow the next search.
    ZelDeviceLocation none = PciCardLocation(ZEL_ANY);
    EXPECT_NE(find(&none, &request), kPciSuccess);

    // Region lengths of the first card.
    ZelDeviceLocation location{};
    uint32_t handle = 0;
    ASSERT_EQ(Open(location, handle), kPciSuccess);
    uint32_t length = 0;
    ASSERT_EQ(range(handle, 2, &length), kPciSuccess);
    EXPECT_EQ(length, 64u);
    // A region the card doesn't have is a success with length 0, while index 6 is an error, as
    // base address registers are numbered 0 to 5.
    ASSERT_EQ(range(handle, 1, &length), kPciSuccess);
    EXPECT_EQ(length, 0u);
    EXPECT_NE(range(handle, 6, &length), kPciSuccess);

    // Configuration write, seen by the read-all and in the file.
    ASSERT_EQ(cfgWrite(3, 4, 0x1C, 0x12345678u), kPciSuccess);
    uint32_t all[ZEL_CONFIG_DWORDS] = {};
    ASSERT_EQ(cfgAll(3, 4, all), kPciSuccess);
    EXPECT_EQ(all[0], 0x285210B5u);
    // The array holds 32-bit words, so byte offset 0x1C is entry 28 / 4 = 7.
    EXPECT_EQ(all[7], 0x12345678u);
    uint32_t status = 0;
    EXPECT_EQ(PciConfigRegisterRead(3, 4, 0x1C, status), 0x12345678u);

    // Everything else answers a failure status.
    EXPECT_EQ(regRead(0, 0, 0), ZEL_STATUS_UNSUPPORTED);
    dlclose(lib);
}

TEST_F(PciBridgeTest, MissingLibraryMeansInterfaceNotFound)
{
    // A card is present, so the failures below can only come from the library not being found.
    sysfs_.addCard();
    QTemporaryDir empty;
    // The loader's state outlasts a single test, so a library loaded earlier is dropped before the
    // folder is switched to an empty one.
    UnloadPciBridge();
    SetPciBridgeFolder(empty.path());

    ZelDeviceLocation location{};
    uint32_t handle = 0;
    EXPECT_EQ(PciOpenCard(location, handle), kPciBridgeMissing);
    ZelVirtualAddresses addresses{};
    EXPECT_EQ(PciBaseAddressesGet(1, addresses), kPciBridgeMissing);
    EXPECT_EQ(PciDeviceClose(1), kPciBridgeMissing);
    uint32_t status = 0;
    PciConfigRegisterRead(3, 4, 0x1C, status);
    EXPECT_EQ(status, kPciBridgeMissing);
    uint8_t value = 0;
    EXPECT_FALSE(PciMemoryRead(0, value));
    EXPECT_FALSE(PciMemoryWrite(0, 1));
    EXPECT_FALSE(PciBridgeLoaded());

    // Installed later: the next call finds it.
    SetPciBridgeFolder(qEnvironmentVariable("KESTRUN_BUILD_DIR"));
    ASSERT_EQ(Open(location, handle), kPciSuccess);
    EXPECT_TRUE(PciBridgeLoaded());
}

TEST_F(PciBridgeTest, MissingExportMeansInterfaceNotFound)
{
    sysfs_.addCard();
    UnloadPciBridge();
    // The stub library can be loaded but has only one export. Calls that need another one must
    // answer as if the library were missing, while the one that exists still works.
    SetPciBridgeFolder(KESTRUN_STUB_BRIDGE_DIR);

    ZelDeviceLocation location{};
    uint32_t handle = 0;
    EXPECT_EQ(PciOpenCard(location, handle), kPciBridgeMissing);
    EXPECT_FALSE(PciMemoryWrite(0, 1));
    uint8_t value = 0;
    ASSERT_TRUE(PciMemoryRead(0, value)); // the one export the stub has
    EXPECT_EQ(value, 0x42);
    // Starts out non-empty, with a pointer to a real byte, so the null check shows that the
    // wrapper clears the block even when the export is absent. The descriptor 3 below serves the
    // same purpose.
    ZelMappedBlock block{reinterpret_cast<volatile uint8_t*>(&value), 1};
    EXPECT_EQ(PciMemoryBlockMapping(block), kPciBridgeMissing);
    EXPECT_EQ(block.Base, nullptr);
    ZelRegionFile file{3, 1};
    EXPECT_EQ(PciRegionFile(file), kPciBridgeMissing);
    EXPECT_EQ(file.Descriptor, -1);

    // Unloads the stub before restoring the folder, so that the next test loads the real library.
    UnloadPciBridge();
    SetPciBridgeFolder(qEnvironmentVariable("KESTRUN_BUILD_DIR"));
}

} // namespace
