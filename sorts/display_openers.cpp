#include "sorts/display_openers.h"

#include "viewer/disp_view.h"

namespace {
SortDisplayOpener g_opener;
}  // namespace

void SetSortDisplayOpener(SortDisplayOpener opener)
{
    g_opener = std::move(opener);
}

void OpenSortDisplay(SortDisplay display, QWidget* parent)
{
    if (g_opener) {
        g_opener(display, parent);
        return;
    }
    // Each display opens here once it exists, e.g. disp_points(parent).exec().
    switch (display) {
    case SortDisplay::disp_points:
    case SortDisplay::disp_time:
    case SortDisplay::disp_league:
    case SortDisplay::disp_cars:
    case SortDisplay::disp_Stats:
    case SortDisplay::R_sort:
    case SortDisplay::disp_laps:
    case SortDisplay::Total_st:
    case SortDisplay::Summary:
        return;
    case SortDisplay::disp_view:
        OpenRecordsViewer(parent);
        return;
    }
}
