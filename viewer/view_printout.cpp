#include "viewer/view_printout.h"

#include "core/names_numbers.h"
#include "core/no_time.h"
#include "displays/certificate.h"
#include "core/shared.h"
#include "platform/popup_menu.h"
#include "platform/print_surface.h"
#include "viewer/disp_view.h"

#include <QApplication>
#include <algorithm>

namespace {

// The "Race Information" box: labels from 6000 to the divider at 8300, values and
// units from there to 11500.
constexpr int kInfoDivider = 8300;
constexpr int kInfoRight = 11500;
constexpr int kInfoUnitX = 10600;
// The line under the driver table: its distance below the table's bottom rule and the
// height of its 11-point text.
constexpr int kUntimedNoteGap = 150;
constexpr int kNoteHeight = 260;

struct Printer {
    PrintSurface& s;
    int PrintX = 0;
    int PrintY = 0;
    int CellRight = 0;  // the right rule of the column at PrintX
    // The table's left and right rules and the page's lowest line, as laid out.
    int tableLeft = 0;
    int tableRight = 0;
    int pageBottom = 0;

    // Where a position of the page prints: as laid out on a page wide and tall enough,
    // else narrowed in proportion from the table's left rule, and raised in proportion
    // from the page's top, so that the table's rules stay on the printable page.
    int X(int x) const { return FitWithin(x, tableLeft, tableRight, s.PageWidth() - kTableEdgeRoom); }
    int Y(int y) const { return FitWithin(y, 0, pageBottom, s.PageHeight() - kTableEdgeRoom); }
    void Text(int x, int y, const QString& text) { s.Text(x, Y(y), text); }
    void Line(int x1, int y1, int x2, int y2) { s.Line(x1, Y(y1), x2, Y(y2)); }

    void Font(double points, bool bold, bool italic = false) { SetViewerPrintFont(s, points, bold, italic); }
    // A value runs on to the box's edge where its unit is blank, else it stops at the unit.
    void RaceInfoLine(const QString& label, const QString& value, const QString& unit)
    {
        ColumnText(s, 6300, Y(PrintY), label, kInfoDivider);
        ColumnText(s, 9000, Y(PrintY), value, unit.trimmed().isEmpty() ? kInfoRight : kInfoUnitX);
        ColumnText(s, kInfoUnitX, Y(PrintY), unit, kInfoRight);
        PrintY += 350;
    }
    // A text of the current column, shortened with "…" at its right rule (or the
    // page's edge) where the page has no room to give it.
    void DriverCell(const QString& text)
    {
        NameText(s, PrintX, Y(PrintY), text, std::min(CellRight, s.PageWidth()));
        PrintY += 300;
    }
};

// The columns of the driver table, planned for the widest of each lane's texts.
RecordTable PlanLaneColumns(PrintSurface& s, const ViewRecord& r, const ViewDisplay& shown,
                            const QStringList& captions, int lanes)
{
    std::vector<int> widest(size_t(lanes), 0), heading(size_t(lanes), 0);
    for (size_t k = 0; k < size_t(lanes); ++k) {
        // Each lane's texts measured as they print: the winner's column in bold, the
        // others plain.
        SetViewerPrintFont(s, 11, r.RecordSessionName != u"Free Practice" && r.RowPositions[k] == 1);
        for (const QString& text : {r.RowDrivers[k], r.RowCars[k], shown.LagTexts[k]})
            widest[k] = std::max(widest[k], s.TextWidth(text));
        SetViewerPrintFont(s, 11, false);
        heading[k] = s.TextWidth(LaneNames[k]);
    }
    int captionsWidth = 0;
    for (const QString& caption : captions)
        captionsWidth = std::max(captionsWidth, s.TextWidth(caption));
    return PlanRecordTable(s, 6300 - 600 * lanes, widest, heading, captionsWidth);
}

QString FullNumber(double value)
{
    // Laps and average times print in full, in the regional number form.
    return ShortestNumber(value);
}

// A speed as the table prints it; "   " for a time that is none.
QString SpeedText(double speedLength, MaybeTime time)
{
    return FigureText(ViewSpeed(speedLength, time), u"0.0", QStringLiteral("   "));
}

}  // namespace

void SetViewerPrintFont(PrintSurface& surface, double points, bool bold, bool italic)
{
    PrintFont f;
    f.points = points;
    f.bold = bold;
    f.italic = italic;
    surface.SetFont(f);
}

QString PrintHeatText(const ViewRecord& r)
{
    if (r.HeatNumber == 0 || r.HeatNumber == 100)
        return QString();
    const QString h = QString::number(r.HeatNumber);
    const QString n = QString::number(r.HeatCount);
    if (r.HeatNumber == r.FinalHeatOffset)
        return QStringLiteral("Final");
    if (r.FinalSequence == kTrue)
        return r.RecordHasHeatCount == kTrue ? " " + h + " out of " + n + " Final" : h + " Final";
    return r.RecordHasHeatCount == kTrue ? " " + h + " out of " + n : h;
}

