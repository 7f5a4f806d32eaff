// The result displays' logic: the orderings, the result-list page frame, certificates,
// the export files, the lane handicap and lap record files, finals from a list and the
// driver statistics figures.
#include "core/lists.h"
#include "core/menu_state.h"
#include "core/names_numbers.h"
#include "core/race_shared.h"
#include "core/ranking.h"
#include "core/result_rows.h"
#include "core/selection_order.h"
#include "core/shared.h"
#include "displays/certificate.h"
#include "displays/display_common.h"
#include "displays/export_window.h"
#include "displays/final_generation.h"
#include "displays/league_displays.h"
#include "displays/list_printout.h"
#include "displays/stats_display.h"
#include "displays/time_display.h"
#include "displays/time_files.h"
#include "sequences/sequence_file.h"
#include "sequences/sequence_model.h"
#include "sorts/sort_runs.h"
#include "support/file_size_limit.h"
#include "support/fixed_wall_clock.h"
#include "support/message_recorder.h"
#include "support/recording_print_surface.h"
#include "support/regional_locale.h"
#include "support/results_records.h"
#include "support/sequence_fixture.h"
#include "support/temp_program_folder.h"

#include <gtest/gtest.h>
#include <QImage>
#include <cmath>
#include <random>

namespace {

class ResultDisplays : public ::testing::Test {
protected:
    void SetUp() override
    {
        DateOrder = 0;
        HeatNumber = 0;  // no heat-number filter
        ClearResultRows();
        LaneNames = {"Red", "White", "Blue", "Yellow", "Green", "Black", "Orange", "Purple", ""};
        SetExportResponder({});
    }
    void TearDown() override { SetExportResponder({}); }

    void DriverRows(const std::vector<std::pair<QString, int>>& rows)
    {
        RowCount = int(rows.size());
        GrowRows(RowDrivers, rows.size());
        GrowRows(RowCars, rows.size());
        RowPoints.assign(rows.size(), 0);
        for (size_t i = 0; i < rows.size(); ++i) {
            RowDrivers[i] = rows[i].first;
            RowCars[i] = QStringLiteral("Car ") + rows[i].first;
            RowPoints[i] = rows[i].second;
        }
    }
    // The time sort of best times (races and timed practice) over bytes written as the
    // active results file, keeping at most viewCount rows; false when it finds none.
    bool SortTimesOf(const QByteArray& bytes, int16_t viewCount = 30)
    {
        folder_.write("results.txt", bytes);
        ActiveResultsPath = folder_.file("results.txt");
        TrackLength = 303;
        IncludeRaces = kTrue;
        IncludeTimedPractice = kTrue;
        IncludeFreePractice = kFalse;
        HandicapSelection = 0;
        TimeSortKind = 0;
        TimeSortMode = 0;
        ViewCount = viewCount;
        return RunTimeSort().rows;
    }
    // Time list rows 1 onward: name, time, lane name, class, session type.
    void TimeRows(const std::vector<std::tuple<QString, double, QString, QString, QString>>& rows)
    {
        const size_t n = rows.size() + 2;
        for (std::vector<QString>* v : {&RowDates, static_cast<std::vector<QString>*>(&RowDrivers), &RowSessionTypes,
                                        static_cast<std::vector<QString>*>(&RowCars), &RowLaneNames, &RowClasses,
                                        &ClassRecordTimes})
            v->assign(std::max(n, size_t(kRowSlots)), QString());
        RowTimeValues.assign(n, 0);
        RowCount = int(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto& [name, time, lane, cls, type] = rows[i];
            RowDrivers[i + 1] = name;
            RowCars[i + 1] = QStringLiteral("Car ") + name;
            RowTimeValues[i + 1] = time;
            ClassRecordTimes[i + 1] = FormatPattern(time, u"0.000");
            RowLaneNames[i + 1] = lane;
            RowClasses[i + 1] = cls;
            RowSessionTypes[i + 1] = type;
            RowDates[i + 1] = QStringLiteral("17/12/2023 10:30");
        }
    }

