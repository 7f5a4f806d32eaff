// The picture of the main menu's help button: a question mark, drawn by the program
// itself so that every desktop theme shows the same sign the help text speaks of.
#pragma once

#include <QIcon>

// A question mark drawn at whatever size and pixel density the button asks for.
QIcon QuestionMarkIcon();