void PrintViewRecord(PrintSurface& surface, const ViewRecord& r, const ViewDisplay& shown)
{
    Printer p{surface};
    surface.SetMonochrome(true);
    const bool heatLine = r.HeatNumber != 0 && r.HeatNumber != 100;
    // The race information box grows with its optional lines.
    int bottom = 4700;
    if (!r.RecordEditDate.isEmpty())
        bottom += 350;
    if (r.RecordSessionType == 0)
        bottom += 350;
    if (heatLine)
        bottom += 300;
    const bool metric = MetricUnits == kTrue;
    const bool scaled = ScaleDistances == kTrue;
    const bool freePractice = r.RecordSessionName == u"Free Practice";
    QStringList captions;
    if (!freePractice)
        captions << "Position";
    captions << "Driver" << "Car / Team" << "Laps Completed";
    if (r.RecordHasLeadLaps == kTrue)
        captions << "Lead Laps";
    if (r.RecordHasReactionTimes == kTrue)
        captions << "Reaction Time";
    captions << "Average Time" << (metric ? "Av Speed (KPH)" : "Av Speed (MPH") << "Best Time"
             << (metric ? "Best Speed (KPH)" : "Best Speed (MPH)");
    captions << (scaled ? (metric ? "Distance (Kmeters)" : "Distance (Miles)")
                        : (metric ? "Distance (Meters)" : "Distance (Yards)"));
    captions << "Elapsed Time";
    if (!freePractice)
        captions << "Lag Time";
    if (r.RecordHasFuel == kTrue)
        captions << "Pit Stops" << "Fuel Left (Litres)" << "Fuel Used (Litres)";

    const int b0 = bottom - 1000;
    const int q = std::clamp<int>(r.RecordLaneCount, 0, 8);
    const RecordTable columns = PlanLaneColumns(surface, r, shown, captions, q);
    const int left = columns.left;
    const int labels = columns.labels;
    const int top = b0 + 1400;
    // The table's bottom rule: one row pitch and 50 below the last caption's row.
    const int z = top + 500 + 300 * int(captions.size());
    p.tableLeft = left + 50;
    p.tableRight = left + (q > 0 ? columns.LaneRule(q) : labels);
    // The line under the table, where there is one, is the page's lowest.
    p.pageBottom = shown.untimedNote.isEmpty() ? z : z + kUntimedNoteGap + kNoteHeight;

    p.Font(24, true, true);
    p.Text(6000, 500, "Lapvane Offline Viewer");
    p.Font(16, false);
    p.Text(6300, 1130, "View Printed on " + ViewEditStamp());
    p.Font(16, true);
    p.Text(7500, 1550, "Race Information");
    p.Font(11, false);
    p.PrintY = 2100;
    p.RaceInfoLine("Time and Date", r.RecordDateText.trimmed(), QString());
    if (!r.RecordEditDate.isEmpty())
        p.RaceInfoLine("Record Edited", r.RecordEditDate, QString());
    p.RaceInfoLine("Session", r.RecordSessionName, " ");
    p.RaceInfoLine("Race Class", r.RecordClassName, " ");
    const QString unit = scaled ? (metric ? "KMetres" : "Miles") : (metric ? "Metres" : "Yards");
    p.RaceInfoLine("Track length",
                   FormatPattern(shown.lengths.ShownLengthOfRecord / 1000, scaled ? u"0.000" : u"0.0"), unit);
    if (r.RecordSessionType == 0)
        p.RaceInfoLine("Race Length", QString::number(r.RecordRaceLength), r.RecordRaceByLaps == kTrue ? "Laps" : "Mins");
    const double speedLength = shown.lengths.SpeedLengthOfRecord;
    const double fastest = shown.fastestLap;
    if (shown.fastestShown) {
        const MaybeTime time = MaybeTime::FromStored(fastest);
        p.RaceInfoLine("Fastest Time", TimeText(time, u"0.000"), "Secs ");
        const auto speed = [speedLength](double t) { return t > 0.000001 ? speedLength / t * 3600 / 1000 : 0; };
        p.RaceInfoLine("Fastest Speed", FigureText(time.Map(speed), u"0.0"), shown.speedUnit);
    } else {
        // No lane has a best lap fit to be a figure: the line says why.
        p.RaceInfoLine("Fastest Time", shown.fastestLapText, " ");
        p.RaceInfoLine("Fastest Speed", "-", " ");
    }
    p.RaceInfoLine("Elapsed Time", r.RecordElapsedText, "H:M:S");
    if (heatLine)
        p.RaceInfoLine("Heat Number", PrintHeatText(r), " ");
    surface.SetColour(Qt::black);
    surface.SetPen(2, PenStyle::Solid);
    p.Line(6000, 2000, kInfoRight, 2000);
    p.Line(6000, bottom, kInfoRight, bottom);
    for (int x : {kInfoDivider, 6000, kInfoRight})
        p.Line(x, 2000, x, bottom);
    p.Font(16, true);
    p.Text(7000, bottom, "Driver Information");

    p.Font(11, false);
    p.Text(p.X(left + 400), b0 + 1500, "Lane Name");
    for (int i = 0; i < q; ++i)
        NameText(surface, p.X(left + columns.LaneRule(i) + columns.nameInset), p.Y(b0 + 1500), LaneNames[size_t(i)],
                 std::min(p.X(left + columns.LaneRule(i + 1)), surface.PageWidth()));
    p.PrintX = p.X(left + 200);
    p.CellRight = p.X(left + labels);
    p.PrintY = top + 450;
    for (const QString& c : captions)
        p.DriverCell(c);

    for (int i = 0; i < q; ++i) {
        const int u = left + columns.LaneRule(i) + 70;
        const int rule = left + columns.LaneRule(i + 1);
        p.PrintX = p.X(u - 70 + columns.inset);
        p.CellRight = p.X(rule);
        p.PrintY = top + 450;
        p.Font(11, false);
        if (!freePractice) {
            const int32_t pos = r.RowPositions[i];
            static const char* const words[] = {"Second", "Third", "Fourth", "Fifth", "Sixth", "Seventh", "Eighth",
                                                "Timeout"};
            if (pos == 1) {
                p.Font(11, true);
                p.DriverCell(r.RecordSessionType == 0 ? "First" : "Pole");
            } else if (pos >= 2 && pos <= 9) {
                p.DriverCell(words[pos - 2]);
            } else {
                p.PrintY += 300;
            }
        }
        p.DriverCell(r.RowDrivers[i]);
        p.DriverCell(r.RowCars[i]);
        p.DriverCell(FullNumber(r.RowLaps[i]));
        if (r.RecordHasLeadLaps == kTrue)
            p.DriverCell(FormatPattern(r.RecordLeadLaps[i], u"0"));
        if (r.RecordHasReactionTimes == kTrue)
            p.DriverCell(TimeText(MaybeTime::FromStored(r.RowReactionTimes[i]), u"0.000"));
        // A time that is none prints as blanks, as what is worked out from it; the line
        // under the table names the lanes that drove laps with them.
        const QString none = QStringLiteral("   ");
        const MaybeTime average = MaybeTime::FromStored(r.RowAverageTimes[i]);
        const MaybeTime best = MaybeTime::FromStored(r.RowBestTimes[i]);
        p.DriverCell(average.Map(FullNumber).value_or(none));
        p.DriverCell(SpeedText(speedLength, average));
        p.DriverCell(TimeText(best, u"0.000", none));
        p.DriverCell(SpeedText(speedLength, best));
        p.DriverCell(FormatPattern(ToScaleSpeed(r.RowDistances[i]), u"0.0"));
        const double laps = r.RowLaps[i];
        p.DriverCell(laps > 0 ? FigureText(average.Map([laps](double a) { return a * laps; }), u"0.000", none)
                              : FormatPattern(0, u"0.000"));
        if (!freePractice)
            p.DriverCell(shown.LagTexts[size_t(i)]);
        if (r.RecordHasFuel == kTrue) {
            p.DriverCell(FormatPattern(r.LanePitStops[i], u"0"));
            p.DriverCell(r.LaneFuelLevels[i] == 0 ? QStringLiteral("Fuel Out") : FormatPattern(r.LaneFuelLevels[i], u"0"));
            p.DriverCell(FormatPattern(r.RecordFuelUsed[i], u"0"));
        }
        p.Line(p.X(rule), top, p.X(rule), z);
        for (int y : {top, top + 420, z})
            p.Line(p.X(u - 70), y, p.X(rule), y);
    }
    for (int y : {top, top + 420, z})
        p.Line(p.X(left + 50), y, p.X(left + labels), y);
    p.Line(p.X(left + labels), top, p.X(left + labels), z);
    p.Line(p.X(left + 50), top, p.X(left + 50), z);
    if (!shown.untimedNote.isEmpty()) {
        p.Font(11, false);
        p.Text(p.X(left + 50), z + kUntimedNoteGap, shown.untimedNote);
    }
}

void PrintViewerMenu(disp_view* window)
{
    PopupMenuRequest menu;
    menu.menuName = QStringLiteral("Print_Menu");
    menu.entries.append(PopupEntry{QStringLiteral("Complete Record")});
    PopupEntry driver{QStringLiteral("First Driver Certificate")};
    driver.enabled = window->record.RecordSessionType == 0;
    menu.entries.append(driver);
    const int choice = ShowPopupMenu(menu, window);
    if (choice == 0) {
        const ViewRecord record = window->record;
        const ViewDisplay shown = window->shown;
        RunPrintJob(QStringLiteral("Complete Record"), PageOrientation::Landscape,
                    [&](PrintSurface& s) { PrintViewRecord(s, record, shown); }, window);
    } else if (choice == 1 && window->record.RecordSessionType == 0) {
        QString name = window->shown.WinnerDriverName;
        QString achievement = QStringLiteral("is the race winner");
        QString cls = window->record.RecordClassName;
        PrintCertificate(name, achievement, cls, window->record.RecordDateText, window);
    }
}
