// Finals from a result list: the "Generate Menu" of the league points and time
// displays turns the top of the shown list into a final sequence ("seqfinal.txt" and
// "mseqfinal.txt") or a single final ("sigfinal.txt"), on the lanes, class, scheme and
// holdoff of the last automatic or manual sequence.
#pragma once

#include <QString>

class QWidget;

// What differs between the displays that generate finals.
struct FinalListMembers {
    int startRow = 0;             // the list's first row in RowDrivers / RowCars
    bool heatCountFromBox = false;  // HeatCount := the heats asked for, before loading
};
inline constexpr FinalListMembers kPointsFinals{0, false};
inline constexpr FinalListMembers kTimeFinals{1, true};

// The generation, step by step; each failed check has shown its message and ends it,
// leaving SequencePending and FinalSequence as they were. heatsText and offsetText are
// the "No. of Heats" and "Offset" boxes. True when a final was written.
bool GenerateFinalFromList(const QString& heatsText, const QString& offsetText,
                           const FinalListMembers& members, QWidget* parent = nullptr);

// The "Generate Menu" at the mouse: its two entries set FinalFromManual (0 for the last
// automatic sequence, -1 for the last manual one, back to 0 afterwards) and generate.
// The entries' captions differ between the displays.
void ShowGenerateMenu(const QString& automaticCaption, const QString& manualCaption,
                      const QString& heatsText, const QString& offsetText,
                      const FinalListMembers& members, QWidget* parent);
