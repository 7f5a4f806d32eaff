#include "viewer/performance/performance_printout.h"

#include "core/lists.h"
#include "core/rounding.h"
#include "core/shared.h"
#include "platform/print_surface.h"
#include "platform/wall_clock.h"
#include "platform/win_colour.h"
#include "viewer/view_printout.h"
#include "viewer/view_record.h"

#include <QLocale>

namespace {

void Font(PrintSurface& s, double points, bool bold, bool italic = false)
{
    SetViewerPrintFont(s, points, bold, italic);
}

}  // namespace

void PrintPerformance(PrintSurface& s, const PerformanceTables& t, const VoltageScale& volts, const TimeScale& times)
{
    constexpr int left = 1800, top = 4000, height = 5000, width = 12800;
    s.SetPen(4, PenStyle::Solid);
    s.SetColour(Qt::black);
    s.Line(left, top, left, top + height);
    s.Line(left, top, left + width, top);
    s.Line(left, top + height, left + width, top + height);
    s.Line(left + width, top, left + width, top + height);
    // Traces print black: the lines are drawn in blackness mode whatever their colour.
    const auto lines = GraphLines(t, volts.FullScaleVolts, times.TotalTimeMs, width, height);
    for (const auto& line : lines)
        for (size_t i = 1; i < line.size(); ++i)
            s.Line(left + int(line[i - 1].first), top + int(line[i - 1].second), left + int(line[i].first),
                   top + int(line[i].second));
    Font(s, 24, true, true);
    s.Text(5000, 1000, "Lapvane Performance Data ");
    Font(s, 16, false);
    s.Text(5800, 1630, "View Printed on " + ViewEditStamp());
    Font(s, 14, true);
    s.Text(6500, 2050, "Overall Statistics");
    Font(s, 11, false);
    const QDateTime now = WallClockNow();
    s.Text(6000, 2600, "Result Date");
    s.Text(8000, 2600, QLocale::c().toString(now, DateOrder == 1 ? "MM/dd/yyyy" : "dd/MM/yyyy"));
    s.Text(6000, 2850, "Result Time");
    s.Text(8000, 2850, QLocale::c().toString(now, "hh:mm"));
    const int boxBottom = 3100 + 250;
    s.Line(5500, 2500, 10000, 2500);
    s.Line(5500, boxBottom, 10000, boxBottom);
    for (int x : {7500, 5500, 10000})
        s.Line(x, 2500, x, boxBottom);
    Font(s, 16, true);
    s.Text(6500, boxBottom + 200, "Voltage / Time Graph");
    s.SetTransparent(false);
    Font(s, 14, false);
    s.Text(6500, top + height + 1500, "Sample Time in Seconds");
    Font(s, 12, false);
    for (int i = 0; i < 7; ++i) {
        s.Text(left - 750, top - 200 + i * 833, volts.labels[size_t(i)]);
        s.Text(left - 50 + i * 2083, top + height + 150, times.labels[size_t(i)]);
    }
    for (int l = 0; l < t.GraphLaneCount && l < 8; ++l) {
        s.SetColour(WinColourToQColor(ColourFromName(t.GraphLaneNames[size_t(l)], 1)));
        s.Text(left + 50 + l * 1650, top + height + 500, t.LaneDriverNames[size_t(l)]);
    }
    s.SetColour(Qt::black);
}