    TempProgramFolder folder_;
    MessageRecorder messages_;
    FixedWallClock clock_{2024, 3, 5, 14, 30};
};

// ---- The selection order ----

TEST(SelectionOrderTest, MatchesThePlainSelectionSortWithItsTieOrder)
{
    std::mt19937 random(20241214);
    for (int round = 0; round < 300; ++round) {
        const int n = int(random() % 40);
        const int first = n > 0 ? int(random() % (n / 2 + 1)) : 0;
        const int steps = int(random() % (n + 2));
        const bool descending = random() % 2 == 0;
        std::vector<int> keys(n), tags(n);
        for (int i = 0; i < n; ++i) {
            keys[i] = int(random() % 5);
            tags[i] = i;
        }
        std::vector<int> plainKeys = keys, plainTags = tags;
        auto better = [&](const std::vector<int>& k, int a, int b) {
            return descending ? k[a] > k[b] : k[a] < k[b];
        };
        for (int i = first; i < std::min(n, first + steps); ++i) {
            int best = i;
            for (int j = i + 1; j < n; ++j)
                if (better(plainKeys, j, best))
                    best = j;
            std::swap(plainKeys[i], plainKeys[best]);
            std::swap(plainTags[i], plainTags[best]);
        }
        SelectionOrder(
            first, steps, n, [&](int a, int b) { return better(keys, a, b); },
            [&](int a, int b) {
                std::swap(keys[a], keys[b]);
                std::swap(tags[a], tags[b]);
            });
        ASSERT_EQ(keys, plainKeys) << "round " << round;
        ASSERT_EQ(tags, plainTags) << "round " << round;
    }
}

// The numbered form makes the tree's exchanges, in its order, over numbers with many
// ties, -0 beside 0, infinities, and now and then a NaN.
TEST(SelectionOrderTest, ByKeyMakesTheTreesExchanges)
{
    const double values[] = {-0.0, 0.0, 1.5, 2.0, -3.25, 1e300, INFINITY, -INFINITY};
    std::mt19937 random(20241215);
    for (int round = 0; round < 400; ++round) {
        const int n = int(random() % 60);
        const int first = n > 0 ? int(random() % (n / 2 + 1)) : 0;
        const int steps = int(random() % (n + 2));
        std::vector<double> keys(n);
        for (double& key : keys)  // some rounds with numbers that differ in every byte
            key = round % 4 == 3 ? double(random() % 5) / 7 - 0.3 : values[random() % (round % 3 == 0 ? 8 : 3)];
        if (n > 0 && round % 10 == 0)
            keys[random() % n] = NAN;
        std::vector<double> treeKeys = keys;
        std::vector<std::pair<int, int>> treeExchanges, keyedExchanges;
        SelectionOrder(
            first, steps, n, [&](int a, int b) { return treeKeys[a] < treeKeys[b]; },
            [&](int a, int b) {
                std::swap(treeKeys[a], treeKeys[b]);
                treeExchanges.emplace_back(a, b);
            });
        SelectionOrderByKey(first, steps, n, keys, [&](int a, int b) { keyedExchanges.emplace_back(a, b); });
        ASSERT_EQ(keyedExchanges, treeExchanges) << "round " << round;
    }
}

TEST_F(ResultDisplays, EqualPointsKeepTheOrderTheSwapsLeave)
{
    DriverRows({{"A", 5}, {"B", 5}, {"C", 7}});
    OrderRowsByPoints();
    EXPECT_EQ(RowDrivers[0], "C");
    EXPECT_EQ(RowDrivers[1], "B");
    EXPECT_EQ(RowDrivers[2], "A");
    EXPECT_EQ(RowCars[2], "Car A");
    EXPECT_EQ(RowPoints[0], 7);

    RowClasses = {"A", "B", "C"};
    RowPoints = {5, 5, 7};
    ClassRowCount = 3;
    OrderClassRows();
    EXPECT_EQ(RowClasses, (std::vector<QString>{"C", "B", "A"}));

    RowCars = {"A", "B", "C"};
    RowPoints = {5, 5, 7};
    TeamRowCount = 3;
    OrderTeamRows();
    EXPECT_EQ(RowCars[0], "C");
    EXPECT_EQ(RowCars[1], "B");
    EXPECT_EQ(RowCars[2], "A");
}

TEST_F(ResultDisplays, EqualTimesKeepTheOrderTheExchangesLeave)
{
    TimeRows({{"A", 4.5, "Red", "GT", "Race"}, {"B", 4.5, "Red", "GT", "Race"}, {"C", 4.4, "Red", "GT", "Race"}});
    OrderRowsByTime();
    EXPECT_EQ(RowDrivers[1], "C");
    EXPECT_EQ(RowDrivers[2], "B");
    EXPECT_EQ(RowDrivers[3], "A");
    EXPECT_EQ(ClassRecordTimes[1], FormatPattern(4.4, u"0.000"));
    // Times equal to three decimals are equal, however the stored digits run on.
    TimeRows({{"A", 4.5004, "Red", "GT", "Race"}, {"B", 4.4996, "Red", "GT", "Race"}});
    OrderRowsByTime();
    EXPECT_EQ(RowDrivers[1], "A");
}

// ---- The page frame ----

struct PageCase {
    const char* member;
    int rows;
    int pages;
    std::vector<int> rowsOnPage;
};

class PageFrame : public ResultDisplays, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageFrame, BreaksFollowFullPagesAlsoAfterTheLastRow)
{
    const PageCase& c = GetParam();
    const QString member = QString::fromLatin1(c.member);
    ListPrintout out;
    QString rowPrefix = QStringLiteral("D");
    if (member == "disp_time") {
        std::vector<std::tuple<QString, double, QString, QString, QString>> rows;
        for (int i = 0; i < c.rows; ++i)
            rows.push_back({QStringLiteral("D%1").arg(i), 5.0, "Red", "GT", "Race"});
        TimeRows(rows);
        out = TimePrintout();
    } else {
        std::vector<std::pair<QString, int>> rows;
        for (int i = 0; i < c.rows; ++i)
            rows.push_back({QStringLiteral("D%1").arg(i), 5});
        DriverRows(rows);
        RowClasses = RowDrivers;
        ClassRowCount = TeamRowCount = c.rows;
        RowCars = RowDrivers;
        out = member == "disp_points" ? PointsPrintout() : member == "disp_league" ? ClassesPrintout() : TeamsPrintout();
    }
    PrintRecorder printer;
    ASSERT_TRUE(PrintListJob(out, nullptr));
    ASSERT_EQ(printer.jobs.size(), 1u);
    const RecordedPrintJob& job = printer.Last();
    EXPECT_EQ(job.pages, c.pages);
    for (int page = 1; page <= c.pages; ++page) {
        int rowsHere = 0;
        for (const QString& t : job.Texts(page))
            if (t.startsWith(rowPrefix) && t.size() > 1 && t[1].isDigit())
                ++rowsHere;
        EXPECT_EQ(rowsHere, c.rowsOnPage[page - 1]) << "page " << page;
        const QStringList texts = job.Texts(page);
        EXPECT_EQ(texts.contains(QStringLiteral("Page Number = ")), page > 1);
        if (page > 1) {
            EXPECT_TRUE(texts.contains(QStringLiteral(" %1").arg(page)));
        }
    }
    for (const PrintCall& call : job.Calls(PrintCallKind::Text)) {
        if (call.text == QLatin1String("Page Number = ")) {
            EXPECT_EQ(call.font.points, member == "disp_league" ? 12 : 11);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Members, PageFrame,
    ::testing::Values(PageCase{"disp_time", 25, 2, {25, 0}}, PageCase{"disp_time", 26, 2, {25, 1}},
                      PageCase{"disp_time", 70, 3, {25, 45, 0}}, PageCase{"disp_time", 71, 3, {25, 45, 1}},
                      PageCase{"disp_points", 18, 2, {18, 0}}, PageCase{"disp_points", 19, 2, {18, 1}},
                      PageCase{"disp_points", 47, 3, {18, 28, 1}}, PageCase{"disp_league", 27, 2, {27, 0}},
                      PageCase{"disp_league", 28, 2, {27, 1}}, PageCase{"disp_league", 73, 3, {27, 45, 1}},
                      PageCase{"disp_cars", 27, 2, {27, 0}}, PageCase{"disp_cars", 28, 2, {27, 1}},
                      PageCase{"disp_cars", 73, 3, {27, 45, 1}}));

const PrintCall* Find(const RecordedPrintJob& job, const QString& text, int page = 1)
{
    for (const PrintCall& c : job.calls)
        if (c.kind == PrintCallKind::Text && c.text == text && c.page == page)
            return &c;
    return nullptr;
}

TEST_F(ResultDisplays, TimeListPrintoutColumnsAndTheLaneRow)
{
    TimeRows({{"Ann", 10.0, "Red", "GT", "Race"}, {"Bob", 10.001, "White", "GT", "H/Cap Race"}});
    LaneFilter = 0;
    PrintRecorder printer;
    printer.portraitPage = {11520, 15120};  // Letter, as wide as the table: its own positions
    ASSERT_TRUE(PrintListJob(TimePrintout(), nullptr));
    const RecordedPrintJob& plain = printer.Last();
    ASSERT_TRUE(Find(plain, "Sort Information"));
    EXPECT_EQ(Find(plain, "Sort Information")->y, 5300);
    EXPECT_FALSE(Find(plain, "Lane"));
    EXPECT_EQ(Find(plain, FormatPattern(10.0, u"0.000"))->x, 10300);
    EXPECT_EQ(Find(plain, FormatPattern(10.001, u"0.000"))->x, 10200);
    EXPECT_EQ(Find(plain, "Race")->x, 4000);
    EXPECT_EQ(Find(plain, "H/Cap Race")->x, 3700);
    EXPECT_EQ(Find(plain, "Best Time")->x, 10100);
    const PrintCall* title = Find(plain, "Lapvane Offline Time Sort");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->x, 2600);
    EXPECT_TRUE(title->font.bold && title->font.italic);
    EXPECT_EQ(title->font.points, 24);
    EXPECT_TRUE(Find(plain, "View Printed on 05/03/2024 14:30"));

    LaneFilter = 10;
    HeatSelect = 1;
    ASSERT_TRUE(PrintListJob(TimePrintout(), nullptr));
    const RecordedPrintJob& lane = printer.Last();
    EXPECT_EQ(Find(lane, "Odd Lanes")->x, 6000);
    EXPECT_EQ(Find(lane, "Sort Information")->y, 5450);
    EXPECT_TRUE(Find(lane, "Finals Only"));
    bool boxLine = false;
    for (const PrintCall& c : lane.Calls(PrintCallKind::Line))
        boxLine |= c.x == 3000 && c.y == 5250 && c.x2 == 7500 && c.y2 == 5250;
    EXPECT_TRUE(boxLine);
}

TEST_F(ResultDisplays, LeaguePrintoutPlacesPointsBySize)
{
    DriverRows({{"Ann", 5000}, {"Bob", 500}, {"Cat", 50}, {"Dan", 5}});
    HeatSelect = 1;
    PrintRecorder printer;
    ASSERT_TRUE(PrintListJob(PointsPrintout(), nullptr));
    const RecordedPrintJob& job = printer.Last();
    EXPECT_EQ(Find(job, "5000")->x, 5900);
    EXPECT_EQ(Find(job, "500")->x, 6000);
    EXPECT_EQ(Find(job, "50")->x, 6100);
    EXPECT_EQ(Find(job, "5")->x, 6200);
    EXPECT_EQ(Find(job, "Ann")->x, 3700);
    EXPECT_TRUE(Find(job, "Finals"));
    EXPECT_EQ(Find(job, "Lapvane Offline League Table")->x, 1700);
    EXPECT_EQ(PaddedPoints(8), "      8");
    EXPECT_EQ(PaddedPoints(-3), "      -3");
    EXPECT_EQ(PaddedPoints(12), "    12");
    EXPECT_EQ(PaddedPoints(123), "  123");
    EXPECT_EQ(PaddedPoints(1234), "1234");
}

TEST_F(ResultDisplays, PrinterFailureIsReported)
{
    DriverRows({{"Ann", 5}});
    PrintRecorder printer;
    printer.failBegin = true;
    EXPECT_FALSE(PrintListJob(PointsPrintout(), nullptr));
    ASSERT_EQ(messages_.boxes.size(), 1);
    EXPECT_EQ(messages_.boxes[0].text, "Printer Not Available");
    EXPECT_EQ(messages_.boxes[0].title, "Error Detected");
}

// ---- Certificates ----

TEST(CertificateLines, CentredOnThePictureByCharacterCount)
{
    const std::pair<int, int> cases[] = {{0, 8250}, {5, 7950}, {19, 7110}, {137, 30}, {138, 0}, {300, 0}};
    for (const auto& [n, x] : cases)
        EXPECT_EQ(CentredLineX(n), x) << n;
}

TEST_F(ResultDisplays, CertificateTrimsTheCallersTextsAndPrintsOnePage)
{
    QImage picture(529, 351, QImage::Format_Mono);
    picture.fill(1);
    ASSERT_TRUE(picture.save(folder_.file("pictcert.png")));
    PrintRecorder printer;
    QString name = "  Smith  ";
    QString achievement = " is top of the League Table";
    QString cls = " ";
    ASSERT_TRUE(PrintCertificate(name, achievement, cls, "05/03/2024 14:30"));
    EXPECT_EQ(name, "Smith");
    EXPECT_EQ(achievement, "is top of the League Table");
    EXPECT_EQ(cls, "");
    const RecordedPrintJob& job = printer.Last();
    EXPECT_EQ(job.pages, 1);
    EXPECT_EQ(job.Orientations(), QList<PageOrientation>{PageOrientation::Landscape});
    EXPECT_EQ(Find(job, "Smith")->x, 7950);
    EXPECT_EQ(Find(job, "Smith")->y, 6500);
    EXPECT_EQ(Find(job, "This certifies that")->x, 7110);
    EXPECT_EQ(Find(job, "on 05/03/2024 14:30")->x, 7110);
    EXPECT_EQ(Find(job, "on 05/03/2024 14:30")->y, 7700);
    EXPECT_EQ(Find(job, "This certifies that")->font.points, 16);
    EXPECT_TRUE(Find(job, "This certifies that")->transparent);
    for (const QString& t : job.Texts())
        EXPECT_FALSE(t.startsWith("Race Class"));
    const QList<PrintCall> pictures = job.Calls(PrintCallKind::Picture);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0].x, 2300);
    EXPECT_EQ(pictures[0].y, 1700);
    EXPECT_EQ(pictures[0].x2, 2300 + 11902);
    EXPECT_EQ(pictures[0].y2, 1700 + 7942);
    EXPECT_EQ(pictures[0].imageSize, QSize(529, 351));

    QString second = "Ann";
    QString cls2 = "GT";
    ASSERT_TRUE(PrintCertificate(second, achievement, cls2, "x"));
    ASSERT_EQ(printer.jobs.size(), 2u);
    const PrintCall* classLine = Find(printer.Last(), "Race Class = GT");
    ASSERT_TRUE(classLine);
    EXPECT_EQ(classLine->x, 8250 - 60 * 15);
    EXPECT_EQ(classLine->y, 8300);
    EXPECT_EQ(printer.Last().pages, 1);
}

