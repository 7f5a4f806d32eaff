// The audible alert that precedes almost every message box, and the pause that
// waits on the main window's timer while the user interface keeps running.
#pragma once

#include <cstdint>

class QTimer;

extern int16_t PauseTimerFired;  // set by Main's Timer1, cleared by Pause

// Plays, by SoundMode, nothing (0), the stop sound (1), the next commentary clip
// (2 and any other value) or the system beep (3).
void PlayAlertSound();
// The commentary clips in rotation order, and the farewell clip.
inline constexpr int kCommentaryClipCount = 9;
extern const char* const kCommentaryClips[kCommentaryClipCount];
inline constexpr const char* kFarewellClip = "vexil1.wav";
inline constexpr const char* kStopSound = "stop.wav";

// Waits the given milliseconds on the pause timer while pumping window events.
void Pause(int milliseconds);

// The pause timer: the main window's Timer1 once the main window registers it
// (its tick must set PauseTimerFired), else a timer of the core's own.
void SetPauseTimer(QTimer* timer);
QTimer* PauseTimer();
