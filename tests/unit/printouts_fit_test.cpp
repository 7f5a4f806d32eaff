// Every printout outside the result lists, on A4 and Letter paper with a quarter-inch
// and a half-inch margin, filled with names of 40 characters: no text or rule lies
// beyond the printable width or height of its page, no text runs over a column's rule
// or into another text, and every name still prints its start.
#include "core/ranking.h"
#include "core/result_rows.h"
#include "core/setup_shared.h"
#include "core/shared.h"
#include "displays/certificate.h"
#include "displays/stats_display.h"
#include "manual_sequences/sequence_sheets.h"
#include "platform/print_surface.h"
#include "race/session/session_print.h"
#include "sequences/sequence_model.h"
#include "setup/lane_handicaps.h"
#include "sorts/online_standings.h"
#include "support/fixed_wall_clock.h"
#include "support/message_recorder.h"
#include "support/printout_fixtures.h"
#include "support/printout_test.h"
#include "support/recording_print_surface.h"
#include "support/sequence_plan.h"
#include "support/temp_program_folder.h"
#include "support/viewed_records.h"
#include "support/wide_names.h"
#include "viewer/laps/lap_history.h"
#include "viewer/view_display.h"
#include "viewer/view_printout.h"
#include "viewer/view_record.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A name of 40 characters that starts with its mark ("D3", "Lane5", ...).
QString Long(const QString& mark)
{
    // The tail alone is 48 characters long, so the cut at 40 gives a name of full length whatever
    // the mark. The space after the mark matters too: the search for marks relies on it to tell
    // "D1" from "D10".
    return (mark + QStringLiteral(" Maximilian Wolfeschlegelsteinhausen-Bergerdorff")).left(40);
}

// Takes the lane number as printed, from 1, while LaneNames is indexed from 0; SetLongLaneNames
// adds the 1.
QString LaneMark(int lane) { return QStringLiteral("Lane%1").arg(lane); }

// Overwrites the shared LaneNames. A printout that draws lane names without setting them itself,
// such as the lane handicaps, depends on this having run before it.
void SetLongLaneNames()
{
    for (int i = 0; i < 8; ++i)
        LaneNames[size_t(i)] = Long(LaneMark(i + 1));
}

// Names of 40 characters, each starting with its kind and lane ("D3", "Lane5", ...);
// the lap history's drivers in wide capitals, which a cut by character count would
// still let run over; the graph's lanes all red.
QString LongName(const QString& kind, int lane)
{
    if (kind == u"Colour")
        return QStringLiteral("Red");
    // "DLaps" is an alias that LapsOfEightLanes puts in place of "D". The text itself still begins
    // with "D" and the lane, so the marks D1 to D8 find it like the other drivers' names.
    if (kind == u"DLaps")
        return QStringLiteral("D%1 WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW").arg(lane);
    // Lane 0 stands for a name that belongs to no lane and leaves the number out: "Class" with 0
    // starts "Class Maximilian", "D" with 3 starts "D3 Maximilian".
    return Long(lane == 0 ? kind : kind + QString::number(lane));
}

// A viewed race of eight lanes with every optional line and row, long names in all.
ViewRecord ViewedRaceWithLongNames()
{
    // The fixture supplies a whole record; the lines below replace just the fields whose length
    // matters here and add the edit date.
    ViewRecord r = ViewedRaceOfEightLanes();
    r.RecordEditDate = QStringLiteral("18/12/2023 09:15");
    r.RecordSessionName = Long("Session");
    r.RecordClassName = Long("Class");
    for (size_t i = 0; i < 8; ++i) {
        // The row arrays count from 0 and the marks from 1, so row 0 carries "D1" and "C1".
        r.RowDrivers[i] = Long(QStringLiteral("D%1").arg(i + 1));
        r.RowCars[i] = Long(QStringLiteral("C%1").arg(i + 1));
        // A total with four digits and two decimals, so that the lap column is tested with a wide
        // figure as well as wide names.
        r.RowLaps[i] = 1234.56;
    }
    return r;
}