TEST_F(ResultDisplays, CertificateWithoutItsPicturePrintsBare)
{
    PrintRecorder printer;
    QString name = "Ann", achievement = "has recorded the fastest lap time", cls = "GT";
    ASSERT_TRUE(PrintCertificate(name, achievement, cls, "d"));
    EXPECT_TRUE(printer.Last().Calls(PrintCallKind::Picture).isEmpty());
    EXPECT_TRUE(Find(printer.Last(), "Ann"));
}

// ---- Export files ----

TEST_F(ResultDisplays, LeagueExportsByteForByte)
{
    DriverRows({{"Ann", 12}, {"Bob, Jr", 3}});
    EXPECT_EQ(PointsCsv(), QByteArray("\"Drivers\",\"Points\"\r\n\"Ann\",12\r\n\"Bob, Jr\",3\r\n"));
    RowClasses = {"GT", "F1"};
    RowPoints = {12, -3};
    ClassRowCount = 2;
    EXPECT_EQ(ClassesCsv(), QByteArray("\"GT\",12\r\n\"F1\",-3\r\n"));
    RowCars = {"Corvexa", "Team \"Q\""};
    TeamRowCount = 2;
    EXPECT_EQ(TeamsCsv(), QByteArray("\"Cars/Teams\",\"Points\"\r\n\"Corvexa\",12\r\n\"Team Q\",-3\r\n"));
}

TEST_F(ResultDisplays, ExportWritesOnlyAfterOk)
{
    DriverRows({{"Ann", 12}});
    QList<QString> proposed;
    ExportReply::Action action = ExportReply::Action::Ok;
    SetExportResponder([&](const QString& p) {
        proposed.append(p);
        return ExportReply{action, QString()};
    });
    EXPECT_TRUE(RunExport("points.csv", PointsCsv, nullptr));
    EXPECT_EQ(proposed.value(0), AppFolder + "points.csv");
    EXPECT_EQ(folder_.read("points.csv"), PointsCsv());

    folder_.write("points.csv", "old");
    for (ExportReply::Action a : {ExportReply::Action::Cancel, ExportReply::Action::Close}) {
        action = a;
        EXPECT_FALSE(RunExport("points.csv", PointsCsv, nullptr));
        EXPECT_EQ(folder_.read("points.csv"), QByteArray("old"));
    }
    EXPECT_TRUE(messages_.boxes.isEmpty());
}

