/*
 * Writes the number items of a results record, each as a keyword and its figure, through the line
 * writer it was given. Nothing is kept or checked here, so the caller decides the order of the
 * items and which ones appear. The line writer is held by reference and must outlive this object.
 */
#include "core/record_lines.h"

#include "core/names_numbers.h"

namespace {

// A number item that may hold decimals: a blank for the sign, the shortest text, a
// blank after it; a whole number reads as NumberForm writes it.
QString NumberItem(double value)
{
    // 303 gives " 303 ", which after "TL " makes the double blank of "TL  303 "; -2.5 gives "-2.5
    // ", the sign taking the place of the leading blank.
    return (value < 0 ? QString() : QStringLiteral(" ")) + FormatDecimal(value, 0) + QStringLiteral(" ");
}

}  // namespace

void RecordLineWriter::FinalSize() { out_.AddLine(QStringLiteral("SIZE 1")); }
void RecordLineWriter::Heat(int64_t heat) { out_.AddNumber(QStringLiteral("HT "), heat); }
void RecordLineWriter::HeatCount(int64_t heats) { out_.AddNumber(QStringLiteral("HQ "), heats); }
void RecordLineWriter::Scheme(int64_t scheme) { out_.AddNumber(QStringLiteral("SCH "), scheme); }
void RecordLineWriter::Handicap(int64_t kind) { out_.AddLine(QStringLiteral("CAP ") + QString::number(kind)); }
void RecordLineWriter::FuelRace() { out_.AddLine(QStringLiteral("FL 1")); }
void RecordLineWriter::TrackLength(double length) { out_.AddLine(QStringLiteral("TL ") + NumberItem(length)); }

void RecordLineWriter::RaceLength(int64_t length, bool byLaps)
{
    // The unit is a line of its own straight after the length, because the number alone does not
    // tell laps from minutes.
    out_.AddNumber(QStringLiteral("RL "), length);
    out_.AddLine(byLaps ? QStringLiteral("LPS") : QStringLiteral("MIN"));
}

void RecordLineWriter::MostLeadLaps(int64_t laps) { out_.AddNumber(QStringLiteral("MAXL "), laps); }
// The value is written as stored: a missing time of 1000 s goes out as "1000.000", which
// MaybeTime::FromStored turns back into none.
void RecordLineWriter::FastestLap(double seconds) { out_.AddLine(QStringLiteral("FT ") + FormatDecimal(seconds, 3)); }
void RecordLineWriter::BestReaction(double seconds) { out_.AddLine(QStringLiteral("XT ") + FormatDecimal(seconds, 3)); }
void RecordLineWriter::LaneCount(int64_t lanes) { out_.AddNumber(QStringLiteral("QTY "), lanes); }
void RecordLineWriter::Position(int64_t place) { out_.AddNumber(QStringLiteral("POS "), place); }
// 0 decimals means the shortest text, not rounding: 10 gives "10" and 10.25 stays "10.25".
void RecordLineWriter::Laps(double laps) { out_.AddLine(QStringLiteral("LAPS ") + FormatDecimal(laps, 0)); }
void RecordLineWriter::LeadLaps(int64_t laps) { out_.AddLine(QStringLiteral("LLAP ") + QString::number(laps)); }
void RecordLineWriter::Reaction(double seconds) { out_.AddLine(QStringLiteral("RT ") + FormatDecimal(seconds, 3)); }
void RecordLineWriter::AverageLap(double seconds) { out_.AddLine(QStringLiteral("AT ") + FormatDecimal(seconds, 3)); }
void RecordLineWriter::BestLap(double seconds) { out_.AddLine(QStringLiteral("BT ") + FormatDecimal(seconds, 3)); }
void RecordLineWriter::Distance(double miles) { out_.AddLine(QStringLiteral("TD ") + FormatDecimal(miles, 1)); }

void RecordLineWriter::Fuel(double leftLitres, double usedLitres, int64_t pitStops)
{
    out_.AddLine(QStringLiteral("FUEL ") + FormatDecimal(leftLitres, 0));
    out_.AddLine(QStringLiteral("USED ") + FormatDecimal(usedLitres, 0));
    out_.AddNumber(QStringLiteral("PIT "), pitStops);
}

void RecordLineWriter::NoFuel()
{
    // Fixed text, not a formatted zero: a lane that ran dry in a fuel race gets "FUEL 0" and a
    // USED line, while this form has "0.0" and no USED line.
    out_.AddLine(QStringLiteral("FUEL 0.0"));
    out_.AddLine(QStringLiteral("PIT 0"));
}
