/*
 * Hands the lower folders plain functions that take a parent widget, so registering them builds no
 * window; one is constructed only when its opener is called. Most openers are instances of one
 * modal template, while the sort displays share a single function that picks the window from an
 * enumerator.
 */
#include "app/window_wiring.h"

#include "displays/laps_display.h"
#include "displays/league_displays.h"
#include "displays/position_display.h"
#include "displays/results_summary.h"
#include "displays/stats_display.h"
#include "displays/time_display.h"
#include "displays/total_time_display.h"
#include "manual_sequences/sequence_views.h"
#include "results/display_openers.h"
#include "sequences/sequence_openers.h"
#include "setup/handcap.h"
#include "setup/setup_openers.h"
#include "setup/track_handicap.h"
#include "sorts/sort_windows.h"
#include "viewer/disp_view.h"

namespace {

// The window is a local and exec() blocks until it closes, so each opening starts with a new
// object, destroyed before the caller continues.
template <typename Window>
void ShowModal(QWidget* parent)
{
    Window window(parent);
    window.exec();
}

// Without a default case, a value matching no enumerator opens nothing.
void ShowSortDisplay(SortDisplay display, QWidget* parent)
{
    switch (display) {
    case SortDisplay::disp_points:
        return ShowModal<disp_points>(parent);
    case SortDisplay::disp_time:
        return ShowModal<disp_time>(parent);
    case SortDisplay::disp_league:
        return ShowModal<disp_league>(parent);
    case SortDisplay::disp_cars:
        return ShowModal<disp_cars>(parent);
    case SortDisplay::disp_Stats:
        return ShowModal<disp_Stats>(parent);
    case SortDisplay::R_sort:
        return ShowModal<R_sort>(parent);
    case SortDisplay::disp_laps:
        return ShowModal<disp_laps>(parent);
    case SortDisplay::Total_st:
        return ShowModal<Total_st>(parent);
    case SortDisplay::Summary:
        return ShowModal<Summary>(parent);
    case SortDisplay::disp_view:
        return OpenRecordsViewer(parent);
    }
}

}  // namespace

void WireWindowOpeners()
{
    // Entries are matched by position and share one signature, so two swapped ones would still
    // compile but open the wrong windows.
    SetSequenceWindows({ShowModal<Handcap>, ShowModal<Track_Handicap>, ShowModal<disp2_seq>, ShowModal<disp3_seq>});
    SetAutoSortWindow(ShowModal<auto_sort>);
    SetSortDisplayWindows(ShowSortDisplay);
}
