// Every printout the program's print buttons and print menus offer, filled with names
// of 10 characters in the widest letters on 8 lanes, on the papers a club's printer
// has: every driver, car, team, class and lane name prints whole, or, where its column
// cannot grow on that paper, shortened with "…", and never shortened where its line
// has room for it whole; nothing runs into a neighbour, over a rule or off the page.
//
// The registry below is complete by construction: a scan of the program's sources
// finds every function that starts a print job (directly or through a shared printing
// function) in answer to the operator, and each must be reached by an entry of the
// registry, so a printout added later fails here until it is checked.
#include "core/race_shared.h"
#include "core/ranking.h"
#include "core/result_rows.h"
#include "core/setup_shared.h"
#include "core/shared.h"
#include "displays/certificate.h"
#include "displays/display_rows.h"
#include "displays/laps_display.h"
#include "displays/league_displays.h"
#include "displays/list_printout.h"
#include "displays/position_display.h"
#include "displays/results_summary.h"
#include "displays/stats_display.h"
#include "displays/time_display.h"
#include "displays/total_time_display.h"
#include "manual_sequences/sequence_sheets.h"
#include "platform/print_surface.h"
#include "race/session/session_print.h"
#include "sequences/sequence_model.h"
#include "setup/lane_handicaps.h"
#include "sorts/online_standings.h"
#include "support/printout_fixtures.h"
#include "support/printout_test.h"
#include "support/recording_print_surface.h"
#include "support/sequence_plan.h"
#include "support/viewed_records.h"
#include "support/wide_names.h"
#include "viewer/laps/lap_history.h"
#include "viewer/view_display.h"
#include "viewer/view_printout.h"
#include "viewer/view_record.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Ten characters each, as wide as the name rule lets them be: among them the widest
// names the rule stores, measured in the printouts' faces (WidestNamesOnPaper), from
// the fifth driver on, so the Complete Record's lane 1, the winner's column in bold,
// holds the widest and four lanes hold them all.
const QStringList& Drivers()
{
    static const QStringList drivers = [] {
        QStringList list = {"Mwangi-Wum", "Mmmmm-Wwww", "Mwm_Mwm_mw", "Mwmwmwmwmw"};
        list += WidestNamesOnPaper();
        for (const char* more : {"Wwwwwwwwww", "Mortimerwm", "Wilhelmina", "Montgomery"})
            if (list.size() < 8 && !list.contains(QLatin1String(more)))
                list << QLatin1String(more);
        return list;
    }();
    return drivers;
}
const QStringList& Cars()
{
    static const QStringList cars = QStringList{QStringLiteral("Team Mwmwm")} + WidestNamesOnPaper()
                                    + QStringList{QStringLiteral("Mwmwmwmwmw"), QStringLiteral("Mmmmm-Wwww")};
    return cars;
}
const QString kClass = QStringLiteral("Touringwmw");
// The lanes found: eight, or four (EveryPrintoutPrintsEveryWideNameWhole runs both).
int lanesFound = 8;

// The lanes' names, ten characters each too, none wider than the widest driver's.
const QStringList& TestLaneNames()
{
    static const QStringList lanes = {"Yellowwmwm", "Orangewmwm", "Purplewmwm", "Magentawmw",
                                      "Whitewmwmw", "Greenwmwmw", "Blackwmwmw", "Brownwmwmw"};
    return lanes;
}

void UseLaneNames()
{
    for (int i = 0; i < 8; ++i)
        LaneNames[size_t(i)] = TestLaneNames()[i];
    LaneNames[8].clear();
    LanesFound = int16_t(lanesFound);
}

QString Driver(int i) { return Drivers()[i % Drivers().size()]; }
QString Car(int i) { return Cars()[i % Cars().size()]; }

// The first lanes' names, as many as the lanes found.
QStringList LanesNames()
{
    return TestLaneNames().mid(0, lanesFound);
}

// The names a Complete Record prints on the lanes found: drivers, cars and lanes as
// WideName gives them, the class too.
QStringList RecordNames()
{
    QStringList names;
    for (int lane = 1; lane <= lanesFound; ++lane)
        names << Driver(lane + 3) << Car(lane + 1) << TestLaneNames()[lane - 1];
    names << kClass;
    names.removeDuplicates();
    return names;
}

