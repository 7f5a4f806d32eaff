#include "core/names_numbers.h"
#include "core/shared.h"
#include "files/text_items.h"
#include "race/session/lap_times_file.h"
#include "support/regional_locale.h"
#include "support/temp_program_folder.h"

#include <QDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(LapTimesFile, CellTexts)
{
    EXPECT_EQ(TimeCellText(0, 3), " ");
    EXPECT_EQ(TimeCellText(1000.0, 3), " ");
    EXPECT_EQ(TimeCellText(5.1274, 3), "5.127");
    EXPECT_EQ(TimeCellText(62.5, 3), "62.500");
    EXPECT_EQ(TimeCellText(0.5, 3), "0.500");  // the leading zero stays
    EXPECT_EQ(LapNumberText(0), " ");
    EXPECT_EQ(LapNumberText(12), " 12");
    EXPECT_EQ(MarkedValueText(0, 1), "0.0");
    EXPECT_EQ(MarkedValueText(6005.25, 3), "5.250*    ");
    EXPECT_EQ(MarkedValueText(42.25, 1), "42.3");
}

namespace {

LapTimesInput TwoLanes(std::vector<LaneTable<double>>& table)
{
    table.assign(5002, LaneTable<double>{});
    for (int n = 1; n <= 6; ++n)
        table[n][0] = 5.0 + n / 1000.0;
    for (int n = 1; n <= 5; ++n)
        table[n][1] = 5.309;
    table[1][1] = 6005.5;  // counted while awaiting the first crossing
    LapTimesInput in;
    in.recordStamp = " 17/12/2001 14:05";
    in.lanes = 2;
    in.heatNumber = "N/A";
    in.className = "Gt";
    in.rows = LapTableRowsFor(LaneTable<double>{6, 5}, 2);
    in.laneNames = {"Red", "Blue"};
    in.drivers = {"Ann", "Bob, Jr"};
    in.reactionTimesUsed = true;
    in.reactions = {0.25, 0};
    in.best = {5.001, 5.309};
    in.bestLapNumbers = {1, 2};
    in.worst = {5.006, 5.309};
    in.averages = {5.0036, 1000.0};
    in.table = &table;
    return in;
}

}  // namespace

TEST(LapTimesFile, RowsOfASixLapRace)
{
    RegionalLocaleScope comma{QLocale("de_DE")};  // files keep the point
    std::vector<LaneTable<double>> table;
    const LapTimesInput in = TwoLanes(table);
    const QByteArray expected =
        "\"ALLTIMES\"\r\n"
        "\"Record Date\",\"17/12/2001 14:05\"\r\n"
        "\"Lanes Enabled\",2\r\n"
        "\"Heat Number\",\"N/A\"\r\n"
        "\"Session\",\"Race\"\r\n"
        "\"Class \",\"Gt\"\r\n"
        "\"Lap Total \",6\r\n"
        "\"Lane Name\",\"Red\",\"Blue\"\r\n"
        "\"Driver Name\",\"Ann\",\"Bob, Jr\"\r\n"
        "\"Reaction Times\",\"0.250\",\" \"\r\n"
        "\"Best Times\",\"5.001\",\"5.309\"\r\n"
        "\"Best Lap\",\" 1\",\" 2\"\r\n"
        "\"Worst Times\",\"5.006\",\"5.309\"\r\n"
        "\"Average Times\",\"5.004\",\" \"\r\n"
        "\"Lap Number\",\"Lap Times\"\r\n"
        "1,\"5.001\",\"5.500*    \"\r\n"
        "2,\"5.002\",\"5.309\"\r\n"
        "3,\"5.003\",\"5.309\"\r\n"
        "4,\"5.004\",\"5.309\"\r\n"
        "5,\"5.005\",\"5.309\"\r\n"
        "6,\"5.006\",\" \"\r\n";
    EXPECT_EQ(BuildLapTimesFile(in).toStdString(), expected.toStdString());

    // Read back item by item, as the lap history window does.
    ItemReader reader(expected);
    EXPECT_EQ(reader.Read(), "ALLTIMES");
    QList<TextItem> line;
    for (int r = 0; r < 6; ++r)  // rows 2 to 7
        line = reader.ReadLineItems();
    ASSERT_EQ(line.size(), 2);
    EXPECT_EQ(reader.Decode(line[0].start, line[0].end).remove('"'), "Lap Total ");
    EXPECT_EQ(reader.Decode(line[1].start, line[1].end), "6");
}

