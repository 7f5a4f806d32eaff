// The items of a results record that are not texts, each in the one form every writer
// of the format gives it: the race storing a session and the records viewer writing
// an edit back write a record the same way.
#pragma once

#include "files/text_writer.h"

#include <cstdint>

class RecordLineWriter {
public:
    explicit RecordLineWriter(KeyedLineWriter& out) : out_(out) {}

    void FinalSize();                              // "SIZE 1"
    void Heat(int64_t heat);                       // "HT  3 "
    void HeatCount(int64_t heats);                 // "HQ  12 "
    void Scheme(int64_t scheme);                   // "SCH  1 "
    void Handicap(int64_t kind);                   // "CAP 2"
    void FuelRace();                               // "FL 1"
    void TrackLength(double length);               // "TL  303 "
    void RaceLength(int64_t length, bool byLaps);  // "RL  10 ", then "LPS" or "MIN"
    void MostLeadLaps(int64_t laps);               // "MAXL  3 "
    void FastestLap(double seconds);               // "FT 4.100"
    void BestReaction(double seconds);             // "XT 0.250"
    void LaneCount(int64_t lanes);                 // "QTY  4 "

    void Position(int64_t place);                  // "POS  1 "
    void Laps(double laps);                        // "LAPS 10"
    void LeadLaps(int64_t laps);                   // "LLAP 3"
    void Reaction(double seconds);                 // "RT 0.250"
    void AverageLap(double seconds);               // "AT 4.500"
    void BestLap(double seconds);                  // "BT 4.100"
    void Distance(double miles);                   // "TD 3.0"
    // A lane of a race with fuel: "FUEL 12", "USED 3", "PIT  1 " (litres).
    void Fuel(double leftLitres, double usedLitres, int64_t pitStops);
    // A lane of a race without fuel: "FUEL 0.0", "PIT 0".
    void NoFuel();

private:
    KeyedLineWriter& out_;
};
