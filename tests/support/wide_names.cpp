/*
 * Fills the shared state and a generated results file with long names, then opens windows and
 * checks printouts against them. UseWideNamesResults writes the file and sets the filter globals;
 * the openers from WindowsShowingNames run their sorts against that state when called, so it has
 * to be in place first. WidestNamesOnScreen and WidestNamesOnPaper share one ranking helper and
 * differ in the faces they measure with. NameFaults turns a recorded print job into lines of
 * findings, and StillOpen matches a finding against patterns.
 */
#include "support/wide_names.h"

#include "core/names_numbers.h"
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "displays/laps_display.h"
#include "displays/league_displays.h"
#include "displays/position_display.h"
#include "displays/results_summary.h"
#include "displays/stats_display.h"
#include "displays/time_display.h"
#include "displays/total_time_display.h"
#include "platform/fonts.h"
#include "sorts/sort_runs.h"
#include "support/recording_print_surface.h"
#include "support/results_generator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>

// The first entry is also the driver filter that UseWideNamesResults sets, so changing the order
// changes which driver the filtered sorts pick.
const QStringList kWideDrivers = {"Mwangi-Wum", "Mortimerwm", "Maximilian", "Wilhelmina",
                                  "Montgomery", "Wolfhamwmw", "Mwenda-Mwm", "Wembleywmw"};
const QStringList kWideCars = {"Team MWMWM", "Lotuswm79v", "Mclarenm8x", "Mercedesmw"};
// The same text that UseWideNamesResults replaces in the generated file when it is given another
// class, so keep the two in step.
const QString kWideClass = QStringLiteral("Touring");
const QStringList kWidestNames = {"Mwangi-Wum", "Mmmmm-Wwww", "Mwm_Mwm_mw", "Wwwwwwwwww", "Mwmwmwmwmw", "Hammerwood"};

const QStringList kWideLaneNames = {"YELLOW", "ORANGE", "PURPLE", "MAGENTA", "WHITE", "GREEN", "BLACK", "BROWN"};

void UseWideLaneNames()
{
    for (int i = 0; i < 8; ++i)
        LaneNames[size_t(i)] = kWideLaneNames[i];
    // Slot 8 lies past the eight lanes; clearing it keeps a name set earlier from lingering there.
    LaneNames[8].clear();
}

namespace {

// Of the names an operator may type in capitals, "WWWWWWWWWW" and "MMMMMMMMMM", as
// the name rule stores them ("Wwwwwwwwww", "Mmmmmmmmmm"): the widest by each measure,
// each once, then the other; widest first by the first measure.
QStringList WidestProperNames(const std::vector<std::function<double(const QString&)>>& widths)
{
    // The candidates pass through ProperName so that what is measured is the stored form, not the
    // capitals as typed.
    QStringList candidates;
    for (QString typed : {QString(10, QLatin1Char('W')), QString(10, QLatin1Char('M'))})
        candidates << ProperName(typed);
    QStringList names;
    for (const auto& width : widths) {
        // On equal widths max_element returns the first candidate, so a tie goes to the name typed
        // in W's.
        const QString widest = *std::max_element(candidates.cbegin(), candidates.cend(),
                                                 [&width](const QString& a, const QString& b) { return width(a) < width(b); });
        if (!names.contains(widest))
            names << widest;
    }
    for (const QString& name : candidates)
        if (!names.contains(name))
            names << name;
    // With widths of 90 for the W name and 100 for the M name by the first measure, the result is
    // M, then W, even if a later measure ranks them the other way. Equal widths keep the order in
    // which the names were added.
    std::stable_sort(names.begin(), names.end(), [&widths](const QString& a, const QString& b) {
        return widths.front()(a) > widths.front()(b);
    });
    return names;
}

}  // namespace