// The drivers of the lanes found, as WideName gives them.
QStringList LaneDrivers()
{
    QStringList names;
    for (int lane = 1; lane <= lanesFound; ++lane)
        names << Driver(lane + 3);
    return names;
}

QStringList AllNames()
{
    QStringList names = Drivers() + Cars() + TestLaneNames();
    names << kClass;
    names.removeDuplicates();
    return names;
}

// ---- What each printout is filled with ----

void PlanSequence(int entrants, int heats)
{
    ResetSequenceModel();
    PlanRotatingHeats(lanesFound, entrants, heats, 1);
    for (int e = 0; e < entrants; ++e) {
        SequenceDriverNames[size_t(e)] = Driver(e);
        SequenceCarNames[size_t(e)] = Car(e);
    }
    SequenceClass = kClass;
}

// The wide names: the winner's column (lane 1), in bold, holds the widest.
QString WideName(const QString& kind, int lane)
{
    if (kind == u"D")
        return Driver(lane + 3);
    if (kind == u"C")
        return Car(lane + 1);
    if (kind == u"Lane" || kind == u"Colour")
        return TestLaneNames()[lane - 1];
    if (kind == u"Class")
        return kClass;
    if (kind == u"G")
        return QStringLiteral("1 Lap");
    return QStringLiteral("Race");
}

void PrintViewedRecord()
{
    ViewRecord r = ViewedRaceOfEightLanes();
    r.RecordLaneCount = int16_t(lanesFound);
    r.RecordClassName = kClass;
    for (size_t i = 0; i < size_t(lanesFound); ++i) {
        // The winner's column (lane 1), in bold, holds the widest names.
        r.RowDrivers[i] = Driver(int(i) + 4);
        r.RowCars[i] = Car(int(i) + 2);
    }
    const ViewDisplay shown;
    RunPrintJob(QStringLiteral("Complete Record"), PageOrientation::Landscape,
                [&](PrintSurface& s) { PrintViewRecord(s, r, shown); });
}

void PrintCertificateOf(const QString& who)
{
    QString name = who;
    QString achievement = QStringLiteral("is the race winner");
    QString cls = kClass;
    PrintCertificate(name, achievement, cls, QStringLiteral("17/12/2023 10:30"), nullptr);
}

// The shared result rows of a sort, n of them, the first at 1 or 0.
void FillRows(int n, bool fromOne)
{
    ClearResultRows();
    const size_t places = size_t(std::max(n + 2, int(kRowSlots)));
    for (std::vector<QString>* v : {&RowDates, static_cast<std::vector<QString>*>(&RowDrivers), &RowSessionTypes,
                                    static_cast<std::vector<QString>*>(&RowCars), &RowLaneNames, &RowClasses,
                                    &ClassRecordTimes, &RowPlaceWords, &RowTimeTexts})
        v->assign(places, QString());
    for (std::vector<double>* v : {&RowTimeValues, &RowLaps, &RowTotalTimes, &PositionAverageTimes})
        v->assign(places, 0);
    RowPoints.assign(places, 0);
    RowCount = n;
    ClassRowCount = n;
    TeamRowCount = n;
    for (int i = 0; i < n; ++i) {
        const size_t k = size_t(i + (fromOne ? 1 : 0));
        RowDates[k] = QStringLiteral("17/12/2023 10:30");
        RowDrivers[k] = Driver(i);
        RowCars[k] = Car(i);
        RowClasses[k] = kClass;
        RowLaneNames[k] = TestLaneNames()[i % lanesFound];
        RowSessionTypes[k] = QStringLiteral("Race");
        RowTimeValues[k] = 4.101;
        ClassRecordTimes[k] = QStringLiteral("4.101");
        RowLaps[k] = 123.45;
        RowTotalTimes[k] = 1234.5;
        RowPoints[k] = 123;
    }
}

void PrintList(const std::function<ListPrintout()>& layout) { PrintListJob(layout(), nullptr); }

