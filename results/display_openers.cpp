/*
 * Holds two process-wide openers and sends a display request to g_opener when that is set,
 * otherwise to g_windows; setting an empty function clears its slot.
 */
#include "results/display_openers.h"

namespace {
SortDisplayOpener g_opener;
SortDisplayOpener g_windows;
}  // namespace

void SetSortDisplayOpener(SortDisplayOpener opener)
{
    g_opener = std::move(opener);
}

void SetSortDisplayWindows(SortDisplayOpener windows)
{
    g_windows = std::move(windows);
}

void OpenSortDisplay(SortDisplay display, QWidget* parent)
{
    if (g_opener) {
        g_opener(display, parent);
        return;
    }
    // No display windows in place: returns at once.
    if (g_windows)
        g_windows(display, parent);
}
