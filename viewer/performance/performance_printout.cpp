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
#include <algorithm>

namespace {

void Font(PrintSurface& s, double points, bool bold, bool italic = false)
{
    SetViewerPrintFont(s, points, bold, italic);
}

}  // namespace

void PrintPerformance(PrintSurface& s, const PerformanceTables& t, const VoltageScale& volts, const TimeScale& times)
{
    constexpr int left = 1800, top = 4000, height = 5000, width = 12800;
    constexpr int timeLabelStep = 2083, nameStep = 1650;
    constexpr int captionY = top + height + 1500;  // "Sample Time in Seconds"
    // The graph narrows in proportion from its left edge on a page too narrow for it
    // and its last time label, and everything below the title rises in proportion on a
    // page too short for the caption under the graph.
    Font(s, 12, false);
    const int labelsRight = left - 50 + 6 * timeLabelStep + s.TextWidth(times.labels[6]);
    const auto X = [&](int x) {
        return FitWithin(x, left, std::max(left + width, labelsRight), s.PageWidth() - kTableEdgeRoom);
    };
    Font(s, 14, false);
    const int captionHeight = s.TextHeight(QStringLiteral("Sample Time in Seconds"));
    const auto Y = [&](int y) {
        return FitWithin(y, 0, captionY, s.PageHeight() - kTableEdgeRoom - captionHeight);
    };
    const int graphLeft = X(left), graphRight = X(left + width);
    const int graphTop = Y(top), graphBottom = Y(top + height);
    s.SetPen(4, PenStyle::Solid);
    s.SetColour(Qt::black);
    s.Line(graphLeft, graphTop, graphLeft, graphBottom);
    s.Line(graphLeft, graphTop, graphRight, graphTop);
    s.Line(graphLeft, graphBottom, graphRight, graphBottom);
    s.Line(graphRight, graphTop, graphRight, graphBottom);
    // Traces print black: the lines are drawn in blackness mode whatever their colour.
    const auto lines = GraphLines(t, volts.FullScaleVolts, times.TotalTimeMs, graphRight - graphLeft,
                                  graphBottom - graphTop);
    for (const auto& line : lines)
        for (size_t i = 1; i < line.size(); ++i)
            s.Line(graphLeft + int(line[i - 1].first), graphTop + int(line[i - 1].second),
                   graphLeft + int(line[i].first), graphTop + int(line[i].second));
    Font(s, 24, true, true);
    s.Text(5000, Y(1000), "Lapvane Performance Data ");
    Font(s, 16, false);
    s.Text(5800, Y(1630), "View Printed on " + ViewEditStamp());
    Font(s, 14, true);
    s.Text(6500, Y(2050), "Overall Statistics");
    Font(s, 11, false);
    const QDateTime now = WallClockNow();
    s.Text(6000, Y(2600), "Result Date");
    s.Text(8000, Y(2600), QLocale::c().toString(now, DateOrder == 1 ? "MM/dd/yyyy" : "dd/MM/yyyy"));
    s.Text(6000, Y(2850), "Result Time");
    s.Text(8000, Y(2850), QLocale::c().toString(now, "hh:mm"));
    const int boxBottom = 3100 + 250;
    s.Line(5500, Y(2500), 10000, Y(2500));
    s.Line(5500, Y(boxBottom), 10000, Y(boxBottom));
    for (int x : {7500, 5500, 10000})
        s.Line(x, Y(2500), x, Y(boxBottom));
    Font(s, 16, true);
    s.Text(6500, Y(boxBottom + 200), "Voltage / Time Graph");
    s.SetTransparent(false);
    Font(s, 14, false);
    s.Text(6500, Y(captionY), "Sample Time in Seconds");
    Font(s, 12, false);
    for (int i = 0; i < 7; ++i) {
        s.Text(left - 750, Y(top - 200 + i * 833), volts.labels[size_t(i)]);
        s.Text(X(left - 50 + i * timeLabelStep), Y(top + height + 150), times.labels[size_t(i)]);
    }
    // The drivers' names stand in one row under the graph; where one is wider than its
    // place there, they stand in two rows of four, twice as far apart. A name still
    // too wide is shortened with "…" where the next one starts (the last at the
    // page's edge).
    const int lanes = std::clamp(t.GraphLaneCount, 0, 8);
    bool twoRows = false;
    for (int l = 0; l < lanes; ++l)
        twoRows = twoRows || s.TextWidth(t.LaneDriverNames[size_t(l)]) + kColumnTextGap > nameStep;
    const int perRow = twoRows ? 4 : 8;
    const int step = nameStep * (8 / perRow);
    for (int l = 0; l < lanes; ++l) {
        const int column = l % perRow;
        s.SetColour(WinColourToQColor(ColourFromName(t.GraphLaneNames[size_t(l)], 1)));
        NameText(s, X(left + 50 + column * step), Y(top + height + 500 + 300 * (l / perRow)),
                 t.LaneDriverNames[size_t(l)],
                 std::min(X(left + 50 + (column + 1) * step), s.PageWidth() - kTableEdgeRoom));
    }
    s.SetColour(Qt::black);
}
