/*
 * libZelbridge.so: the bridge between Kestrun and the PCI track interface card
 * (vendor 0x10B5, device 0x2852 or 0x5201).
 *
 * The library reaches the card through the Linux sysfs files of its PCI device
 * (the folder named by the environment variable KESTRUN_PCI_SYSFS, else
 * /sys/bus/pci/devices): `vendor` and `device` to find it, `resource` for its
 * regions, `resource2` for the register block (mapped when it is a memory region,
 * read and written a byte at a time when it is an I/O region) and `config` for
 * the configuration registers (little-endian).
 *
 * This header is shared by the library and the program. The program never links
 * the library: it loads it with dlopen and binds each export by its plain name
 * with dlsym, so the function types below are the contract between the two.
 *
 * Every export returns a 32-bit value; values passed in are 32-bit. Pointers are
 * native pointers to the records below, whose layout is this header's own.
 * Status codes: ZEL_STATUS_SUCCESS (512) means success, anything else failure.
 *
 * Byte access to the register block: the base-address call maps region 2 of an
 * open card and makes it the block that ZelMemoryRead and ZelMemoryWrite reach.
 * A mapped address does not fit in 32 bits, so the mapping stays inside the
 * library: the address list holds 0 for region 2, and the "address" given to the
 * byte functions is the offset into the block (0 + register offset). Each offset
 * is checked against the region's length. Where the block is memory-mapped,
 * ZelMemoryBlockMapping gives its native address in a record, for a caller that
 * must store to the registers without calling the library; where it is an I/O
 * region, ZelRegionFileGet gives the open file the library reads and writes.
 *
 * The library is called from one thread only (the program's user-interface
 * thread) and takes no locks.
 */
#ifndef ZELBRIDGE_H
#define ZELBRIDGE_H

#include <stdint.h>

#if defined(ZELBRIDGE_BUILD)
#define ZEL_EXPORT __attribute__((visibility("default")))
#else
#define ZEL_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Status codes ---- */
#define ZEL_STATUS_SUCCESS 512u          /* the call did what was asked */
#define ZEL_STATUS_FAILED 513u           /* a file of the device could not be read or written */
#define ZEL_STATUS_NO_DEVICE 514u        /* no device matches the location, bus or slot */
#define ZEL_STATUS_INVALID_HANDLE 515u   /* the handle names no open device */
#define ZEL_STATUS_INVALID_ARGUMENT 516u /* a null pointer, an unaligned offset, a region number out of range */
#define ZEL_STATUS_NO_REGION 517u        /* region 2 is missing, of an unknown kind, or shorter than ZEL_MIN_REGION_LENGTH */
#define ZEL_STATUS_NO_RESOURCES 518u     /* too many devices open at once */
#define ZEL_STATUS_UNSUPPORTED 519u      /* the function has no counterpart on Linux */
/* Never returned by the library: the program's status for a call it could not
 * make because the library or the export could not be loaded. */
#define ZEL_STATUS_BRIDGE_MISSING 520u

/* A field of a location record that matches any device. */
#define ZEL_ANY 0xFFFFFFFFu

/* ZelPciDeviceFind: the request value that asks for the number of matching devices. */
#define ZEL_FIND_COUNT 0xFFFFFFFFu

/* ZelMemoryRead and ZelMemoryWrite: the result of a refused access (no block
 * mapped, offset outside it, device file failing). Not a byte value. */
#define ZEL_MEMORY_REFUSED 0xFFFFFFFFu

/* The register block must be at least this long: the program reaches offsets 0 to 23. */
#define ZEL_MIN_REGION_LENGTH 24u

/* Number of base address registers (regions 0 to 5). */
#define ZEL_REGION_COUNT 6

/* ZelPciConfigRegisterReadAll: the configuration header's 64 32-bit registers. */
#define ZEL_CONFIG_DWORDS 64

