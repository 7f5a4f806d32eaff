// The audible alert that precedes almost every message box, and the pause that
// waits on the main window's timer while the user interface keeps running.
#pragma once

#include <cstdint>

extern int16_t PauseTimerFired;  // set by Main's Timer1, cleared by Pause

// Plays, by SoundMode, nothing, the stop sound, the next commentary clip or a beep.
void PlayAlertSound();
// Waits the given milliseconds while pumping window events.
void Pause(int milliseconds);
