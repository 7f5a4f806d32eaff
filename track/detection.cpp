#include "track/detection.h"

#include "platform/crash_report.h"
#include "track/isa_ports.h"
#include "track/pci_bridge.h"
#include "track/register_bus.h"
#include "track/registers.h"
#include "track/usb_module.h"

QString HardwareMessage = kMsgNotResponding;
Flag RetryDetection = kFalse;
ZelDeviceLocation PciLocation = PciCardLocation(kPciFirstDeviceId);
uint32_t PciHandle = 0;
int32_t PciDeviceId = kPciFirstDeviceId;
uint32_t PciApiStatus = 0;
ZelVirtualAddresses PciVirtualAddresses{};

namespace {
// Registers the detection tests use on each board.
constexpr int kPciResetRegister = 15;
constexpr int kPciLightRegister = 9;
constexpr int kPciLeaderRegister = 10;
constexpr int kIsaLightRegister = 7;
constexpr int kSensorRegister = 0;

bool pciCardHeld = false;

int16_t Read(int offset)
{
    return ReadRegister(offset).Number();
}

// The card's start lights read back: they must read clear after 0 and show bit 0
// or 1 after 3 is written.
bool PciCardAnswers()
{
    WriteRegister(kPciResetRegister, 0);
    WriteRegister(kPciLightRegister, 0);
    if (Read(kPciLightRegister) & 3)
        return false;
    WriteRegister(kPciLightRegister, 3);
    return (Read(kPciLightRegister) & 3) != 0;
}

// Bit 7 of the ISA board's sensor byte follows bit 7 of its lights register.
bool IsaBoardAnswers()
{
    WriteRegister(kIsaLightRegister, 0);
    if (Read(kSensorRegister) & 128)
        return false;
    WriteRegister(kIsaLightRegister, 128);
    return (Read(kSensorRegister) & 128) != 0;
}

// A crash (and an end signal while no thread owns the board) puts the card's lights
// and lamps out on its way (platform/crash_report.h): by stores where its registers
// are mapped into memory, by pwrite into the library's open file of an I/O region.
// Prepared here, before any crash can come; nothing is tried for a bus put in the
// card's place.
void PutOutTheLightsAtACrash()
{
    if (PciBusOverride() || PciBase < 0)
        return;
    const std::initializer_list<CrashStore> stores{
        {static_cast<std::size_t>(LightRegister), 0}, {static_cast<std::size_t>(LeaderRegister), 0}};
    ZelMappedBlock block{};
    if (PciMemoryBlockMapping(block) == kPciSuccess && block.Base &&
        static_cast<uint32_t>(PciBase) < block.Length) {
        SetCrashStores(block.Base + PciBase, block.Length - static_cast<uint32_t>(PciBase), stores);
        return;
    }
    ZelRegionFile file{};
    if (PciRegionFile(file) == kPciSuccess && file.Descriptor >= 0 &&
        static_cast<uint32_t>(PciBase) < file.Length)
        SetCrashFileStores(file.Descriptor, PciBase, file.Length - static_cast<uint32_t>(PciBase),
                           stores);
}

// The ISA board's lights through the port file the register functions use (the
// kernel makes the outb of a pwrite to /dev/port): a crash puts them out too.
void PutOutTheIsaLightsAtACrash()
{
    if (IsaBusOverride())
        return;
    IsaPortBus& ports = IsaPortBus::Instance();
    const int fd = ports.Descriptor();
    if (fd < 0)
        return;
    SetCrashFileStores(fd, PortAddress, kIsaRegionLength,
                       {{static_cast<std::size_t>(kIsaLightRegister), 0}});
}

int16_t DetectPciCard()
{
    HardwareMessage = kMsgDriverFails;
    PciApiStatus = PciDeviceOpen(PciLocation, PciHandle);
    if (PciApiStatus != kPciSuccess) {
        PciLocation = PciCardLocation(kPciSecondDeviceId);
        PciDeviceId = kPciSecondDeviceId;
        PciApiStatus = PciDeviceOpen(PciLocation, PciHandle);
        if (PciApiStatus != kPciSuccess)
            return 1;
    }
    pciCardHeld = true;

    HardwareMessage = kMsgCommsFailed;
    PciApiStatus = PciBaseAddressesGet(PciHandle, PciVirtualAddresses);
    if (PciApiStatus != kPciSuccess)
        return 1;
    PciBase = static_cast<int32_t>(PciVirtualAddresses.Address[2]);
    HardwareMessage = kMsgNotResponding;
    if (PciHandle == 0) {
        HardwareMessage = kMsgCommsFailed;
        return 1;
    }
    PciOpen = kTrue;
    PciRegisterMap = kTrue;
    if (!PciCardAnswers())
        return 1;  // the card stays open; the next detection releases it first
    // The card keeps what it was given last: a program that ended without putting the
    // track out (killed mid-race) left its lights and lamps lit. The lane power stays
    // as the card has it.
    WriteRegister(kPciLightRegister, 0);
    WriteRegister(kPciLeaderRegister, 0);
    UsePciRegisterOffsets();
    PutOutTheLightsAtACrash();
    return 0;
}

int16_t DetectIsaBoard()
{
    PciRegisterMap = kFalse;
    if (!IsaBoardAnswers())
        return 1;
    WriteRegister(kIsaLightRegister, 0);
    UseIsaRegisterOffsets();
    PutOutTheIsaLightsAtACrash();
    return 0;
}

int16_t DetectUsbModule()
{
    if (UsbFound == kFalse)
        UsbFound = OpenUsbInterface();
    if (UsbFound == kTrue) {
        UsbInUse = kTrue;
        InterfaceBusy = kTrue;
        PciRegisterMap = kTrue;
        ClearUsbReportBuffers();
        return 0;
    }
    UsbInUse = kFalse;
    return 1;
}
}  // namespace

int16_t DetectTrackInterface()
{
    // The module of an earlier detection is no longer the interface until it is
    // detected again: otherwise, after a switch to the PCI card or the ISA board,
    // register access would still go to the module.
    UsbInUse = kFalse;
    // A card left open by an earlier detection is released before it is opened again.
    ClosePciCard();
    PciOpen = kFalse;
    PciRegisterMap = kFalse;
    PciLocation = PciCardLocation(kPciFirstDeviceId);
    PciDeviceId = kPciFirstDeviceId;

    if (UsePci)
        return DetectPciCard();
    HardwareMessage = kMsgNotResponding;
    if (PortAddress != kUsbPortAddress)
        return DetectIsaBoard();
    return DetectUsbModule();
}

void ClosePciCard()
{
    // Before the block is unmapped or its file closed (and the ISA board's stores,
    // before its base may change).
    ClearCrashStores();
    if (!pciCardHeld)
        return;
    PciApiStatus = PciDeviceClose(PciHandle);
    pciCardHeld = false;
}

bool PciCardHeld()
{
    return pciCardHeld;
}

QString HexWithoutLeadingZeros(int value)
{
    return QString::number(static_cast<uint16_t>(value), 16).toUpper();
}

void SetStartLightBits()
{
    if (PciRegisterMap) {
        RedLightBit = 1;
        GreenLightBit = 2;
    } else {
        RedLightBit = 64;
        GreenLightBit = 128;
    }
}