LapHistory LapsOfEightLanes()
{
    // The adapter changes the kind "D" to "DLaps" and passes the other kinds through, so only the
    // drivers get the wide capitals. The 150 is the number of laps, whose last row is looked for
    // as "Lap No.  150".
    return EightLaneLapHistory(
        [](const QString& kind, int lane) { return LongName(kind == u"D" ? QStringLiteral("DLaps") : kind, lane); },
        150);
}

// A sequence of 12 entrants with long names over 11 heats of 8 lanes.
void PlanLongSequence()
{
    // The sequence model is shared by the sequence sheets and the attendance list, so it is
    // emptied first; otherwise entrants of an earlier printout could stay in the plan.
    ResetSequenceModel();
    PlanRotatingHeats(8, 12, 11, 1);
    for (int e = 0; e < 12; ++e) {
        // Drivers start with P and cars with T. The sheet of teams is then known to have printed
        // the cars, because its marks are T1 to T12 and a driver's name would not match them.
        SequenceDriverNames[size_t(e)] = Long(QStringLiteral("P%1").arg(e + 1));
        SequenceCarNames[size_t(e)] = Long(QStringLiteral("T%1").arg(e + 1));
    }
    SequenceClass = Long("Class");
}

// One row of the tables below. The tests run print once for each paper, then look for the marks in
// what was recorded.
struct Printout {
    const char* name;
    // Sets up the shared state its printout reads and then prints. It runs once per paper and
    // after other rows have changed that state, and it must start exactly one print job, which the
    // tests assert.
    std::function<void()> print;
    QStringList marks;  // each starts a printed text
};

// Both ends are included: "D", 1, 8 gives D1 to D8. A first number above the last gives an empty
// list.
QStringList Marks(const QString& prefix, int first, int last)
{
    QStringList marks;
    for (int i = first; i <= last; ++i)
        marks << prefix + QString::number(i);
    return marks;
}

