// Names at their full length of 10 characters in wide letters, 8 named lanes, and a
// results file of many sessions on 8 lanes that uses them: what the tests of names
// shown whole on screen and on paper fill the windows and printouts with.
#pragma once

#include "support/window_openers.h"

struct RecordedPrintJob;

#include <QString>
#include <QStringList>

// Drivers, cars and the class, as the operator types them.
extern const QStringList kWideDrivers;
extern const QStringList kWideCars;
extern const QString kWideClass;
// The widest of ten characters met on a club night, as the program stores them.
extern const QStringList kWidestNames;

// The widest names of ten letters as the name rule stores them: of "WWWWWWWWWW" and
// "MMMMMMMMMM" as typed, stored "Wwwwwwwwww" and "Mmmmmmmmmm", the wider measured in
// each face the windows draw names in ("Times New Roman", "MS Sans Serif", "Arial" and
// the program's default, plain and bold) first, then the other.
QStringList WidestNamesOnScreen();
// The same measured in the printouts' faces on paper (their serif face "Times New
// Roman", where "Mmmmmmmmmm" is the wider, and "Arial", plain, bold and italic).
QStringList WidestNamesOnPaper();

// Lane names in capitals, eight of them, and the step that gives the lanes them.
extern const QStringList kWideLaneNames;
void UseWideLaneNames();

// Writes the results file of many sessions with the wide names into the program
// folder, makes it the active results file and sets the filters so every sort finds
// its rows in it (every date, session type and lane; the driver filter a wide name).
void UseWideNamesResults(const QString& programFolder);
// The same with these drivers and cars, the sessions in className when it is given,
// each on `lanes` lanes.
void UseWideNamesResults(const QString& programFolder, const QStringList& drivers,
                         const QStringList& cars, const QString& className, int lanes = 8);

// The windows that list the wide names, each opened as its sort or editor leaves it
// after UseWideNamesResults.
const std::vector<std::pair<const char*, WindowOpener>>& WindowsShowingNames();

// Whether a finding at `where` ("<window or printout> at/on ...") is one of the
// findings still open, each given as a pattern over "<where>: <finding>".
bool StillOpen(const QStringList& open, const QString& where, const QString& finding);

// What a printout did wrong with names: a text that is a cut start of one of the
// names, a name of `whole` not printed whole, and a text off the page, over a rule or
// over another text; one line each.
QStringList NameFaults(const RecordedPrintJob& job, const QStringList& names, const QStringList& whole);
