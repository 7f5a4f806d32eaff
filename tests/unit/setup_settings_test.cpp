// The setup windows' side of the settings: what each writer takes from its window,
// the commits of "&OK" with their refusals, and the offline window's reader.
#include "core/names_numbers.h"
#include "core/settings_file.h"
#include "core/setup_shared.h"
#include "core/shared.h"
#include "setup/fuel_set.h"
#include "setup/perform.h"
#include "setup/setup_settings.h"
#include "support/file_size_limit.h"
#include "support/message_recorder.h"
#include "support/recording_wave_player.h"
#include "support/regional_locale.h"
#include "support/temp_program_folder.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <tuple>

namespace {

// Splitting on the line end leaves one empty string after the last one; it is checked and taken
// off here, so the list holds just the real lines. A file without a final line end fails the check
// and also loses its last line from the list.
QStringList Lines(const QByteArray& file)
{
    QStringList lines = QString::fromUtf8(file).split("\r\n");
    EXPECT_EQ(lines.takeLast(), "");  // the file ends with a line end
    return lines;
}

// Replaces the line of a key in a writer's file.
void SetLine(QStringList& lines, const QString& key, const QString& value)
{
    // The match takes in both quotes and the comma, so a short key can't hit a longer one that
    // begins the same way. The value goes in as given: a text value has to bring its own quotes. A
    // missing key marks the test as failed but lets it run on.
    for (QString& line : lines) {
        if (line.startsWith("\"" + key + "\",")) {
            line = "\"" + key + "\"," + value;
            return;
        }
    }
    ADD_FAILURE() << "no line for " << key.toStdString();
}

// The settings are globals, so tests that commit or read several times call SetBuiltInDefaults
// between passes. Members are built in the order declared and destroyed in reverse, which keeps
// the folder in place until both recorders are gone.
class SetupSettings : public ::testing::Test {
protected:
    TempProgramFolder folder;
    MessageRecorder messages;
    RecordingWavePlayer player;

    // Fills the window's entries as if nothing had been typed, so that a test changes just the
    // boxes it is about. The scale, the units and the distance flag are not set here and keep what
    // OfflineSetupEntries starts with; a test that depends on them has to set them.
    static OfflineSetupEntries OfflineFromSettings()
    {
        OfflineSetupEntries e;
        for (int i = 0; i < 8; ++i) {
            e.places[i] = QString::number(PositionPoints[i]);
            e.laneNames[i] = LaneNames[i];
        }
        e.best = e.reaction = e.lapPoints = e.leadLaps = e.mostLeadLaps = "0";
        e.divisor = "1";
        e.trackLength = "303";
        e.setupPath = SetupFilePath;
        e.sortPath = SortFilePath;
        return e;
    }
};

}  // namespace