// The outer lambdas capture nothing, so the table can live at namespace scope. Those that draw
// from local data hand it by reference to the inner lambda, which therefore has to run before
// RunPrintJob returns.
const Printout kPrintouts[] = {
    {"session Complete Record",
     [] {
         const SessionPrintData d = EightLaneSession(LongName);
         RunPrintJob(QStringLiteral("Complete Record"), PageOrientation::Portrait,
                     [&](PrintSurface& s) { PrintSessionRecord(s, d); });
     },
     Marks("D", 1, 8) + Marks("C", 1, 8) + Marks("Lane", 1, 8) + Marks("G", 1, 8) + QStringList{"Type", "Class"}},
    {"records viewer Complete Record",
     [] {
         SetLongLaneNames();
         // The lag texts are not part of the record but of the ViewDisplay passed beside it, so
         // the marks G1 to G8 are put there.
         const ViewRecord r = ViewedRaceWithLongNames();
         ViewDisplay shown;
         for (size_t i = 0; i < 8; ++i)
             shown.LagTexts[i] = Long(QStringLiteral("G%1").arg(i + 1));
         // Landscape, unlike the session's own Complete Record above, so this row also tests a
         // turned page, although the recorder is given the paper's portrait size.
         RunPrintJob(QStringLiteral("Complete Record"), PageOrientation::Landscape,
                     [&](PrintSurface& s) { PrintViewRecord(s, r, shown); });
     },
     Marks("D", 1, 8) + Marks("C", 1, 8) + Marks("Lane", 1, 8) + Marks("G", 1, 8) + QStringList{"Session", "Class"}},
    {"Online Race Sort",
     [] {
         // PrintStandings takes no arguments: the class, the number of rows and the rank arrays
         // are read from shared state, so all of them are filled before the call.
         CurrentClassName = Long("Class");
         PositionsPerHeat = 60;
         for (int j = 0; j < 60; ++j) {
             // The four arrays are parallel: index j is one row of the standings. The figures are
             // wide on purpose, to bring neighbouring columns as close as they get.
             RankNames[size_t(j)] = Long(QStringLiteral("R%1").arg(j + 1));
             RankKeys[size_t(j)] = 1234.5;
             RankSecondaryKeys[size_t(j)] = 12345.678;
             RankPoints[size_t(j)] = 999;
         }
         PrintStandings();
     },
     Marks("R", 1, 60) + QStringList{"Class"}},
    {"First Driver Certificate",
     [] {
         QString name = Long("D1");
         QString achievement = QStringLiteral("is the race winner");
         // The certificate prints the class behind a caption in one text, so the mark for it is
         // "Race Class = Class" and not "Class" alone.
         QString cls = Long("Class");
         PrintCertificate(name, achievement, cls, QStringLiteral("17/12/2023 10:30"), nullptr);
     },
     {"D1", "Race Class = Class"}},
    {"Track Sequence Display",
     [] {
         PlanLongSequence();
         RunPrintJob(QStringLiteral("Lane Sequence"), PageOrientation::Portrait,
                     [](PrintSurface& s) { PrintLaneSheetAll(s, false); });
     },
     Marks("P", 1, 12) + Marks("Lane", 1, 8) + QStringList{"Class", "Heat 11"}},
    {"Track Sequence Display of teams, lanes only",
     [] {
         PlanLongSequence();
         RunPrintJob(QStringLiteral("Lane Sequence"), PageOrientation::Portrait,
                     [](PrintSurface& s) { PrintLaneSheetDrivers(s, true); });
     },
     Marks("T", 1, 12) + Marks("Lane", 1, 8) + QStringList{"Heat 11"}},
    {"Driver Sequence Display",
     [] {
         PlanLongSequence();
         RunPrintJob(QStringLiteral("Driver Sequence"), PageOrientation::Portrait,
                     [](PrintSurface& s) { PrintDriverSheet(s); });
     },
     Marks("P", 1, 12) + Marks("Lane", 1, 8) + QStringList{"Heat 11"}},
    {"Attendance List",
     [] {
         ResetSequenceModel();
         // 99 entrants, so that the list has far more names than the other sheets; the marks P1 to
         // P99 then show that none was dropped.
         PlanRotatingHeats(8, 99, 1, 0);
         for (int e = 0; e < 99; ++e)
             SequenceDriverNames[size_t(e)] = Long(QStringLiteral("P%1").arg(e + 1));
         RunPrintJob(QStringLiteral("Attendance List"), PageOrientation::Portrait,
                     [](PrintSurface& s) { PrintAttendanceList(s); });
     },
     Marks("P", 1, 99)},
    {"Lane Handicap Times",
     [] {
         // Only the times are set here; the lane names come from the call of SetLongLaneNames that
         // the test makes before each printout.
         for (size_t i = 0; i < 8; ++i)
             LaneHandicaps[i] = 12345;
         PrintLaneHandicaps();
     },
     Marks("Lane", 1, 8)},
    {"Handicap Times",
     [] {
         for (size_t i = 0; i < 110; ++i) {
             HandicapNames[i] = Long(QStringLiteral("H%1").arg(i + 1));
             HandicapValues[i] = 12345;
         }
         PrintHandicapList();
     },
     Marks("H", 1, 110)},
    {"Lap History",
     [] {
         const LapHistory h = LapsOfEightLanes();
         RunPrintJob(QStringLiteral("Lap History"), PageOrientation::Portrait,
                     [&](PrintSurface& s) { PrintLapHistory(s, h); });
     },
     Marks("Lane", 1, 8) + Marks("D", 1, 8) + QStringList{"Lap No.  150", "Session", "Class"}},
    {"Performance Data", [] { PrintEightLanePerformance(LongName); }, Marks("D", 1, 8)},
    {"Driver Statistics",
     [] {
         // The driver's name reaches the statistics through the shared DriverFilter, while the
         // fastest lane is passed in the figures; the two marks cover both ways.
         DriverFilter = Long("D1");
         CurrentClassName = Long("Class");
         DriverStatsFigures f;
         f.FastestLaneName = Long("Lane1");
         f.BestSpeedCaption = QStringLiteral("Best Speed (MPH)");
         PrintStatistics(f, nullptr);
     },
     {"D1", "Lane1"}},
};

class PrintoutsFit : public PrintoutTest {};

}  // namespace

