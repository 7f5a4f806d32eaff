// What every window shares: hover bold on command buttons, F1 help at the window's
// context, F2 alert sound on the windows that offer it, the help window, and the
// task-switching block.
#pragma once

#include <QString>
#include <functional>

class QFont;
class QPushButton;
class QSize;
class QWidget;

// Makes each command button's caption bold while the pointer is over it; moving
// over any other part of the window resets all of them (then calls onReset, if any).
// A button with the property "noHoverBold" set to true takes no part in it.
// Install once the window's controls exist.
void InstallHoverBold(QWidget* window, std::function<void()> onReset = {});

// The font a command button's caption takes under the pointer: its own font made
// bold, drawn a little narrower or smaller where the bold caption would not fit the
// button; its own font when even that would not fit.
QFont HoverBoldFont(const QPushButton* button);

// Makes a window fill the screen with its title bar and frame included: its inside
// gets the screen's size less the frame (fixed) and it stands at the top left corner,
// so nothing at its foot lies below the screen's edge. Returns the inside size in
// twips, for placing the controls.
QSize FillScreenWithFrame(QWidget* window);

// Centres a window on the screen with its title bar and frame included; a window
// taller or wider than the screen keeps its top left corner on it.
void CentreWithFrame(QWidget* window);

// F1 opens help at contextId; with f2Alert, F2 plays the alert sound. Both keys are
// swallowed. Install once the window's controls exist.
void InstallFunctionKeys(QWidget* window, int helpContextId, bool f2Alert = false);

// The alert sound that F2 plays. The core installs PlayAlertSound here, so this
// layer needs nothing of the core.
void SetAlertSoundHook(std::function<void()> hook);
void PlayAlertSoundHook();

// Opens the help document at the section of a context id (0: the contents) in the
// help window. With no help document nothing happens. Tests install a responder
// that records ids.
void ShowHelp(int contextId);
void SetHelpResponder(std::function<void(int)> responder);
// The help document: "kestrun_help.html" in the program's folder, unless set.
QString HelpDocumentPath();
void SetHelpDocumentPath(const QString& path);  // empty: back to the default
// The help window, while one is open (else nullptr).
QWidget* HelpWindow();

// Blocks or releases the task-switching keys. Linux has no such block: nothing to do.
void SetTaskSwitchingBlocked(bool blocked);