// The expected file comes from the writer itself, run on the untouched settings, and then gets
// thirteen lines replaced. Comparing the whole file also catches a change to a line that no entry
// should touch. The expected bytes have to be taken before the store, because the store changes
// the divisor.
TEST_F(SetupSettings, OfflineWriterTakesTheWindowsTypedTextsAndWorkingCopies)
{
    QStringList expected = Lines(SettingsFileBytes(SettingsWriter::OfflineSetup));
    // The count includes the closing END line. Adding or removing a key in the file means changing
    // this number.
    ASSERT_EQ(expected.size(), 117);

    OfflineSetupEntries e = OfflineFromSettings();
    e.places[0] = " 0";
    e.places[1] = "12.5";
    e.places[2] = "1.25";
    e.places[3] = " 6,5";
    e.laneNames[2] = "";
    e.laneNames[3] = "RED";
    e.best = " 3";
    e.trackLength = "12.0";
    e.scale = 64;
    e.metric = kTrue;
    e.scaleDistances = kFalse;
    e.setupPath = "/x/Setup File.txt";
    e.divisor = "5";
    ASSERT_TRUE(StoreOfflineSetup(e));

    // Numbers typed into the boxes are stored as quoted texts with their spaces and fractions
    // kept, while the scale, the flags and the divisor are written bare.
    SetLine(expected, "P1", "\" 0\"");
    SetLine(expected, "P2", "\"12.5\"");
    SetLine(expected, "P3", "\"1.25\"");  // as typed
    SetLine(expected, "P4", "\" 6.5\"");  // a decimal comma as the point the reader takes
    SetLine(expected, "N3", "\"\"");
    SetLine(expected, "N4", "\"RED\"");
    SetLine(expected, "PB", "\" 3\"");
    SetLine(expected, "TL", "\"12.0\"");
    SetLine(expected, "SF", "64");
    SetLine(expected, "MT", "1");
    SetLine(expected, "FL", "0");
    SetLine(expected, "FS", "\"/x/Setup File.txt\"");
    SetLine(expected, "SX", "5");
    EXPECT_EQ(Lines(folder.read("online.txt")), expected);
    EXPECT_EQ(expected.last(), "\"END\"");
    // The divisor is committed by the store; nothing else is.
    EXPECT_EQ(LapPointsDivisor, 5);
    // The file now holds \" 0\" for the first place and 64 for the scale, yet the settings in
    // memory still have 8 and 32.
    EXPECT_EQ(PositionPoints[0], 8);
    EXPECT_EQ(ScaleFactor, 32);

    // Read back: the texts as the reader takes them.
    SetBuiltInDefaults();
    // The defaults go in first, so that the values checked below must come from the file and can't
    // be left over from the store.
    ReadOnlineSettings();
    EXPECT_EQ(PositionPoints[0], 0);
    // The fractions are dropped on reading, not on writing: the file holds 12.5, 1.25 and 6.5, and
    // the settings get 12, 1 and 6.
    EXPECT_EQ(PositionPoints[1], 12);
    EXPECT_EQ(PositionPoints[2], 1);
    EXPECT_EQ(PositionPoints[3], 6);
    // The reader keeps an empty lane name empty, unlike CommitOfflineSetup, which turns it into a
    // single space.
    EXPECT_EQ(LaneNames[2], "");
    EXPECT_EQ(BestLapBonus, 3);
    EXPECT_EQ(TrackLength, 12);
    EXPECT_EQ(ScaleFactor, 64);
    EXPECT_EQ(MetricUnits, kTrue);
    EXPECT_EQ(ScaleDistances, kFalse);
    EXPECT_TRUE(messages.boxes.isEmpty());

    // A text that is not a number is refused before anything is written.
    const QByteArray stored = folder.read("online.txt");
    // Naming std::tuple in the first row fixes the element type, so the later rows can be bare
    // braces. The other entries stay as they were for the successful store, which leaves the place
    // or the track length as the cause of each refusal.
    for (const auto& [place, track, message] :
         {std::tuple{"abc", "303", "First Place is not a number"},
          {"-1", "303", "First Place out of Range (0 to 32767)"},
          {"8", "", "Track Length not defined"},
          {"8", "12abc", "Track Length in Miles times1000 is not a number"}}) {
        messages.boxes.clear();
        e.places[0] = place;
        e.trackLength = track;
        EXPECT_FALSE(StoreOfflineSetup(e)) << place << " " << track;
        EXPECT_EQ(messages.Texts(), QStringList{message});
        // The file must be the same byte for byte, so the entries have to be checked before it is
        // opened for writing.
        EXPECT_EQ(folder.read("online.txt"), stored);
    }
}