TEST_F(PrintoutsFit, EveryPrintoutWithinItsPageAndColumns)
{
    for (const Printout& printout : kPrintouts) {
        for (const PrintPaper& paper : kPrintPapers) {
            SCOPED_TRACE(testing::Message() << printout.name << " on " << paper.name);
            // Repeated for each paper, because the printouts share their state and nothing puts it
            // back between two of them.
            SetLongLaneNames();
            // A new recorder for each run starts with no jobs, which is what makes the count of
            // one below meaningful. The page size has to be set before the printing starts.
            PrintRecorder printer;
            printer.portraitPage = paper.portrait;
            printout.print();
            // An assertion and not an expectation, since Last() below needs a job to return. A
            // failure here ends the whole test, not just this paper.
            ASSERT_EQ(printer.jobs.size(), 1u);
            const RecordedPrintJob& job = printer.Last();
            ASSERT_TRUE(job.ended);

            // The misfits of one printout are gathered and reported together, so that one run
            // shows the whole extent of a layout change.
            QStringList faults;
            const auto text = [&](const char* what, const PrintCall& c) {
                faults << QStringLiteral("%1: \"%2\" at %3, %4 (%5 x %6) on page %7 of %8 x %9")
                              .arg(QLatin1String(what), c.text)
                              .arg(c.x).arg(c.y).arg(c.width).arg(c.height).arg(c.page)
                              .arg(c.pageSize.width()).arg(c.pageSize.height());
            };
            for (const PrintCall& c : job.TextsOffThePage())
                text("off the page", c);
            for (const PrintCall& c : job.TextsOverRules())
                text("over a rule", c);
            for (const PrintCall& c : job.TextsOverTexts())
                text("over another text", c);
            for (const PrintCall& c : job.LinesOffThePage())
                faults << QStringLiteral("a rule off the page: %1, %2 to %3, %4 on page %5 of %6 x %7")
                              .arg(c.x).arg(c.y).arg(c.x2).arg(c.y2).arg(c.page)
                              .arg(c.pageSize.width()).arg(c.pageSize.height());
            // x2 and y2 are the far corner of the picture. Touching the edge is allowed: a picture
            // as wide as the page passes.
            for (const PrintCall& c : job.Calls(PrintCallKind::Picture))
                if (c.x < 0 || c.y < 0 || c.x2 > c.pageSize.width() || c.y2 > c.pageSize.height())
                    faults << QStringLiteral("a picture off the page: %1, %2 to %3, %4").arg(c.x).arg(c.y).arg(c.x2).arg(c.y2);
            for (const QString& mark : printout.marks) {
                bool printed = false;
                // A mark counts as printed if a text equals it or goes on with a space. "D1
                // Maximilian" thus answers for D1, while "D10 ..." does not, and a name cut short
                // still passes if its start is whole.
                for (const PrintCall& c : job.Calls(PrintCallKind::Text))
                    printed = printed || c.text.trimmed() == mark || c.text.trimmed().startsWith(mark + u' ');
                if (!printed)
                    faults << QStringLiteral("not printed: %1").arg(mark);
            }
            EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults, the first:\n"
                                          << faults.mid(0, 8).join(u'\n').toStdString();
        }
    }
}

// A lap history on a page shorter than its usual rows: each page ends where the next
// row would not fit, and every lap is printed once.
TEST_F(PrintoutsFit, LapHistoryBreaksItsPagesEarlyOnAShortPage)
{
    PrintRecorder printer;
    printer.portraitPage = {11180, 12000};
    const LapHistory h = LapsOfEightLanes();
    ASSERT_TRUE(RunPrintJob(QStringLiteral("Lap History"), PageOrientation::Portrait,
                            [&](PrintSurface& s) { PrintLapHistory(s, h); }));
    const RecordedPrintJob& job = printer.Last();
    for (const PrintCall& c : job.TextsOffThePage())
        ADD_FAILURE() << "off the page: \"" << c.text.toStdString() << "\" at " << c.x << ", " << c.y;
    for (const PrintCall& c : job.LinesOffThePage())
        ADD_FAILURE() << "a rule off the page: " << c.x << ", " << c.y << " to " << c.x2 << ", " << c.y2;
    const QStringList texts = job.Texts();
    // The count compares whole texts, so "Lap No.  1" is not found in "Lap No.  15". It would be 0
    // for a row lost at a page break and 2 for a row repeated on the next page.
    for (int k = 1; k <= h.LapFileLapTotal; ++k)
        EXPECT_EQ(texts.count(QStringLiteral("Lap No.  %1").arg(k)), 1) << k;
}

