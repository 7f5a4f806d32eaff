// The windows of other subsystems that the sequence windows open, each behind one
// small function so the sequence windows build and run before those windows exist.
// Tests install a hook that records which window was asked for.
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

// Replaces the four windows by a hook called with the window's name ("Handcap",
// "Track_Handicap", "disp2_seq", "disp3_seq"); an empty function restores them.
void SetSequenceOpenerHook(std::function<void(const QString&)> hook);
