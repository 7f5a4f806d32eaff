// The records viewer's "Complete Record" page: long lane, driver, car and lag texts are
// shortened with "…" at their column's right rule, long class and session names cut at
// their box's rule; each keeps its start and runs neither into the next column nor
// off the page.
#include "core/shared.h"
#include "platform/print_surface.h"
#include "support/fixed_wall_clock.h"
#include "support/message_recorder.h"
#include "support/printout_test.h"
#include "support/recording_print_surface.h"
#include "support/temp_program_folder.h"
#include "support/viewed_records.h"
#include "viewer/view_display.h"
#include "viewer/view_printout.h"
#include "viewer/view_record.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

class ViewPrintout : public PrintoutTest {};

}  // namespace

TEST_F(ViewPrintout, LongNamesAreCutAtTheirColumn)
{
    ViewRecord r = ViewedRaceOfEightLanes();
    ViewDisplay shown;
    QStringList names;
    for (int i = 0; i < 8; ++i) {
        // 40 characters each, far wider than a lane's column.
        LaneNames[size_t(i)] = QStringLiteral("Lane%1 of the long straight by the doors.").arg(i + 1);
        r.RowDrivers[size_t(i)] = QStringLiteral("Driver%1 Wolfeschlegelsteinhausen Bergdor").arg(i + 1);
        r.RowCars[size_t(i)] = QStringLiteral("Car%1 Scuderia Extraordinaire Racing Team").arg(i + 1);
        shown.LagTexts[size_t(i)] = QStringLiteral("Lag%1 of many laps behind the leader now.").arg(i + 1);
        names << LaneNames[size_t(i)] << r.RowDrivers[size_t(i)] << r.RowCars[size_t(i)] << shown.LagTexts[size_t(i)];
    }
    names << r.RecordSessionName << r.RecordClassName;
    for (const QString& name : names)
        ASSERT_GE(name.size(), 40) << name.toStdString();

    const struct {
        const char* name;
        QSize portrait;
    } pages[] = {
        {"A4 less a quarter inch", {11180, 16120}},
        {"Letter less a quarter inch", {11520, 15120}},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        PrintRecorder printer;
        printer.portraitPage = page.portrait;
        ASSERT_TRUE(RunPrintJob(QStringLiteral("Complete Record"), PageOrientation::Landscape,
                                [&](PrintSurface& s) { PrintViewRecord(s, r, shown); }));
        const RecordedPrintJob& job = printer.Last();
        ASSERT_TRUE(job.FindText(QStringLiteral("Driver Information")));

        int cut = 0;
        for (const QString& name : names) {
            const QString head = name.section(QLatin1Char(' '), 0, 0);
            int printed = 0;
            for (const PrintCall& c : job.Calls(PrintCallKind::Text)) {
                if (!c.text.startsWith(head + QLatin1Char(' ')) && c.text != head)
                    continue;
                ++printed;
                // The lanes' texts show they are shortened with "…"; the race
                // information's are cut at their box's rule.
                const bool laneText = name != r.RecordSessionName && name != r.RecordClassName;
                EXPECT_EQ(c.text.endsWith(u'…'), laneText) << c.text.toStdString();
                const QString start = laneText ? c.text.chopped(1) : c.text;
                EXPECT_TRUE(name.startsWith(start)) << c.text.toStdString();
                EXPECT_GE(start.size(), head.size()) << name.toStdString();
                cut += start.size() < name.size();
            }
            EXPECT_EQ(printed, 1) << name.toStdString();
        }
        EXPECT_EQ(cut, names.size());
        for (const PrintCall& c : job.TextsOverRules())
            ADD_FAILURE() << "over a rule: \"" << c.text.toStdString() << "\" at " << c.x;
        for (const PrintCall& c : job.TextsOffThePage())
            ADD_FAILURE() << "off the page: \"" << c.text.toStdString() << "\" at " << c.x;
        for (const PrintCall& c : job.LinesOffThePage())
            ADD_FAILURE() << "a rule off the page at " << c.x << " to " << c.x2;
    }
}

// Times that are none print as blank cells, as what is worked out from them (speeds,
// elapsed times, lags), and a line under the table names the lanes that drove laps
// with them and says why; the fastest lap says why where no lane has one.
TEST_F(ViewPrintout, TimesThatAreNonePrintBlankAndTheLineUnderTheTableSaysWhy)
{
    const struct {
        const char* name;
        int untimedLanes;  // the first lanes drive laps with every time none
    } cases[] = {{"every lane", 8}, {"two lanes", 2}, {"none", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewRecord r = ViewedRaceOfEightLanes();
        r.RecordFastestLap = c.untimedLanes == 8 ? 1000 : 6.9;
        for (int i = 0; i < c.untimedLanes; ++i) {
            r.RowAverageTimes[size_t(i)] = 1000;
            r.RowBestTimes[size_t(i)] = 1000;
            r.RowReactionTimes[size_t(i)] = 1000;
        }
        const ViewDisplay shown = ComputeViewDisplay(r, {});
        PrintRecorder printer;
        ASSERT_TRUE(RunPrintJob(QStringLiteral("Complete Record"), PageOrientation::Landscape,
                                [&](PrintSurface& s) { PrintViewRecord(s, r, shown); }));
        const RecordedPrintJob& job = printer.Last();
        QStringList lanes;
        for (int i = 0; i < c.untimedLanes; ++i)
            lanes << LaneNames[size_t(i)];
        const QString note = "No time for " + lanes.join(", ") + ": no sure lap";
        const PrintCall* line = job.FindText(note);
        EXPECT_EQ(line != nullptr, c.untimedLanes > 0) << job.Texts().join('|').toStdString();
        if (line) {
            for (const PrintCall& rule : job.Calls(PrintCallKind::Line))
                EXPECT_GT(line->y, std::max(rule.y, rule.y2));
        }
        EXPECT_EQ(job.FindText("-  no sure lap") != nullptr, c.untimedLanes == 8);
        int marks = 0;
        for (const QString& text : job.Texts()) {
            EXPECT_FALSE(text.contains("1000") || text.contains("999")) << text.toStdString();
            marks += text.trimmed() == "-";
        }
        // Blank cells, not marks: only the fastest speed of a record without a fastest lap.
        EXPECT_EQ(marks, c.untimedLanes == 8 ? 1 : 0);
        // Every lane's sure best lap still prints, and the fastest one above them.
        EXPECT_EQ(job.Texts().count("6.900"), 8 - c.untimedLanes + (c.untimedLanes < 8 ? 1 : 0));
        for (const PrintCall& off : job.TextsOffThePage())
            ADD_FAILURE() << "off the page: \"" << off.text.toStdString() << "\" at " << off.x << "," << off.y
                          << " of " << off.pageSize.width() << "x" << off.pageSize.height();
    }
}