TEST_F(SetupSettings, OnlineWriterTakesTheListsHoldoffAndPendingChoices)
{
    // The comma region is in force before the entries are made and stays until the test ends, so
    // the filling, the store and the reading back all run under it.
    RegionalLocaleScope comma(CommaLocale());
    QStringList expected = Lines(SettingsFileBytes(SettingsWriter::OnlineSetup));
    OnlineSetupEntries e = OnlineEntriesFromSettings();
    e.raceLaps = "12.5";
    e.raceTime = "25";
    e.holdoff = "0,5";
    e.timeout = "7";
    e.marshals = "3";
    e.lagLaps = "2";
    e.invertLeader = kTrue;
    e.leaderBoard = 3;
    e.optionTR = kTrue;
    e.startAfterSensors = kTrue;
    // Racing by time is not part of the entries. The store picks it up from this global and writes
    // it as RR.
    PendingRaceByTime = kTrue;
    ASSERT_TRUE(StoreOnlineSetup(e));

    SetLine(expected, "RL", "12");  // as the window reads it: 12.5 to even
    SetLine(expected, "RT", "25");
    // The file holds tenths of a second: 0,5 seconds becomes 5.
    SetLine(expected, "HT", "5");
    SetLine(expected, "TT", "7");
    SetLine(expected, "MS", "3");
    SetLine(expected, "CB", "2");
    SetLine(expected, "LD", "1");
    SetLine(expected, "LT", "3");
    SetLine(expected, "TR", "1");
    SetLine(expected, "SA", "1");
    SetLine(expected, "RR", "1");
    EXPECT_EQ(Lines(folder.read("online.txt")), expected);
    // The store accepts nothing.
    EXPECT_EQ(RaceByTime, kFalse);
    EXPECT_EQ(RaceLengthLaps, 10);

    SetBuiltInDefaults();
    ReadOnlineSettings();
    // The rounding was done by the writer, so the reader finds a plain 12. The offline window's
    // numbers are stored as typed instead and rounded when read.
    EXPECT_EQ(RaceLengthLaps, 12);  // 12.5 to even
    EXPECT_EQ(RaceTimeMinutes, 25);
    EXPECT_EQ(HoldoffTenths, 5);
    // The seconds have to agree with the tenths: 5 tenths give 0.5.
    EXPECT_DOUBLE_EQ(HoldoffSeconds, 0.5);
    EXPECT_EQ(RaceByTime, kTrue);
    EXPECT_EQ(LeaderBoardMode, 3);
    EXPECT_EQ(InvertLeaderOnLastLap, kTrue);
}

TEST_F(SetupSettings, AFailedStoreKeepsTheOldFileAndSaysSo)
{
    folder.write("online.txt", "\"TL\",111\r\n\"END\"\r\n");
    {
        // The limit is far too small for a full settings file, so both stores fail while writing.
        // The inner block lifts it again before the checks.
        FileSizeLimit limit(100);
        EXPECT_FALSE(StoreOfflineSetup(OfflineFromSettings()));
        EXPECT_FALSE(StoreOnlineSetup(OnlineEntriesFromSettings()));
    }
    // The old content can only survive if a store leaves the existing file alone until the new one
    // is complete.
    EXPECT_EQ(folder.read("online.txt"), "\"TL\",111\r\n\"END\"\r\n");
    // Each failed store shows its own message, so two stores give two.
    EXPECT_EQ(messages.Texts(), QStringList({"Unable to Create File", "Unable to Create File"}));
    EXPECT_EQ(messages.boxes[0].title, "Error Detected");
}

TEST_F(SetupSettings, OfflineCommitRoundsPointsAndRefusesAZeroTrackLengthAfterStepsOneToFour)
{
    OfflineSetupEntries e = OfflineFromSettings();
    e.places[0] = "2.5";
    e.places[1] = "3.5";
    e.places[2] = "0";
    e.laneNames[5] = "";
    e.divisor = "0";
    e.scale = 24;
    e.metric = kTrue;
    // An empty box, a plain zero and a number that rounds to zero count as the same case: 0.4
    // becomes 0, and the spaces around it don't matter.
    for (const char* zero : {"", "0", " 0.4 "}) {
        // Without this reset, the values committed in one pass would satisfy the checks of the
        // next.
        SetBuiltInDefaults();
        messages.boxes.clear();
        e.trackLength = zero;
        // This refusal comes late: points, lane names, scale and units are already committed and
        // stay so, and just the track length keeps its old value. A range refusal, tested below,
        // leaves the settings untouched.
        EXPECT_EQ(CommitOfflineSetup(e), OfflineCommit::RefusedTrackLength);
        EXPECT_EQ(messages.Texts(), QStringList{"Track Length not defined"});
        // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
        EXPECT_EQ(PositionPoints[0], 2);
        EXPECT_EQ(PositionPoints[1], 4);
        EXPECT_EQ(PositionPoints[2], 0);
        // An empty lane name is committed as one space.
        EXPECT_EQ(LaneNames[5], " ");
        EXPECT_EQ(ScaleFactor, 24);
        EXPECT_EQ(MetricUnits, kTrue);
        EXPECT_EQ(TrackLength, 303);
    }
    e.trackLength = "250";
    // Starting from 7 shows that the 1 below is set by the commit and is not just the default.
    LapPointsDivisor = 7;
    EXPECT_EQ(CommitOfflineSetup(e), OfflineCommit::Committed);
    EXPECT_EQ(TrackLength, 250);
    EXPECT_EQ(LapPointsDivisor, 1);  // 0 commits 1
}

