// Key and mouse-button state read by polling, in place of GetAsyncKeyState. An
// application-wide event filter keeps the table (autorepeat ignored, cleared when
// the application loses focus). While input is swallowed (the run loop's clock
// runs), the filter records held keys and buttons and lets no input event through.
#pragma once

#include <Qt>

class QObject;

// Installs the filter on the application, ahead of every filter installed before;
// the swallowing of input installs it again, so it sees every key first.
void InstallKeyStateFilter();

// Where a key was pressed: the keypad and the main keyboard share Qt key values
// (keypad 1 and "1" are both Qt::Key_1), so the table keeps them apart.
enum class KeyPlace { Any, Main, Keypad };

bool IsKeyDown(int qtKey, KeyPlace place = KeyPlace::Any);  // Qt::Key value
bool IsMouseButtonDown(Qt::MouseButton button);

// While true, every user input event (keys, clicks, close requests) is swallowed.
void SetSwallowInput(bool swallow);
bool SwallowingInput();
// While input is swallowed, clicks and keys on this widget and its children still
// reach them (the start lights' abort button); nullptr: none.
void LetInputThrough(const QObject* widget);
// Lets pending events run (paints, sounds, timers of the platform) while the run
// loop polls; user input stays swallowed and no handler of ours is reached by it.
void PumpPendingEvents();

// Test hooks: set or clear a key or button as if held.
void SetKeyDownForTest(int qtKey, bool down, KeyPlace place = KeyPlace::Main);
void SetMouseButtonDownForTest(Qt::MouseButton button, bool down);
void ClearKeyState();