QStringList WidestNamesOnScreen()
{
    // The order of the faces matters: the first one, "Times New Roman" plain, decides the order of
    // the returned names. Measuring fonts needs a running QApplication.
    std::vector<std::function<double(const QString&)>> widths;
    std::vector<QFont> faces;
    for (const char* family : {"Times New Roman", "MS Sans Serif", "Arial"})
        for (bool bold : {false, true})
            faces.push_back(PointFont(QString::fromLatin1(family), 12, bold));
    for (bool bold : {false, true}) {
        QFont f = QApplication::font();
        f.setBold(bold);
        faces.push_back(f);
    }
    for (const QFont& face : faces)
        widths.push_back([face](const QString& text) { return QFontMetricsF(face).horizontalAdvance(text); });
    return WidestProperNames(widths);
}

QStringList WidestNamesOnPaper()
{
    std::vector<std::function<double(const QString&)>> widths;
    for (const char* family : {"Times New Roman", "Arial"})
        for (int style = 0; style < 4; ++style) {
            // The font is local to one pass of the loop, so the measure below captures it by
            // value; a reference would dangle by the time WidestProperNames calls it.
            PrintFont f;
            f.name = QString::fromLatin1(family);
            f.points = 11;
            // The two low bits of style give the four combinations: 0 plain, 1 bold, 2 italic, 3
            // both.
            f.bold = style & 1;
            f.italic = style & 2;
            widths.push_back([f](const QString& text) { return double(RecordedTextWidth(f, text)); });
        }
    return WidestProperNames(widths);
}

void UseWideNamesResults(const QString& programFolder)
{
    // An empty class name leaves the generated class as it is, and the lanes take their default of
    // eight.
    UseWideNamesResults(programFolder, kWideDrivers, kWideCars, QString());
}

