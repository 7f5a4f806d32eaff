// The session printouts: the complete record on the recording surface, the print
// menu with the countdown, and one record printed to PDF and read back.
#include "core/names_numbers.h"
#include "core/shared.h"
#include "core/stamped_time.h"
#include "race/engine/race_engine_state.h"
#include "race/screen/race_screen_shared.h"
#include "race/session/session_print.h"
#include "sequences/sequence_model.h"
#include "support/fixed_wall_clock.h"
#include "support/message_recorder.h"
#include "support/popup_recorder.h"
#include "support/race_harness.h"
#include "support/recording_print_surface.h"
#include "support/temp_program_folder.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <climits>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The lap time to speed conversion handed to the printout. Times up to 0.5 s give 0, which keeps
// zero out of the division; 5 s gives 100 / 5 = 20. A lap time of 1000 would give 0.1, the figure
// NoTimeIsNeverPrintedAsATime looks for.
double Speed(double t)
{
    return t > 0.5 ? 100.0 / t : 0;
}

// Builds the race record that the tests start from and then change field by field. The count of
// lanes is the parameter, whatever the name says, and must fit the lane array. Lanes beyond it
// keep their default values.
SessionPrintData Race8(int lanes)
{
    SessionPrintData d;
    d.printedAt = "14/12/2026 09:00";
    d.recordStamp = " 14/12/2026 08:30";
    d.raceTypeName = "Race           ";
    d.className = "Gt";
    d.lapLengthFactor = 100;
    d.scaleDistances = true;
    d.raceLengthLaps = 20;
    d.fastestLap = 4.5;
    d.fastestSpeed = 22.2;
    d.speedUnitText = "MPH";
    d.elapsedTimeText = "00:01:40";
    d.lanes = lanes;
    for (int i = 0; i < lanes; ++i) {
        d.lane[i].laneName = "Lane" + QString::number(i + 1);
        d.lane[i].driver = "Drv" + QString::number(i + 1);
        // The first two places are swapped: lane 1 is second and lane 2 first, and from lane 3 on
        // the place equals the lane number. With the winner away from the first column, a mix-up
        // of lane and place shows.
        d.lane[i].position = static_cast<int16_t>(i == 1 ? 1 : i == 0 ? 2 : i + 1);
        d.lane[i].laps = 20;
        d.lane[i].average = 5;
        d.lane[i].best = 4.5;
        d.lane[i].gap = " 1 Lap";
    }
    d.speedFromLapTime = &Speed;
    return d;
}

// RunPrintJob is not given the recorder, so the recorder must already exist when the job runs. The
// result is a reference obtained from it, so keep the recorder alive for as long as the job is
// being examined.
const RecordedPrintJob& Print(PrintRecorder& printer, const SessionPrintData& d)
{
    RunPrintJob("Complete Record", PageOrientation::Portrait,
                [&d](PrintSurface& s) { PrintSessionRecord(s, d); });
    return printer.Last();
}

}  // namespace

