// What every window shares: hover bold on command buttons, F1 help at the window's
// context, F2 alert sound on the windows that offer it, and the help window.
#pragma once

#include <QString>
#include <functional>

class QWidget;

// Makes each command button's caption bold while the pointer is over it; moving
// over any other part of the window resets all of them (then calls onReset, if any).
void InstallHoverBold(QWidget* window, std::function<void()> onReset = {});

// F1 opens help at contextId; with f2Alert, F2 plays the alert sound.
void InstallFunctionKeys(QWidget* window, int helpContextId, bool f2Alert = false);

// Opens the help document at the section of a context id (0: the contents).
// With no help document nothing happens. Tests install a responder that records ids.
void ShowHelp(int contextId);
void SetHelpResponder(std::function<void(int)> responder);
