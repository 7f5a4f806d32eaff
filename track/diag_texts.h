// The texts the track diagnostics window shows, as functions of the board and the
// bytes read, so they can be checked without a window or a board.
#pragma once

#include "platform/priority.h"
#include "track/owner_priority.h"

#include <QString>
#include <QStringList>

#include <optional>

enum class DiagBoard { PciCard, IsaBoard, UsbModule };

// Lanes the board serves: eight on the PCI card and the USB module, six on the ISA board.
int DiagLaneCount(DiagBoard board);

// " Car Detected" or "    No Car".
QString TriggerStateText(bool carDetected);

// The trigger column for lanes 1 to DiagLaneCount(board), from the sensor byte as
// the board gives it: the PCI card's trigger register (a set bit is a car), the ISA
// board's trigger register (a clear bit is a car) or the USB module's input byte 1
// (a set bit is a car).
QStringList TriggerTexts(DiagBoard board, int sensorByte);

// The detection column without voltage measurement, from the false-start register:
// the ISA board shows "   Power On" or "   No Power" per lane, the PCI card
// "  Disabled"; the USB module shows nothing (an empty list: the column keeps its text).
QStringList DetectionTexts(DiagBoard board, int falseStartByte);

// "   " + volts with one decimal in the regional format + "  Volts".
QString VoltsText(double volts);

// " On" or " Off".
QString SwitchText(bool on);

// The byte with the bits of `bits` set (set true) or cleared.
int WithBits(int byte, int bits, bool set);

// The line that says which priority the next session's lap timing has: real-time by
// the system's limits, real-time by the desktop's RealtimeKit, or normal, and why where
// that is known (the service not running, refusing, not answering in time, or the
// system's step down). Empty when nothing is known (a clock that cannot sleep: a
// test's).
QString OwnerPriorityText(std::optional<PriorityGrant> grant,
                          OwnerPriorityLack lack = OwnerPriorityLack::Unknown);

// What the race director is told, once a program start, where neither the system nor
// RealtimeKit grants the lap timing real-time priority.
QString OwnerPriorityNotice();

// The help section (F1, the shipped kestrun_help.html, id "realtime") that tells the
// race director how to give the lap timing real-time priority and how to check it, and
// the sentence the notices end with that sends him there: the track PC has the program
// folder and its help, not the source tree.
inline constexpr const char* kRealTimeHelpSection = "Real-time priority for the lap timing";
inline constexpr const char* kRealTimeHelpAnchor = "realtime";
QString RealTimeHelpPointer();