TEST(SessionPrint, CompleteRecordOfAnEightLaneRace)
{
    PrintRecorder printer;
    const RecordedPrintJob& job = Print(printer, Race8(8));
    ASSERT_TRUE(job.ended);
    // RunPrintJob is asked for portrait, so the landscape second page is a change made by
    // PrintSessionRecord itself.
    EXPECT_EQ(job.Orientations(),
              (QList<PageOrientation>{PageOrientation::Portrait, PageOrientation::Landscape}));
    const PrintCall* title = job.FindText("Lapvane Online View");
    // FindText gives null for a text that was not printed, so the test has to stop here before the
    // pointer is used.
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->x, 3000);
    EXPECT_EQ(title->y, 1000);
    EXPECT_TRUE(title->font.bold && title->font.italic);
    EXPECT_EQ(title->font.points, 24);
    EXPECT_NE(job.FindText("View Printed on 14/12/2026 09:00"), nullptr);
    EXPECT_EQ(job.FindText("Race Information")->x, 4500);
    // Rows are 350 apart from 2600 down, which puts this one, four rows below, at 4000.
    EXPECT_EQ(job.FindText("Race Length")->y, 2600 + 350 * 4);
    EXPECT_EQ(job.FindText("Laps")->x, 7500);
    EXPECT_EQ(job.FindText("Driver Information")->page, 2);
    // The table starts at 1500 with eight lanes.
    EXPECT_EQ(job.FindText("Lane Name")->x, 1900);
    // Lane columns are 1400 wide and the first lane's name starts 2400 right of the table's edge,
    // so lane 8, seven columns on, is at 1500 + 2400 + 9800 = 13700.
    EXPECT_EQ(job.FindText("Lane8")->x, 1500 + 2400 + 1400 * 7);
    EXPECT_NE(job.FindText("Av Speed (MPH"), nullptr);  // as the window prints it
    // Lane 2 won: its column is bold from "First" on, lane 3's is not.
    const PrintCall* first = job.FindText("First");
    ASSERT_NE(first, nullptr);
    // One column on from lane 1, as lane 2 is the winner: 5100. The word starts 2200 from the
    // table's edge plus the column, 200 further left than the lane name in the same column.
    EXPECT_EQ(first->x, 1500 + 2200 + 1400);
    EXPECT_TRUE(first->font.bold);
    EXPECT_TRUE(job.FindText("Drv2")->font.bold);
    EXPECT_FALSE(job.FindText("Drv3")->font.bold);
    EXPECT_FALSE(job.FindText("Drv1")->font.bold);
    // The bottom of the box: 5200 and the Race Length row.
    bool bottom = false;
    // A horizontal line has equal y values at both ends. The pen width is compared too, so a
    // thinner rule at the same height does not pass for the bottom of the box.
    for (const PrintCall& line : job.Calls(PrintCallKind::Line))
        bottom = bottom || (line.page == 1 && line.y == 5550 && line.y2 == 5550 && line.penWidth == 2);
    EXPECT_TRUE(bottom);
}

// Long lane, driver and car names are cut at their lane column's right rule: each keeps
// the start of its name and none runs into the next lane's column or off the page.
TEST(SessionPrint, LongNamesAreCutAtTheirColumn)
{
    SessionPrintData d = Race8(8);
    QStringList names;
    for (int i = 0; i < 8; ++i) {
        d.lane[i].laneName = QStringLiteral("Lane%1 of the long straight").arg(i + 1);
        d.lane[i].driver = QStringLiteral("Driver%1 Wolfeschlegelsteinhausen").arg(i + 1);
        d.lane[i].car = QStringLiteral("Car%1 Scuderia Extraordinaire").arg(i + 1);
        names << d.lane[i].laneName << d.lane[i].driver << d.lane[i].car;
    }
    PrintRecorder printer;
    const RecordedPrintJob& job = Print(printer, d);
    ASSERT_TRUE(job.ended);
    int cut = 0;
    for (const PrintCall& c : job.Calls(PrintCallKind::Text)) {
        for (const QString& name : names) {
            // The first word, such as "Driver3", belongs to one of the 24 names alone, so a
            // printed text can be matched to its full name after its end has been cut. Headings
            // such as "Lane Name" match none of them.
            const QString head = name.section(QLatin1Char(' '), 0, 0);
            if (!c.text.startsWith(head + QLatin1Char(' ')) && c.text != head)
                continue;
            // Shortened with "…" where its column cannot hold it.
            EXPECT_TRUE(c.text.endsWith(u'…')) << c.text.toStdString();
            // Without its last character, the ellipsis, the text must be an unchanged start of the
            // full name.
            EXPECT_TRUE(name.startsWith(c.text.chopped(1))) << c.text.toStdString();
            // The comparison adds 1 or 0. The ellipsis counts as one character, so a shortened
            // text may be as long as the name but not longer.
            cut += c.text.size() <= name.size();
        }
    }
    // Eight lanes with three names each make 24. A name that is left out or printed twice changes
    // the sum, which the checks inside the loop would not notice.
    EXPECT_EQ(cut, 24);
    // ADD_FAILURE does not end the test, so one run lists each offending text with its position.
    for (const PrintCall& c : job.TextsOverRules())
        ADD_FAILURE() << "over a rule: \"" << c.text.toStdString() << "\" at " << c.x;
    for (const PrintCall& c : job.TextsOffThePage())
        ADD_FAILURE() << "off the page: \"" << c.text.toStdString() << "\" at " << c.x;
}

