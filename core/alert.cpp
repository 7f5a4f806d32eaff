#include "core/alert.h"

// Placeholder bodies until the main window's player and timer drive them.
int16_t PauseTimerFired = 0;

void PlayAlertSound() {}

void Pause(int) {}
