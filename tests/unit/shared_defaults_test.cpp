/*
 * Pins the values the shared settings start with, the data paths built from a program folder, and
 * the two data folders made beneath one. Settings and paths are globals, so what one test leaves
 * in them is there for the next. The first two tests set DateOrder and the fixed clock before the
 * folder is made, because the range dates they then read depend on the date order, and the end
 * date on the clock as well.
 */
#include "core/shared.h"
#include "support/fixed_wall_clock.h"
#include "support/temp_program_folder.h"

#include <QDate>
#include <QDir>
#include <gtest/gtest.h>

TEST(SharedDefaults, SettingsHoldTheirBuiltInValues)
{
    DateOrder = 0;
    FixedWallClock clock(2026, 3, 14);
    TempProgramFolder folder;
    EXPECT_EQ(LaneNames[0], "Lane 1");
    EXPECT_EQ(LaneNames[7], "Lane 8");
    // The index is the place less one: 8 points for first place at index 0, down to 1 point for
    // eighth at index 7.
    EXPECT_EQ(PositionPoints[0], 8);
    EXPECT_EQ(PositionPoints[7], 1);
    EXPECT_EQ(TrackLength, 303);
    EXPECT_EQ(ScaleFactor, 32);
    EXPECT_EQ(PortAddress, 768);
    EXPECT_EQ(HoldoffTenths, 5);
    EXPECT_DOUBLE_EQ(HoldoffSeconds, 0.5);
    EXPECT_DOUBLE_EQ(YellowFuelLevel, 0.3);
    EXPECT_DOUBLE_EQ(RedFuelLevel, 0.15);
    EXPECT_EQ(ShowIntroduction, kTrue);
    EXPECT_EQ(UsePci, kTrue);
    EXPECT_EQ(UsbVendorId, 0x0925);
    EXPECT_EQ(UsbProductId, 0x7001);
    EXPECT_EQ(SessionRecordTime, "1000");
    EXPECT_EQ(LastLapTimesPath, " ");
    EXPECT_EQ(RangeStartDate, "17/12/2001");
    EXPECT_EQ(RangeEndDate, "14/03/2026");  // today, by the wall clock
}

TEST(SharedDefaults, MonthFirstDateDefaults)
{
    DateOrder = 1;
    FixedWallClock clock(2031, 11, 2);
    TempProgramFolder folder;
    EXPECT_EQ(RangeStartDate, "12/17/2001");
    EXPECT_EQ(RangeEndDate, "11/02/2031");
    // DateOrder outlives the test; left at 1 it would turn the dates of later tests to month
    // first.
    DateOrder = 0;
}

TEST(SharedDefaults, PathsKeepTheFolderCase)
{
    // The closing slash belongs to the folder: AppFolder keeps it, and the file names follow it
    // directly.
    BuildDataPaths("/tmp/Race Club/Kestrun/");
    // The rows refer to the path globals instead of copying them, so the loop reads what
    // BuildDataPaths left there.
    const struct { const QString& path; const char* expected; } table[] = {
        {AppFolder, "/tmp/Race Club/Kestrun/"},
        {SettingsPath, "/tmp/Race Club/Kestrun/online.txt"},
        {MasterResultsPath, "/tmp/Race Club/Kestrun/results.txt"},
        {TempResultsPath, "/tmp/Race Club/Kestrun/results.txt"},
        {ActiveResultsPath, "/tmp/Race Club/Kestrun/results.txt"},
        {SetupFilePath, "/tmp/Race Club/Kestrun/setup.txt"},
        {SortFilePath, "/tmp/Race Club/Kestrun/sort.txt"},
        {TempRacePath, "/tmp/Race Club/Kestrun/slot_tp.txt"},
        {ViewScratchPath, "/tmp/Race Club/Kestrun/view.txt"},
        {LapRecordsPath, "/tmp/Race Club/Kestrun/record.txt"},
        {ClassNamesPath, "/tmp/Race Club/Kestrun/Classnam.txt"},
        {EliminationStatePath, "/tmp/Race Club/Kestrun/elimback.txt"},
        {LastAutoSequencePath, "/tmp/Race Club/Kestrun/seqback.txt"},
        {LastManualSequencePath, "/tmp/Race Club/Kestrun/manback.txt"},
        {AutoFinalPath, "/tmp/Race Club/Kestrun/seqfinal.txt"},
        {ManualFinalPath, "/tmp/Race Club/Kestrun/mseqfinal.txt"},
        {SingleFinalPath, "/tmp/Race Club/Kestrun/sigfinal.txt"},
        {PerformanceGraphPath, "/tmp/Race Club/Kestrun/Performance_Graphs/Perform.csv"},
    };
    for (const auto& row : table)
        EXPECT_EQ(row.path, QString(row.expected));
}

TEST(SharedDefaults, DataFoldersAreCreatedWithTheirCapitals)
{
    TempProgramFolder folder;
    CreateDataFolders(folder.path());
    CreateDataFolders(folder.path());  // existing folders are passed over
    EXPECT_TRUE(QDir(folder.file("Lap_Times")).exists());
    EXPECT_TRUE(QDir(folder.file("Performance_Graphs")).exists());
}
