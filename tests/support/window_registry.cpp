#include "support/window_registry.h"

#include "app/anipic.h"
#include "app/main_window.h"
#include "core/lists.h"
#include "core/open_results_file.h"
#include "core/result_rows.h"
#include "core/setup_shared.h"
#include "core/shared.h"
#include "manual_sequences/manualseq.h"
#include "manual_sequences/sequence_views.h"
#include "platform/grid.h"
#include "race/race.h"
#include "sequences/seqenhanced.h"
#include "sequences/sequence_model.h"
#include "setup/handcap.h"
#include "support/results_generator.h"
#include "support/sequence_plan.h"
#include "support/wide_names.h"
#include "viewer/disp_view.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include <algorithm>
#include <map>
#include <string>

const QStringList kWidestDrivers = {"Mwangi-Wum", "Mmmmm-Wwww", "Mwm_Mwm_mw", "Wwwwwwwwww",
                                    "Mwmwmwmwmw", "Maximilian", "Wilhelmina", "Mortimerwm"};
const QStringList kWidestCars = {"Wwwwwwwwww", "Team Mwmwm", "Mwmwmwmwmw", "Mmmmm-Wwww"};
const QString kWidestClass = QStringLiteral("Touringwmw");
const QStringList kWidestLaneNames = {"Wwwwwwwwww", "Mmmmmmmmmm", "Wmwmwmwmwm", "Mwmwmwmwmw",
                                      "Wwwwwmmmmm", "Mmmmmwwwww", "Wmmmmmmmmw", "Mwwwwwwwwm"};

namespace {

constexpr int kHeats = 6;
constexpr int kMarshals = 4;
// The lanes found, as UseWidestNames was last given them.
int lanesFound = 8;

// The measured widest first, then the list; n names, or every one with n 0.
QStringList MeasuredFirst(const QStringList& list, int n = 0)
{
    QStringList names = WidestNamesOnScreen();
    for (const QString& name : list)
        if (!names.contains(name))
            names << name;
    return n > 0 ? names.mid(0, n) : names;
}

QString Driver(int k)
{
    return WidestDrivers()[k % WidestDrivers().size()];
}

QString Car(int k)
{
    return WidestCars()[k % WidestCars().size()];
}

// The sequence model's entrants for the lanes and the marshals, with the widest names.
void WidestEntrants()
{
    for (int k = 0; k < lanesFound + kMarshals; ++k) {
        SequenceDriverNames[size_t(k)] = Driver(k);
        SequenceCarNames[size_t(k)] = Car(k);
    }
}

// The automatic editor with the entrants in its grid, a name on every lane and every
// marshal place, and the class typed.
std::unique_ptr<QWidget> AutoEditorWithNames()
{
    auto w = std::make_unique<Seqenhanced>();
    WidestEntrants();
    w->ShowEntrantList();
    w->FillSlotLists();
    SequenceIsManual = kFalse;
    SequenceLanes = int16_t(lanesFound);
    for (int k = 0; k < lanesFound; ++k)
        LaneStartSlots[size_t(k)] = int16_t(k + 1);
    for (int m = 0; m < 44; ++m)
        MarshalStartSlots[size_t(m)] = int16_t(m % (lanesFound + kMarshals) + 1);
    w->ShowSlots();
    SequenceClass = kWidestClass;
    w->ShowSequenceHeader();
    return w;
}

// The manual editor with the entrants in its entry table and a grid of heats on the
// lanes filled with them.
std::unique_ptr<QWidget> ManualEditorWithNames()
{
    auto w = std::make_unique<Manualseq>();
    WidestEntrants();
    w->ShowEntryTable();
    w->Trackbox->setEditText(QString::number(lanesFound));
    w->Marshbox->setEditText(QStringLiteral("0"));
    w->heatbox->setEditText(QString::number(kHeats));
    w->Setgrid->click();
    for (int h = 1; h <= kHeats; ++h)
        for (int r = 1; r <= lanesFound; ++r)
            w->mangrid->SetTextMatrix(r, h, Driver(r + h));
    return w;
}

// The driver handicap editor with the names its opener hands it.
std::unique_ptr<QWidget> HandicapEditorWithNames()
{
    for (int k = 0; k < 8; ++k)
        HandicapNames[size_t(k)] = Driver(k);
    HandicapListCount = 8;
    return std::make_unique<Handcap>();
}

// The race window on the lanes found with a driver and car on each, at the first heat
// of the sequence with its marshals listed.
std::unique_ptr<QWidget> RaceWithNames()
{
    HeatNumber = 1;
    LanesInUse = int16_t(lanesFound);
    DisplayMarshals = kTrue;
    MarshalPositionsUsed = kMarshals;
    auto race = RaceWithEditButton(true, false, lanesFound);
    static_cast<Race*>(race.get())->ShowHeatSetup();
    return race;
}

// The records viewer on the results file's first record, opened as the sort window
// opens it; the file is closed again once the window has read the record.
std::unique_ptr<QWidget> RecordsViewerWithNames()
{
    RecordPosition = 1;
    OpenResultsFile(ActiveResultsPath);
    auto viewer = std::make_unique<disp_view>();
    CloseResultsFile();
    return viewer;
}

// The main menu as it first shows (without its start-up steps, which read the
// program folder's settings and may show the picture show).
std::unique_ptr<QWidget> MainMenu()
{
    return std::make_unique<Main>(AppFolder);
}

}  // namespace