std::vector<std::vector<QString>> PositionRows()
{
    std::vector<std::vector<QString>> grid;
    for (int i = 0; i < 16; ++i)
        grid.push_back({"17/12/2023 10:30", Driver(i), Car(i), "Second", "4.101", "123.45", "1234.500"});
    ViewCount = 17;
    return grid;
}

// ---- The registry ----

struct RegisteredPrintout {
    const char* name;
    // The functions that start this printout for the operator, as the sources name
    // them ("disp_time::Print_all_Click").
    QStringList startedBy;
    std::function<void()> print;
    // The names that must be printed (whole, or shortened with "…" where allowed).
    QStringList printed;
    // Papers narrower than this (printable twips across the printout's widest page)
    // may shorten names with "…": their columns cannot hold every name whole.
    int wholeFrom = 0;
    // Names this printout cuts by its own rule, not for want of room.
    QStringList cutByRule = {};
};

// The registry for the lanes found.
std::vector<RegisteredPrintout> Registry()
{
    const QStringList eight = Drivers();
    return {
        {"race window Complete Record", {"Race::Print_All_Click"},
         [] {
             const SessionPrintData d = EightLaneSession(WideName, lanesFound);
             RunPrintJob(QStringLiteral("Complete Record"), PageOrientation::Portrait,
                         [&](PrintSurface& s) { PrintSessionRecord(s, d); });
         },
         RecordNames(), 16120},
        {"First Driver Certificate",
         {"Race::OpenCertificate", "disp_time::Print_driver_Click", "disp_laps::Print_first_Click",
          "LeagueDisplay::PrintLeaderCertificate", "R_sort::PrintCertificateOf", "Total_st::Print_drv_Click",
          "disp_view::Print_league_Click"},
         [] { PrintCertificateOf(Drivers()[1]); },
         {Drivers()[1], QStringLiteral("Race Class = ") + kClass}},
        {"First Team Certificate", {"disp_time::Print_team_Click", "Total_st::Print_team_Click"},
         [] { PrintCertificateOf(Cars()[0]); },
         {Cars()[0]}},
        {"Time Sort (Display Time, All Results)", {"disp_time::Print_all_Click"},
         [] { PrintList([] { FillRows(16, true); return TimePrintout(); }); },
         eight + Cars() + LanesNames()},
        {"League Table (Display League Points)", {"disp_points::Print_all_Click"},
         [] { PrintList([] { FillRows(16, false); return PointsPrintout(); }); }, eight},
        {"Drivers League", {"disp_league::Print_league_Click"},
         [] { PrintList([] { FillRows(16, false); return ClassesPrintout(); }); }, {kClass}},
        {"Constructors", {"disp_cars::Print_all_Click"},
         [] { PrintList([] { FillRows(16, false); return TeamsPrintout(); }); }, Cars()},
        {"Position Table (Race Position Display)", {"R_sort::Print_all_Click"},
         [] { PrintList([] { FillRows(16, false); return PositionsPrintout(PositionRows()); }); }, eight + Cars()},
        {"Total Race Time", {"Total_st::Print_all_Click"},
         [] { PrintList([] { FillRows(16, false); return TotalsPrintout(); }); }, eight},
        {"Lap Count Table (Display Driver Laps)", {"disp_laps::Print_all_Click"},
         [] { PrintList([] { FillRows(16, false); return LapsPrintout(); }); }, eight},
        {"Summary View (Results Summary)", {"Summary::Print_league_Click"},
         [] {
             PrintList([] {
                 FillRows(16, true);
                 SummaryList list;
                 list.SummaryRowCount = 16;
                 list.SummarySeqNumbers.assign(17, QStringLiteral("1"));
                 list.SummaryHeatTexts.assign(17, QStringLiteral("4"));
                 list.SummaryRaceLengths.assign(17, QStringLiteral("20 Laps"));
                 return SummaryPrintout(list);
             });
         },
         {kClass}},
        {"Driver Statistics", {"disp_Stats::Print_league_Click"},
         [] {
             DriverFilter = Drivers()[1];
             CurrentClassName = kClass;
             BestTimeCar = Cars()[0];
             BestTime = 4.5;  // the fastest lap's car comes with its time
             DriverStatsFigures f;
             f.FastestLaneName = TestLaneNames()[3];
             f.BestSpeedCaption = QStringLiteral("Best Speed (MPH)");
             PrintStatistics(f, nullptr);
         },
         {Drivers()[1], Cars()[0], TestLaneNames()[3], kClass}},
        {"Track Sequence Display, every position", {"disp2_seq::printcom_Click"},
         [] {
             PlanSequence(10, 10);
             RunPrintJob(QStringLiteral("Lane Sequence"), PageOrientation::Portrait,
                         [](PrintSurface& s) { PrintLaneSheetAll(s, false); });
         },
         eight + LanesNames() + QStringList{kClass}},
        {"Track Sequence Display of teams, every position", {"disp2_seq::printcom_Click"},
         [] {
             PlanSequence(10, 10);
             RunPrintJob(QStringLiteral("Lane Sequence"), PageOrientation::Portrait,
                         [](PrintSurface& s) { PrintLaneSheetAll(s, true); });
         },
         Cars() + LanesNames()},
        {"Track Sequence Display, lanes only", {"disp2_seq::printdrv_Click"},
         [] {
             PlanSequence(10, 10);
             RunPrintJob(QStringLiteral("Lane Sequence"), PageOrientation::Portrait,
                         [](PrintSurface& s) { PrintLaneSheetDrivers(s, false); });
         },
         eight + LanesNames()},
        {"Track Sequence Display of teams, lanes only", {"disp2_seq::printdrv_Click"},
         [] {
             PlanSequence(10, 10);
             RunPrintJob(QStringLiteral("Lane Sequence"), PageOrientation::Portrait,
                         [](PrintSurface& s) { PrintLaneSheetDrivers(s, true); });
         },
         Cars() + LanesNames()},
        {"Attendance List", {"disp2_seq::prnt_att_Click"},
         [] {
             PlanSequence(40, 1);
             RunPrintJob(QStringLiteral("Attendance List"), PageOrientation::Portrait,
                         [](PrintSurface& s) { PrintAttendanceList(s); });
         },
         eight},
        {"Driver Sequence Display (the driver sheet)", {"disp3_seq::printcom_Click"},
         [] {
             PlanSequence(10, 10);
             RunPrintJob(QStringLiteral("Driver Sequence"), PageOrientation::Portrait,
                         [](PrintSurface& s) { PrintDriverSheet(s); });
         },
         eight + LanesNames() + QStringList{kClass}},
        {"Lane Handicap Times", {"Track_Handicap::printbox_Click"},
         [] {
             for (size_t i = 0; i < 8; ++i)
                 LaneHandicaps[i] = 12;
             PrintLaneHandicaps();
         },
         TestLaneNames()},
        {"Handicap Times", {"Handcap::printbox_Click"},
         [] {
             for (size_t i = 0; i < 110; ++i) {
                 HandicapNames[i] = Driver(int(i));
                 HandicapValues[i] = 12;
             }
             PrintHandicapList();
         },
         eight},
        {"Online Race Sort", {"Sort::Printcom_Click"},
         [] {
             CurrentClassName = kClass;
             PositionsPerHeat = 16;
             for (size_t j = 0; j < 16; ++j) {
                 RankNames[j] = Driver(int(j));
                 RankKeys[j] = 123;
                 RankSecondaryKeys[j] = 1234.567;
                 RankPoints[j] = 99;
             }
             PrintStandings();
         },
         eight + QStringList{kClass}},
        {"records viewer Complete Record", {"disp_view::Print_league_Click"},
         [] { PrintViewedRecord(); }, RecordNames(), 16120},
        {"Performance Data", {"View_Graph::printbox_Click"},
         [] { PrintEightLanePerformance(WideName, lanesFound); }, LaneDrivers()},
        {"Lap History", {"all_laps::printbox_Click"},
         [] {
             const LapHistory h = EightLaneLapHistory(WideName, 20, lanesFound);
             RunPrintJob(QStringLiteral("Lap History"), PageOrientation::Portrait,
                         [&](PrintSurface& s) { PrintLapHistory(s, h); });
         },
         {kClass}, 0,
         // Its rule cuts the lanes' and drivers' names to what 8 lanes allow.
         Drivers() + TestLaneNames()},
    };
}

