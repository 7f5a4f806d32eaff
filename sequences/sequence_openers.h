// The windows of other subsystems that the sequence windows open, each behind one
// small function: the handicap windows of the setup and the manual editor's sequence
// views lie above the sequence windows, and the application puts them in place at
// start-up (app/window_wiring.h). Tests install a hook that records which window was
// asked for.
#pragma once

#include <QString>
#include <functional>

class QWidget;

// "Driver's Handicap Editor" (Handcap).
void OpenDriverHandicapEditor(QWidget* parent);
// "Lane Handicap Compensation" (Track_Handicap), for CurrentClassName and LanesInUse.
void OpenLaneHandicapWindow(QWidget* parent);
// "Display Lane Sequence" (disp2_seq).
void OpenLaneSequenceView(QWidget* parent);
// "Display Driver Sequence" (disp3_seq).
void OpenDriverSequenceView(QWidget* parent);

// The four windows, each a function that shows it modally over its parent; a window
// not in place opens nothing.
struct SequenceWindows {
    std::function<void(QWidget*)> Handcap;
    std::function<void(QWidget*)> Track_Handicap;
    std::function<void(QWidget*)> disp2_seq;
    std::function<void(QWidget*)> disp3_seq;
};
void SetSequenceWindows(SequenceWindows windows);

// Replaces the four windows by a hook called with the window's name ("Handcap",
// "Track_Handicap", "disp2_seq", "disp3_seq"); an empty function restores them.
void SetSequenceOpenerHook(std::function<void(const QString&)> hook);
