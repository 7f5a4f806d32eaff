// Builds small automatic sequences for tests: entrants Ann, Bob, Cat, ... in name
// table order, their start slots, and the heat table read back as names.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class Race;

// The test entrants in name table order ("Ann", "Bob", ... 10 names, then "D11" ...).
QString TestEntrantName(int index);

// Resets the sequence model and fills `count` entrants (driver names as above, car
// "Car" + number). Lane slots take `laneOrder` (1-based name indexes) when given,
// else entrants 1 to lanes; the marshal slots take the rest in name order.
void SetUpEntrants(int count, int lanes, const std::vector<int>& laneOrder = {});

// Runs the check with the given scheme (class "Open", no holdoff, from the main
// menu); true when it passed.
bool CheckScheme(int scheme);

// Heat h (0-based) of the heat table as names: a cell's driver name, "(empty)" for 105.
QStringList HeatRow(int h);

// An automatic sequence of `entrants` entrants on `lanes` lanes (scheme 1), checked,
// accepted and transferred to the race window: heat 1 on the lanes, Run enabled.
// False when the check or the accept failed.
bool ReadySequenceInRaceWindow(Race& race, int entrants, int lanes);