// Names of 10 characters in wide letters print whole: the lane sheet of 8 lanes by 8
// heats pinned up for the marshals (drivers and teams), the driver sheet and the class
// in its parameter box, and the statistics with the fastest car and lane.
TEST_F(PrintoutsFit, WideNamesPrintWhole)
{
    // Shared by the sequence rows below, whose lambdas hold it by reference; the table is local to
    // the test for that reason.
    const auto planWide = [] {
        ResetSequenceModel();
        PlanRotatingHeats(8, 8, 8, 1);
        for (int e = 0; e < 8; ++e) {
            SequenceDriverNames[size_t(e)] = kWideDrivers[e];
            // The remainder starts the list of cars again when it has fewer than the eight
            // entrants.
            SequenceCarNames[size_t(e)] = kWideCars[e % kWideCars.size()];
        }
        SequenceClass = kWideClass;
    };
    const Printout printouts[] = {
        {"Track Sequence Display",
         [&] {
             planWide();
             RunPrintJob(QStringLiteral("Lane Sequence"), PageOrientation::Portrait,
                         [](PrintSurface& s) { PrintLaneSheetAll(s, false); });
         },
         kWideDrivers},
        {"Track Sequence Display of lanes",
         [&] {
             planWide();
             RunPrintJob(QStringLiteral("Lane Sequence"), PageOrientation::Portrait,
                         [](PrintSurface& s) { PrintLaneSheetDrivers(s, false); });
         },
         kWideDrivers + kWideLaneNames},
        {"Track Sequence Display of teams",
         [&] {
             planWide();
             RunPrintJob(QStringLiteral("Lane Sequence"), PageOrientation::Portrait,
                         [](PrintSurface& s) { PrintLaneSheetDrivers(s, true); });
         },
         kWideCars + kWideLaneNames},
        {"Driver Sequence Display of the widest class",
         [&] {
             planWide();
             // Has to follow planWide, which sets the class to kWideClass and would undo this one.
             SequenceClass = QStringLiteral("Mwmwmwmwmw");
             RunPrintJob(QStringLiteral("Driver Sequence"), PageOrientation::Portrait,
                         [](PrintSurface& s) { PrintDriverSheet(s); });
         },
         {QStringLiteral("Mwmwmwmwmw")}},
        {"Driver Sequence Display",
         [&] {
             planWide();
             RunPrintJob(QStringLiteral("Driver Sequence"), PageOrientation::Portrait,
                         [](PrintSurface& s) { PrintDriverSheet(s); });
         },
         kWideDrivers},
        {"Driver Statistics",
         [] {
             DriverFilter = kWideDrivers[0];
             CurrentClassName = kWideClass;
             BestTimeCar = kWideCars[0];
             BestTime = 4.5;  // the fastest lap's car comes with its time
             DriverStatsFigures f;
             f.FastestLaneName = kWideLaneNames[3];
             f.BestSpeedCaption = QStringLiteral("Best Speed (MPH)");
             PrintStatistics(f, nullptr);
         },
         {kWideDrivers[0], QStringLiteral("Team Mwmwm"), kWideLaneNames[3]}},
    };
    for (const Printout& printout : printouts) {
        for (const PrintPaper& paper : kPrintPapers) {
            SCOPED_TRACE(testing::Message() << printout.name << " on " << paper.name);
            // Replaces the 40-character lane names that the first test may have left in the shared
            // settings.
            UseWideLaneNames();
            PrintRecorder printer;
            printer.portraitPage = paper.portrait;
            printout.print();
            ASSERT_EQ(printer.jobs.size(), 1u);
            const RecordedPrintJob& job = printer.Last();
            const QStringList faults = NameFaults(job, printout.marks, printout.marks);
            EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults, the first:\n"
                                          << faults.mid(0, 8).join(u'\n').toStdString();
        }
    }
}
