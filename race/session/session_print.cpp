#include "race/session/session_print.h"

#include "core/names_numbers.h"
#include "core/no_time.h"
#include "core/stamped_time.h"
#include "platform/print_surface.h"

#include <algorithm>

namespace {

// The "Race Information" box: captions from 3000 to the divider at 5300, values and
// units from there to 8500.
constexpr int kInfoDivider = 5300;
constexpr int kInfoRight = 8500;
constexpr int kInfoUnitX = 7500;

class RecordPrinter {
public:
    RecordPrinter(PrintSurface& s, const SessionPrintData& d) : s_(s), d_(d) {}

    void Run()
    {
        s_.SetMonochrome(true);
        sectionY_ = 5200;
        Font(24, true, true);
        s_.Text(3000, 1000, "Lapvane Online View");
        Font(16, false, false);
        s_.Text(3300, 1630, "View Printed on " + d_.printedAt);
        Font(16, true, false);
        s_.Text(4500, 2050, "Race Information");
        RaceInformation();
        s_.NewPage(PageOrientation::Landscape);
        Font(16, true, false);
        sectionY_ = 1000;
        s_.Text(7000, sectionY_, "Driver Information");
        DriverTable();
    }

private:
    void Font(double points, bool bold, bool italic)
    {
        font_.points = points;
        font_.bold = bold;
        font_.italic = italic;
        s_.SetFont(font_);
    }
    void Bold(bool bold)
    {
        font_.bold = bold;
        s_.SetFont(font_);
    }
    QString Pattern(double value, const char16_t* pattern) const
    {
        return FormatPattern(value, pattern);
    }

    // A line of the "Race Information" box, each text cut at its column's rule: the
    // value runs on to the box's edge where the unit is blank, else it stops at the unit.
    void InfoRow(const QString& caption, const QString& value, const QString& unit)
    {
        ColumnText(s_, 3300, rowY_, caption, kInfoDivider);
        ColumnText(s_, 6000, rowY_, value, unit.trimmed().isEmpty() ? kInfoRight : kInfoUnitX);
        ColumnText(s_, kInfoUnitX, rowY_, unit, kInfoRight);
        rowY_ += 350;
    }

    void RaceInformation()
    {
        Font(11, false, font_.italic);
        rowY_ = 2600;
        InfoRow("Time and Date", d_.recordStamp.trimmed(), QString());
        const QString session = d_.sessionType == 0   ? d_.raceTypeName
                                : d_.sessionType == 1 ? QString("Timed Practice")
                                                      : QString("Free Practice");
        InfoRow("Session", session, " ");
        InfoRow("Race Class", d_.className, " ");
        const double length = d_.lapLengthFactor / 1000.0;
        InfoRow("Track length",
                d_.scaleDistances ? Pattern(length, u"0.000") : Pattern(length, u"0.0"),
                d_.scaleDistances ? (d_.metric ? "KMetres" : "Miles")
                                  : (d_.metric ? "Metres" : "Yards"));
        if (d_.sessionType == 0) {
            InfoRow("Race Length",
                    QString::number(d_.raceByTime ? d_.raceTimeMinutes : d_.raceLengthLaps),
                    d_.raceByTime ? "Mins" : "Laps");
            sectionY_ += 350;
        }
        if (d_.sessionType == 1) {
            InfoRow("Practice Time", QString::number(d_.practiceTimeMinutes), "Mins");
            sectionY_ += 350;
        }
        if (const MaybeTime fastest = MaybeTime::FromStored(d_.fastestLap); fastest.IsTime()) {
            InfoRow("Fastest Time", TimeText(fastest, u"0.000"), "Secs ");
            InfoRow("Fastest Speed", FigureText(d_.fastestSpeed, u"0.0", "-"), d_.speedUnitText);
        } else {
            // No lane has a best lap fit to be a figure: the line says why.
            bool lapsDriven = false;
            for (int i = 0; i < std::clamp(d_.lanes, 0, 8); ++i)
                lapsDriven = lapsDriven || d_.lane[i].laps > 0;
            InfoRow("Fastest Time", lapsDriven ? "-  " + NoSureLapText() : QString("-  no lap timed"), " ");
            InfoRow("Fastest Speed", "-", " ");
        }
        InfoRow("Elapsed Time", d_.elapsedTimeText, "H:M:S");
        if (d_.heatNumber != 0 && d_.heatNumber != 100) {
            const int heat = d_.sequenceComplete ? d_.heatNumber : d_.heatNumber - 1;
            InfoRow("Heat Number",
                    " " + QString::number(heat) + " out of " + QString::number(d_.heatCount) +
                        (d_.finalSequence ? "  Final" : ""),
                    " ");
            sectionY_ += 300;
        }
        if (d_.finalSequence && d_.heatNumber == 100) {
            InfoRow("Race ", "Final", " ");
            sectionY_ += 300;
        }
        s_.SetPen(2, PenStyle::Solid);
        s_.Line(3000, 2500, kInfoRight, 2500);
        s_.Line(3000, sectionY_, kInfoRight, sectionY_);
        s_.Line(kInfoDivider, 2500, kInfoDivider, sectionY_);
        s_.Line(3000, 2500, 3000, sectionY_);
        s_.Line(kInfoRight, 2500, kInfoRight, sectionY_);
    }

