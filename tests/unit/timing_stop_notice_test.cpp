// The director's notice of a race's timing stops: which stops it tells on a line of
// their own and in what order, what each line names, how lengths and doubts read at
// the edges of "under 0.1 s", and what standard error gets of it.
#include "race/engine/timing_stops.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int64_t kMs = 1000;

struct Stop {
    int32_t atMs;
    int64_t lengthMicros;
    uint8_t lost = 0;    // bit n-1: lane n
    uint8_t marked = 0;  // bit n-1: lane n, its lap in doubt by the stop's length
};

void Fill(TimingStops& stops, const std::vector<Stop>& list)
{
    int64_t from = 1;
    for (const Stop& s : list) {
        stops.Note(from, s.atMs, s.lengthMicros);
        if (s.lost)
            stops.AddLost(from, s.lost);
        for (int lane = 0; lane < 8; ++lane)
            if (s.marked & (1u << lane))
                stops.AddMarked(from, lane, s.lengthMicros + 250);
        from += 10;
    }
}

// The lines as one text, readable where a comparison fails.
std::string Text(const QStringList& lines)
{
    return lines.join('\n').toStdString();
}

struct OrderCase {
    const char* name;
    std::vector<Stop> stops;  // in time order
    QStringList notice;
};

void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.name;
}

const QString kMeaning = "Laps marked ? are no best, worst or fastest lap and no record.";
const QString kMeaningLost = kMeaning + " Laps may be missing; positions follow the laps as counted.";

class NoticeOrderTest : public testing::TestWithParam<OrderCase> {};