TEST(SessionPrint, OneLanePracticeHeatsAndFinals)
{
    PrintRecorder printer;
    {
        SessionPrintData d = Race8(1);
        // With one lane the table starts at 5700 instead of 1500, while the heading keeps its
        // distance of 400 from the edge, as in 1500 + 400 = 1900 for eight lanes.
        EXPECT_EQ(Print(printer, d).FindText("Lane Name")->x, 5700 + 400);
    }
    {   // Free practice: no position, lead laps, reaction or lag rows.
        SessionPrintData d = Race8(2);
        d.sessionType = 2;
        d.reactionTimesUsed = false;
        const RecordedPrintJob& job = Print(printer, d);
        for (const char* missing : {"Position", "Lead Laps", "Reaction Time", "Lag Time",
                                    "Race Length", "Practice Time"})
            EXPECT_EQ(job.FindText(missing), nullptr) << missing;
        EXPECT_NE(job.FindText("Free Practice"), nullptr);
    }
    {   // Timed practice: "Pole" and the practice time.
        SessionPrintData d = Race8(2);
        // The places are the same as in the race record; the session type alone turns the winner's
        // "First" into "Pole".
        d.sessionType = 1;
        const RecordedPrintJob& job = Print(printer, d);
        EXPECT_NE(job.FindText("Pole"), nullptr);
        EXPECT_NE(job.FindText("Practice Time"), nullptr);
        EXPECT_EQ(job.FindText("First"), nullptr);
    }
    {   // Heat 3 of 10, the pointer already on 4.
        SessionPrintData d = Race8(2);
        d.heatNumber = 4;
        d.heatCount = 10;
        EXPECT_NE(Print(printer, d).FindText(" 3 out of 10"), nullptr);
    }
    {   // A single race run as a final.
        SessionPrintData d = Race8(2);
        d.finalSequence = true;
        const RecordedPrintJob& job = Print(printer, d);
        EXPECT_NE(job.FindText("Race "), nullptr);
        // "Final" is a text of its own with its own x, not the end of the "Race " text, so the two
        // are looked up separately.
        EXPECT_EQ(job.FindText("Final")->x, 6000);
    }
}

namespace {

// Every text printed at or below the top line of its page's box lies inside the box:
// below the top, above the bottom, and between the vertical lines left and right of
// its start. Texts are measured in their own fonts.
void ExpectTextsInsideTheBoxes(const RecordedPrintJob& job, const std::string& name)
{
    // A separate surface with a job of its own does the measuring, so that setting fonts here
    // leaves the job under test untouched.
    RecordingPrintSurface measure(std::make_shared<RecordedPrintJob>());
    for (int page = 1; page <= job.pages; ++page) {
        QList<int> verticals;
        // Both limits start at the opposite extreme, so the first horizontal line sets them both
        // and later ones can only widen the range.
        int top = INT_MAX;
        int bottom = INT_MIN;
        for (const PrintCall& line : job.Calls(PrintCallKind::Line)) {
            if (line.page != page)
                continue;
            // Equal x values mark a vertical rule, equal y values a horizontal one. The box is
            // taken from the outermost horizontals, so rules between rows do not matter.
            if (line.x == line.x2)
                verticals << line.x;
            if (line.y == line.y2) {
                top = std::min(top, line.y);
                bottom = std::max(bottom, line.y);
            }
        }
        // In a helper, ASSERT returns from the helper only: the remaining pages are skipped, but
        // the calling test goes on with its next case.
        ASSERT_FALSE(verticals.isEmpty()) << name << " page " << page;
        for (const PrintCall& text : job.Calls(PrintCallKind::Text)) {
            // Headings above the box are not held to it, and blank texts show nothing that could
            // cross a rule. A text exactly at the top line is checked.
            if (text.page != page || text.y < top || text.text.trimmed().isEmpty())
                continue;
            measure.SetFont(text.font);
            const int width = measure.TextWidth(text.text);
            const int height = measure.TextHeight(text.text);
            // These become the nearest verticals on either side of the text's start. With rules at
            // 100, 300 and 500, a text at 320 gets left 300 and right 500; a rule exactly at the
            // start counts as left.
            int left = INT_MIN;
            int right = INT_MAX;
            for (int x : verticals) {
                if (x <= text.x)
                    left = std::max(left, x);
                else
                    right = std::min(right, x);
            }
            const std::string where = name + " page " + std::to_string(page) + ": \"" +
                                      text.text.toStdString() + "\" at " +
                                      std::to_string(text.x) + "," + std::to_string(text.y);
            EXPECT_LE(text.y + height, bottom) << where;
            // An untouched left means that no vertical lies at or before the text's start, so the
            // text begins outside the box.
            EXPECT_NE(left, INT_MIN) << where;
            EXPECT_LE(text.x + width, right) << where;
        }
    }
}

}  // namespace