TEST(LapTimesFile, SpeedRowsAndPractice)
{
    std::vector<LaneTable<double>> table;
    LapTimesInput in = TwoLanes(table);
    in.sessionType = 1;
    in.reactionTimesUsed = false;
    in.lapSpeeds = true;
    in.metric = true;
    in.heatNumber = "3";
    const QByteArray bytes = BuildLapTimesFile(in);
    EXPECT_TRUE(bytes.contains("\"Heat Number\",3\r\n"));
    EXPECT_TRUE(bytes.contains("\"Session\",\"Timed Practice\"\r\n"));
    EXPECT_TRUE(bytes.contains("\"Reaction Times\",\" \",\" \"\r\n"));
    EXPECT_TRUE(bytes.contains("\"Lap Number\",\"Speed in KPH\"\r\n"));
    EXPECT_TRUE(bytes.contains("*    \"\r\n2,"));           // the marked first lap
    EXPECT_TRUE(bytes.endsWith(",\"0.0\"\r\n"));            // no lap: 0.0
    // A lap whose time is none (from 999 s) has no speed: blank, as its time would be.
    table[3][1] = 1000.0;
    table[4][1] = 999.5;
    const QByteArray none = BuildLapTimesFile(in);
    EXPECT_TRUE(none.contains("\r\n3,\"") && none.contains("\",\" \"\r\n4,\"")) << none.toStdString();
    EXPECT_TRUE(none.contains("\r\n4,\"") && none.contains("\",\" \"\r\n5,\"")) << none.toStdString();
    EXPECT_FALSE(none.contains("\"1.1\"") || none.contains("\"1.0\""));
    EXPECT_EQ(TimeCellText(999.5, 3), " ");
}

// A lap in doubt (the lap timing stopped across it, or it may hold a lost crossing) is
// its time followed by "?", or "?" alone in place of its speed; the laps beside it and
// a lap with no time stay as they were.
TEST(LapTimesFile, ALapInDoubtIsMarkedInBothModes)
{
    const struct {
        double value;
        bool unsure;
        const char* time;
        const char* speed;
    } cells[] = {
        {5.999, true, "5.999?", "?"},
        {0.392, true, "0.392?", "?"},        // a lap too short for a speed
        {2.001, false, "2.001", nullptr},    // a figure: its speed as before
        {6005.5, true, "5.500?*    ", "?*    "},
        {6005.5, false, "5.500*    ", nullptr},
        {1000.0, true, " ", " "},            // no time: nothing to mark
        {0, true, " ", nullptr},             // no lap
    };
    for (const auto& c : cells) {
        EXPECT_EQ(LapCellText(c.value, c.unsure, false), c.time) << c.value << " " << c.unsure;
        if (c.speed) {
            EXPECT_EQ(LapCellText(c.value, c.unsure, true), c.speed) << c.value << " " << c.unsure;
        }
    }
    EXPECT_EQ(LapCellText(2.001, false, true), FormatDecimal(SpeedFromLapTime(2.001), 1));

    std::vector<LaneTable<double>> table;
    LapTimesInput in = TwoLanes(table);
    table[3][0] = 5.999;
    std::vector<LaneTable<bool>> unsure(5002, LaneTable<bool>{});
    unsure[3][0] = true;
    unsure[1][1] = true;  // the first-lap-marked lap
    in.unsure = &unsure;
    const QByteArray times = BuildLapTimesFile(in);
    EXPECT_TRUE(times.contains("\r\n1,\"5.001\",\"5.500?*    \"\r\n")) << times.toStdString();
    EXPECT_TRUE(times.contains("\r\n2,\"5.002\",\"5.309\"\r\n")) << times.toStdString();
    EXPECT_TRUE(times.contains("\r\n3,\"5.999?\",\"5.309\"\r\n")) << times.toStdString();
    in.lapSpeeds = true;
    const QByteArray speeds = BuildLapTimesFile(in);
    const QString sure = FormatDecimal(SpeedFromLapTime(5.309), 1);
    EXPECT_TRUE(speeds.contains("\r\n1,\"" + FormatDecimal(SpeedFromLapTime(5.001), 1).toUtf8() + "\",\"?*    \"\r\n"))
        << speeds.toStdString();
    EXPECT_TRUE(speeds.contains("\r\n3,\"?\",\"" + sure.toUtf8() + "\"\r\n")) << speeds.toStdString();
    // Without the table of laps in doubt, nothing is marked.
    in.unsure = nullptr;
    EXPECT_FALSE(BuildLapTimesFile(in).contains('?'));
}