const QStringList& WidestDrivers()
{
    static const QStringList drivers = MeasuredFirst(kWidestDrivers);
    return drivers;
}

const QStringList& WidestCars()
{
    static const QStringList cars = MeasuredFirst(kWidestCars);
    return cars;
}

const QStringList& WidestLaneNames()
{
    static const QStringList lanes = MeasuredFirst(kWidestLaneNames, 8);
    return lanes;
}

QStringList WidestNames()
{
    QStringList names = WidestDrivers() + WidestCars();
    names << kWidestClass;
    names += WidestLaneNames();
    names.removeDuplicates();
    return names;
}

void UseWidestNames(const QString& programFolder, int lanes)
{
    lanesFound = std::clamp(lanes, 1, 8);
    // The sessions in the class the operator typed in full, on the lanes found.
    UseWideNamesResults(programFolder, WidestDrivers(), WidestCars(), kWidestClass, lanesFound);
    DriverFilter = WidestDrivers()[0];
    CarFilter = WidestCars()[0];
    CurrentClassName = kWidestClass;
    for (int slot = 0; slot < kClassListSlots; ++slot)
        ClassNames[size_t(slot)] = slot % 3 == 0 ? kWidestClass : slot % 3 == 1 ? QStringLiteral("Wwwwwwwwww")
                                                                                : QStringLiteral("Mwmwmwmwmw");
    for (int k = 0; k < 8; ++k)
        LaneNames[size_t(k)] = WidestLaneNames()[k];
    LanesFound = int16_t(lanesFound);
    for (int k = 0; k < 8; ++k) {
        RowDrivers[size_t(k)] = Driver(k);
        RowCars[size_t(k)] = Car(k);
    }
    PlanRotatingHeats(lanesFound, lanesFound + kMarshals, kHeats, 1);
    WidestEntrants();
    SequenceClass = kWidestClass;
    SequenceLanes = int16_t(lanesFound);
}

const std::vector<std::pair<const char*, WindowOpener>>& EveryWindowWithNames()
{
    static const std::vector<std::pair<const char*, WindowOpener>> windows = [] {
        std::map<std::string, WindowOpener> withNames = {
            {"Automatic Sequence Editor", AutoEditorWithNames},
            {"Manual Sequence Editor", ManualEditorWithNames},
            {"Driver's Handicap Editor", HandicapEditorWithNames},
            {"Online Control", RaceWithNames},
            {"Display Records", RecordsViewerWithNames},
        };
        for (const auto& [title, open] : WindowsShowingNames())
            withNames.emplace(title, open);
        std::vector<std::pair<const char*, WindowOpener>> all;
        for (const auto& [title, open] : EveryWindow()) {
            const auto named = withNames.find(title);
            all.emplace_back(title, named == withNames.end() ? open : named->second);
        }
        // Windows EveryWindow() leaves to their own tests, and those opened only from
        // inside other windows.
        all.emplace_back("Main Menu", MainMenu);
        all.emplace_back("Picture Show", Plain<anipic>());
        all.emplace_back("Display Lane Sequence", Plain<disp2_seq>());
        all.emplace_back("Display Driver Sequence", Plain<disp3_seq>());
        return all;
    }();
    return windows;
}