TEST_F(ResultDisplays, ExportThatCannotBeWrittenKeepsTheOldFile)
{
    DriverRows({{"Ann", 12}, {"Bob", 3}});
    folder_.write("points.csv", "old");
    SetExportResponder([](const QString&) { return ExportReply{}; });
    {
        FileSizeLimit limit(8);
        EXPECT_FALSE(RunExport("points.csv", PointsCsv, nullptr));
    }
    EXPECT_EQ(folder_.read("points.csv"), QByteArray("old"));
    ASSERT_EQ(messages_.boxes.size(), 1);
    EXPECT_EQ(messages_.boxes[0].text, "Unable to Create File");
    EXPECT_EQ(messages_.boxes[0].title, "Error Detected");
}

// The time sort's rows read back from a results file stored month first.
TEST_F(ResultDisplays, TimesExportFromAMonthFirstRecord)
{
    RegionalLocaleScope monthFirst(MonthFirstLocale());
    ResultsSession first;
    first.stamp = "12/17/2023 10:30";
    first.cap = 1;
    first.lanes = {{"ann smith", "corvexa", 1, "10", {}, "", "5.000", "4.523"},
                   {"BOB", "mako", 2, "10", {}, "", "5.000", "10.25"}};
    ResultsSession practice;
    practice.stamp = "01/02/2024 09:05";
    practice.type = "TP";
    practice.cls = "F1";
    practice.lanes = {{"Cat", "Zed", {}, "10", {}, "", "5.000", "4.4"}};
    ASSERT_TRUE(SortTimesOf(ResultsFileBytes({first, practice})));
    ASSERT_TRUE(BuildTimeList());
    ASSERT_EQ(RowCount, 3);
    EXPECT_EQ(RowDrivers[1], "Cat");
    EXPECT_EQ(RowSessionTypes[1], "Timed Practice");
    EXPECT_EQ(RowDrivers[2], "Ann Smith");
    EXPECT_EQ(RowSessionTypes[2], "H/Cap Race");
    EXPECT_EQ(RowLaneNames[3], "White");
    EXPECT_EQ(TimesCsv(), QByteArray("\"Dates\",\"Drivers\",\"Types\",\"Cars\",\"Lanes\",\"Classes\",\"Times\"\r\n"
                                     "\"02/01/2024 09:05\",\"Cat\",\"Timed Practice\",\"Zed\",\"Red\",\"F1\",4.4\r\n"
                                     "\"17/12/2023 10:30\",\"Ann Smith\",\"H/Cap Race\",\"Corvexa\",\"Red\",\"GT\",4.523\r\n"
                                     "\"17/12/2023 10:30\",\"BOB\",\"H/Cap Race\",\"Mako\",\"White\",\"GT\",10.25\r\n")) << TimesCsv().toStdString();
}

