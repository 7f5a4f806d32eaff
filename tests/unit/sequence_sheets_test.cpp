// The sequence sheets on the recording surface: block geometry, the page rules, the
// printable page height, further runs, the driver sheet's texts and the attendance
// list's columns.
#include "core/shared.h"
#include "manual_sequences/sequence_sheets.h"
#include "sequences/sequence_model.h"
#include "support/fixed_wall_clock.h"
#include "support/recording_print_surface.h"
#include "support/sequence_plan.h"
#include "support/temp_program_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr int kTallPage = 60000;
constexpr int kLetterPage = 15120;  // 11 inches less a quarter inch all round

class SheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSequenceModel();
        SetTestLaneNames();
    }
    // Entrants P1.. (cars T1..), every heat as heat 1.
    void Plan(int lanes, int positions, int heats) { PlanRotatingHeats(lanes, positions, heats, 0); }
    RecordingPrintSurface& Surface(int pageHeight)
    {
        surface = std::make_unique<RecordingPrintSurface>(
            job, QSize(RecordingPrintSurface::kDefaultPageWidth, pageHeight));
        surface->Begin(PageOrientation::Portrait);
        return *surface;
    }
    // The page each heat heading stands on.
    int PageOf(const QString& text) const
    {
        const PrintCall* c = job->FindText(text);
        return c ? c->page : 0;
    }
    // Pages of a bare run of `rows` rows over the heats of the plan.
    int RunPages(int rows, PageRule rule, int pageHeight)
    {
        job = std::make_shared<RecordedPrintJob>();
        SequenceSheet sheet(Surface(pageHeight));
        sheet.PrintSheetHeader("Title");
        SheetRows r;
        r.rows = rows;
        r.label = [](int i) { return QStringLiteral("L%1").arg(i); };
        r.cell = [](int, int h) { return QStringLiteral("c%1").arg(h); };
        sheet.PageRun(2800, rule, r);
        return job->pages;
    }
    TempProgramFolder folder;
    FixedWallClock clock{2026, 3, 14, 9, 30};
    std::shared_ptr<RecordedPrintJob> job = std::make_shared<RecordedPrintJob>();
    std::unique_ptr<RecordingPrintSurface> surface;
};

TEST_F(SheetTest, HeaderAndBlockLefts)
{
    DateOrder = 0;
    SequenceClass = "Open";
    SequenceScheme = 7;
    for (int heats : {1, 9, 10}) {
        Plan(4, 6, heats);
        job = std::make_shared<RecordedPrintJob>();
        PrintLaneSheetAll(Surface(kTallPage), false);
        const PrintCall* position = job->FindText("Position");
        ASSERT_TRUE(position);
        EXPECT_EQ(position->x, (heats == 1 ? 5300 : 500) + 400) << heats;
        EXPECT_EQ(job->FindText("Heat 1")->x, (heats == 1 ? 5300 : 500) + 1700);
        if (heats == 10) {
            EXPECT_EQ(job->FindText("Heat 10")->x, 5300 + 1700);  // a second block of one heat
        }
    }
    const PrintCall* title = job->FindText("Lapvane Track Sequence Display");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->x, 2500);
    EXPECT_EQ(title->y, 400);
    EXPECT_TRUE(title->font.bold && title->font.italic);
    EXPECT_EQ(title->font.points, 20);
    EXPECT_TRUE(job->FindText("View Printed on 14/03/2026 09:30"));
    EXPECT_EQ(job->FindText("Race")->x, 6000);
    EXPECT_EQ(job->FindText("Open")->y, 1750);
    EXPECT_TRUE(job->FindText("7"));
    EXPECT_TRUE(surface->Record().calls.last().monochrome);
    // The cell of row 1 heat 1 stands 1600 right of the block, 450 below its top.
    const PrintCall* cell = job->FindText("P1");
    EXPECT_EQ(cell->y, 3400 + 450);
}

