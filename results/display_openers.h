// How the sort windows open their display windows: one opener per display, so the
// display can be put in place (and tests can record the openings) without the sort
// windows changing. A display not in place returns at once.
//
// The display windows lie above this: the application puts them in place at start-up
// (app/window_wiring.h), so a display opens the same however it was reached, and a
// display that opens another (the results summary showing the records viewer) goes
// through here without reaching into the sorts.
#pragma once

#include <functional>

class QWidget;

enum class SortDisplay {
    disp_points,   // league points
    disp_time,     // time sort
    disp_league,   // class league
    disp_cars,     // constructors
    disp_Stats,    // driver statistics
    R_sort,        // race positions
    disp_laps,     // lap sort
    Total_st,      // total race time
    disp_view,     // records viewer (the results file open)
    Summary,       // results summary (the results file open)
};

// Shows the display modally over parent.
void OpenSortDisplay(SortDisplay display, QWidget* parent);

// Puts an opener in place of the displays (tests); an empty function restores them.
using SortDisplayOpener = std::function<void(SortDisplay, QWidget*)>;
void SetSortDisplayOpener(SortDisplayOpener opener);

// Puts the display windows in place (the application's wiring); an opener set for
// tests goes before them.
void SetSortDisplayWindows(SortDisplayOpener windows);