/* Location of a device. Fields set to ZEL_ANY (and an empty serial text) match
 * any device; the open and find calls fill in every field of the device they
 * chose, the serial text being the sysfs folder name ("0000:03:04.0"). */
typedef struct ZelDeviceLocation {
    uint32_t DeviceId;
    uint32_t VendorId;
    uint32_t BusNumber;
    uint32_t SlotNumber;
    char SerialNumber[16]; /* zero-terminated */
} ZelDeviceLocation;

/* Addresses of the regions of an open device, as the byte functions reach them.
 * Entry 2, the register block, is 0 (offsets count from its start); the other
 * regions are not mapped and read 0. */
typedef struct ZelVirtualAddresses {
    uint32_t Address[ZEL_REGION_COUNT];
} ZelVirtualAddresses;

/* An argument of an export that has no counterpart on Linux: never read. */
typedef uintptr_t ZelArg;

/* ---- Byte access to the register block ---- */

/* The byte at `address` (offset into the block), or ZEL_MEMORY_REFUSED. */
ZEL_EXPORT uint32_t ZelMemoryRead(uint32_t address);
/* Stores value & 255 at `address`; returns that byte, or ZEL_MEMORY_REFUSED. */
ZEL_EXPORT uint32_t ZelMemoryWrite(uint32_t address, uint32_t value);

/* Where the register block lies in the caller's memory, for a caller that must
 * reach it without a call into the library (a fatal-signal handler, which may
 * only store to memory). */
typedef struct ZelMappedBlock {
    volatile uint8_t* Base; /* register offset 0; null when the block is not mapped */
    uint32_t Length;        /* bytes from Base that belong to the block */
} ZelMappedBlock;

/* The block that ZelMemoryRead and ZelMemoryWrite reach, where it is mapped into
 * memory: ZEL_STATUS_SUCCESS with its first byte and length. Where it is not, the
 * record holds a null base and length 0, and the status says why:
 * ZEL_STATUS_UNSUPPORTED for an I/O region (reached through its device file only),
 * ZEL_STATUS_NO_REGION when no block is mapped. The address stays good until the
 * device is closed or the library unloaded. */
ZEL_EXPORT uint32_t ZelMemoryBlockMapping(ZelMappedBlock* block);

/* The file through which ZelMemoryRead and ZelMemoryWrite reach the block, where it
 * is an I/O region, for a caller that must write the registers without a call into
 * the library (a fatal-signal handler may call pwrite): register offset n is the
 * file's byte n, one byte a read or write. */
typedef struct ZelRegionFile {
    int32_t Descriptor; /* open for reading and writing; -1 when there is none */
    uint32_t Length;    /* bytes of the region */
} ZelRegionFile;

/* ZEL_STATUS_SUCCESS with the descriptor and length where the block is an I/O
 * region. Otherwise the record holds -1 and 0, and the status says why:
 * ZEL_STATUS_UNSUPPORTED for a memory-mapped block (ZelMemoryBlockMapping),
 * ZEL_STATUS_NO_REGION when no block is open. The descriptor stays open until the
 * device is closed or the library unloaded; the caller never closes it. */
ZEL_EXPORT uint32_t ZelRegionFileGet(ZelRegionFile* file);

/* ---- Devices ---- */

/* Opens the first device (in folder-name order) that matches `location`; fills in
 * the record and a non-zero handle. */
ZEL_EXPORT uint32_t ZelPciDeviceOpen(ZelDeviceLocation* location, uint32_t* handle);
/* Releases the device: its block is unmapped and the handle is free again. */
ZEL_EXPORT uint32_t ZelPciDeviceClose(uint32_t handle);
/* *request = ZEL_FIND_COUNT: writes the number of devices matching `location` to
 * *request. Otherwise fills `location` with the matching device at index *request
 * (0 = first). */
ZEL_EXPORT uint32_t ZelPciDeviceFind(ZelDeviceLocation* location, uint32_t* request);
/* Maps region 2 of the open device and makes it the block that the byte
 * functions reach; fills the address list. */
