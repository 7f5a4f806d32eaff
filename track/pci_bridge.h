// The program's side of the bridge library libZelbridge.so: the library is loaded
// by name from the program folder at the first PCI call, and each export is bound
// by name at its first use. When the library or an export can't be loaded, the
// call answers kPciBridgeMissing (a failure status) and nothing else happens, so
// detection reports the card as not found.
//
// Every status is the library's: kPciSuccess (512) means success.
#pragma once

#include "zelbridge/zelbridge.h"

#include <QString>
#include <cstdint>

inline constexpr uint32_t kPciSuccess = ZEL_STATUS_SUCCESS;
inline constexpr uint32_t kPciBridgeMissing = ZEL_STATUS_BRIDGE_MISSING;

// The card: vendor 0x10B5, device 0x2852, or 0x5201 on the second try.
inline constexpr uint32_t kPciVendorId = 0x10B5;
inline constexpr uint32_t kPciFirstDeviceId = 0x2852;
inline constexpr uint32_t kPciSecondDeviceId = 0x5201;

// File name of the library, looked for in the program folder.
inline constexpr const char* kPciBridgeFileName = "libZelbridge.so";

// The folder the library is loaded from; empty (the default) means the program
// folder, QCoreApplication::applicationDirPath(). Tests point it at the build folder.
// Takes effect at the next load (see UnloadPciBridge).
void SetPciBridgeFolder(const QString& folder);
QString PciBridgeFolder();

// Whether the library is loaded now (it loads at the first call below).
bool PciBridgeLoaded();

// Closes the library and forgets every bound export (and the crash report's stores
// into its mapped block); the next call loads it again. The program keeps it loaded;
// tests use this to switch folders.
void UnloadPciBridge();

// A location record for the card with the given device id: vendor 0x10B5, any
// bus and slot, empty serial text.
ZelDeviceLocation PciCardLocation(uint32_t deviceId);

// ZelPciDeviceOpen: opens the device that `location` names; on success the record
// holds the card's ids, bus and slot, and `handle` a non-zero handle.
uint32_t PciDeviceOpen(ZelDeviceLocation& location, uint32_t& handle);

// Opens the card: `location` := PciCardLocation(0x2852) and PciDeviceOpen; when
// that fails, once more with device id 0x5201. Returns the last status; on
// success location.DeviceId is the id that answered.
uint32_t PciOpenCard(ZelDeviceLocation& location, uint32_t& handle);

// ZelPciBaseAddressesGet: maps the card's register block (region 2) for the byte
// functions below; addresses.Address[2] is the value for `PciBase` (0: register
// offsets count from the block's start).
uint32_t PciBaseAddressesGet(uint32_t handle, ZelVirtualAddresses& addresses);

// ZelMemoryBlockMapping: where the register block that the byte functions reach lies
// in memory (kPciSuccess), or a null base where it is not mapped (an I/O region, no
// block) or the library lacks the export. Good until the card is closed or the
// library unloaded.
uint32_t PciMemoryBlockMapping(ZelMappedBlock& block);
// ZelRegionFileGet: the open file through which the byte functions reach the block
// where it is an I/O region (kPciSuccess), or descriptor -1 where it is not (a mapped
// block, no block) or the library lacks the export. Open until the card is closed or
// the library unloaded; never closed by the caller.
uint32_t PciRegionFile(ZelRegionFile& file);

// ZelPciDeviceClose: releases the card and its register block.
uint32_t PciDeviceClose(uint32_t handle);

// ZelPciConfigRegisterRead: the 32-bit configuration register at `offset` (a
// multiple of 4) of the device at `bus` and `slot`; `status` receives the status
// (kPciBridgeMissing when the library can't be loaded, the result then 0xFFFFFFFF).
uint32_t PciConfigRegisterRead(uint32_t bus, uint32_t slot, uint32_t offset, uint32_t& status);

// ZelMemoryRead / ZelMemoryWrite: one byte of the register block at `offset`
// (PciBase + register offset). False, and nothing read or written, when no block
// is mapped, the offset lies outside it, or the library can't be loaded. A write
// stores value & 255.
bool PciMemoryRead(uint32_t offset, uint8_t& value);
bool PciMemoryWrite(uint32_t offset, uint32_t value);
