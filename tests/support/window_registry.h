// Every window the program can open, for the tests that walk them all with names of
// the widest kind in place: the windows of EveryWindow() (the main menu's, the race
// window's, the editors' and the viewer's), each opened as the operator sees it with
// names in it where it shows names, and the windows opened only from inside others.
// A test beside it finds every window class in the program's sources and fails for
// one that this registry does not open, so a window added later is walked too.
#pragma once

#include "support/window_openers.h"

#include <QString>
#include <QStringList>

// Ten characters each in wide letters, as the operator types them.
extern const QStringList kWidestDrivers;
extern const QStringList kWidestCars;
extern const QString kWidestClass;
// Lane names of ten characters in wide letters, as the setup keeps them.
extern const QStringList kWidestLaneNames;

// The drivers, cars and lane names the windows are filled with: the widest names
// measured in the windows' faces (WidestNamesOnScreen) first, then the lists above.
const QStringList& WidestDrivers();
const QStringList& WidestCars();
const QStringList& WidestLaneNames();  // eight

// Every name that a window of the registry may show: drivers, cars, the class and the
// eight lane names.
QStringList WidestNames();

// Puts the widest names everywhere a window takes names from: a results file of many
// sessions in the program folder (the sorts' filters set as UseWideNamesResults sets
// them), the eight lane names, every class slot and the current class, the race
// window's lanes, the sequence model's entrants with a plan of heats on the lanes and
// four marshals a heat (shown in the race window), and the handicap list; `lanes`
// lanes found (eight or fewer), the results file's sessions run on as many.
void UseWidestNames(const QString& programFolder, int lanes = 8);

// The registry: every window by its caption, EveryWindow()'s first, in their order.
const std::vector<std::pair<const char*, WindowOpener>>& EveryWindowWithNames();