    // A text of the current column, shortened with "…" before the column's right rule
    // where the page has no room to give it.
    void Cell(const QString& text)
    {
        NameText(s_, columnX_, rowY_, text, cellRight_);
        rowY_ += 300;
    }

    void PositionWord(int position)
    {
        static const char* const kWords[] = {"Second", "Third", "Fourth", "Fifth",
                                             "Sixth", "Seventh", "Eighth", "Timeout"};
        Bold(false);
        if (position == 1) {
            // The bold stays on for the rest of the winner's column.
            Bold(true);
            ColumnText(s_, columnX_, rowY_, d_.sessionType == 0 ? "First" : "Pole", cellRight_);
        } else if (position >= 2 && position <= 9) {
            ColumnText(s_, columnX_, rowY_, kWords[position - 2], cellRight_);
        }
        rowY_ += 300;
    }

    // Where a table position prints: as laid out on a page wide enough for the eight
    // lanes, else narrowed in proportion from the table's left rule.
    int X(int x) const { return FitWithin(x, tableLeft_ + 50, tableRight_, s_.PageWidth() - kTableEdgeRoom); }

    // The captions of the driver table's rows, in order.
    QStringList Captions() const
    {
        const bool practiceFree = d_.sessionType == 2;
        const bool race = d_.sessionType == 0;
        QStringList list;
        if (!practiceFree)
            list << "Position";
        list << "Driver";
        list << "Car / Team";
        list << "Laps Completed";
        if (race)
            list << "Lead Laps";
        if (d_.reactionTimesUsed)
            list << "Reaction Time";
        list << "Average Time";
        list << (d_.metric ? "Av Speed (KPH)" : "Av Speed (MPH");
        list << "Best Time";
        list << (d_.metric ? "Best Speed (KPH)" : "Best Speed (MPH)");
        list << (d_.scaleDistances ? (d_.metric ? "Distance (Kmeters)" : "Distance (Miles)")
                                   : (d_.metric ? "Distance (Meters)" : "Distance (Yards)"));
        list << "Elapsed Time";
        if (!practiceFree)
            list << "Lag Time";
        if (d_.totalsShown) {
            list << "Total Laps";
            list << "Overall Position";
        }
        if (d_.fuelEnabled) {
            list << "Pit Stops";
            list << "Fuel Left (Litres)";
            list << "Fuel Used (Litres)";
        }
        return list;
    }