TEST_F(SetupSettings, OfflineCommitRefusesWhatTheSettingsCannotHoldBeforeCommittingAnything)
{
    // A place from 0 to 7 is an index into the places, and -2 stands for the divisor. Each row
    // spoils one entry and leaves the rest valid, so one message is expected.
    const struct {
        int place;  // -1: the track length
        const char* text;
        const char* message;
    } table[] = {
        {-1, "12abc", "Track Length in Miles times1000 is not a number"},
        {-1, "abc", "Track Length in Miles times1000 is not a number"},
        {-1, "40000", "Track Length in Miles times1000 out of Range (1 to 32767)"},
        {-1, "-5", "Track Length in Miles times1000 out of Range (1 to 32767)"},
        {0, "40000", "First Place out of Range (0 to 32767)"},
        {7, "-32769", "Eighth Place out of Range (0 to 32767)"},
        {0, "-5", "First Place out of Range (0 to 32767)"},
        {0, "", "First Place is empty"},
        {-2, "99999", "Scale factor x out of Range (-32768 to 32767)"},
        // A text that is not a number is never taken as 0.
        {0, "abc", "First Place is not a number"},
        {0, "12abc", "First Place is not a number"},
        {3, "12abc", "Fourth Place is not a number"},
        {-2, "abc", "Scale factor x is not a number"},
    };
    for (const auto& row : table) {
        SetBuiltInDefaults();
        messages.boxes.clear();
        OfflineSetupEntries e = OfflineFromSettings();
        // The scale differs from the default of 32, so finding 32 after the refusal proves that
        // the commit stopped before storing it.
        e.scale = 64;
        if (row.place == -1)
            e.trackLength = row.text;
        else if (row.place == -2)
            e.divisor = row.text;
        else
            e.places[row.place] = row.text;
        EXPECT_EQ(CommitOfflineSetup(e), OfflineCommit::RefusedRange) << row.text;
        EXPECT_EQ(messages.Texts(), QStringList{row.message});
        EXPECT_EQ(ScaleFactor, 32) << "nothing committed";
        EXPECT_EQ(player.Played().size(), messages.boxes.size()) << "the alert sound first";
        // The sounds are counted per row, like the messages, so both logs have to start each row
        // empty.
        player.log.clear();
    }
    // 32767.4 rounds into range; "12.5" is a number as a whole.
    OfflineSetupEntries e = OfflineFromSettings();
    e.trackLength = "12.5";
    EXPECT_EQ(CommitOfflineSetup(e), OfflineCommit::Committed);
    EXPECT_EQ(TrackLength, 12);
}

