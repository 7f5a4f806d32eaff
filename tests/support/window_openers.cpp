/*
 * Builds windows for tests, each through an opener that constructs a new window and hands its
 * ownership to the caller. Most windows need their constructor alone; the online sort and race
 * windows first have shared globals set, because what they show depends on them. EveryWindow
 * collects the openers under their titles, and nothing is constructed until one is called. The
 * race openers leave LanesFound changed, so a window opened later sees their lane count.
 */
#include "support/window_openers.h"

#include "core/race_shared.h"
#include "core/shared.h"
#include "displays/export_window.h"
#include "displays/laps_display.h"
#include "displays/league_displays.h"
#include "displays/position_display.h"
#include "displays/results_summary.h"
#include "displays/stats_display.h"
#include "displays/time_display.h"
#include "displays/total_time_display.h"
#include "manual_sequences/manualseq.h"
#include "race/race.h"
#include "sequences/seqenhanced.h"
#include "sequences/specify.h"
#include "setup/adv_setup.h"
#include "setup/class_set.h"
#include "setup/conversions.h"
#include "setup/fuel_set.h"
#include "setup/handcap.h"
#include "setup/onsetup.h"
#include "setup/perform.h"
#include "setup/pwr_set.h"
#include "setup/screen_control.h"
#include "setup/set_up.h"
#include "setup/track_handicap.h"
#include "sorts/online_standings.h"
#include "sorts/sort_windows.h"
#include "track/change_add.h"
#include "track/diag_window.h"
#include "track/diagnostic_window.h"
#include "track/hw_found.h"
#include "track/hw_notfound.h"
#include "viewer/disp_view.h"
#include "viewer/laps/all_laps.h"
#include "viewer/performance/view_graph.h"

#include <QGroupBox>
#include <QPushButton>
#include <initializer_list>

// The flag is raised only while the constructor runs and is then set to 0, whatever it was before,
// so windows opened later do not start as if a sequence had ended.
std::unique_ptr<QWidget> SortAtSequenceEnd()
{
    SequenceComplete = 1;
    auto w = std::make_unique<Sort>();
    SequenceComplete = 0;
    return w;
}

std::unique_ptr<QWidget> RaceOnFourLanes()
{
    // Unlike the power flag below, this is not put back: LanesFound is still 4 after the window is
    // returned.
    LanesFound = 4;
    // With power control, so the track power frame shows.
    const auto power = PowerControlAvailable;
    // Set before the constructor runs, and restored right after it so that other windows see the
    // earlier value.
    PowerControlAvailable = kTrue;
    auto race = std::make_unique<Race>();
    PowerControlAvailable = power;
    return race;
}

std::unique_ptr<QWidget> RaceWithOptions()
{
    // Leaves out the lane count, so the race is built with the default of eight.
    return RaceWithEditButton(true, false);
}

std::unique_ptr<QWidget> RaceWithEditButton(bool offersOptions, bool sequenceControls, int lanes)
{
    // Set before the window is built, and it stays at this count afterwards. The value is narrowed
    // to 16 bits without a range check, so callers keep it to a real number of lanes.
    LanesFound = int16_t(lanes);
    const auto power = PowerControlAvailable;
    PowerControlAvailable = kTrue;
    auto race = std::make_unique<Race>();
    PowerControlAvailable = power;
    // The caption comes first and the panels and buttons are switched after it, so the visibility
    // set below is what the test finds.
    race->SetEditCaption(offersOptions);
    // The two panels are set from opposite values of one flag, so exactly one is meant to show:
    // sequenceControls false gives the race controls, true the sequence controls.
    race->racecontrol->setVisible(!sequenceControls);
    race->seqcontrols->setVisible(sequenceControls);
    // Marks the three buttons as shown within their parent; the race window itself is not shown
    // here and appears only when the caller shows it.
    for (QWidget* shown : std::initializer_list<QWidget*>{race->Editcom, race->Printbox, race->Exitbox})
        shown->show();
    return race;
}

const std::vector<std::pair<const char*, WindowOpener>>& EveryWindow()
{
    // Built once, on the first call. The titles serve as lookup keys and the order is kept by
    // EveryWindowWithNames, so renaming an entry here also means renaming its counterpart there or
    // in WindowsShowingNames. The display windows are opened here without running their sorts, on
    // whatever results the shared state holds.
    static const std::vector<std::pair<const char*, WindowOpener>> windows = {
        {"Offline Parameter Setup", Plain<Set_up>()},
        {"Online Setup", Plain<ONSETUP>()},
        {"Power Control Setup", Plain<Pwr_set>()},
        {"Performance Parameters", Plain<Perform>()},
        {"Automatic Timer", Plain<Autotimer>()},
        {"Offline Advanced Setups", Plain<adv_setup>()},
        {"Screen Control", Plain<Screen_control>()},
        {"Fuel Management", Plain<FUEL_SET>()},
        {"Driver's Handicap Editor", Plain<Handcap>()},
        {"Lane Handicap Compensation", Plain<Track_Handicap>()},
        {"Metric Conversion", Plain<M_Conversion>()},
        {"Imperial Conversion", Plain<I_conversion>()},
        {"Pieces Conversion", Plain<P_conversion>()},
        {"HO Conversion", Plain<HO_conversion>()},
        {"League Points", Plain<p_sort>()},
        {"Time Sort", Plain<time_sort>()},
        {"Race Position Sort", Plain<pos_sort>()},
        {"Drivers Class League", Plain<L_sort>()},
        {"Constructors League Table", Plain<C_sort>()},
        {"Drivers Statistics", Plain<Stats>()},
        {"Drivers Lap sort", Plain<Lapsort>()},
        {"Total Race Time Sort", Plain<Time_Total>()},
        {"Handicap Sort", Plain<auto_sort>()},
        {"Offline Viewer", Plain<v_sort>()},
        {"Display Records", Plain<disp_view>()},
        {"View All Lap Timing", Plain<all_laps>()},
        {"Display Time", Plain<disp_time>()},
        {"Race Position Display", Plain<R_sort>()},
        {"Display League Points", Plain<disp_points>()},
        {"Driver's League Points", Plain<disp_league>()},
        {"Constructors Points Display", Plain<disp_cars>()},
        {"Display Driver Laps", Plain<disp_laps>()},
        {"Drivers Statistics display", Plain<disp_Stats>()},
        {"Total Race Time display", Plain<Total_st>()},
        {"Automatic Sequence Editor", Plain<Seqenhanced>()},
        {"Manual Sequence Editor", Plain<Manualseq>()},
        {"Online Control", RaceOnFourLanes},
        {"Online Sort", SortAtSequenceEnd},
        {"Class Name Setup", Plain<Class_set>()},
        {"Specify Drivers", Plain<SPECIFY>()},
        {"Export", Plain<Export>()},
        {"Results Summary", Plain<Summary>()},
        {"View Performance", Plain<View_Graph>()},
        {"Hardware Found", Plain<HWFound>()},
        {"Hardware Not Found", Plain<HWnotfound>()},
        {"Track Diagnostics", Plain<Diag>()},
        {"Diagnostic", Plain<Diagnostic>()},
        {"Change Address", Plain<Change_add>()},
    };
    return windows;
}
