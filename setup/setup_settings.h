// What the offline and online setup windows do with the settings: the entries each
// window holds (typed texts and working copies), their commit into the shared
// settings, the values each window hands the settings file writer, and the offline
// window's reader ("&Load Setup").
#pragma once

#include "core/shared.h"
#include "core/typed_number.h"
#include "setup/settings_writer.h"

#include <QString>
#include <array>
#include <cstdint>

class QWidget;

// ---- Offline Parameter Setup (Set_up) ----

struct OfflineSetupEntries {
    std::array<QString, 8> places;  // "First Place " .. "Eighth Place " as typed
    QString best, reaction, lapPoints, leadLaps, mostLeadLaps;
    QString divisor;  // "Scale factor x "
    std::array<QString, 8> laneNames;
    QString trackLength;
    int32_t scale = 32;           // SetupScaleFactor
    Flag scaleDistances = kTrue;  // the window's Relative (-1) or Actual (0)
    Flag metric = kFalse;         // SetupMetricUnits
    QString setupPath, sortPath;  // SetupSetupFilePath, SetupSortFilePath
};

// The labels the range messages name, in the order of places, best .. mostLeadLaps.
inline constexpr const char* kPlaceLabels[8] = {"First Place ",   "Second Place ", "Third Place ",
                                                "Fourth Place ",  "Fifth Place ",  "Sixth Place ",
                                                "Seventh Place ", "Eighth Place "};

// The track length box "Track Length in Miles times1000": a whole number from 1 up.
NumberBox TrackLengthBox();
// An empty track length, or one that reads 0: "Track Length not defined".
bool TrackLengthUndefined(const QString& text);

// The lap points divisor of a typed text: its leading number rounded, 1 below 1.
double DivisorFromText(const QString& text);

// Checks every typed points value, the divisor and the track length against what
// their settings hold; the first refusal is reported (false). The track length is
// only checked when checkTrackLength is set (OK checks it itself).
bool CheckOfflineEntries(const OfflineSetupEntries& entries, bool checkTrackLength,
                         QWidget* parent = nullptr);

enum class OfflineCommit { Committed, RefusedRange, RefusedTrackLength };
// "&OK": commits in order paths, points, lane names (empty ones a blank), scale,
// speed/distance, units; then a track length whose leading number is 0 gives "Track
// Length not defined" with those already committed; a track length that is no whole
// number or outside 16 bits is refused before anything is committed.
OfflineCommit CommitOfflineSetup(const OfflineSetupEntries& entries, QWidget* parent = nullptr);

// What "Store S&etup" writes from the window; LapPointsDivisor is committed before.
SettingOverrides OfflineSetupOverrides(const OfflineSetupEntries& entries);
// "Store S&etup": checks, commits the divisor, writes. False when refused or not written.
bool StoreOfflineSetup(const OfflineSetupEntries& entries, QWidget* parent = nullptr);

// "&Load Setup": reads the settings file into the shared settings, except "TL",
// "SF", "MT", "FL", "FS" and "FR", which go into the working values (FL into
// setupScaleDistances); then ActiveResultsPath and RangeStartDate. A missing file
// gives "Setup File not found" and changes nothing; false.
bool LoadSetupFile(Flag& setupScaleDistances);

// ---- Online Setup (ONSETUP) ----

struct OnlineSetupEntries {
    QString raceLaps, raceTime, practiceTime, timeout;  // the four time lists
    QString holdoff;                                    // seconds, regional format
    QString lagLaps, marshals;
    // Working copies (-1/0; the leader board 0, 1 or 2 or a stored other value).
    Flag displayMarshals = kFalse;
    Flag optionTR = kFalse;
    Flag warnings = kFalse;
    Flag bigScreen = kFalse;
    Flag invertLeader = kFalse;
    int16_t leaderBoard = 0;
    Flag startAfterSensors = kFalse;
    Flag randomRed = kFalse;
    Flag crashStop = kFalse;
    Flag firstLapHoldoff = kFalse;
    Flag resync = kFalse;
};

// The working copies as the window loads them from the settings.
OnlineSetupEntries OnlineEntriesFromSettings();
// Range checks of the typed entries (each against its setting's width).
bool CheckOnlineEntries(const OnlineSetupEntries& entries, QWidget* parent = nullptr);
// OK: the timeout above 500 gives "Timeout Time Exceeds 500 minutes"; a value that
// does not fit its setting is refused; else every setting is accepted (RR and FF
// from the pending choices; the holdoff's tenths by HoldoffTenthsFromSeconds, so
// 0.35 s gives 4 in every region). False when refused (nothing accepted).
bool CommitOnlineSetup(const OnlineSetupEntries& entries, QWidget* parent = nullptr);
SettingOverrides OnlineSetupOverrides(const OnlineSetupEntries& entries);
bool StoreOnlineSetup(const OnlineSetupEntries& entries, QWidget* parent = nullptr);