TEST_F(SetupSettings, OnlineCommitTimeoutLimitHoldoffTenthsAndRanges)
{
    // The tenths matter only in accepted rows and the message only in refused ones. Halves of a
    // tenth go to the even side: 0.25 seconds is 2.5 tenths and gives 2, 0.35 is 3.5 and gives 4.
    // A timeout of 500.4 rounds to 500 and passes. Too large a timeout has its own message, while
    // a negative one gets the range message.
    const struct {
        const char* timeout;
        const char* holdoff;
        const char* laps;
        bool accepted;
        int tenths;
        const char* message;
    } table[] = {
        {"500", "0.5", "10", true, 5, nullptr},
        {"500.4", "0.25", "10", true, 2, nullptr},
        {"501", "0.5", "10", false, 0, "Timeout Time Exceeds 500 minutes"},
        {"5", "0.35", "10", true, 4, nullptr},
        {"5", "", "10", true, 0, nullptr},
        {" 7 ", "0.5", " 12 ", true, 5, nullptr},
        {"5", "0.5", "3000000000", false, 0, "Race Length in Laps out of Range (1 to 99999)"},
        {"5", "0.5", "0", false, 0, "Race Length in Laps out of Range (1 to 99999)"},
        {"40000", "0.5", "10", false, 0, "Timeout Time Exceeds 500 minutes"},
        {"-40000", "0.5", "10", false, 0, "Timeout Time in Minutes out of Range (0 to 500)"},
        {"5", "300000000", "10", false, 0, "Holdoff Time in Seconds out of Range (0 to 100)"},
        {"5", "-1", "10", false, 0, "Holdoff Time in Seconds out of Range (0 to 100)"},
        // A decimal comma reads as a point in every region.
        {"5", "2,5", "10", true, 25, nullptr},
        // A text that is not a number is never taken as 0.
        {"5", "0.5", "abc", false, 0, "Race Length in Laps is not a number"},
        {"5", "0.5", "12abc", false, 0, "Race Length in Laps is not a number"},
        {"5", "0.5", "", false, 0, "Race Length in Laps is empty"},
        {"5", "x", "10", false, 0, "Holdoff Time in Seconds is not a number"},
        {"abc", "0.5", "10", false, 0, "Timeout Time in Minutes is not a number"},
    };
    for (const auto& row : table) {
        SetBuiltInDefaults();
        messages.boxes.clear();
        OnlineSetupEntries e = OnlineEntriesFromSettings();
        e.timeout = row.timeout;
        e.holdoff = row.holdoff;
        e.raceLaps = row.laps;
        // The marshals and the pending choice are valid in every row. They show that a commit
        // takes all or nothing: 9 and racing by time when accepted, the defaults when refused.
        e.marshals = "9";
        PendingRaceByTime = kTrue;
        EXPECT_EQ(CommitOnlineSetup(e), row.accepted) << row.timeout << " " << row.holdoff;
        if (row.accepted) {
            EXPECT_TRUE(messages.boxes.isEmpty());
            EXPECT_EQ(HoldoffTenths, row.tenths) << row.holdoff;
            EXPECT_EQ(MarshalPositionsUsed, 9);
            EXPECT_EQ(RaceByTime, kTrue);
        } else {
            EXPECT_EQ(messages.Texts(), QStringList{row.message});
            EXPECT_EQ(MarshalPositionsUsed, 5) << "nothing accepted";
            EXPECT_EQ(RaceByTime, kFalse);
        }
    }
    // The last row is refused after a reset to the defaults, so its timeout must not have reached
    // the setting.
    EXPECT_EQ(LaneTimeoutMinutes, 5);
}

TEST_F(SetupSettings, HoldoffTenthsAreTheSameInEveryRegion)
{
    for (const QLocale& locale : {DayFirstLocale(), CommaLocale()}) {
        RegionalLocaleScope scope(locale);
        // The separator has to be read after the scope has switched the region, or the typed text
        // would carry the previous region's sign.
        const QString sep = RegionalLocale().decimalPoint();
        // Neighbouring rows expect different tenths, so a value left from the commit before can't
        // pass for the new one.
        for (const auto& [whole, fraction, tenths] :
             {std::tuple{"0", "35", 4}, {"0", "25", 2}, {"1", "5", 15}}) {
            OnlineSetupEntries e = OnlineEntriesFromSettings();
            e.holdoff = whole + sep + fraction;
            ASSERT_TRUE(CommitOnlineSetup(e));
            EXPECT_EQ(HoldoffTenths, tenths) << e.holdoff.toStdString();
        }
    }
}

