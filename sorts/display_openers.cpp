/*
 * Turns the SortDisplay value a sort ends with into the window that shows its result.
 * PutSortDisplaysInPlace registers the one function that does this, so the code that runs a sort
 * needs only the value and not the window classes.
 */
#include "sorts/display_openers.h"

#include "displays/laps_display.h"
#include "displays/league_displays.h"
#include "displays/position_display.h"
#include "displays/results_summary.h"
#include "displays/stats_display.h"
#include "displays/time_display.h"
#include "displays/total_time_display.h"
#include "viewer/disp_view.h"

namespace {

void OpenDisplayWindow(SortDisplay display, QWidget* parent)
{
    // Each dialog built here is a temporary that lives until its modal exec() returns, so the
    // caller waits and nothing is kept between openings.
    switch (display) {
    case SortDisplay::disp_points:
        disp_points(parent).exec();
        return;
    case SortDisplay::disp_time:
        disp_time(parent).exec();
        return;
    case SortDisplay::disp_league:
        disp_league(parent).exec();
        return;
    case SortDisplay::disp_cars:
        disp_cars(parent).exec();
        return;
    case SortDisplay::disp_Stats:
        disp_Stats(parent).exec();
        return;
    case SortDisplay::R_sort:
        R_sort(parent).exec();
        return;
    case SortDisplay::disp_laps:
        disp_laps(parent).exec();
        return;
    case SortDisplay::Total_st:
        Total_st(parent).exec();
        return;
    case SortDisplay::Summary:
        Summary(parent).exec();
        return;
    case SortDisplay::disp_view:
        OpenRecordsViewer(parent);
        return;
    }
}

}  // namespace

void PutSortDisplaysInPlace()
{
    SetSortDisplayWindows(OpenDisplayWindow);
}