TEST(LapTimesFile, RowsHeldAt5000AndFewLapsGiveNone)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct { LaneTable<double> laps; int lanes; int rows; } table[] = {
        {{4, 3.9}, 2, 4},
        {{5.75, 3}, 2, 5},
        {{9000, 3}, 2, 5000},
        {{1, 3, 20}, 2, 3},  // lanes in use only
        // Counts far beyond an int, as a damaged recovery could hold, are held too.
        {{1e300, 3}, 2, 5000},
        {{3e9, 2}, 2, 5000},
        {{kInf, 2}, 2, 5000},
        {{-1e300, 2}, 2, 2},
        {{std::nan(""), 7}, 2, 7},
    };
    for (const auto& row : table)
        EXPECT_EQ(LapTableRowsFor(row.laps, row.lanes), row.rows) << row.laps[0];
}

TEST(LapTimesFile, NamesByDateOrderAndRegionalSeparators)
{
    const QDateTime when(QDate(2001, 12, 17), QTime(14, 5));
    {
        RegionalLocaleScope uk{QLocale("en_GB")};
        EXPECT_EQ(LapTimesFileName(when, 0), "ltimes_17_12_2001_14_05.csv");
        EXPECT_EQ(LapTimesFileName(when, 1), "ltimes_12_17_2001_14_05.csv");
    }
    RegionalLocaleScope german{QLocale("de_DE")};
    EXPECT_EQ(LapTimesFileName(when, 0), "ltimes_17.12.2001_14_05.csv");

}

TEST(LapTimesFile, ANewFileNeverReplacesWhatStandsAtItsName)
{
    TempProgramFolder folder(false);
    const QString lapTimes = folder.file("Lap_Times");
    // The folder made where it is missing; the name itself while it is free.
    PlacedLapTimes placed = PlaceNewLapTimesFile(lapTimes, "ltimes_a.csv", "one");
    EXPECT_TRUE(placed.written);
    EXPECT_EQ(placed.path, lapTimes + "/ltimes_a.csv");
    // A file and a folder at the next names: numbered past both, neither touched.
    ASSERT_TRUE(QDir().mkpath(lapTimes + "/ltimes_a_2.csv"));
    placed = PlaceNewLapTimesFile(lapTimes, "ltimes_a.csv", "two");
    EXPECT_TRUE(placed.written);
    EXPECT_EQ(placed.path, lapTimes + "/ltimes_a_3.csv");
    EXPECT_EQ(folder.read("Lap_Times/ltimes_a.csv"), "one");
    EXPECT_EQ(folder.read("Lap_Times/ltimes_a_3.csv"), "two");
    // No folder to write into: not written, the path it was meant for.
    folder.write("Gone", "a file where the folder should be");
    placed = PlaceNewLapTimesFile(folder.file("Gone"), "ltimes_a.csv", "three");
    EXPECT_FALSE(placed.written);
    EXPECT_EQ(placed.path, folder.file("Gone") + "/ltimes_a.csv");
}

TEST(ThrottleReport, RowsOfTheExample)
{
    ThrottleInput in;
    in.recordStamp = " 17/12/2001 14:05";
    in.lanes = 2;
    in.laneNames = {"Red", "Blue"};
    in.drivers = {"Ann", "Bob"};
    in.scanRate = 2;
    in.counts = {3, 2};
    in.samples = {{3, 51, 102, 0}, {2, 255, 0, 0}};
    EXPECT_EQ(BuildThrottleReport(in),
              QByteArray("\"PERFORMANCEREPORT\"\r\n"
                         "\"Date & Time\",\"17/12/2001 14:05\"\r\n"
                         "\"Tracks\",2\r\n"
                         "\"Max Records\",3\r\n"
                         "3,2\r\n"
                         "\"Red\",\"Blue\"\r\n"
                         "\"Ann\",\"Bob\"\r\n"
                         "0.01,5,25\r\n"
                         "0.02,10,0\r\n"));
    in.scanRate = 1;
    in.counts = {8, 0};
    in.samples = {{8, 0, 0, 0, 0, 0, 0, 0}, {}};
    EXPECT_TRUE(BuildThrottleReport(in).endsWith("0.35,0,0\r\n"));  // sample 7 at 20 a second
    in.counts = {1, 0};
    EXPECT_TRUE(BuildThrottleReport(in).endsWith("\"Ann\",\"Bob\"\r\n"));  // no sample rows
    in.counts = {0, 0};
    EXPECT_TRUE(BuildThrottleReport(in).isEmpty());
}