// The stops that may have lost a crossing first, then the longest; "And N more" and
// the holds' line take the rest, each line only its own stops' lanes and doubt.
// Standard error has each stop's own line as the window shows it, and at the end the
// rest of the notice.
TEST_P(NoticeOrderTest, TellsFirstTheStopThatMattered)
{
    const OrderCase& c = GetParam();
    TimingStops stops;
    Fill(stops, c.stops);
    const QStringList notice = stops.Notice();
    EXPECT_EQ(Text(notice), Text(c.notice));

    const QStringList written = stops.TakeUnwritten();
    const QStringList summary = stops.Summary();
    ASSERT_LE(summary.size(), notice.size());
    const qsizetype own = notice.size() - summary.size();
    EXPECT_EQ(Text(notice.mid(own)), Text(summary));
    for (const QString& line : notice.mid(0, own))
        EXPECT_TRUE(written.contains(line)) << line.toStdString();
    for (const QString& line : summary)
        EXPECT_FALSE(line.startsWith("The lap timing stopped")) << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    TimingStops, NoticeOrderTest,
    testing::Values(
        // A busy PC's holds of a tenth or more early on, then the program stopped 3 s
        // just after lane 4 crossed: its stop leads, with its race time.
        OrderCase{"HoldsEarlyThenTheStopThatLostCrossings",
                  {{2'000, 120 * kMs, 0, 0x01},
                   {3'000, 140 * kMs, 0, 0x02},
                   {4'000, 210 * kMs, 0, 0x04},
                   {5'000, 280 * kMs, 0, 0x08},
                   {6'000, 110 * kMs, 0, 0x01},
                   {7'600, 3'000 * kMs, 0x0F, 0x08},
                   {8'000, 9 * kMs, 0, 0x01},
                   {12'000, 130 * kMs, 0, 0x02}},
                  {"The lap timing stopped for 3.0 s at race time 7.6 s: lanes 1, 2, 3 and 4 may have lost a "
                   "crossing; laps of lane 4 across it may be off by up to 3.0 s (marked ?).",
                   "The lap timing stopped for 0.3 s at race time 5.0 s: laps of lane 4 across it may be off by "
                   "up to 0.3 s (marked ?).",
                   "And 5 more stops of 0.1 s or more, the longest 0.2 s.",
                   "The lap timing was held 1 time for under 0.1 s, the longest 9 ms: laps of lane 1 may be off "
                   "by up to 10 ms (marked ?).",
                   kMeaningLost}},
        // No crossing lost: the longest first, the earlier of two alike.
        OrderCase{"NoneLostTheLongestFirst",
                  {{1'000, 200 * kMs, 0, 0x01},
                   {2'000, 1'000 * kMs, 0, 0x02},
                   {3'000, 400 * kMs, 0, 0x04},
                   {4'000, 1'000 * kMs, 0, 0x08}},
                  {"The lap timing stopped for 1.0 s at race time 2.0 s: laps of lane 2 across it may be off by "
                   "up to 1.0 s (marked ?).",
                   "The lap timing stopped for 1.0 s at race time 4.0 s: laps of lane 4 across it may be off by "
                   "up to 1.0 s (marked ?).",
                   "And 2 more stops of 0.1 s or more, the longest 0.4 s.", kMeaning}},
        // A hold under a tenth that may have lost a crossing is told on its own, with
        // its race time, before a long stop that lost none; the other holds' line
        // names neither its lane nor the long stop's.
        OrderCase{"AHoldThatLostACrossingBeforeALongerStop",
                  {{1'000, 3'000 * kMs, 0, 0x01},
                   {5'000, 40 * kMs, 0x02, 0},
                   {6'000, 30 * kMs, 0, 0x04},
                   {7'000, 20 * kMs, 0, 0x08}},
                  {"The lap timing stopped for under 0.1 s at race time 5.0 s: lane 2 may have lost a crossing.",
                   "The lap timing stopped for 3.0 s at race time 1.0 s: laps of lane 1 across it may be off by "
                   "up to 3.0 s (marked ?).",
                   "The lap timing was held 2 times for under 0.1 s, the longest 30 ms: laps of lanes 3 and 4 "
                   "may be off by up to 31 ms (marked ?).",
                   kMeaningLost}},
        // More stops that lost a crossing than are listed: the longest of them each,
        // the others in "And N more" (a long one) and the holds' line (a short one).
        OrderCase{"MoreLostThanListed",
                  {{1'000, 500 * kMs, 0x01, 0},
                   {2'000, 60 * kMs, 0x02, 0},
                   {3'000, 2'000 * kMs, 0x04, 0},
                   {4'000, 900 * kMs, 0x08, 0},
                   {5'000, 4'000 * kMs, 0, 0x01}},
                  {"The lap timing stopped for 2.0 s at race time 3.0 s: lane 3 may have lost a crossing.",
                   "The lap timing stopped for 0.9 s at race time 4.0 s: lane 4 may have lost a crossing.",
                   "And 2 more stops of 0.1 s or more, the longest 4.0 s: lane 1 may have lost a crossing.",
                   "The lap timing was held 1 time for under 0.1 s, the longest 60 ms: lane 2 may have lost a "
                   "crossing.",
                   kMeaningLost}}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

struct EdgeCase {
    int64_t lengthMicros;
    QString marked;  // the notice of one such stop that left lane 1's lap marked
    QString lost;    // its own line where it cost lane 1 a crossing instead
    QString doubt;   // DoubtText of the length
};

// A length under a tenth reads "under 0.1 s" with its longest in milliseconds, never
// "0.1 s"; from a tenth on, in tenths. A doubt (a bound) in whole milliseconds up to
// 99 ms, then in tenths.
TEST(TimingStops, LengthsAndDoubtsAtTheTenth)
{
    const auto held = [](const char* longest, const char* doubt) {
        return QString("The lap timing was held 1 time for under 0.1 s, the longest %1: laps of lane 1 may be off "
                       "by up to %2 (marked ?).")
            .arg(longest, doubt);
    };
    const auto stopped = [](const char* length, const char* doubt) {
        return QString("The lap timing stopped for %1 s at race time 5.0 s: laps of lane 1 across it may be off by "
                       "up to %2 (marked ?).")
            .arg(length, doubt);
    };
    const auto lostOne = [](const char* length) {
        return QString("The lap timing stopped for %1 s at race time 5.0 s: lane 1 may have lost a crossing.")
            .arg(length);
    };
    const EdgeCase cases[] = {
        {49 * kMs, held("49 ms", "50 ms"), lostOne("under 0.1"), "49 ms"},
        {50 * kMs, held("50 ms", "51 ms"), lostOne("under 0.1"), "50 ms"},
        {94 * kMs, held("94 ms", "95 ms"), lostOne("under 0.1"), "94 ms"},
        {95 * kMs, held("95 ms", "96 ms"), lostOne("under 0.1"), "95 ms"},
        {99 * kMs, held("99 ms", "0.1 s"), lostOne("under 0.1"), "99 ms"},
        {99'900, held("99 ms", "0.1 s"), lostOne("under 0.1"), "0.1 s"},
        {100 * kMs, stopped("0.1", "0.1 s"), lostOne("0.1"), "0.1 s"},
        {3'000 * kMs, stopped("3.0", "3.0 s"), lostOne("3.0"), "3.0 s"},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.lengthMicros);
        TimingStops marked;
        Fill(marked, {{5'000, c.lengthMicros, 0, 0x01}});
        EXPECT_EQ(Text(marked.Notice()), Text({c.marked, kMeaning}));
        TimingStops lost;
        Fill(lost, {{5'000, c.lengthMicros, 0x01, 0}});
        ASSERT_FALSE(lost.Notice().isEmpty());
        EXPECT_EQ(lost.Notice().front().toStdString(), c.lost.toStdString());
        EXPECT_EQ(DoubtText(c.lengthMicros).toStdString(), c.doubt.toStdString());
    }
}

}  // namespace
