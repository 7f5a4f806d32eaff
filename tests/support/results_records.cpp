/*
 * Turns session structs into the text of a results file, one CRLF line at a time. A record opens
 * with its session lines in a fixed order, then the lane count, then a block of lines for each
 * lane. Unset optionals and most empty strings leave their line out, so a test controls which keys
 * appear.
 */
#include "support/results_records.h"

#include "files/text_writer.h"

namespace {

void Line(QByteArray& out, const QString& line)
{
    out += line.toUtf8();
    out += "\r\n";
}

// key brings its own trailing space; the value goes through NumberForm, unlike CAP, MAXL and LLAP,
// which are written as plain digits.
void Whole(QByteArray& out, const char* key, int value)
{
    Line(out, QString::fromLatin1(key) + NumberForm(value));
}

}  // namespace

QByteArray ResultsRecordBytes(const ResultsSession& s)
{
    QByteArray out;
    Line(out, "REC " + s.stamp);
    if (s.size1)
        Line(out, "SIZE 1");
    // Tests whether a value is present, not whether it is zero: a heat of 0 still gets its line.
    if (s.heat)
        Whole(out, "HT ", *s.heat);
    if (s.heats)
        Whole(out, "HQ ", *s.heats);
    Whole(out, "SCH ", 1);
    if (s.cap)
        Line(out, "CAP " + QString::number(*s.cap));
    if (!s.type.isEmpty())
        Line(out, "TYPE " + s.type);
    if (!s.cls.isEmpty())
        Line(out, "CLAS " + s.cls);
    if (s.trackLength)
        Whole(out, "TL ", *s.trackLength);
    if (s.raceLength)
        Whole(out, "RL ", *s.raceLength);
    // The text is the whole line, with no key before it.
    if (!s.raceKind.isEmpty())
        Line(out, s.raceKind);
    if (s.maxLeadLaps)
        Line(out, "MAXL " + QString::number(*s.maxLeadLaps));
    if (!s.fastest.isEmpty())
        Line(out, "FT " + s.fastest);
    if (!s.bestReaction.isEmpty())
        Line(out, "XT " + s.bestReaction);
    Line(out, "ET 00:05:00");
    Whole(out, "QTY ", int(s.lanes.size()));
    for (const ResultsLane& l : s.lanes) {
        Line(out, "DRV " + l.driver);
        if (l.place)
            Whole(out, "POS ", *l.place);
        Line(out, "CAR " + l.car);
        Line(out, "LAPS " + l.laps);
        if (l.leadLaps)
            Line(out, "LLAP " + QString::number(*l.leadLaps));
        if (!l.reaction.isEmpty())
            Line(out, "RT " + l.reaction);
        // Average and best are written even when empty, unlike the reaction time above.
        Line(out, "AT " + l.average);
        Line(out, "BT " + l.best);
        Line(out, "TD 1.2");
        Line(out, "FUEL 0.0");
        Line(out, "PIT 0");
    }
    return out;
}

QByteArray ResultsFileBytes(const std::vector<ResultsSession>& sessions)
{
    QByteArray out;
    for (const ResultsSession& s : sessions)
        out += ResultsRecordBytes(s);
    return out;
}