// The best-lap sort's list says how many entries drove laps with no sure best lap,
// under the list on paper and as the export's last line (its text in the first item,
// the other six empty), whether some entries are listed beside them or none.
TEST_F(ResultDisplays, BestLapListSaysWhichEntriesItLeftOut)
{
    const QByteArray heading = "\"Dates\",\"Drivers\",\"Types\",\"Cars\",\"Lanes\",\"Classes\",\"Times\"\r\n";
    const struct {
        const char* name;
        std::vector<ResultsLane> lanes;
        int listed;
        QString note;
    } cases[] = {
        {"none sure",
         {{"Ann", "Red", 1, "8", {}, "", "1000.000", "1000.000"}, {"Bob", "Blue", 2, "7", {}, "", "1000.000", "1000.000"}},
         0, "2 entries with laps not listed: no sure best lap"},
        {"one sure beside one",
         {{"Ann", "Red", 1, "8", {}, "", "5.000", "4.500"}, {"Bob", "Blue", 2, "7", {}, "", "1000.000", "1000.000"}},
         1, "1 entry with laps not listed: no sure best lap"},
        {"all sure", {{"Ann", "Red", 1, "8", {}, "", "5.000", "4.500"}}, 1, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResultsSession race;
        race.stamp = "17/12/2023 10:30";
        race.lanes = c.lanes;
        ASSERT_TRUE(SortTimesOf(ResultsFileBytes({race})));
        ASSERT_TRUE(BuildTimeList());
        ASSERT_EQ(RowCount, c.listed);
        EXPECT_EQ(TimesLeftOutNote(), c.note);
        const QByteArray csv = TimesCsv();
        EXPECT_TRUE(csv.startsWith(heading));
        EXPECT_EQ(csv.count("\r\n"), 1 + c.listed + (c.note.isEmpty() ? 0 : 1));
        if (!c.note.isEmpty()) {
            EXPECT_TRUE(csv.endsWith("\"" + c.note.toUtf8() + "\",,,,,,\r\n")) << csv.toStdString();
        }
        for (const QByteArray& line : csv.split('\n')) {
            if (!line.isEmpty()) {
                EXPECT_EQ(line.count(','), 6) << line.toStdString();
            }
        }
        EXPECT_FALSE(csv.contains("1000") || csv.contains("999"));

        PrintRecorder printer;
        ASSERT_TRUE(PrintListJob(TimePrintout(), nullptr));
        const RecordedPrintJob& job = printer.Last();
        int tableBottom = 0;
        for (const PrintCall& l : job.Calls(PrintCallKind::Line))
            tableBottom = std::max(tableBottom, l.y);
        const PrintCall* noteLine = c.note.isEmpty() ? nullptr : job.FindText(c.note);
        EXPECT_EQ(noteLine != nullptr, !c.note.isEmpty());
        if (noteLine) {
            EXPECT_GT(noteLine->y, tableBottom);
        }
        for (const QString& text : job.Texts())
            EXPECT_FALSE(text.contains("1000") || text.contains("999")) << text.toStdString();
    }
}

TEST_F(ResultDisplays, RowsNoLongerInTheFileAreDropped)
{
    ResultsSession s;
    s.stamp = "17/12/2023 10:30";
    s.lanes = {{"Ann", "A", 1, "10", {}, "", "5.000", "4.6"}, {"Bob", "B", 2, "10", {}, "", "5.000", "4.5"}};
    ASSERT_TRUE(SortTimesOf(ResultsFileBytes({s})));
    // The file changes after the sort: Bob's entry moves further on.
    s.lanes[1].driver = "Bobby";
    folder_.write("results.txt", ResultsFileBytes({s}));
    ASSERT_TRUE(BuildTimeList());
    ASSERT_EQ(RowCount, 1);
    EXPECT_EQ(RowDrivers[1], "Ann");

    ActiveResultsPath = folder_.file("missing.txt");
    RowCount = 2;
    EXPECT_FALSE(BuildTimeList());
    EXPECT_EQ(RowCount, 0);
}

// The list BuildTimeList leaves is the rows ReadRowDetails reads, ordered by a plain
// selection sort of their shown times (and by OrderRowsByTime), with many equal times.
TEST_F(ResultDisplays, TimeListIsTheRowsReadInTheSelectionSortsOrder)
{
    std::mt19937 random(20241214);
    std::vector<ResultsSession> sessions;
    for (int s = 0; s < 40; ++s) {
        ResultsSession session;
        session.stamp = QStringLiteral("%1/12/2023 10:30").arg(1 + s % 28);
        session.type = s % 3 == 0 ? "TP" : "RACE";
        session.cls = s % 5 == 0 ? "F1" : "GT";
        for (int lane = 0; lane < 1 + int(random() % 6); ++lane)
            session.lanes.push_back({QStringLiteral("driver %1").arg(random() % 7), QStringLiteral("car%1").arg(random() % 3),
                                     lane + 1, "10", {}, "", "5.000",
                                     QString::number(4.5 + double(random() % 4) / 1000 + double(random() % 3) / 10000, 'f', 4)});
        sessions.push_back(session);
    }
    ASSERT_TRUE(SortTimesOf(ResultsFileBytes(sessions), 60));
    const std::vector<double> times = RowTimes;
    const std::vector<int32_t> positions = RowPositions;
    const int32_t count = RowCount;
    using Row = std::tuple<QString, QString, QString, QString, QString, QString, QString, double>;
    auto listRows = [] {
        std::vector<Row> rows;
        for (int r = 1; r <= RowCount; ++r)
            rows.emplace_back(RowDates[r], RowDrivers[r], RowSessionTypes[r], RowCars[r], RowLaneNames[r],
                              RowClasses[r], ClassRecordTimes[r], RowTimeValues[r]);
        return rows;
    };

    ASSERT_TRUE(BuildTimeList());
    const std::vector<Row> built = listRows();
    const std::vector<double> builtTimes = RowTimes;
    const std::vector<int32_t> builtPositions = RowPositions;

    RowTimes = times;
    RowPositions = positions;
    RowCount = count;
    SortTimesAscending(0);
    SortIndexAscending(0);
    ASSERT_TRUE(ReadRowDetails());
    std::vector<Row> expected = listRows();
    ASSERT_EQ(expected.size(), 60u);
    auto shown = [](const Row& row) { return std::nearbyint(std::get<7>(row) * 1000); };
    for (size_t i = 0; i < expected.size(); ++i) {
        size_t best = i;
        for (size_t j = i + 1; j < expected.size(); ++j)
            if (shown(expected[j]) < shown(expected[best]))
                best = j;
        std::swap(expected[i], expected[best]);
    }
    EXPECT_EQ(built, expected);
    EXPECT_EQ(builtTimes, RowTimes);
    EXPECT_EQ(builtPositions, RowPositions);
    OrderRowsByTime();
    EXPECT_EQ(listRows(), expected);
}

// Names are decoded by their line's rule (UTF-8, else Windows-1252), and a quoted item
// is its text without the quotes, in the list as anywhere else.
TEST_F(ResultDisplays, TimeListDecodesTheTextsItKeeps)
{
    ResultsSession s;
    s.stamp = "17/12/2023 10:30";
    s.cls = "GT";
    s.lanes = {{"Ann", "Alfa", 1, "10", {}, "", "5.000", "4.6"}, {"Bob", "Beta", 2, "10", {}, "", "5.000", "4.5"},
               {"Cy", "Cord", 3, "10", {}, "", "5.000", "4.7"}};
    QByteArray bytes = ResultsFileBytes({s});
    bytes.replace("DRV Ann\r\n", "DRV Jos\xe9\r\n");                 // Windows-1252
    bytes.replace("CAR Beta\r\n", "CAR Ren\xc3\xa9" "e\r\n");          // UTF-8
    bytes.replace("DRV Cy\r\n", "\"DRV Cy, Jr\"\r\n");
    bytes.replace("CLAS GT\r\n", "  CLAS Formula 1  \r\n");
    ASSERT_TRUE(SortTimesOf(bytes));
    ASSERT_TRUE(BuildTimeList());
    ASSERT_EQ(RowCount, 3);
    EXPECT_EQ(RowDrivers[1], "Bob");
    EXPECT_EQ(RowCars[1], QString::fromUtf8("Ren\xc3\xa9" "e"));
    EXPECT_EQ(RowDrivers[2], QString::fromUtf8("Jos\xc3\xa9"));
    EXPECT_EQ(RowDrivers[3], "Cy, Jr");
    EXPECT_EQ(RowClasses[3], "Formula 1");
    EXPECT_EQ(RowDates[3], "17/12/2023 10:30");
}

// ---- Lane handicap and lap record files ----

TEST_F(ResultDisplays, LaneHandicapFileByteForByte)
{
    TimeRows({{"A", 4.523, "Red", "Group C", "Race"},
              {"B", 4.676, "White", "Group C", "Race"},
              {"C", 4.600, "Blue", "Group C", "Race"},
              {"D", 4.700, "Yellow", "Group C", "Race"}});
    RegionalLocaleScope comma(CommaLocale());
    ASSERT_EQ(WriteLaneHandicapFile(" Group C "), LaneFileResult::Written);
    EXPECT_EQ(folder_.read("Group_C.txt"),
              QByteArray("TrackFile 4625\r\nQTY 4 \r\nRed 177\r\nWhite 24\r\nBlue 100\r\nYellow 0\r\n"));
    EXPECT_EQ(LaneHandicapFileName("Open Wheel GT"), "Open_Wheel GT.txt");
}

TEST_F(ResultDisplays, LaneHandicapFileWritesTheLanesThatHaveRows)
{
    TimeRows({{"A", 5.0, "Blue", "GT", "Race"}, {"B", 4.5, "Red", "GT", "Race"}, {"C", 4.9, "Blue", "GT", "Race"}});
    ASSERT_EQ(WriteLaneHandicapFile("GT"), LaneFileResult::Written);
    EXPECT_EQ(folder_.read("GT.txt"), QByteArray("TrackFile 4800\r\nQTY 2 \r\nRed 500\r\nBlue 0\r\n"));
}

TEST_F(ResultDisplays, LaneHandicapFileNeverReplacesAnotherFile)
{
    TimeRows({{"A", 5.0, "Red", "GT", "Race"}});
    for (const char* bad : {"", "  ", ".", "..", "a/b", "a\\b"})
        EXPECT_EQ(WriteLaneHandicapFile(bad), LaneFileResult::BadName) << bad;
    folder_.write("Seq1.txt", "REC 01/01/2024\r\nTKC 4 \r\n");
    EXPECT_EQ(WriteLaneHandicapFile("Seq1"), LaneFileResult::NotAHandicapFile);
    EXPECT_EQ(folder_.read("Seq1.txt"), QByteArray("REC 01/01/2024\r\nTKC 4 \r\n"));
    folder_.write("GT.txt", "TrackFile 1\r\n");
    EXPECT_EQ(WriteLaneHandicapFile("GT"), LaneFileResult::Written);
    {
        FileSizeLimit limit(4);
        EXPECT_EQ(WriteLaneHandicapFile("GT"), LaneFileResult::WriteFailed);
    }
    EXPECT_EQ(folder_.read("GT.txt"), QByteArray("TrackFile 5000\r\nQTY 1 \r\nRed 0\r\n"));
}

TEST_F(ResultDisplays, LapRecordsReplaceTheListedClassesAndKeepTheOthers)
{
    folder_.write("record.txt", "Class Saloon\r\nDRV Old1\r\nTime  6.1 \r\n"
                                "Class GT\r\nDRV Old2\r\nTime  4.9 \r\n"
                                "Class Truck\r\nDRV Old3\r\nTime  7 \r\n");
    TimeRows({{"Ann", 4.5, "Red", "GT", "Race"}, {"Bob", 0.45, "Red", "F1", "Race"}});
    RegionalLocaleScope comma(CommaLocale());
    ASSERT_TRUE(WriteLapRecordFile());
    EXPECT_EQ(folder_.read("record.txt"), QByteArray("Class GT\r\nDRV Ann\r\nTime  4.5 \r\n"
                                                     "Class F1\r\nDRV Bob\r\nTime  .45 \r\n"
                                                     "Class Saloon\r\nDRV Old1\r\nTime  6.1 \r\n"
                                                     "Class Truck\r\nDRV Old3\r\nTime  7 \r\n"));
    const QByteArray before = folder_.read("record.txt");
    {
        FileSizeLimit limit(10);
        EXPECT_FALSE(WriteLapRecordFile());
    }
    EXPECT_EQ(folder_.read("record.txt"), before);
    EXPECT_EQ(PrintFormNumber(-2), "-2 ");
    EXPECT_EQ(WholeNumberText(4624.5), "4625");
    EXPECT_EQ(WholeNumberText(0.49), "0");
}

// ---- Finals from a list ----

class Finals : public ResultDisplays {
protected:
    void SetUp() override
    {
        ResultDisplays::SetUp();
        SetUpEntrants(8, 4);
        ASSERT_TRUE(CheckScheme(1));
        SequenceClass = "Open";
        ASSERT_TRUE(WriteSequenceDefinition(LastAutoSequencePath));
        ResetSequenceModel();
        SequencePending = kFalse;
        FinalSequence = kFalse;
        FinalFromManual = kFalse;
        CurrentClassName.clear();
        ScreenAtLeast1024 = kTrue;
    }
    void Rows(int n, int first = 0)
    {
        RowCount = n;
        GrowRows(RowDrivers, n + first + 1);
        GrowRows(RowCars, n + first + 1);
        for (int i = 0; i < n; ++i) {
            RowDrivers[first + i] = QStringLiteral("R%1").arg(i);
            RowCars[first + i] = QStringLiteral("C%1").arg(i);
        }
    }
    QStringList Texts() const
    {
        QStringList t;
        for (const MessageRecord& m : messages_.boxes)
            t << m.text + " / " + m.title;
        return t;
    }
};

TEST_F(Finals, ChecksStopTheGenerationAndLeaveTheFlags)
{
    struct Case {
        int rows;
        const char* heats;
        const char* offset;
        const char* message;
    };
    const Case cases[] = {
        {12, "", "", "Finalists Specified < 1 / Error Detected"},
        {3, "4", "", "Finalists Specified > Drivers Listed / Error Detected"},
        {12, "9", "", "Finalists Specified > Number of Heats / Error Detected"},
        {12, "6", "7", "Insufficient Drivers Specified / Error Detected"},
        {6, "1", "5", "Insufficent Driver's Specified / Error Detected"},
    };
    for (const Case& c : cases) {
        messages_.boxes.clear();
        Rows(c.rows);
        EXPECT_FALSE(GenerateFinalFromList(c.heats, c.offset, kPointsFinals));
        EXPECT_EQ(Texts(), QStringList{c.message}) << c.heats << " " << c.offset;
        EXPECT_EQ(SequencePending, kFalse);
        EXPECT_EQ(FinalSequence, kFalse);
        EXPECT_FALSE(folder_.exists("seqfinal.txt"));
        EXPECT_FALSE(folder_.exists("sigfinal.txt"));
    }
    QFile::remove(LastAutoSequencePath);
    messages_.boxes.clear();
    EXPECT_FALSE(GenerateFinalFromList("2", "", kPointsFinals));
    EXPECT_EQ(Texts(), QStringList{"Last Sequence Not Found / Error Detected"});
}

TEST_F(Finals, FinalSequenceFromTheSecondSixOfTwelve)
{
    Rows(12);
    ASSERT_TRUE(GenerateFinalFromList("6", "6", kPointsFinals));
    EXPECT_EQ(Texts(), QStringList{"Final Sequence Created / Generation Successfull"});
    EXPECT_EQ(FinalSequence, kTrue);
    EXPECT_EQ(SequencePending, kTrue);
    const QString automatic = QString::fromUtf8(folder_.read("seqfinal.txt"));
    for (const char* line : {"FIN 1", "TRK1 7 ", "TRK4 10 ", "MAR1 11 ", "MAR2 12 ", "MAR3 0 ", "DRV7 R6",
                             "CAR12 C11", "DRV13 ", "CLAS Open"})
        EXPECT_TRUE(automatic.contains(QString::fromLatin1(line) + "\r\n")) << line;
    const QString manual = QString::fromUtf8(folder_.read("mseqfinal.txt"));
    EXPECT_TRUE(manual.contains("MANUAL \r\nTQ  4 \r\nMQ  2 \r\nHQ  6 \r\nHT  1 \r\n 6 \r\n 7 \r\n")) << manual.toStdString();
    EXPECT_TRUE(manual.endsWith("END\r\n"));
}

TEST_F(Finals, FailedValidationLeavesTheFinalFlagAndWritesNothing)
{
    Rows(12, 1);
    RowDrivers[8] = RowDrivers[7];  // two finalists of one name
    FinalSequence = kFalse;
    SequencePending = kFalse;
    EXPECT_FALSE(GenerateFinalFromList("6", "6", kTimeFinals));
    EXPECT_EQ(Texts(), QStringList{"Duplicate Driver's Name Found / Error Detected"});
    EXPECT_EQ(FinalSequence, kFalse);
    EXPECT_EQ(SequencePending, kFalse);
    EXPECT_FALSE(folder_.exists("seqfinal.txt"));
    EXPECT_FALSE(folder_.exists("mseqfinal.txt"));
}

TEST_F(Finals, SingleFinalFileByteForByte)
{
    Rows(6, 1);
    CurrentClassName = "GT";
    ASSERT_TRUE(GenerateFinalFromList("1", "2", kTimeFinals));
    EXPECT_EQ(Texts(), QStringList{"Single Final Created / Generation Successfull"});
    EXPECT_EQ(folder_.read("sigfinal.txt"), QByteArray("TRK 4 \r\nCLS GT\r\nFIN  1 \r\nSIZE 1\r\n"
                                                       "DRV R2\r\nCAR C2\r\nDRV R3\r\nCAR C3\r\n"
                                                       "DRV R4\r\nCAR C4\r\nDRV R5\r\nCAR C5\r\n"));
}

TEST_F(Finals, AutomaticFinalPlacesEveryNameUpToTheManualFilesLastEntry)
{
    struct Case {
        int rows;
        const char* offset;
        const char* message;  // nullptr: the final is written
    };
    const Case cases[] = {
        {70, "60", nullptr},  // places 61 to 63 of a 70-row list
        {110, "101", nullptr},
        {110, "102", "Offset + Finalists > 104 / Error Detected"},
    };
    for (const Case& c : cases) {
        SetUpEntrants(48, 4);
        ASSERT_TRUE(CheckScheme(1));
        ASSERT_TRUE(WriteSequenceDefinition(LastAutoSequencePath));
        ResetSequenceModel();
        messages_.boxes.clear();
        QFile::remove(folder_.file("seqfinal.txt"));
        QFile::remove(folder_.file("mseqfinal.txt"));
        SequencePending = kFalse;
        FinalSequence = kFalse;
        Rows(c.rows);
        const bool written = GenerateFinalFromList("3", c.offset, kPointsFinals);
        const int first = QString::fromLatin1(c.offset).toInt();
        if (c.message) {
            EXPECT_FALSE(written) << c.offset;
            EXPECT_EQ(Texts(), QStringList{c.message});
            EXPECT_EQ(SequencePending, kFalse);
            EXPECT_EQ(SequenceDriverNames[0], TestEntrantName(0)) << "the model is untouched";
            EXPECT_FALSE(folder_.exists("seqfinal.txt"));
            EXPECT_FALSE(folder_.exists("mseqfinal.txt"));
            continue;
        }
        ASSERT_TRUE(written) << c.offset << " " << Texts().join("; ").toStdString();
        const QString automatic = QString::fromUtf8(folder_.read("seqfinal.txt"));
        const QString manual = QString::fromUtf8(folder_.read("mseqfinal.txt"));
        EXPECT_TRUE(manual.contains(QStringLiteral("HT  1 \r\n %1 \r\n %2 \r\n %3 \r\n")
                                        .arg(first).arg(first + 1).arg(first + 2)))
            << manual.toStdString();
        for (int k = 0; k < 3; ++k) {
            const QString pair = QStringLiteral("DRV%1 R%2\r\n").arg(first + k + 1).arg(first + k);
            EXPECT_TRUE(automatic.contains(QStringLiteral("TRK%1 %2 \r\n").arg(k + 1).arg(first + k + 1)))
                << automatic.toStdString();
            EXPECT_TRUE(automatic.contains(pair)) << pair.toStdString();
            EXPECT_TRUE(manual.contains(pair)) << pair.toStdString();
        }
    }
}

TEST_F(Finals, ManualFinalReachesTheManualFilesNames)
{
    // The last manual sequence: three lanes, three heats.
    QByteArray manual = "REC 01/03/2024 10:00\r\nTYPE  0 \r\nCLAS Open\r\nSCH 7\r\nTKC  3 \r\n"
                        "FIN  0 \r\nHLD  \r\nNAM \r\n";
    for (int k = 1; k <= 3; ++k)
        manual += "DRV" + QByteArray::number(k) + " M" + QByteArray::number(k) + "\r\nCAR" +
                  QByteArray::number(k) + " X\r\n";
    manual += "MANUAL \r\nTQ  3 \r\nMQ  0 \r\nHQ  3 \r\n"
              "HT  1 \r\n 0 \r\n 1 \r\n 2 \r\nHT  2 \r\n 1 \r\n 2 \r\n 0 \r\n"
              "HT  3 \r\n 2 \r\n 0 \r\n 1 \r\nEND\r\n";
    folder_.write("manback.txt", manual);
    struct Case {
        int rows;
        const char* offset;
        const char* message;      // nullptr: the final is written
        int firstCell;            // the manual final's first heat starts at this entry
    };
    const Case cases[] = {
        {70, "60", nullptr, 60},   // places 61 to 63, beyond the automatic final's 56
        {110, "101", nullptr, 101},
        {110, "102", "Offset + Finalists > 104 / Error Detected", 0},
    };
    for (const Case& c : cases) {
        messages_.boxes.clear();
        QFile::remove(folder_.file("seqfinal.txt"));
        QFile::remove(folder_.file("mseqfinal.txt"));
        SequencePending = kFalse;
        FinalSequence = kFalse;
        Rows(c.rows);
        FinalFromManual = kTrue;
        const bool written = GenerateFinalFromList("3", c.offset, kPointsFinals);
        FinalFromManual = kFalse;
        if (c.message) {
            EXPECT_FALSE(written) << c.offset;
            EXPECT_EQ(Texts(), QStringList{c.message});
            EXPECT_EQ(SequencePending, kFalse);
            EXPECT_FALSE(folder_.exists("mseqfinal.txt"));
            continue;
        }
        ASSERT_TRUE(written) << c.offset << " " << Texts().join("; ").toStdString();
        EXPECT_EQ(Texts(), QStringList{"Final Sequence Created / Generation Successfull"});
        const QString heats = QString::fromUtf8(folder_.read("mseqfinal.txt"));
        const QString first = QStringLiteral("HT  1 \r\n %1 \r\n %2 \r\n %3 \r\n")
                                  .arg(c.firstCell).arg(c.firstCell + 1).arg(c.firstCell + 2);
        EXPECT_TRUE(heats.contains(first)) << heats.toStdString();
        // Both files hold the names of every finalist they place.
        for (int k = 0; k < 3; ++k) {
            const QString pair = QStringLiteral("DRV%1 R%2\r\n").arg(c.firstCell + k + 1).arg(c.firstCell + k);
            EXPECT_TRUE(heats.contains(pair)) << pair.toStdString();
            const QString automaticFile = QString::fromUtf8(folder_.read("seqfinal.txt"));
            EXPECT_TRUE(automaticFile.contains(QStringLiteral("TRK%1 %2 \r\n").arg(k + 1).arg(c.firstCell + k + 1)))
                << automaticFile.toStdString();
            EXPECT_TRUE(automaticFile.contains(pair)) << pair.toStdString();
        }
    }
}

// ---- Driver statistics ----

TEST(DriverRating, StrictThresholds)
{
    struct Case {
        double minimum, maximum, average, value;
        const char* rating;
        const char* text;
    };
    const Case cases[] = {
        {10, 14, 11, 75, "Very Good", "75%"}, {10, 14, 10, 100, "Ace", "100%"},
        {10, 14, 14, 0, "Beginner", "0%"},     {10, 15, 11, 80, "Very Good", "80%"},
        {10, 10, 10, 0, "Undefined", "0%"},    {10, 20, 10.5, 95, "Excellent", "95%"},
        {10, 20, 14, 60, "Average", "60%"},    {10, 20, 16.5, 35, "Poor", "35%"},
        {10, 20, 9, 110, "Ace", "110%"},       {10, 18, 10.2, 97.5, "Excellent", "98%"},
        {10, 18, 10.6, 92.5, "Excellent", "92%"},
    };
    for (const Case& c : cases) {
        MinimumFound = c.minimum;
        MaximumFound = c.maximum;
        BestAverageTime = c.average;
        DriverStatsFigures f;
        RateDriver(f);
        EXPECT_DOUBLE_EQ(f.PerformanceValue, c.value) << c.average;
        EXPECT_EQ(f.RatingText, c.rating) << c.average;
        EXPECT_EQ(f.PerformanceText, c.text) << c.average;
    }
}

class Statistics : public ResultDisplays {
protected:
    void SetUp() override
    {
        ResultDisplays::SetUp();
        RowPoints = {42};
        StatsPeriodMinutes = 5;
        TrackLengthOfRecord = 100;
        MetricUnits = kFalse;
        BestTime = 5;
        BestAverageTime = 5.5;
        BestReactionTime = 0.4;
        BestTimeLane = "2";
        MinimumFound = 5;
        MaximumFound = 6;
        DriverFilter = "Ann";
    }
};

TEST_F(Statistics, SpeedRowOnlyForAPlausibleBestTime)
{
    DriverStatsFigures f = WorkOutStatistics();
    auto rows = StatisticsGridRows(f);
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(rows[5].first, "Best Speed in MPH");
    EXPECT_EQ(rows[5].second, "   72.0");
    EXPECT_EQ(rows[4].second, "   5.000");
    EXPECT_EQ(rows[10].second, " White");
    EXPECT_EQ(rows[1].second, "   42");
    EXPECT_EQ(rows[14].second, "  5");

    BestTime = 0.1;
    rows = StatisticsGridRows(WorkOutStatistics());
    EXPECT_EQ(rows[4].second, "   0.100");
    EXPECT_EQ(rows[5].first, "");
    EXPECT_EQ(rows[5].second, "");

    BestTime = 999;
    BestTimeLane = "9";
    f = WorkOutStatistics();
    rows = StatisticsGridRows(f);
    EXPECT_EQ(rows[4].second, "");
    EXPECT_EQ(rows[5].first, "");
    EXPECT_EQ(rows[10].second, "  ");
    // The printout leaves them blank too: no best time, no speed from none.
    const auto printed = StatisticsPrintRows(f);
    EXPECT_EQ(printed[3], std::make_pair(QString("Overall Best Time"), QString()));
    EXPECT_EQ(printed[4], std::make_pair(QString("  Best Speed in MPH"), QString()));
    // A best time of 0.1 s or less is a time: the printout keeps its speed of 0.0.
    BestTime = 0.1;
    EXPECT_EQ(StatisticsPrintRows(WorkOutStatistics())[4].second, "0.0");
}

// A driver or a field without a time fit to be a figure: no time, speed, handicap,
// performance value or rating is worked out from none, on screen or on paper, and the
// notes say which are missing and why.
TEST_F(Statistics, NoFigureFromNone)
{
    const struct {
        const char* name;
        double best, average, reaction, minimum, maximum;
        int32_t lapEntries;
        const char* bestCell;
        const char* handicap;
        const char* performance;
        const char* rating;
        std::vector<QString> notes;
    } cases[] = {
        {"every figure there", 5, 5.5, 0.4, 5, 6, 3, "   5.000", "5", "50%", "Average", {}},
        {"no sure lap, an average", 1000, 5.5, 1000, 5, 6, 2, "", "5", "50%", "Average",
         {"No best time or speed: no sure lap"}},
        {"no sure lap, no average", 1000, 1000, 1000, 5, 6, 2, "", "-", "-", "-",
         {"No best time or speed: no sure lap", "No average time, handicap or rating: no sure lap"}},
        {"nothing in the field", 1000, 1000, 1000, 1000, 0, 2, "", "-", "-", "-",
         {"No best time or speed: no sure lap", "No average time, handicap or rating: no sure lap"}},
        {"no lap at all", 1000, 1000, 1000, 1000, 0, 0, "", "-", "-", "-",
         {"No best time or speed: no lap timed", "No average time, handicap or rating: no lap timed"}},
        {"an average, none in the field", 5, 5.5, 1000, 1000, 0, 1, "   5.000", "-", "-", "-",
         {"No handicap or rating: no average time in the field"}},
        {"the fastest of the field", 5, 5, 1000, 5, 6, 1, "   5.000", "10", "100%", "Ace", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BestTime = c.best;
        BestAverageTime = c.average;
        BestReactionTime = c.reaction;
        MinimumFound = c.minimum;
        MaximumFound = c.maximum;
        StatsLapEntries = c.lapEntries;
        BestTimeClass = "gt";
        BestTimeCar = "corvexa";
        BestTimeLane = "2";
        const DriverStatsFigures f = WorkOutStatistics();
        const auto rows = StatisticsGridRows(f);
        EXPECT_EQ(rows[4].second, c.bestCell);
        // The fastest lap's class, car and lane only with a best time.
        const bool best = QString(c.bestCell) != "";
        EXPECT_EQ(rows[8].second.trimmed().isEmpty(), !best);
        EXPECT_EQ(rows[9].second.trimmed().isEmpty(), !best);
        EXPECT_EQ(rows[10].second.trimmed().isEmpty(), !best);
        EXPECT_EQ(rows[14].second, QString("  ") + c.handicap);
        EXPECT_EQ(rows[15].second, QString("  ") + c.performance);
        EXPECT_EQ(rows[16].second, QString(" ") + c.rating);
        EXPECT_EQ(StatisticsNotes(), c.notes);
        const auto printed = StatisticsPrintRows(f);
        EXPECT_EQ(printed.back(), std::make_pair(QString("Rating"), QString(c.rating)));
        EXPECT_EQ(printed[printed.size() - 2], std::make_pair(QString("Performance Value"), QString(c.performance)));
        EXPECT_EQ(printed[printed.size() - 3], std::make_pair(QString("10 Lap Handicap Time"), QString(c.handicap)));
        for (const auto& [label, value] : printed)
            EXPECT_FALSE(value.contains("1000") || value.contains("999")) << label.toStdString();

        // On paper: the notes under the statistics box, in order, and nothing else new.
        PrintRecorder printer;
        ASSERT_TRUE(PrintStatistics(f, nullptr));
        const RecordedPrintJob& job = printer.Last();
        EXPECT_EQ(job.pages, 1);
        int boxBottom = 0;
        for (const PrintCall& l : job.Calls(PrintCallKind::Line))
            boxBottom = std::max(boxBottom, l.y);
        int y = 0;
        for (const QString& note : c.notes) {
            const PrintCall* line = job.FindText(note);
            ASSERT_TRUE(line) << note.toStdString();
            EXPECT_GT(line->y, std::max(boxBottom, y));
            y = line->y;
        }
        EXPECT_TRUE(job.TextsOffThePage().isEmpty());
    }
}

TEST_F(Statistics, OnePagePrintoutEndsAt11850)
{
    PrintRecorder printer;
    ASSERT_TRUE(PrintStatistics(WorkOutStatistics(), nullptr));
    const RecordedPrintJob& job = printer.Last();
    EXPECT_EQ(job.pages, 1);
    EXPECT_EQ(StatisticsPrintRows(WorkOutStatistics()).size(), 23u);
    int bottom = 0;
    for (const PrintCall& c : job.Calls(PrintCallKind::Line))
        bottom = std::max(bottom, c.y);
    EXPECT_EQ(bottom, 11850);
    EXPECT_EQ(Find(job, "Lapvane Driver Statistics")->x, 2500);
    EXPECT_EQ(Find(job, "Statistics For ")->y, 4700);
    EXPECT_EQ(Find(job, "Rating")->y, 11500);
    EXPECT_EQ(Find(job, "Overall League Points")->x, 3300);
    EXPECT_EQ(Find(job, "42")->x, 6100);

    BestReactionTime = 999;
    ASSERT_TRUE(PrintStatistics(WorkOutStatistics(), nullptr));
    EXPECT_EQ(Find(printer.Last(), "Rating")->y, 11250);
    EXPECT_FALSE(Find(printer.Last(), "Best Reaction Time"));
}

}  // namespace