// Starters that are no printout of their own, each with its reason.
const std::map<QString, const char*> kNotPrintouts = {};

// ---- The scan of the sources ----

// Every function of the program's sources that calls one of `callees`: "file function"
// pairs keyed by the function's name as written at its definition.
std::map<QString, QString> CallersOf(const QStringList& callees, const std::map<QString, QStringList>& sources)
{
    static const QRegularExpression kDefinition(QStringLiteral("^(?=[A-Za-z_])(?:[^;(]*?\\s)?([A-Za-z_][\\w:~]*)\\s*\\("));
    std::map<QString, QString> found;
    for (const QString& callee : callees) {
        const QRegularExpression call(QStringLiteral("(?<![\\w:])%1\\s*\\(").arg(callee));
        for (const auto& [path, lines] : sources) {
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const QString& line = lines[i];
                if (!line.contains(call) || line.trimmed().startsWith(u'/') || !line.startsWith(u' '))
                    continue;  // a comment, or the definition itself
                // The function this call lies in: the nearest definition above it.
                for (qsizetype j = i; j >= 0; --j) {
                    const QString& above = lines[j];
                    if (above.trimmed().endsWith(u';'))
                        continue;
                    const auto m = kDefinition.match(above);
                    if (m.hasMatch()) {
                        found[m.captured(1)] = path;
                        break;
                    }
                }
            }
        }
    }
    return found;
}