TEST_F(SetupSettings, LoadSetupFileFillsTheWorkingCopiesAndTheOtherSettings)
{
    folder.write("online.txt",
                 "\"TL\",450\r\n\"SF\",64\r\n\"MT\",1\r\n\"FL\",0\r\n"
                 "\"FS\",\"/a/s.txt\"\r\n\"FR\",\"/a/r.txt\"\r\n\"P1\",9\r\n"
                 "\"SR\",0\r\n\"END\"\r\n");
    // Starts as the opposite of the FL line in the file, so the kFalse below must come from the
    // load.
    Flag distances = kTrue;
    ASSERT_TRUE(LoadSetupFile(distances));
    EXPECT_EQ(SetupTrackLength, 450);
    EXPECT_EQ(SetupScaleFactor, 64);
    EXPECT_EQ(SetupMetricUnits, kTrue);
    EXPECT_EQ(distances, kFalse);
    EXPECT_EQ(SetupSetupFilePath, "/a/s.txt");
    EXPECT_EQ(SetupSortFilePath, "/a/r.txt");
    // The committed settings of those six keys stay; the others are read.
    EXPECT_EQ(TrackLength, 303);
    EXPECT_EQ(ScaleFactor, 32);
    EXPECT_EQ(MetricUnits, kFalse);
    EXPECT_EQ(ScaleDistances, kTrue);
    EXPECT_EQ(PositionPoints[0], 9);
    EXPECT_EQ(ActiveResultsPath, TempResultsPath);

    // A scale the program does not offer leaves the working scale as it was.
    folder.write("online.txt", "\"SF\",40\r\n\"END\"\r\n");
    ASSERT_TRUE(LoadSetupFile(distances));
    EXPECT_EQ(SetupScaleFactor, 64);

    // A file written in another program folder (absolute paths into it): the working
    // copies and the results paths follow into this folder.
    folder.write("online.txt",
                 "\"FI\",\"/old/Kestrun/club.txt\"\r\n\"FT\",\"/media/usb/temp.txt\"\r\n"
                 "\"FS\",\"/old/Kestrun/setup.txt\"\r\n\"FR\",\"/old/Kestrun/sort.txt\"\r\n\"END\"\r\n");
    ASSERT_TRUE(LoadSetupFile(distances));
    EXPECT_EQ(SetupSetupFilePath, folder.file("setup.txt"));
    EXPECT_EQ(SetupSortFilePath, folder.file("sort.txt"));
    EXPECT_EQ(MasterResultsPath, folder.file("club.txt"));
    // The three paths under /old/Kestrun now point into this folder, while the one on another
    // drive stays as written.
    EXPECT_EQ(TempResultsPath, "/media/usb/temp.txt");
}

TEST_F(SetupSettings, LoadSetupFileReportsAMissingFileAndChangesNothing)
{
    Flag distances = kTrue;
    // An unusual value, so that a load which fell back to a default would show.
    SetupTrackLength = 77;
    EXPECT_FALSE(LoadSetupFile(distances));
    EXPECT_EQ(messages.Texts(), QStringList{"Setup File not found"});
    EXPECT_EQ(SetupTrackLength, 77);
}

TEST_F(SetupSettings, TheSetupStateStartsFromItsDefaults)
{
    // Each value is first moved away from its default; otherwise the checks would hold even if
    // SetBuiltInDefaults left them alone.
    HandicapNames[3] = "Smith";
    PendingRaceByTime = kTrue;
    LaneColoursChanged = kTrue;
    SetupScaleFactor = 64;
    SetBuiltInDefaults();
    EXPECT_EQ(HandicapNames[3], "");
    EXPECT_EQ(PendingRaceByTime, kFalse);
    EXPECT_EQ(LaneColoursChanged, kFalse);
    EXPECT_EQ(SetupScaleFactor, 32);
    EXPECT_EQ(NamesImportPath, folder.file("names.csv"));
}