ZEL_EXPORT uint32_t ZelPciBaseAddressesGet(uint32_t handle, ZelVirtualAddresses* addresses);
/* Length in bytes of region `region` (0 to 5) of the open device; 0 for an unused region. */
ZEL_EXPORT uint32_t ZelPciBarRangeGet(uint32_t handle, uint32_t region, uint32_t* length);

/* ---- Configuration registers (device found by bus and slot; offsets a multiple of 4) ---- */

/* The 32-bit register at `offset`; *status (when given) receives the status. On
 * failure the result is 0xFFFFFFFF. */
ZEL_EXPORT uint32_t ZelPciConfigRegisterRead(uint32_t bus, uint32_t slot, uint32_t offset,
                                             uint32_t* status);
ZEL_EXPORT uint32_t ZelPciConfigRegisterWrite(uint32_t bus, uint32_t slot, uint32_t offset,
                                              uint32_t value);
/* The first ZEL_CONFIG_DWORDS registers into `buffer`. Needs the standard 64-byte
 * header; registers beyond what the device file gives (an unprivileged reader
 * sees only that header) read 0. */
ZEL_EXPORT uint32_t ZelPciConfigRegisterReadAll(uint32_t bus, uint32_t slot, uint32_t* buffer);

/* ---- Functions with no counterpart on Linux: they read no argument and answer
 * ZEL_STATUS_UNSUPPORTED ---- */
ZEL_EXPORT uint32_t ZelSdkVersion(ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelDriverVersion(ZelArg, ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelChipTypeGet(ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelPciBoardReset(ZelArg);
ZEL_EXPORT uint32_t ZelPciCommonBufferGet(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelPciBusSearch(ZelArg);
ZEL_EXPORT uint32_t ZelRegisterRead(ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelRegisterWrite(ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelRegisterReadAll(ZelArg, ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelRegisterMailboxRead(ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelRegisterMailboxWrite(ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelRegisterDoorbellRead(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelRegisterDoorbellSet(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelIntrEnable(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelIntrDisable(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelIntrAttach(ZelArg, ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelIntrStatusGet(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelPciAbortAddrRead(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelBusIopRead(ZelArg, ZelArg, ZelArg, ZelArg, ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelBusIopWrite(ZelArg, ZelArg, ZelArg, ZelArg, ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelIoPortRead(ZelArg, ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelIoPortWrite(ZelArg, ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelSerialEepromPresent(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelSerialEepromRead(ZelArg, ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelSerialEepromReadByOffset(ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelSerialEepromWrite(ZelArg, ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelSerialEepromWriteByOffset(ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelDmaControl(ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelDmaStatus(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelDmaBlockChannelOpen(ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelDmaBlockTransfer(ZelArg, ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelDmaBlockTransferRestart(ZelArg, ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelDmaBlockChannelClose(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelDmaSglChannelOpen(ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelDmaSglTransfer(ZelArg, ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelDmaSglChannelClose(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelDmaShuttleChannelOpen(ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelDmaShuttleTransfer(ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelDmaShuttleChannelClose(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelMuInboundPortRead(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelMuInboundPortWrite(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelMuOutboundPortRead(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelMuOutboundPortWrite(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelMuHostOutboundIndexRead(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelMuHostOutboundIndexWrite(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelPowerLevelGet(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelPowerLevelSet(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelPmIdRead(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelPmNcpRead(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelHotSwapIdRead(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelHotSwapNcpRead(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelHotSwapStatus(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelVpdIdRead(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelVpdNcpRead(ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelVpdRead(ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelVpdWrite(ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelUserRead(ZelArg, ZelArg, ZelArg);
ZEL_EXPORT uint32_t ZelUserWrite(ZelArg, ZelArg, ZelArg);

#ifdef __cplusplus
}
#endif

#endif /* ZELBRIDGE_H */