std::map<QString, QStringList> ProgramSources()
{
    std::map<QString, QStringList> sources;
    const QString root = QStringLiteral(KESTRUN_SOURCE_DIR);
    for (const char* folder : {"app", "core", "displays", "files", "manual_sequences", "race", "results",
                               "sequences", "setup", "sorts", "track", "viewer"}) {
        QDirIterator it(root + u'/' + QLatin1String(folder), {QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                sources[file.fileName().mid(root.size() + 1)] = QString::fromUtf8(file.readAll()).split(u'\n');
        }
    }
    return sources;
}

// The functions that start a print job for the operator: those that call the print
// surface's entry points, followed up through the shared printing functions (free
// functions the program calls from elsewhere) to the windows' handlers.
std::map<QString, QString> PrintStarters()
{
    const std::map<QString, QStringList> sources = ProgramSources();
    std::map<QString, QString> starters;
    QSet<QString> followed = {QStringLiteral("RunPrintJob"), QStringLiteral("OpenPrintJob")};
    QStringList todo(followed.begin(), followed.end());
    while (!todo.isEmpty()) {
        const QString callee = todo.takeLast();
        for (const auto& [function, path] : CallersOf({callee}, sources)) {
            if (followed.contains(function))
                continue;
            if (!function.contains(u':') && !CallersOf({function}, sources).empty()) {
                followed.insert(function);
                todo << function;
            } else {
                starters[function] = path;
            }
        }
    }
    return starters;
}

// The names shortened with "…" although the room of their line had space for them
// whole (their gap to a rule at each side included): from the rule left of them,
// where no other text stands between, to the next text or rule right of them, or the
// page's edge. A printed sheet has no pointer to show the rest.
QStringList ShortenedWithRoom(const RecordedPrintJob& job, const QStringList& names)
{
    QStringList faults;
    for (const PrintCall& c : job.Calls(PrintCallKind::Text)) {
        const QString text = c.text.trimmed();
        if (!text.endsWith(u'…'))
            continue;
        // The widest of the names the text may be the start of.
        QString widest;
        int width = 0;
        for (const QString& name : names) {
            const int w = RecordedTextWidth(c.font, name);
            if (name.startsWith(text.chopped(1)) && w > width) {
                widest = name;
                width = w;
            }
        }
        if (widest.isEmpty())
            continue;
        const auto [left, right] = job.RoomOf(c);
        const int start = left < c.x ? left + kColumnTextGap : c.x;
        if (start + width + kColumnTextGap <= right)
            faults << QStringLiteral("\"%1\" shortened to \"%2\" at %3, %4 on page %5 with room for it whole "
                                     "from %6 to %7")
                          .arg(widest, text)
                          .arg(c.x)
                          .arg(c.y)
                          .arg(c.page)
                          .arg(left)
                          .arg(right);
    }
    return faults;
}

// Faults still open, each by its printout, paper and lanes and the start of the fault.
// A listed fault that is fixed no longer matches anything.
const QStringList kStillOpen = {
};


class PrintoutRegistry : public PrintoutTest {};

}  // namespace