TEST(SessionPrint, EveryTextOfTheCompleteRecordLiesInsideItsBox)
{
    PrintRecorder printer;
    struct Case {
        const char* name;
        // Changes the filled record into the case's variant. Taking the record by reference lets a
        // case name just the fields in which it differs.
        std::function<void(SessionPrintData&)> set;
    };
    const Case cases[] = {
        {"race of eight lanes", [](SessionPrintData&) {}},
        {"race of one lane", [](SessionPrintData& d) { d.lanes = 1; }},
        {"race with reactions, sequence totals and fuel",
         [](SessionPrintData& d) {
             d.reactionTimesUsed = true;
             d.totalsShown = true;
             d.fuelEnabled = true;
             d.heatNumber = 4;
             d.heatCount = 10;
             d.metric = true;
         }},
        {"race by time run as a final",
         [](SessionPrintData& d) {
             d.raceByTime = true;
             d.raceTimeMinutes = 8;
             d.finalSequence = true;
         }},
        {"timed practice in a sequence",
         [](SessionPrintData& d) {
             d.sessionType = 1;
             d.heatNumber = 2;
             d.heatCount = 3;
         }},
        {"free practice", [](SessionPrintData& d) { d.sessionType = 2; }},
    };
    for (const Case& c : cases) {
        SessionPrintData d = Race8(8);
        // Fills the optional fields with values other than zero, so that rows a case switches on
        // have text to measure. Lane 1 alone gets an empty tank, which covers zero and a two-digit
        // fuel level in one table.
        for (int i = 0; i < 8; ++i) {
            d.lane[i].car = "Car" + QString::number(i + 1);
            d.lane[i].leadLaps = 12;
            d.lane[i].reaction = 0.25;
            d.lane[i].distance = 1.5;
            d.lane[i].totalLaps = 40;
            d.lane[i].overallPosition = static_cast<int16_t>(i + 1);
            d.lane[i].pitStops = 2;
            d.lane[i].fuelLeft = i == 0 ? 0 : 35;
            d.lane[i].fuelUsed = 65;
        }
        // The case comes after the filling so that its values win. The one-lane case lowers
        // d.lanes while the data of the other seven lanes stays in the record.
        c.set(d);
        const RecordedPrintJob& job = Print(printer, d);
        ASSERT_TRUE(job.ended) << c.name;
        ExpectTextsInsideTheBoxes(job, c.name);
    }
}

TEST(SessionPrint, PrintMenuSuspendsTheCountdownAndAFailedPrinterIsReported)
{
    RaceHarnessOptions o;
    o.lanes = 2;
    RaceHarness h(o);
    Race& r = h.race();
    PrintRecorder printer;
    PopupRecorder menus;
    SessionType = 2;
    r.st.LeaderLane = 10;
    r.st.CountdownSeconds = 12;
    // The countdown timer is started by hand, as the later checks that it is active would mean
    // nothing with a timer that had never run.
    r.Timer4->start(1000);
    r.Printbox_Click();  // closed without a choice
    ASSERT_EQ(menus.requests.size(), 1u);
    EXPECT_EQ(menus.requests[0].menuName, "print_menu");
    EXPECT_FALSE(menus.requests[0].entries[1].enabled);  // no certificate in practice
    EXPECT_TRUE(r.Timer4->isActive());
    EXPECT_EQ(printer.jobs.size(), 0u);

    printer.failBegin = true;
    // The answer is queued before the click, because Printbox_Click has shown the menu and dealt
    // with the choice by the time it returns. Index 0 picks the first entry, and failBegin then
    // makes the print job fail at its start.
    menus.Answer(0);
    r.Printbox_Click();
    // The earlier click, closed without a choice, must not have added a message, so the count is
    // still one here.
    EXPECT_EQ(h.messages.boxes.size(), 1);
    EXPECT_EQ(h.messages.boxes[0].text, "Printer Not Available");
    EXPECT_TRUE(r.Timer4->isActive());  // restarted on every path
    r.Timer4->stop();
}

