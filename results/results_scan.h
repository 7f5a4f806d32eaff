// The results scan shared by every sort window: reads a results file item by item,
// keeps the state of the record being read and of the entry (one lane's block) being
// read, and at the entry's test point (its BT, AT or RT item) hands the entry, with
// the outcome of every filter test, to the sort's own totalling.
//
// What a record's lines set lives only until the next REC: a line that is missing
// gives its "missing" value (no TL fails the length test while it is in force, no TYPE
// matches no session type, no CLAS fails a class filter, no HQ fails a last-heats
// filter; no HT, HQ, MAXL, FT or XT). Entry values are reset at REC and after each test
// point, and an entry is tested at most once: a second test-point item before the
// next entry opener is passed over. A number that is not finite or lies beyond 32 bits
// leaves its line unread. A REC whose date is not a date excludes its record.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class ItemReader;

// The filter tests, one bit each; a sort accepts an entry when none of the tests it
// applies failed.
enum ScanTest : uint32_t {
    kTestDate = 1u << 0,
    kTestFinals = 1u << 1,       // heat select: finals only / no finals
    kTestHeat = 1u << 2,         // heat number
    kTestSequence = 1u << 3,     // sequence number
    kTestHandicap = 1u << 4,
    kTestTrackLength = 1u << 5,
    kTestSessionType = 1u << 6,
    kTestClass = 1u << 7,
    kTestDriver = 1u << 8,
    kTestCar = 1u << 9,
    kTestLane = 1u << 10,
    kTestLastHeats = 1u << 11,
};

// The filter a scan tests against, taken from the shared filter by the sort window.
struct ScanFilter {
    int16_t heatSelect = 0;          // 0 all, 1 finals only, 2 no finals
    int16_t handicapSelection = 0;   // the choices of the handicap table, 0 to 6
    bool allTrackLengths = false;
    int16_t trackLength = 0;
    int16_t laneFilter = 0;          // lane code 0 to 14
    bool driverTest = false;
    QString driverUpper;
    bool carTest = false;
    QString carUpper;
    bool classTest = false;
    QString classUpper;
    bool startDateSet = false;
    QString startDate;
    bool endDateSet = false;
    QString endDate;
    int32_t sequenceNumber = 0;      // 0 = off
    // The sequence test asks for a sequence heat (not a single final run as a race).
    bool sequenceNeedsSequenceHeat = true;
    int32_t heatNumber = 0;          // 0 = off
    int32_t lastHeats = 0;           // 0 = off
    // Session types that pass: TYPE "RACE", "TP", "UP" (exact case).
    bool races = true;
    bool timedPractice = false;
    bool freePractice = false;
    // An accepted practice session also passes the handicap test.
    bool practiceClearsHandicap = false;
};

// Which item opens an entry and which closes it.
struct ScanRules {
    bool entryOpensAtCar = false;    // the CAR item opens the entry (DRV items unread)
    QString testKey = QStringLiteral("BT");
};

enum class RaceKind { None, Minutes, Laps };

// The record being read.
struct ScanRecord {
    QString stamp;                   // REC text from column 5
    bool dateExcluded = false;
    int32_t finalHeatOffset = 50;
    bool hasHeat = false;
    int32_t heat = 0;                // the heat as reduced by the final offset
    bool isFinal = false;
    bool inSequence = false;         // a sequence heat (HT present and not the offset itself)
    int64_t sequenceCount = 0;       // sequences met in the file up to this record
    bool startsSequence = false;     // this record's heat 1 started a new sequence
    bool sequenceMatch = false;      // the sequence count equalled the chosen number at HT
    bool hasHq = false;
    int32_t hq = 0;
    bool handicapExcluded = false;   // running result of the handicap table
    int32_t capKind = 0;             // 0 when no CAP line
    QString type;                    // TYPE text; empty when missing
    bool isRace = false;             // TYPE "RACE" (exact case)
    bool isTimedPractice = false;    // TYPE "TP"
    bool isFreePractice = false;     // TYPE "UP"
    bool hasClass = false;
    QString classText;
    bool hasTrackLength = false;
    double trackLength = 0;
    bool hasRaceLength = false;
    QString raceLengthText;          // RL text from column 4, trimmed
    double raceLength = 0;
    RaceKind raceKind = RaceKind::None;
    int32_t maxLeadLaps = -1;        // MAXL; -1 when missing
    bool hasFastestLap = false;
    QString fastestLap;              // FT text
    bool hasBestReaction = false;
    QString bestReaction;            // XT text
    int32_t laneCounter = 0;
};

// The entry being read.
struct ScanEntry {
    int32_t lane = 0;
    QString driver;                  // DRV text from column 5, as stored
    QString car;                     // CAR text from column 5, as stored
    int64_t position = 0;            // EntryFilePosition after the DRV item
    bool hasPlace = false;
    int32_t place = 0;
    bool hasLaps = false;
    double laps = 0;
    bool hasLeadLaps = false;
    int32_t leadLaps = 0;
    bool hasReaction = false;
    double reaction = 0;
    bool reactionIsBest = false;     // the RT text equals the record's XT text, a time
    bool hasAverage = false;
    double average = 0;
    bool hasBest = false;
    double best = 0;
    bool bestIsFastest = false;      // the BT text equals the record's FT text, a time
    double testValue = 0;            // ParseNumber of the test item
    uint32_t failed = 0;             // ScanTest bits of the tests that failed

    bool Passes(uint32_t tests) const { return (failed & tests) == 0; }
};

struct ScanHooks {
    // Every entry reaching its test point.
    std::function<void(const ScanRecord&, const ScanEntry&)> onEntry;
    // Every record, once its last item has been read (before the next REC or the end).
    std::function<void(const ScanRecord&)> onRecordEnd;
};

// The filter from the shared filter variables; date tests and lane code as set.
ScanFilter ScanFilterFromShared();

// The position the displays find an entry by: the reader's offset after the entry's
// DRV item, plus 1 (the byte number of the next read, counted from 1).
int64_t EntryFilePosition(const ItemReader& reader);

// The lane test of a lane code: true when the lane (counted from 1) is excluded.
bool LaneExcluded(int16_t laneCode, int32_t lane);

// The handicap table: true when a record with the CAP kind (0 = no CAP line) is
// excluded under the selection.
bool HandicapExcluded(int16_t selection, bool hasCap, int32_t capKind);

// Scans every item of the reader from its current position to the end. Afterwards the
// shared FinalHeatOffset, RecordInSequence and SequenceFound (the sequence count,
// held at 32767) hold what the last record left.
void RunResultsScan(ItemReader& reader, const ScanFilter& filter, const ScanRules& rules,
                    const ScanHooks& hooks);

// The item's text from a column (as FromColumn gives it), taken over from the item
// with no copy made; the item is read no further.
QString TakeFrom(QString& item, int column);

// Opens ActiveResultsPath (a folder, FIFO or device counts as missing) into reader;
// false when it cannot be read.
bool OpenActiveResults(ItemReader& reader);
