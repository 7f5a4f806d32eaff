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