TEST(SessionPrint, CompleteRecordToPdf)
{
    // The printed file can only be read back with these external programs. Where one is absent the
    // test is skipped, not failed.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() ||
        QStandardPaths::findExecutable("pdfinfo").isEmpty())
        GTEST_SKIP() << "pdftotext/pdfinfo (poppler-utils) not installed";
    TempProgramFolder folder;
    FixedWallClock clock(2026, 12, 14, 9, 0, 0);
    MessageRecorder messages;
    // No PrintRecorder exists in this test, so the job is not recorded but goes to a PDF file in
    // the temporary folder.
    const SessionPrintData d = Race8(4);
    ASSERT_TRUE(RunPrintJob("Complete Record", PageOrientation::Portrait,
                            [&d](PrintSurface& s) { PrintSessionRecord(s, d); }));
    const QStringList pdfs = QDir(folder.path()).entryList({"*.pdf"}, QDir::Files);
    // Exactly one file must be there before pdfs[0] is used; an empty list would make that index
    // invalid.
    ASSERT_EQ(pdfs.size(), 1);
    const QString pdf = folder.file(pdfs[0]);
    QProcess info;
    // The page range makes pdfinfo give a size line for each page, in the form "Page 1 size: W x
    // H", which the expression further down depends on.
    info.start("pdfinfo", {"-f", "1", "-l", "2", pdf});
    // Waits 30 s at most. If the program does not finish, the output is incomplete and the checks
    // on it fail.
    info.waitForFinished(30000);
    const QString facts = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(facts.contains(QRegularExpression("Pages:\\s+2")));
    // Page 1 portrait, page 2 landscape.
    const auto size = [&facts](int page) {
        const auto m = QRegularExpression(QString("Page\\s+%1 size:\\s+([\\d.]+) x ([\\d.]+)").arg(page))
                           .match(facts);
        // Gives width and height. If the line is not found, the captures are empty and both
        // numbers become 0, so the strict comparisons below fail instead of passing by accident.
        return std::make_pair(m.captured(1).toDouble(), m.captured(2).toDouble());
    };
    EXPECT_LT(size(1).first, size(1).second);
    EXPECT_GT(size(2).first, size(2).second);
    const auto pageText = [&pdf](int page) {
        QProcess p;
        // The same number as first and last page limits the text to that page, and "-" sends it to
        // standard output instead of a file.
        p.start("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString one = pageText(1);
    const QString two = pageText(2);
    EXPECT_TRUE(one.contains("Lapvane Online View"));
    EXPECT_TRUE(one.contains("Race Information"));
    EXPECT_TRUE(two.contains("Driver Information"));
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(two.contains("Drv" + QString::number(i))) << i;
}

TEST(SessionPrint, FirstDriverCertificateForTheLeader)
{
    RaceHarnessOptions o;
    o.lanes = 2;
    RaceHarness h(o);
    Race& r = h.race();
    PrintRecorder printer;
    PopupRecorder menus;
    // SessionType is a global that other tests set to other values, so it is set here. With 0 the
    // certificate entry is enabled, while with 2 the print menu test finds it disabled.
    SessionType = 0;
    // The leader is a zero-based index into the row tables: 1 means the second lane, whose driver
    // is RowDrivers[1].
    r.st.LeaderLane = 1;
    RowDrivers[1] = "Bob";
    CurrentClassName = "Gt";
    RecordStamp = " 14/12/2026 08:30";
    menus.Answer(1);
    r.Printbox_Click();
    ASSERT_TRUE(menus.requests[0].entries[1].enabled);
    // The choice prints the certificate alone: one job, with no complete record beside it.
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_NE(printer.Last().FindText("Bob"), nullptr);
    EXPECT_NE(printer.Last().FindText("is the race winner"), nullptr);
    // Printing must leave the shared driver name as it was.
    EXPECT_EQ(RowDrivers[1], "Bob");
}

// A lane, or the whole race, without a time fit to be a figure prints "-" (blank for a
// lane that drove no lap, as its other times), and the fastest lap says why; the
// no-time value is never printed as a time or turned into a speed.
TEST(SessionPrint, NoTimeIsNeverPrintedAsATime)
{
    // Here 1000 is the value that means no time. Laps driven with a best of 1000 make the lane
    // print "-" and call for the note; without laps the lane stays blank and needs none. In the
    // third case lane 1 prints 4.500, and lane 2, with 7 laps and no best, brings "-" and the
    // note.
    const struct {
        const char* name;
        double fastest;
        double laps[2];
        double best[2];
        const char* fastestText;
        QStringList laneTexts;  // printed on the lanes' page
        bool note;              // the line under the table that says why a lane has "-"
    } cases[] = {
        {"laps driven, none sure", 1000, {8, 7}, {1000, 1000}, "-  no sure lap", {"-"}, true},
        {"no lap driven", 1000, {0, 0}, {1000, 1000}, "-  no lap timed", {}, false},
        {"one lane sure", 4.5, {8, 7}, {4.5, 1000}, "4.500", {"4.500", "-"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionPrintData d = Race8(2);
        d.fastestLap = c.fastest;
        // 0.1 is what 100 / 1000 yields, the speed a conversion of the no-time value would give.
        // The last check of the loop makes sure it does not reach the paper.
        d.fastestSpeed = c.fastest < 999 ? 22.2 : 0.1;
        d.reactionTimesUsed = true;
        for (int i = 0; i < 2; ++i) {
            d.lane[i].laps = c.laps[i];
            d.lane[i].best = c.best[i];
            d.lane[i].average = c.best[i];
            d.lane[i].reaction = 1000;
        }
        PrintRecorder printer;
        const RecordedPrintJob& job = Print(printer, d);
        ASSERT_TRUE(job.ended);
        EXPECT_NE(job.FindText(c.fastestText), nullptr) << job.Texts(1).join('|').toStdString();
        for (const QString& text : c.laneTexts)
            EXPECT_NE(job.FindText(text), nullptr) << text.toStdString();
        const PrintCall* note = job.FindText("-  no sure lap: laps driven, none fit to be a figure");
        // Compares both ways: the note must be there when a lane needs it and must be absent when
        // none does.
        EXPECT_EQ(note != nullptr, c.note);
        if (note) {
            EXPECT_EQ(note->page, 2);
            for (const PrintCall& line : job.Calls(PrintCallKind::Line)) {
                if (line.page == 2) {
                    // The larger y is the lower end of a vertical rule, so the note has to lie
                    // beneath the whole table and not just below its last row line.
                    EXPECT_GT(note->y, std::max(line.y, line.y2));
                }
            }
        }
        EXPECT_TRUE(job.TextsOffThePage().isEmpty());
        for (const QString& text : job.Texts()) {
            // Searches within each text, so the no-time value is caught with decimals or a unit
            // attached as well.
            EXPECT_FALSE(text.contains("1000")) << text.toStdString();
            EXPECT_NE(text.trimmed(), "0.1") << "a speed from the no-time";
        }
    }
}

// A reaction, average or elapsed time set aside (its crossing in doubt) is printed "?",
// with the line under the table that says why, and no "no sure lap" line for a lane
// whose laps are sure; an elapsed time the session took is printed as taken.
TEST(SessionPrint, TimesSetAsideArePrintedMarked)
{
    SessionPrintData d = Race8(2);
    d.reactionTimesUsed = true;
    // Lane 1 has three times at 1000, each with its own aside flag. Its laps and best time keep
    // the sure values from Race8, which is why the "no sure lap" line must not appear.
    d.lane[0].reaction = 1000;
    d.lane[0].reactionAside = true;
    d.lane[0].average = 1000;
    d.lane[0].averageAside = true;
    d.lane[0].elapsed = 1000;
    d.lane[0].elapsedAside = true;
    // Lane 2 has real times and no flags, so they must come out as figures, 1.200 and 99.500,
    // beside the marks of lane 1.
    d.lane[1].reaction = 1.2;
    d.lane[1].elapsed = 99.5;
    PrintRecorder printer;
    const RecordedPrintJob& job = Print(printer, d);
    ASSERT_TRUE(job.ended);
    const QStringList texts = job.Texts();
    // One mark each for lane 1's reaction, average and elapsed time. A fourth would mean that a
    // sure time was marked too.
    EXPECT_EQ(texts.count("?"), 3) << texts.join('|').toStdString();
    EXPECT_NE(job.FindText("99.500"), nullptr) << texts.join('|').toStdString();
    EXPECT_NE(job.FindText("1.200"), nullptr);
    EXPECT_EQ(job.FindText("-  no sure lap: laps driven, none fit to be a figure"), nullptr);
    // The wording is taken from SetAsideNote, so the test follows a change of text there.
    const PrintCall* note = job.FindText(SetAsideNote());
    ASSERT_NE(note, nullptr) << texts.join('|').toStdString();
    for (const PrintCall& line : job.Calls(PrintCallKind::Line)) {
        if (line.page == note->page) {
            EXPECT_GT(note->y, std::max(line.y, line.y2));
        }
    }
    EXPECT_TRUE(job.TextsOffThePage().isEmpty());
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains("1000")) << text.toStdString();
}