TEST_F(SheetTest, AlternatingAndFixedPageRules)
{
    Plan(8, 8, 18);
    EXPECT_EQ(RunPages(16, PageRule::Alternating, kTallPage), 1);
    EXPECT_EQ(RunPages(17, PageRule::Alternating, kTallPage), 2);
    Plan(8, 8, 36);
    EXPECT_EQ(RunPages(24, PageRule::Alternating, kTallPage), 3);
    EXPECT_EQ(PageOf("Heat 10"), 2);
    EXPECT_EQ(PageOf("Heat 19"), 3);
    EXPECT_EQ(PageOf("Heat 28"), 3);
    EXPECT_EQ(RunPages(25, PageRule::Alternating, kTallPage), 4);
    Plan(8, 8, 100);
    EXPECT_EQ(RunPages(8, PageRule::Fixed, kTallPage), 4);
    EXPECT_EQ(PageOf("Heat 27"), 1);
    EXPECT_EQ(PageOf("Heat 28"), 2);
    EXPECT_EQ(PageOf("Heat 72"), 3);
    EXPECT_EQ(PageOf("Heat 99"), 3);
    EXPECT_EQ(PageOf("Heat 100"), 4);  // nothing is left off
}

TEST_F(SheetTest, ABlockThatWouldEndBelowThePageStartsANewOne)
{
    Plan(8, 8, 36);
    // Block 4 goes below block 3 by the rule, but 24 rows do not fit under it.
    EXPECT_EQ(RunPages(24, PageRule::Alternating, kLetterPage), 4);
    EXPECT_EQ(PageOf("Heat 28"), 4);
    EXPECT_EQ(job->FindText("Heat 28")->y, 400 + 100);
}

TEST_F(SheetTest, PrintAllPrintsEveryPositionInRunsOfThirty)
{
    Plan(8, 38, 3);
    PrintLaneSheetAll(Surface(kTallPage), false);
    EXPECT_EQ(job->pages, 2);
    EXPECT_EQ(job->FindText(" Marshall 22")->page, 1);
    EXPECT_EQ(job->FindText(" Marshall 23")->page, 2);
    EXPECT_EQ(job->FindText(" Marshall 30")->page, 2);
    EXPECT_EQ(job->Texts().count("P38"), 3);
    EXPECT_EQ(job->Texts(2).count("Lane Sequence"), 1);
}

TEST_F(SheetTest, LanesOnlyWithTeams)
{
    Plan(4, 6, 2);
    SequenceDriverNames[4] = "No_Driver";
    PrintLaneSheetDrivers(Surface(kTallPage), true);
    EXPECT_EQ(job->Texts().count("T1"), 2);
    EXPECT_EQ(job->Texts().count("T5"), 0);  // a marshal position
    EXPECT_FALSE(job->FindText("P1"));
}

TEST_F(SheetTest, DriverSheetPlacesAndRuns)
{
    Plan(2, 36, 2);
    // Heat 2: P2 on lane 1, P1 on lane 2, the others as in heat 1.
    HeatTable[0][1] = 1;
    HeatTable[1][1] = 0;
    PrintDriverSheet(Surface(kTallPage));
    EXPECT_EQ(job->pages, 2);
    EXPECT_EQ(job->FindText("P30")->page, 1);
    EXPECT_EQ(job->FindText("P31")->page, 2);
    const QStringList texts = job->Texts(1);
    EXPECT_TRUE(texts.contains("Marshall 1"));
    // Entrant rows are labelled by name; cells stand 1520 right of the block.
    const PrintCall* label = job->FindText("P1");
    const PrintCall* place = job->FindText("Red");
    EXPECT_EQ(place->x, label->x - 200 + 1520);
    EXPECT_EQ(place->y, label->y);

    // A "No_Driver" in heat 1 ends the first run; on a marshal place it reads "Marshall".
    job = std::make_shared<RecordedPrintJob>();
    Plan(2, 4, 2);
    SequenceDriverNames[2] = "No_Driver";
    EXPECT_EQ(CountLeadingEntrants(), 2);
    PrintDriverSheet(Surface(kTallPage));
    EXPECT_FALSE(job->FindText("No_Driver"));
    EXPECT_EQ(job->pages, 1);
    EXPECT_EQ(EntrantPlace("No_Driver", 1), 3);
}

