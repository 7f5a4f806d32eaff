// The lap history of one heat as a lap-times file holds it ("ALLTIMES"), its reader
// and its printout. Values stay texts as the file holds them; only the lane count and
// the lap total are numbers, both bounded.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class ItemReader;
class PrintSurface;

inline constexpr int kMaxLapHistoryLaps = 5000;  // the most laps the race writes

struct LapHistory {
    QString LapFileDate;
    QString LapFileHeat;
    QString LapFileSession;
    QString LapFileClass;
    QString lanesText;     // the lane count as read
    QString lapTotalText;  // the lap total as read
    int16_t LapFileLanes = 0;
    int16_t LapFileLapTotal = 0;
    // Lane n at index n (1 to 8).
    std::array<QString, 10> LapFileLaneNames;
    std::array<QString, 10> LapFileDriverNames;
    std::array<QString, 10> LapFileReactionTimes;
    std::array<QString, 10> LapFileBestTimes;
    std::array<QString, 10> LapFileBestLaps;
    std::array<QString, 10> LapFileWorstTimes;
    std::array<QString, 10> LapFileAverageTimes;
    // Lap k of lane n at [k - 1][n].
    std::vector<std::array<QString, 10>> LapFileLapTexts;
};

// A lap in doubt as the lap-times file marks it: its time followed by "?" ("5.999?"),
// or "?" alone in place of its speed.
bool LapTextInDoubt(const QString& text);
// Whether any lap of the history is in doubt.
bool AnyLapInDoubt(const LapHistory& history);
// What a lap marked "?" is, a few short lines: under the printout's table, and (joined)
// under the pointer at such a lap in the window.
const QStringList& LapInDoubtLines();

// Reads a lap-times file from the reader's start into history; false when it is
// refused (no "ALLTIMES" first, a lane count outside 1 to 8, a lap total outside 0 to
// 5000, or cut off), and history is then unchanged.
bool ReadLapTimesFile(ItemReader& in, LapHistory& history);

// Loads and reads the file at path (a regular file of at most 16 MB).
bool ReadLapTimesPath(const QString& path, LapHistory& history);

// The portrait printout on a begun surface, over as many pages as the laps need.
void PrintLapHistory(PrintSurface& surface, const LapHistory& history);
