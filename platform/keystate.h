// Key and mouse-button state read by polling, in place of GetAsyncKeyState. An
// application-wide event filter keeps the table (autorepeat ignored, cleared when
// the application loses focus). While input is swallowed (the run loop's clock
// runs), the filter records held keys and buttons and lets no input event through.
//
// The run loop looks at the table between event pumps. On a busy machine a short tap
// (a press and its release) can arrive within one pump, and the key is up again when
// the loop looks: the table also keeps, per key and button, whether it was pressed
// since the loop last looked, and KeyDownOrPressed takes that press, so such a tap
// counts once, as a key seen down would. Presses are forgotten where the table is
// cleared and when the swallowing of input starts (a run begins, or goes on after a
// message box): a press made before the loop looked for it never acts later.
//
// The table belongs to the window's thread: the filter fills it and the loops poll it
// there; no other thread reads or writes it.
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

// Down now, or pressed since the last call for it: the press is taken, so a tap that
// came and went unseen counts once. For the keys and buttons a loop polls.
bool KeyDownOrPressed(int qtKey, KeyPlace place = KeyPlace::Any);
bool MouseButtonDownOrPressed(Qt::MouseButton button);
// Forgets the presses not yet taken; held keys and buttons stay held.
void ForgetKeyPresses();

// While true, every user input event (keys, clicks, close requests) is swallowed.
// Starting to swallow forgets the presses not yet taken.
void SetSwallowInput(bool swallow);
bool SwallowingInput();
// While input is swallowed, clicks and keys on this widget and its children still
// reach them (the start lights' abort button); nullptr: none.
void LetInputThrough(const QObject* widget);
// Lets pending events run (paints, sounds, timers of the platform) while the run
// loop polls; user input stays swallowed and no handler of ours is reached by it.
void PumpPendingEvents();

// Test hooks: set or clear a key or button as if held (setting it is a press).
void SetKeyDownForTest(int qtKey, bool down, KeyPlace place = KeyPlace::Main);
void SetMouseButtonDownForTest(Qt::MouseButton button, bool down);
void ClearKeyState();