void UseWideNamesResults(const QString& programFolder, const QStringList& drivers,
                         const QStringList& cars, const QString& className, int lanes)
{
    ResultsGeneratorOptions options;
    options.sessions = 385;
    options.drivers = drivers;
    options.cars = cars;
    options.namedLanes = lanes;
    QByteArray results = GenerateResultsFile(options);
    // Replaces every occurrence in the file's bytes, whatever field it stands in. A longer name
    // such as "Touringwmw" adds three bytes each time and is not scanned again, although it
    // contains the text searched for.
    if (!className.isEmpty())
        results.replace("Touring", className.toLatin1());
    const QString path = QDir(programFolder).filePath(QStringLiteral("results.txt"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(results);
    // Closing flushes the buffered bytes, so a sort that opens the file by its path reads all of
    // it.
    file.close();
    ActiveResultsPath = path;
    UseWideLaneNames();
    TrackLength = 303;
    AllTrackLengths = kTrue;
    IncludeRaces = kTrue;
    IncludeTimedPractice = kTrue;
    IncludeFreePractice = kTrue;
    HandicapSelection = 0;
    HeatSelect = 0;
    LaneFilter = 0;
    HeatNumber = 0;
    LastHeatsFilter = 0;
    SelectedSequenceNumber = 0;
    SelectExcludeCount = 0;
    StartDateFilterSet = kFalse;
    EndDateFilterSet = kFalse;
    RangeStartDate = QStringLiteral("01/01/2020");
    RangeEndDate = QStringLiteral("31/12/2026");
    ClassFilterSet = kFalse;
    CarFilterSet = kFalse;
    // These three come from the constants here, not from the arguments. A caller that passes its
    // own drivers, cars or class must set them again afterwards, as UseWidestNames does.
    DriverFilter = kWideDrivers[0];
    CarFilter = kWideCars[0];
    CurrentClassName = kWideClass;
    ViewCount = 30;
    RaceLengthFilter = 0;
    TimeSortKind = 0;
    TimeSortMode = 0;
    PositionSortOrder = 0;
    PlacesSelected.fill(kTrue);
    SequencesOnly = kFalse;
}

namespace {

// The window opened after its sort's run; the run's filter leaves out the driver
// where the sort lists every driver.
template <typename W>
WindowOpener AfterSort(SortOutcome (*run)(), bool everyDriver = true)
{
    // The sort runs each time the opener is called, not when the table is built, so it works on
    // the filters and results file of that moment.
    return [run, everyDriver] {
        const QString driver = DriverFilter;
        if (everyDriver)
            DriverFilter.clear();
        run();
        // Put back before the window is built, so its constructor and later openers see the driver
        // filter as the test set it.
        DriverFilter = driver;
        return std::make_unique<W>();
    };
}

// AfterSort takes a pointer to a function without parameters, so sorts that need arguments are
// wrapped with them fixed.
SortOutcome LapSort() { return RunLapSort(false); }
SortOutcome TotalTimeSort() { return RunTotalTimeSort(false, false, QString()); }

}  // namespace

const std::vector<std::pair<const char*, WindowOpener>>& WindowsShowingNames()
{
    // EveryWindowWithNames looks these openers up by title, so each title must match its entry in
    // EveryWindow() exactly; otherwise the plain opener is used there.
    static const std::vector<std::pair<const char*, WindowOpener>> windows = {
        {"Display Time", AfterSort<disp_time>(RunTimeSort)},
        {"Race Position Display", AfterSort<R_sort>(RunPositionSort)},
        {"Display League Points", AfterSort<disp_points>(RunLeagueSort)},
        {"Driver's League Points", AfterSort<disp_league>(RunClassLeagueSort, false)},
        {"Constructors Points Display", AfterSort<disp_cars>(RunConstructorsSort)},
        {"Display Driver Laps", AfterSort<disp_laps>(LapSort)},
        {"Drivers Statistics display", AfterSort<disp_Stats>(RunDriverStatistics, false)},
        {"Total Race Time display", AfterSort<Total_st>(TotalTimeSort)},
        {"Results Summary", Plain<Summary>()},
    };
    return windows;
}

bool StillOpen(const QStringList& open, const QString& where, const QString& finding)
{
    // A pattern may match anywhere in the joined text unless it is anchored, and characters
    // special to regular expressions need escaping. An empty pattern would match every finding.
    for (const QString& pattern : open)
        if (QRegularExpression(pattern).match(where + QStringLiteral(": ") + finding).hasMatch())
            return true;
    return false;
}

QStringList NameFaults(const RecordedPrintJob& job, const QStringList& names, const QStringList& whole)
{
    QStringList faults;
    QSet<QString> printed;
    for (const PrintCall& c : job.Calls(PrintCallKind::Text)) {
        const QString text = c.text.trimmed();
        // Collected for the check of whole names below, which wants a printed text equal to the
        // name; a name inside a longer text does not count.
        printed << text;
        // A text "Mwangi-W" is reported as a cut "Mwangi-Wum". The comparison is by prefix alone,
        // so a short text can be reported once for each name that begins with it.
        for (const QString& name : names)
            if (!text.isEmpty() && text != name && name.startsWith(text))
                faults << QStringLiteral("\"%1\" cut to \"%2\" at %3, %4 on page %5")
                              .arg(name, text).arg(c.x).arg(c.y).arg(c.page);
    }
    for (const QString& name : whole)
        if (!printed.contains(name))
            faults << QStringLiteral("\"%1\" not printed whole").arg(name);
    for (const PrintCall& c : job.TextsOffThePage())
        faults << QStringLiteral("off the page: \"%1\" at %2").arg(c.text).arg(c.x);
    for (const PrintCall& c : job.TextsOverRules())
        faults << QStringLiteral("over a rule: \"%1\" at %2").arg(c.text).arg(c.x);
    for (const PrintCall& c : job.TextsOverTexts())
        faults << QStringLiteral("over another text: \"%1\" at %2").arg(c.text).arg(c.x);
    // An empty list means that none of the checks found anything.
    return faults;
}