TEST_F(SetupSettings, FuelChecksRunInOrderOnTheValuesAsRead)
{
    const FuelEntries good{"200", "200", "0.0001", "100",  "5", "99",
                           "1",   "500", "0.1",    "0.01", "5"};
    // The field number counts along the array of pointers built in the loop, so the order there
    // and the numbers here have to change together.
    const struct {
        int field;  // index into the entries, -1 for none
        const char* text;
        const char* message;
    } table[] = {
        {0, "1000.4", "Tank Size Incorrectly Specified"},  // rounds to 1000, refused as read
        {0, "0", "Tank Size Incorrectly Specified"},
        {1, "200.5", "Start Fuel Incorrectly Specified"},
        {1, "0.5", "Start Fuel Incorrectly Specified"},
        {2, "0", "Burn Rate Incorrectly Specified"},
        {7, "501", "Fill Rate Incorrectly Specified"},
        {8, "5.01", "Invalid Pit Sample Time Specified"},
        {5, "100", "Invalid Yellow Level Specified"},
        {6, "0.5", "Invalid Red Level Specified"},
        {3, "101", "Invalid Burn Rate Addition Specified"},
        {10, "5.5", "Invalid flash Rate Specified"},
        {4, "0.9", "Invalid Voltage Exponent Specified"},
        {10, "0.9", "Invalid flash Rate Specified"},
        // A text that is not a number gets its box's message.
        {3, "abc", "Invalid Burn Rate Addition Specified"},
        {5, "5x", "Invalid Yellow Level Specified"},
    };
    for (const auto& row : table) {
        messages.boxes.clear();
        FuelEntries e = good;
        // The pointers refer to this row's copy of the entries, so the array has to be built again
        // for each row.
        QString* fields[] = {&e.tankSize,   &e.startLoad,  &e.burnRate, &e.burnAddition,
                             &e.exponent,   &e.yellow,     &e.red,      &e.fillRate,
                             &e.sampleTime, &e.pitHoldoff, &e.flashRate};
        if (row.field != 4)
            e.exponent = "9";  // the last check fails too: only the first is reported
        *fields[row.field] = row.text;
        EXPECT_FALSE(CommitFuelValues(e, false)) << row.text;
        EXPECT_EQ(messages.Texts(), QStringList{row.message}) << row.text;
        EXPECT_EQ(FuelTankSize, 200);
    }
    // Gallons: 264 at most; holdoff 0.01 gives 0 ms, 0.02 gives 20.
    FuelEntries e = good;
    // The same entries are refused with a tank of 265 and accepted with 264, which pins the
    // refusal on the tank size alone.
    e.tankSize = "265";
    e.startLoad = "1";
    e.fillRate = "132";
    e.burnRate = "264";
    EXPECT_FALSE(CommitFuelValues(e, true));
    e.tankSize = "264";
    ASSERT_TRUE(CommitFuelValues(e, true));
    EXPECT_EQ(PitHoldoffMs, 0);
    EXPECT_EQ(FuelInGallons, kTrue);
    // The boxes take seconds and percent, the settings hold milliseconds and fractions: 0.1
    // becomes 100, and 99 becomes 0.99.
    EXPECT_EQ(PitSampleMs, 100);
    EXPECT_DOUBLE_EQ(YellowFuelLevel, 0.99);
    e.pitHoldoff = "0.02";
    ASSERT_TRUE(CommitFuelValues(e, true));
    EXPECT_EQ(PitHoldoffMs, 20);
}

TEST_F(SetupSettings, FuelUnitSwitchConvertsNumbersOnly)
{
    // True converts to gallons, at about 3.785 litres each, and the result is a whole number: 200
    // gives 52.8, shown as 53. Going back gives 200.6, shown as 201, so switching there and back
    // need not restore the first number.
    EXPECT_EQ(ConvertFuelBox("200", true), "53");
    EXPECT_EQ(ConvertFuelBox("53", false), "201");
    EXPECT_EQ(ConvertFuelBox("1000", true), "264");
    EXPECT_EQ(ConvertFuelBox("abc", true), "abc");
    RegionalLocaleScope comma(CommaLocale());
    // The comma is read as the decimal sign: 37.854 litres are 10 gallons. Read as a thousands
    // separator, it would give about 10000.
    EXPECT_EQ(ConvertFuelBox("37,854", true), "10");
}
