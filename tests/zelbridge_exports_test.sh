#!/bin/sh
# Checks that the bridge library exports exactly its 70 Zel functions.
# ZelMemoryBlockMapping and ZelRegionFileGet, beside the 68 that stand for the vendor
# library's calls, give the mapped register block's address and the I/O region's open
# file, for the crash report's writes.
# Usage: zelbridge_exports_test.sh path/to/libZelbridge.so
set -eu
lib=$1
expected="ZelMemoryRead ZelMemoryWrite ZelMemoryBlockMapping ZelRegionFileGet
ZelSdkVersion ZelDriverVersion ZelChipTypeGet ZelPciBoardReset ZelPciCommonBufferGet
ZelPciDeviceOpen ZelPciDeviceClose ZelPciDeviceFind ZelPciBusSearch ZelPciBaseAddressesGet
ZelPciBarRangeGet ZelPciConfigRegisterRead ZelPciConfigRegisterWrite ZelPciConfigRegisterReadAll
ZelRegisterRead ZelRegisterWrite ZelRegisterReadAll ZelRegisterMailboxRead ZelRegisterMailboxWrite
ZelRegisterDoorbellRead ZelRegisterDoorbellSet ZelIntrEnable ZelIntrDisable ZelIntrAttach
ZelIntrStatusGet ZelPciAbortAddrRead ZelBusIopRead ZelBusIopWrite ZelIoPortRead ZelIoPortWrite
ZelSerialEepromPresent ZelSerialEepromRead ZelSerialEepromReadByOffset ZelSerialEepromWrite
ZelSerialEepromWriteByOffset ZelDmaControl ZelDmaStatus ZelDmaBlockChannelOpen ZelDmaBlockTransfer
ZelDmaBlockTransferRestart ZelDmaBlockChannelClose ZelDmaSglChannelOpen ZelDmaSglTransfer
ZelDmaSglChannelClose ZelDmaShuttleChannelOpen ZelDmaShuttleTransfer ZelDmaShuttleChannelClose
ZelMuInboundPortRead ZelMuInboundPortWrite ZelMuOutboundPortRead ZelMuOutboundPortWrite
ZelMuHostOutboundIndexRead ZelMuHostOutboundIndexWrite ZelPowerLevelGet ZelPowerLevelSet
ZelPmIdRead ZelPmNcpRead ZelHotSwapIdRead ZelHotSwapNcpRead ZelHotSwapStatus ZelVpdIdRead
ZelVpdNcpRead ZelVpdRead ZelVpdWrite ZelUserRead ZelUserWrite"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '%s\n' $expected | sort > "$tmp/expected"
# Every defined dynamic symbol (functions and data alike).
nm -D --defined-only "$lib" | awk 'NF >= 3 { print $3 }' | sed 's/@.*//' | sort > "$tmp/actual"
# Exported functions only.
nm -D --defined-only "$lib" | awk '$2 == "T" { print $3 }' | sed 's/@.*//' | sort > "$tmp/functions"

count=$(wc -l < "$tmp/expected")
if [ "$count" -ne 70 ]; then
    echo "expected list holds $count names, not 70"; exit 1
fi
if ! diff -u "$tmp/expected" "$tmp/actual"; then
    echo "exports of $lib differ from the 70 Zel functions"; exit 1
fi
if ! cmp -s "$tmp/expected" "$tmp/functions"; then
    echo "some Zel exports of $lib are not functions"; exit 1
fi
echo "$lib exports the 70 Zel functions"
