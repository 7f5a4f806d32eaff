// Checks of a sequence definition before it is generated, stored or run, and the
// counts derived from it. Each failure sounds the alert, shows its message (title
// "Error Detected") and leaves SequenceCheckFailed at -1 so that the caller stops;
// the values set before the failing check stay.
#pragma once

#include "core/typed_number.h"

#include <QString>
#include <optional>

// The title of every check message.
inline constexpr const char* kCheckErrorTitle = "Error Detected";

// Checks an automatic sequence: class, scheme, holdoff, start slots and names, then
// sets the derived counts (PositionsPerHeat, HeatCount, SequenceLanes, and the two
// groups of scheme 5). StartDriverCount must be 0 when it is called (it counts the
// filled lane slots into it). The holdoff goes only into SequenceHoldoffTenths.
void ValidateSequenceDefinition(QString classText, const QString& schemeText,
                                const QString& holdoffText);

// The smaller check of a manual sequence: class, holdoff and at least two lanes.
void CheckClassAndHandicap(QString classText, const QString& holdoffText);

// Fits the lanes of a single final to its drivers (at least two).
void LimitLanesToDrivers(int driverCount);

// The holdoff override in tenths of a second: seconds x 10, rounded to 15
// significant digits and then to a whole number, halves to even.
int32_t HoldoffTenthsFromSeconds(double seconds);

// A holdoff box (Online Setup's, and the editors' override): seconds, a decimal
// number from 0 to 100, named label in its messages.
NumberBox HoldoffBox(const QString& label, std::optional<double> whenEmpty = std::nullopt);

// The editors' holdoff override ("Holdoff"): empty for none, or a holdoff the box
// takes. Anything else is refused as Online Setup refuses it (alert, message,
// SequenceCheckFailed -1); false then.
bool CheckHoldoffOverride(const QString& holdoffText);
