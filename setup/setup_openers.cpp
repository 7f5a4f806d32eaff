/*
 * Keeps the sort window as a replaceable function and sets HandicapCheckFailed before calling it,
 * so a missing window counts as failed.
 */
#include "setup/setup_openers.h"

#include "core/setup_shared.h"

namespace {

std::function<void(QWidget*)>& AutoSortWindow()
{
    static std::function<void(QWidget*)> window;
    return window;
}

}  // namespace

void SetAutoSortWindow(std::function<void(QWidget*)> window)
{
    AutoSortWindow() = std::move(window);
}

void OpenAutoSort(QWidget* parent)
{
    HandicapCheckFailed = kTrue;
    if (AutoSortWindow())
        AutoSortWindow()(parent);
}
