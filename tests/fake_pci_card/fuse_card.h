// The fake PCI card served through FUSE: a simulated sysfs folder mounted at a
// folder, whose card lists its register region as an I/O region, so the bridge
// library reads and writes it a byte at a time through resource2 and every access
// reaches this process, which answers as the card (card_logic.h).
#pragma once

#include "fake_pci_card/card_logic.h"

#include <QString>
#include <cstdio>

struct FuseCardOptions {
    QString mountPoint;
    int lanes = 4;
    CardPlans plans;
    int64_t dwellMs = 30;
    int64_t timeoutS = 0;  // seconds without an access, from the first; 0: none
};

// Serves the card until SIGTERM, SIGINT or the time-out, then unmounts. Returns 0,
// 77 when FUSE cannot be had here (no /dev/fuse, or the mount is refused), 1 on
// another failure. Each line of the log starts with the ms since the card started.
int ServeFuseCard(const FuseCardOptions& options, FILE* log);