TEST_F(PrintoutRegistry, EveryPrintoutPrintsEveryWideNameWhole)
{
    const int16_t found = LanesFound;
    for (int lanes : {8, 4}) {
    lanesFound = lanes;
    for (const RegisteredPrintout& printout : Registry()) {
        QStringList names = AllNames();
        for (const QString& name : printout.cutByRule)
            names.removeAll(name);
        for (const PrintPaper& paper : kPrintPapers) {
            SCOPED_TRACE(testing::Message() << printout.name << " on " << paper.name << ", " << lanes << " lanes");
            UseLaneNames();
            PrintRecorder printer;
            printer.portraitPage = paper.portrait;
            printout.print();
            ASSERT_EQ(printer.jobs.size(), 1u);
            const RecordedPrintJob& job = printer.Last();
            ASSERT_TRUE(job.ended);
            int across = 0;  // the widest page's printable width
            for (const PrintCall& c : job.calls)
                across = std::max(across, c.pageSize.width());
            const bool mayShorten = across < printout.wholeFrom;
            QStringList whole;
            QSet<QString> shortened;
            for (const PrintCall& c : job.Calls(PrintCallKind::Text)) {
                const QString text = c.text.trimmed();
                if (text.endsWith(u'…'))
                    for (const QString& name : names)
                        if (name.startsWith(text.chopped(1)))
                            shortened << name;
            }
            for (const QString& name : printout.printed)
                if (!mayShorten || !shortened.contains(name))
                    whole << name;
            QStringList faults = NameFaults(job, names, whole);
            if (!mayShorten)
                for (const QString& name : shortened)
                    faults << QStringLiteral("\"%1\" shortened where its column can grow").arg(name);
            faults << ShortenedWithRoom(job, names);
            const QString where = QStringLiteral("%1 on %2, %3 lanes").arg(QLatin1String(printout.name), QLatin1String(paper.name)).arg(lanes);
            faults.removeIf([&where](const QString& fault) { return StillOpen(kStillOpen, where, fault); });
            EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults, the first:\n"
                                          << faults.mid(0, 8).join(u'\n').toStdString();
        }
    }
    }
    lanesFound = 8;
    LanesFound = found;
}

// Every function that starts a print job for the operator is reached by the registry,
// and every function the registry names still starts one.
TEST_F(PrintoutRegistry, ReachesEveryPrintoutOfTheSources)
{
    const std::map<QString, QString> starters = PrintStarters();
    ASSERT_GE(starters.size(), 20u) << "the scan of " << KESTRUN_SOURCE_DIR << " found too few";
    QSet<QString> registered;
    for (const RegisteredPrintout& printout : Registry())
        for (const QString& s : printout.startedBy)
            registered << s;
    for (const auto& [function, path] : starters)
        EXPECT_TRUE(registered.contains(function) || kNotPrintouts.count(function))
            << function.toStdString() << " in " << path.toStdString()
            << " starts a printout that the registry does not check";
    for (const QString& s : registered)
        EXPECT_TRUE(starters.count(s)) << s.toStdString() << " is in the registry but starts no print job";
}

// With KESTRUN_PRINTOUT_PDFS naming a folder, every printout of the registry is printed
// there as a PDF file (A4 or Letter, as the locale has it), to be looked at by eye.
TEST_F(PrintoutRegistry, PrintsEveryPrintoutAsAPdfWhenAsked)
{
    const QString folder = qEnvironmentVariable("KESTRUN_PRINTOUT_PDFS");
    if (folder.isEmpty())
        GTEST_SKIP() << "KESTRUN_PRINTOUT_PDFS names no folder";
    const QString saved = PrintFolder();
    SetPrintFolder(folder);
    for (const RegisteredPrintout& printout : Registry()) {
        UseLaneNames();
        printout.print();
    }
    SetPrintFolder(saved);
    EXPECT_GE(QDir(folder).entryList({QStringLiteral("*.pdf")}).size(), qsizetype(Registry().size()));
}
