// The lap history reader on a file the race's lap-times writer builds.
#include "files/text_items.h"
#include "race/session/lap_times_file.h"
#include "viewer/laps/lap_history.h"

#include <gtest/gtest.h>

TEST(LapHistory, ReadsTheRaceWritersFile)
{
    std::vector<LaneTable<double>> table(8);
    for (size_t k = 1; k < table.size(); ++k) {
        table[k][0] = 5.0 + k / 1000.0;
        table[k][1] = 5.3;
    }
    LapTimesInput in;
    in.recordStamp = "05/03/2024 14:30";
    in.lanes = 2;
    in.heatNumber = "N/A";
    in.className = "GT";
    in.rows = 6;
    in.laneNames = {"Red", "Blue"};
    in.drivers = {"Ann", "Bob"};
    in.best = {5.001, 5.3};
    in.bestLapNumbers = {1, 2};
    in.worst = {5.006, 5.3};
    in.averages = {5.0035, 5.3};
    in.table = &table;
    ItemReader reader(BuildLapTimesFile(in));
    LapHistory h;
    ASSERT_TRUE(ReadLapTimesFile(reader, h));
    EXPECT_EQ(h.LapFileLanes, 2);
    EXPECT_EQ(h.LapFileLapTotal, 6);
    EXPECT_EQ(h.LapFileHeat, "N/A");
    EXPECT_EQ(h.LapFileClass, "GT");
    EXPECT_EQ(h.LapFileLaneNames[2], "Blue");
    EXPECT_EQ(h.LapFileDriverNames[1], "Ann");
    EXPECT_EQ(h.LapFileLapTexts[5][1], "5.006");
    EXPECT_EQ(h.LapFileLapTexts[0][2], "5.300");
}

// A lap in doubt reads back as the writer marked it, in both modes: the history holds
// its text whole, and knows it for a lap in doubt, not a plain lap.
TEST(LapHistory, ReadsLapsInDoubtAsMarked)
{
    std::vector<LaneTable<double>> table(8);
    std::vector<LaneTable<bool>> unsure(8);
    for (size_t k = 1; k < table.size(); ++k) {
        table[k][0] = 2.0;
        table[k][1] = 3.0;
    }
    table[3][1] = 5.999;  // a lap that may hold a lost crossing
    unsure[3][1] = true;
    table[5][0] = 0.392;
    unsure[5][0] = true;
    LapTimesInput in;
    in.lanes = 2;
    in.heatNumber = "N/A";
    in.rows = 6;
    in.laneNames = {"Red", "Blue"};
    in.drivers = {"Ann", "Bob"};
    in.table = &table;
    in.unsure = &unsure;
    for (const bool speeds : {false, true}) {
        in.lapSpeeds = speeds;
        ItemReader reader(BuildLapTimesFile(in));
        LapHistory h;
        ASSERT_TRUE(ReadLapTimesFile(reader, h)) << speeds;
        EXPECT_EQ(h.LapFileLapTexts[2][2], speeds ? "?" : "5.999?");
        EXPECT_EQ(h.LapFileLapTexts[4][1], speeds ? "?" : "0.392?");
        EXPECT_TRUE(AnyLapInDoubt(h));
        for (int k = 0; k < 6; ++k)
            for (int lane = 1; lane <= 2; ++lane)
                EXPECT_EQ(LapTextInDoubt(h.LapFileLapTexts[size_t(k)][size_t(lane)]),
                          (k == 2 && lane == 2) || (k == 4 && lane == 1))
                    << "lap " << k + 1 << " lane " << lane << (speeds ? " speeds" : "");
    }
    in.unsure = nullptr;
    ItemReader plain(BuildLapTimesFile(in));
    LapHistory h;
    ASSERT_TRUE(ReadLapTimesFile(plain, h));
    EXPECT_FALSE(AnyLapInDoubt(h));
}