TEST_F(SheetTest, AttendanceColumns)
{
    Plan(4, 12, 9);
    SequenceDriverNames[3] = "No_Driver";
    HeatTable[5][0] = kEmptyCell;
    PrintAttendanceList(Surface(kTallPage));
    EXPECT_EQ(job->Texts().count("  Driver               Dues Paid"), 2);
    EXPECT_EQ(job->FindText("Lapvane Attendance List")->x, 3500);
    EXPECT_EQ(job->FindText("P11")->x, 3000);
    EXPECT_EQ(job->FindText("P11")->y, 1200 + 750);
    // "No_Driver" leaves no gap; an empty cell is an empty, framed row.
    EXPECT_FALSE(job->FindText("No_Driver"));
    EXPECT_EQ(job->FindText("P5")->y, 1200 + 750 + 3 * 300);
    EXPECT_EQ(job->FindText("P7")->y, 1200 + 750 + 5 * 300);
}

// Long lane, driver and team names are cut at their column's right rule on every sheet:
// none runs into the next column or off the page, and each keeps the start of its name.
TEST_F(SheetTest, LongNamesAreCutAtTheirColumn)
{
    Plan(4, 12, 11);
    for (int i = 0; i < 8; ++i)
        LaneNames[i] = QStringLiteral("Lane%1 of the long straight").arg(i + 1);
    for (int e = 0; e < 12; ++e) {
        SequenceDriverNames[e] = QStringLiteral("P%1 Wolfeschlegelsteinhausen").arg(e + 1);
        SequenceCarNames[e] = QStringLiteral("T%1 Scuderia Extraordinaire").arg(e + 1);
    }
    // A class wider than the box can grow to on the page.
    SequenceClass = "Championship Open Wheel Extra Long Class of the Grand National Endurance Series";
    const struct { const char* sheet; std::function<void(PrintSurface&)> print; } sheets[] = {
        {"lane sheet", [](PrintSurface& s) { PrintLaneSheetAll(s, false); }},
        {"lane sheet of teams", [](PrintSurface& s) { PrintLaneSheetAll(s, true); }},
        {"lanes only", [](PrintSurface& s) { PrintLaneSheetDrivers(s, false); }},
        {"driver sheet", [](PrintSurface& s) { PrintDriverSheet(s); }},
        {"attendance list", [](PrintSurface& s) { PrintAttendanceList(s); }},
    };
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.sheet);
        job = std::make_shared<RecordedPrintJob>();
        sheet.print(Surface(kLetterPage));
        int names = 0;
        for (const PrintCall& c : job->Calls(PrintCallKind::Text)) {
            if (c.text.endsWith("hausen") || c.text.endsWith("Extraordinaire") || c.text.endsWith("straight")
                || c.text.endsWith("Series"))
                ADD_FAILURE() << "not cut: " << c.text.toStdString();
            names += c.text.startsWith(QLatin1Char('P')) || c.text.startsWith(QLatin1Char('T'))
                     || c.text.startsWith(QLatin1String("Lane"));
        }
        EXPECT_GT(names, 0);
        for (const PrintCall& c : job->TextsOverRules())
            ADD_FAILURE() << "over a rule: \"" << c.text.toStdString() << "\" at " << c.x << ", " << c.y;
        for (const PrintCall& c : job->TextsOffThePage())
            ADD_FAILURE() << "off the page: \"" << c.text.toStdString() << "\" at " << c.x << ", " << c.y;
    }
}

}  // namespace