    void DriverTable()
    {
        const bool practiceFree = d_.sessionType == 2;
        const bool race = d_.sessionType == 0;
        const int lanes = std::clamp(d_.lanes, 0, 8);
        const int t = sectionY_;
        const QStringList captions = Captions();
        Font(11, false, font_.italic);
        std::vector<int> widest(size_t(lanes), 0), heading(size_t(lanes), 0);
        for (size_t k = 0; k < size_t(lanes); ++k) {
            // Each lane's texts measured as they print: the winner's column in bold,
            // the others plain.
            Bold(!practiceFree && d_.lane[k].position == 1);
            for (const QString& text : {d_.lane[k].driver, d_.lane[k].car, d_.lane[k].gap})
                widest[k] = std::max(widest[k], s_.TextWidth(text));
            Bold(false);
            heading[k] = s_.TextWidth(d_.lane[k].laneName);
        }
        int captionsWidth = 0;
        for (const QString& caption : captions)
            captionsWidth = std::max(captionsWidth, s_.TextWidth(caption));
        const RecordTable table = PlanRecordTable(s_, 1500 + 600 * (8 - lanes), widest, heading, captionsWidth);
        const int labels = table.labels;
        tableLeft_ = table.left;
        tableRight_ = tableLeft_ + (lanes > 0 ? table.LaneRule(lanes) : labels);
        sectionY_ = t + 1400;
        const int top = sectionY_;
        rowY_ = t + 1500;
        s_.Text(X(tableLeft_ + 400), rowY_, "Lane Name");
        for (int k = 1; k <= lanes; ++k)
            NameText(s_, X(tableLeft_ + table.LaneRule(k - 1) + table.nameInset), rowY_, d_.lane[k - 1].laneName,
                     X(tableLeft_ + table.LaneRule(k)));

        columnX_ = X(tableLeft_ + 200);
        cellRight_ = X(tableLeft_ + labels);
        rowY_ = top + 450;
        for (const QString& caption : captions)
            Cell(caption);
        // The table's bottom edge one row pitch below the last row's top, so the
        // line passes under that row's text, whichever rows the session prints.
        const int bottom = rowY_;

        const auto speed = [this](double t) {
            return d_.speedFromLapTime != nullptr ? d_.speedFromLapTime(t) : 0.0;
        };
        for (int i = 1; i <= lanes; ++i) {
            const SessionPrintLane& l = d_.lane[i - 1];
            const int n = tableLeft_ + table.LaneRule(i - 1) + 70;
            const int rule = tableLeft_ + table.LaneRule(i);
            columnX_ = X(n - 70 + table.inset);
            cellRight_ = X(rule);
            rowY_ = top + 450;
            if (!practiceFree)
                PositionWord(l.position);
            Cell(l.driver);
            Cell(l.car);
            Cell(Pattern(l.laps, u"0.00"));
            if (race)
                Cell(Pattern(l.leadLaps, u"0"));
            // A time none was fit for: "-" where the lane drove laps (the line under
            // the table says why), else blank.
            const QString none = l.laps > 0 ? QStringLiteral("-") : QString();
            const MaybeTime average = MaybeTime::FromStored(l.average);
            const MaybeTime best = MaybeTime::FromStored(l.best);
            const QString aside = QStringLiteral("?");
            if (d_.reactionTimesUsed)
                Cell(l.reactionAside ? aside : TimeText(MaybeTime::FromStored(l.reaction), u"0.000"));
            Cell(l.averageAside ? aside : TimeText(average, u"0.000", none));
            Cell(FigureText(average.Map(speed), u"0.0", none));
            Cell(TimeText(best, u"0.000", none));
            Cell(FigureText(best.Map(speed), u"0.0", none));
            Cell(Pattern(l.distance, u"0.0"));
            // Elapsed time: as the session took it, else laps x average; no laps, no time.
            if (l.laps <= 0)
                Cell(Pattern(0, u"0.000"));
            else if (l.elapsedAside)
                Cell(aside);
            else if (l.elapsed)
                Cell(TimeText(MaybeTime::FromStored(*l.elapsed), u"0.000", none));
            else
                Cell(FigureText(average.Map([&](double a) { return l.laps * a; }), u"0.000", none));
            if (!practiceFree)
                Cell(l.gap);
            if (d_.totalsShown) {
                Cell(Pattern(l.totalLaps, u"0.00"));
                Cell(Pattern(l.overallPosition, u"0"));
            }
            if (d_.fuelEnabled) {
                Cell(Pattern(l.pitStops, u"0"));
                Cell(l.fuelLeft != 0 ? Pattern(l.fuelLeft, u"0") : QString("Fuel Out"));
                Cell(Pattern(l.fuelUsed, u"0"));
            }
            s_.Line(X(rule), top, X(rule), bottom);
            for (int y : {top, bottom, top + 420})
                s_.Line(X(n - 70), y, X(rule), y);
        }
        const int l = tableLeft_;
        for (int y : {top, bottom})
            s_.Line(X(l + 50), y, X(l + labels), y);
        s_.Line(X(l + labels), top, X(l + labels), bottom);
        s_.Line(X(l + 50), top, X(l + 50), bottom);
        s_.Line(X(l + 50), top + 420, X(l + labels), top + 420);
        // Under the table, why a lane that drove laps has "-" for its times.
        bool untimed = false;
        bool setAside = false;
        for (int i = 0; i < lanes; ++i) {
            const SessionPrintLane& lane = d_.lane[i];
            const bool noAverage = MaybeTime::FromStored(lane.average).IsNone() && !lane.averageAside;
            untimed = untimed || (lane.laps > 0 && (noAverage || MaybeTime::FromStored(lane.best).IsNone()));
            setAside = setAside || lane.reactionAside || lane.averageAside || lane.elapsedAside;
        }
        // And why a lane has "?" for a time: its crossing was in doubt.
        int noteY = bottom + 200;
        if (untimed) {
            Bold(false);
            ColumnText(s_, X(l + 50), noteY, NoSureLapNote(), s_.PageWidth());
            noteY += 250;
        }
        if (setAside) {
            Bold(false);
            ColumnText(s_, X(l + 50), noteY, SetAsideNote(), s_.PageWidth());
        }
    }

    PrintSurface& s_;
    const SessionPrintData& d_;
    PrintFont font_;
    int rowY_ = 0;
    int columnX_ = 0;
    int cellRight_ = 0;
    int sectionY_ = 0;
    int tableLeft_ = 0;
    int tableRight_ = 0;  // the last lane's right rule
};

}  // namespace

void PrintSessionRecord(PrintSurface& surface, const SessionPrintData& data)
{
    RecordPrinter(surface, data).Run();
}
