// Key and mouse-button state read by polling, in place of GetAsyncKeyState. An
// application-wide event filter keeps the table (autorepeat ignored, cleared when
// the application loses focus). While input is swallowed (the run loop's clock
// runs), the filter records held keys and buttons and lets no input event through.
#pragma once

#include <Qt>

// Installs the filter on the application (once; later calls do nothing).
void InstallKeyStateFilter();

bool IsKeyDown(int qtKey);                    // Qt::Key value
bool IsMouseButtonDown(Qt::MouseButton button);

// While true, every user input event (keys, clicks, close requests) is swallowed.
void SetSwallowInput(bool swallow);
bool SwallowingInput();

// Test hooks: set or clear a key or button as if held.
void SetKeyDownForTest(int qtKey, bool down);
void SetMouseButtonDownForTest(Qt::MouseButton button, bool down);
void ClearKeyState();
