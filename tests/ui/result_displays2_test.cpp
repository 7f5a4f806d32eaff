// The race position, total race time, driver laps and summary windows offscreen: their
// grids and labels from handed-over rows, the export through the dialog, the print
// menus, the finals menu and the summary's records viewer.
#include "core/names_numbers.h"
#include "core/open_results_file.h"
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "displays/display_rows.h"
#include "displays/export_window.h"
#include "displays/laps_display.h"
#include "displays/position_display.h"
#include "displays/results_summary.h"
#include "displays/total_time_display.h"
#include "files/text_items.h"
#include "platform/grid.h"
#include "platform/screen.h"
#include "results/display_openers.h"
#include "results/results_scan.h"
#include "sequences/sequence_file.h"
#include "sequences/sequence_model.h"
#include "support/display_window_kit.h"
#include "support/fixed_wall_clock.h"
#include "support/message_recorder.h"
#include "support/popup_recorder.h"
#include "support/recording_print_surface.h"
#include "support/results_records.h"
#include "support/sequence_fixture.h"
#include "support/temp_program_folder.h"
#include "ui/ui_test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <limits>
#include <memory>

// Sets the shared variables a sort would leave behind, opens one of four result windows on them,
// and compares its grid, labels, exported CSV text, printed pages and message boxes with exact
// values. The windows take their rows and filters from those shared variables as they are built,
// so a test sets them before it declares the window. Menus, the export dialog and the printer are
// stood in for by recorders, and a menu answer or export reply is handed over before the click
// that uses it. A new kit for each test keeps recorded popups, jobs and messages from running into
// the next.
class ResultDisplays2Test : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() by name around every test function, and around each row
    // of a data-driven one.
    void init();
    void cleanup();
    void positionDisplayReadsAndExports();
    void positionDisplayPrintsAndGenerates();
    void totalsDisplayRanksAndExports();
    void totalsDisplayForTeams();
    // Qt Test finds this by its name, the test's own name plus _data, and runs the test once for
    // each row added here. Renaming one without the other leaves the test without its columns.
    void totalsDisplaySaysWhyARowHasNoTotal_data();
    void totalsDisplaySaysWhyARowHasNoTotal();
    void lapsDisplayNumbersItsExports();
    void summaryListsAndOpensTheViewer();
    void summaryRefusesAnEmptyList();
    void settingValuesStandClearOfTheirEquals();

private:
    // Stands outside the slots section, because Qt Test would run a private slot without arguments
    // as a test of its own.
    void TotalsRows();
    // Owned here rather than in each test, so that cleanup() can release it even when a failed
    // check has returned early from the test body.
    std::unique_ptr<DisplayWindowKit> kit_;
};

void ResultDisplays2Test::init()
{
    // The previous kit is already gone through cleanup(), so lists such as popups.requests start
    // empty; a test may therefore take requests[0] as its own first menu.
    kit_ = std::make_unique<DisplayWindowKit>();
    RangeStartDate = "01/01/2023";
}

void ResultDisplays2Test::cleanup()
{
    // The responders set by the tests may hold references to a test's local variables, such as the
    // list of proposals or the position seen, which have ended by now. Emptying them here keeps a
    // later test from calling into them.
    SetExportResponder({});
    SetSortDisplayOpener({});
    // The summary tests open the results file inside the kit's folder, so it is closed while the
    // kit still exists, before the reset below.
    CloseResultsFile();
    kit_.reset();
}

// Places 1 and 3 of two races; the hand-over as the race position sort leaves it.
static void PositionHandOver(TempProgramFolder& folder)
{
    ResultsSession a;
    a.stamp = "17/12/2023 10:30";
    // The mixed spelling is deliberate input for the export check: the car "corvexa" comes out as
    // "Corvexa", while the driver "ann" stays as written.
    a.lanes = {{"ann", "corvexa", 1, "25", {}, "", "9.876", "9.100"},
               {"Bob", "Mako", 3, "7", {}, "", "9.500", "9.200"}};
    ResultsSession b;
    b.stamp = "18/12/2023 11:00";
    b.lanes = {{"Cid", "Zed", 1, "25.5", {}, "", "9.000", "8.800"}};
    const QByteArray bytes = ResultsFileBytes({a, b});
    folder.write("results.txt", bytes);
    ActiveResultsPath = folder.file("results.txt");
    // Reads the same bytes that were written to the folder, so the positions found are valid in
    // the file the window opens. Any change to the sessions moves them, which is why they are
    // searched for and not written as numbers.
    ItemReader reader(bytes);
    std::vector<int32_t> drv;
    while (!reader.AtEnd())
        if (reader.Read().startsWith("DRV"))
            drv.push_back(int32_t(EntryFilePosition(reader)));
    // Grouped by place, not by file order: the two winners, ann and Cid, come first, then Bob in
    // third place. The counts below tell how many entries belong to each group, so the two must
    // change together.
    RowPositions = {drv[0], drv[2], drv[1], 0};
    PlaceEntryCounts.fill(0);
    // Indexed by place less one: two entries for first place, none for second, one for third,
    // which adds up to the three positions above.
    PlaceEntryCounts[0] = 2;
    PlaceEntryCounts[2] = 1;
    PlacesSelected.fill(kFalse);
    Place1Selected = kTrue;
    Place3Selected = kTrue;
    // One more than the three entries; building the window brings it down to 3, which
    // positionDisplayReadsAndExports checks. A test that opens a second position window has to
    // hand the rows over again.
    RowCount = 4;
    ViewCount = 11;
    PositionSortOrder = 0;
}

void ResultDisplays2Test::positionDisplayReadsAndExports()
{
    PositionHandOver(kit_->folder);
    // Shown by the window as "Even Tracks", checked below through Labeltrk.
    LaneFilter = 9;
    R_sort w;
    QCOMPARE(w.windowTitle(), QString("Race Position Display"));
    QCOMPARE(w.ShownRowCount, 4);
    QCOMPARE(w.disp_box->Rows(), 4);
    QCOMPARE(w.disp_box->TextMatrix(0, 4), QString("Av Time"));
    // Place comes before time. Cid (9.000) stands above ann (9.876) among the winners, and Bob is
    // last with 9.500 because he came third, although that is faster than ann's average.
    QCOMPARE(w.disp_box->TextMatrix(1, 1), QString("Cid"));
    QCOMPARE(w.disp_box->TextMatrix(1, 5), QString("  25.50"));
    QCOMPARE(w.disp_box->TextMatrix(2, 1), QString("ann"));
    // The race time is not in the file but worked out as laps times average: 25 x 9.876 = 246.900
    // for ann. In the export below, 25.5 x 9.000 gives Cid 229.500 and 7 x 9.500 gives Bob 66.500.
    QCOMPARE(w.disp_box->TextMatrix(2, 6), QString(" 246.900"));
    QCOMPARE(w.disp_box->TextMatrix(3, 3), QString("Third"));
    QCOMPARE(w.disp_box->TextMatrix(3, 4), QString("    9.500"));
    QCOMPARE(w.Labeltrk->text(), QString("Even Tracks"));
    QCOMPARE(w.Sortname->text(), QString("Average Time"));
    QCOMPARE(w.seqbox->text(), QString(" All"));
    QVERIFY(w.PlaceBoxes[0]->isChecked());
    QVERIFY(!w.PlaceBoxes[1]->isChecked());
    QVERIFY(!w.PlaceBoxes[2]->isEnabled());
    QCOMPARE(RowCount, 3);
    // The grid is centred for its 4 rows of 16: down by 6 rows.
    QCOMPARE(w.disp_box->height(), (4 * 270 + 35) / 15);

    // A default reply accepts the proposed path. Any other proposed name is cancelled, so a wrong
    // proposal shows up as a file with no contents in the comparison below.
    SetExportResponder([](const QString& proposed) {
        return proposed.endsWith("/positions.csv") ? ExportReply{} : ExportReply{ExportReply::Action::Cancel, {}};
    });
    w.Exportbox->click();
    QCOMPARE(kit_->folder.read("positions.csv"),
             QByteArray("\"Dates\",\"Drivers\",\"Cars\",\"Positions\",\"Average Times\",\"Lap Qty\",\"Race Time\"\r\n"
                        "\"18/12/2023 11:00\",\"Cid\",\"Zed\",\"First\",\"    9.000\",25.5,\" 229.500\"\r\n"
                        "\"17/12/2023 10:30\",\"ann\",\"Corvexa\",\"First\",\"    9.876\",25,\" 246.900\"\r\n"
                        "\"17/12/2023 10:30\",\"Bob\",\"Mako\",\"Third\",\"    9.500\",7,\"   66.500\"\r\n"));
    // The file from the first export has to go, or the check that closing the dialog writes
    // nothing would find the old one.
    QFile::remove(kit_->folder.file("positions.csv"));
    SetExportResponder([](const QString&) { return ExportReply{ExportReply::Action::Close, {}}; });
    w.Exportbox->click();
    QVERIFY(!kit_->folder.exists("positions.csv"));
    QVERIFY(kit_->messages.boxes.isEmpty());
}

void ResultDisplays2Test::positionDisplayPrintsAndGenerates()
{
    PositionHandOver(kit_->folder);
    // Set after the hand-over, which puts the order back to 0, and before the window is built,
    // which takes its heading and sort name from it.
    PositionSortOrder = 1;
    R_sort w;
    QCOMPARE(w.disp_box->TextMatrix(0, 4), QString("Best Time"));
    QCOMPARE(w.Sortname->text(), QString("Best Time"));
    // The answer is the index of the menu entry to choose and must be waiting before the click, as
    // the menu is answered while the click is being handled.
    kit_->popups.Answer(0);
    w.Print_league->click();
    QCOMPARE(kit_->popups.requests[0].entries.size(), qsizetype(3));
    QCOMPARE(kit_->popups.requests[0].entries[2].caption, QString("Print Team Certificate"));
    QCOMPARE(kit_->printer.jobs.size(), size_t(1));
    QVERIFY(kit_->printer.Last().FindText("Lapvane Offline Position Table"));
    QVERIFY(kit_->printer.Last().FindText("Best Time"));
    QVERIFY(kit_->printer.Last().FindText("Cid"));
    // The second entry prints a certificate for the leader alone: Cid, whose best lap of 8.800
    // beats ann's 9.100 and Bob's 9.200.
    kit_->popups.Answer(1);
    w.Print_league->click();
    QVERIFY(kit_->printer.Last().FindText("has recorded the fastest time"));
    QVERIFY(kit_->printer.Last().FindText("Cid"));

    // Finals: the list's top two from the last automatic sequence.
    SetUpEntrants(8, 4);
    QVERIFY(CheckScheme(1));
    SequenceClass = "Open";
    // The finals menu builds on a sequence stored on disk, so one is written first. The model is
    // then reset, so that the final can only come from what is read back from that file.
    QVERIFY(WriteSequenceDefinition(LastAutoSequencePath));
    ResetSequenceModel();
    // Two drivers are to go into the final, taken from the top of the list: Cid and ann, but not
    // Bob.
    w.finals.ht_box->setEditText("2");
    kit_->popups.Answer(0);
    w.finals.Seq_Box->click();
    QCOMPARE(kit_->popups.requests.last().entries[0].caption, QString("Create from Last Automatic Sequence"));
    QCOMPARE(kit_->popups.requests.last().entries[1].caption, QString("Create from Last Manual  Sequence"));
    QCOMPARE(kit_->messages.boxes.last().text, QString("Final Sequence Created"));
    const QString automatic = QString::fromUtf8(kit_->folder.read("seqfinal.txt"));
    QVERIFY(automatic.contains("DRV1 Cid\r\n"));
    QVERIFY(automatic.contains("DRV2 ann\r\n"));
    // One choice from the menu writes both finals, the automatic one in seqfinal.txt and the
    // manual one here, whichever sequence it started from.
    QVERIFY(kit_->folder.exists("mseqfinal.txt"));
    QCOMPARE(FinalFromManual, kFalse);
    // The final reads back with the top two on the lanes' start slots.
    ResetSequenceModel();
    // With the model emptied just before, the names and start slots below must come from the file
    // and cannot be left over from making the final.
    QCOMPARE(ReadSequenceFile(AutoFinalPath), SequenceReadResult::Read);
    QCOMPARE(FinalSequence, kTrue);
    QCOMPARE(SequenceDriverNames[0], QString("Cid"));
    QCOMPARE(SequenceDriverNames[1], QString("ann"));
    QCOMPARE(LaneStartSlots[0], int16_t(1));
    QCOMPARE(LaneStartSlots[1], int16_t(2));
    QCOMPARE(ReadSequenceFile(ManualFinalPath), SequenceReadResult::Read);

    // The last manual sequence is missing: its message, and the source back to automatic.
    kit_->popups.Answer(1);
    // No manual sequence was written in this test, so the second entry finds nothing to start
    // from. The flag checked below must be false afterwards, or the next final would still look
    // for the manual source.
    w.finals.Seq_Box->click();
    QCOMPARE(kit_->messages.boxes.last().text, QString("Last Sequence Not Found"));
    QCOMPARE(FinalFromManual, kFalse);
}

void ResultDisplays2Test::TotalsRows()
{
    // The plain number of rows, without the extra one that the position hand-over counts.
    RowCount = 3;
    ViewCount = 3;
    RowDrivers[0] = "Ann";
    RowDrivers[1] = "Bob";
    RowDrivers[2] = "Cat";
    RowCars[0] = "Corvexa";
    RowCars[1] = "Mako";
    RowCars[2] = "Zed";
    // Chosen so that laps and time disagree: Ann has by far the shortest time but the fewest laps,
    // and Bob and Cat are level on 52 laps, so only their times part them.
    RowLaps = {40, 52, 52};
    RowTotalTimes = {400, 1250.4, 1249.87};
}

void ResultDisplays2Test::totalsDisplayRanksAndExports()
{
    TotalsRows();
    ShowTeams = kFalse;
    RaceLengthFilter = 0;
    SegmentedScores = kTrue;
    LaneFilter = 9;
    Total_st w;
    QCOMPARE(w.windowTitle(), QString("Total Race Time Display"));
    QCOMPARE(w.disp_box->Rows(), 4);
    QCOMPARE(w.disp_box->TextMatrix(0, 0), QString("  Driver"));
    // More laps rank first and the shorter time settles a tie: Cat (52 in 1249.87), Bob (52 in
    // 1250.4), then Ann with 40 laps in spite of her 400 seconds.
    QCOMPARE(w.disp_box->TextMatrix(1, 0), QString("Cat"));
    QCOMPARE(w.disp_box->TextMatrix(1, 1), QString("  52"));
    QCOMPARE(w.disp_box->TextMatrix(1, 2), QString(" 1249.87"));
    QCOMPARE(w.disp_box->TextMatrix(3, 0), QString("Ann"));
    QVERIFY(!w.Label4->isVisibleTo(&w));
    QVERIFY(w.SegLabel->isVisibleTo(&w));
    QCOMPARE(w.Labeltrk->text(), QString("Even Tracks"));
    QCOMPARE(w.seqbox->text(), QString(" All"));
    QVERIFY(w.finals.frame->isVisibleTo(&w));
    QCOMPARE(w.disp_box->height(), (4 * 270 + 30) / 15);

    SetExportResponder([](const QString&) { return ExportReply{}; });
    w.Exportbox->click();
    // The export keeps the ranking but not the padding of the grid: 1250.4 and 400 are written
    // without filling up the decimals.
    QCOMPARE(kit_->folder.read("totals.csv"), QByteArray("\"Drivers\",\"Laps\",\"TotalTimes\"\r\n"
                                                      "\"Cat\",52,1249.87\r\n\"Bob\",52,1250.4\r\n"
                                                      "\"Ann\",40,400\r\n"));
    // The third entry is the team certificate, so it names the leader's car, Zed, where the
    // driver's certificate would name Cat.
    kit_->popups.Answer(2);
    w.Print_league->click();
    QVERIFY(kit_->printer.Last().FindText("Zed"));
    QVERIFY(kit_->printer.Last().FindText("has recorded the best total race time"));
}

void ResultDisplays2Test::totalsDisplayForTeams()
{
    TotalsRows();
    ShowTeams = kTrue;
    RaceLengthFilter = 20;
    Total_st w;
    QCOMPARE(w.disp_box->TextMatrix(0, 0), QString(" Car / Team"));
    // The ranking is the same as for drivers, with the car in the first column: Cat's row is now
    // Zed's.
    QCOMPARE(w.disp_box->TextMatrix(1, 0), QString("Zed"));
    QVERIFY(!w.finals.frame->isVisibleTo(&w));
    QCOMPARE(w.Lapbox->text(), QString("20"));
    kit_->popups.Answer(0);
    w.Print_league->click();
    QVERIFY(kit_->printer.Last().FindText("Car/Team"));
}

void ResultDisplays2Test::totalsDisplaySaysWhyARowHasNoTotal_data()
{
    QTest::addColumn<bool>("wide");
    QTest::addColumn<int>("viewCount");
    // The three rows of data stay the same throughout; only the view count differs, so that the
    // note is also tried under a grid at its full height.
    QTest::newRow("designed layout, 3 rows") << false << 3;
    QTest::newRow("designed layout, a full grid") << false << 40;
    QTest::newRow("full screen, a full grid") << true << 40;
}

// A row whose laps had no average time shows "-" for its total: the window says why
// under the grid, whole and clear of every other control, as the printout does under
// its list; with a total on every row neither says it.
void ResultDisplays2Test::totalsDisplaySaysWhyARowHasNoTotal()
{
    QFETCH(bool, wide);
    QFETCH(int, viewCount);
    // The layout flags and the screen size are set together and before any window is built, so
    // that the window is laid out for the screen it is told it has.
    ScreenAtLeast1024 = wide ? kTrue : kFalse;
    FullScreenLayout = wide ? kTrue : kFalse;
    SetScreenSizeForTest(wide ? QSize(1024, 768) : QSize(800, 600));
    const QString note = "-  no total time: laps with no average time";
    TotalsRows();
    ShowTeams = kFalse;
    {
        // The case with a total on every row comes first, in a block of its own, so that this
        // window is gone before the row values are changed.
        Total_st w;
        w.show();
        QVERIFY(w.noTotalNote->isHidden());
        kit_->popups.Answer(0);
        w.Print_league->click();
        QVERIFY(!kit_->printer.Last().FindText(note));
    }
    // Not-a-number stands for a total that could not be worked out. Index 1 is Bob, who still
    // ranks second on his 52 laps, so the dash is looked for in grid row 2.
    RowTotalTimes[1] = std::numeric_limits<double>::quiet_NaN();
    ViewCount = int16_t(viewCount);
    Total_st w;
    w.show();
    QCOMPARE(w.disp_box->TextMatrix(2, 2), QString("      -"));
    QVERIFY(w.noTotalNote->isVisible());
    QCOMPARE(w.noTotalNote->text(), note);
    const QRect at = w.noTotalNote->geometry();
    QVERIFY(w.rect().contains(at));
    QVERIFY(at.top() >= w.disp_box->geometry().bottom());
    // Only visible direct children count: they share the window's coordinates with the note, so
    // their geometries can be compared without mapping.
    for (const QWidget* other : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != w.noTotalNote && other->isVisible())
            QVERIFY2(!other->geometry().intersects(at), qPrintable(other->objectName()));
    const QFontMetrics metrics(w.noTotalNote->font());
    // The text is wrapped at the label's own width in a rectangle far taller than needed, so the
    // height returned is what the wrapped note really takes. The width is checked too, because a
    // single word that is too long cannot be wrapped and sticks out.
    const QRect needed = metrics.boundingRect(QRect(0, 0, at.width(), 10000), Qt::TextWordWrap, note);
    QVERIFY2(needed.width() <= at.width() && needed.height() <= at.height(),
             qPrintable(QStringLiteral("needs %1x%2, has %3x%4")
                            .arg(needed.width()).arg(needed.height()).arg(at.width()).arg(at.height())));
    kit_->popups.Answer(0);
    w.Print_league->click();
    QVERIFY(kit_->printer.Last().FindText(note));
    // These settings are shared by all tests and cleanup() does not name them, so they are put
    // back here for the tests that follow.
    ScreenAtLeast1024 = kFalse;
    FullScreenLayout = kFalse;
    SetScreenSizeForTest(QSize());
}

// Every settings line's value starts at least a space after the "=" of its caption,
// the longest caption ("Last Heats   =") as well.
void ResultDisplays2Test::settingValuesStandClearOfTheirEquals()
{
    LastHeatsFilter = 0;
    Total_st total;
    disp_laps laps;
    R_sort position;
    for (QGroupBox* frame : {total.Frame1, laps.Frame1, position.Frame1}) {
        const QList<QLabel*> labels = frame->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        int lines = 0;
        for (QLabel* caption : labels) {
            const QString text = caption->text().trimmed();
            if (!text.endsWith('='))
                continue;
            // The value belonging to a caption is the nearest label to its right at exactly the
            // same height. The strict comparison of x keeps the caption from being paired with
            // itself.
            const QLabel* value = nullptr;
            for (QLabel* other : labels)
                if (other->y() == caption->y() && other->x() > caption->x() && (!value || other->x() < value->x()))
                    value = other;
            QVERIFY2(value, qPrintable(text));
            const QFontMetrics metrics(caption->font());
            // Measured from the end of the drawn text, not from the label's right edge, as a label
            // may be wider than its text. With a caption at x 10 whose text is 90 px wide and a
            // value at x 106, the gap is 6 px.
            const int gap = value->x() - (caption->x() + metrics.horizontalAdvance(text));
            QVERIFY2(gap >= metrics.horizontalAdvance(' '),
                     qPrintable(QStringLiteral("%1 \"%2\": value %3 px after the \"=\"")
                                    .arg(frame->window()->windowTitle(), text).arg(gap)));
            ++lines;
        }
        // Without a lower limit the test would pass on a frame in which no caption had been
        // recognised at all.
        QVERIFY(lines >= 8);
    }
}

void ResultDisplays2Test::lapsDisplayNumbersItsExports()
{
    RowCount = 3;
    RowDrivers[0] = "A";
    RowDrivers[1] = "C";
    RowDrivers[2] = "B";
    // B leads with 7 laps. A and C tie on 5, and A, handed over first, is expected in the last
    // row, so the order of equal rows is part of what is checked.
    RowLaps = {5, 5, 7};
    RowClasses = {"Gt"};
    SelectedRecordStamp = "17/12/2023 10:30";
    SelectedSequenceNumber = 2;
    LapSortBestPerRace = kFalse;
    ShowTeams = kFalse;
    HeatNumber = 3;
    LapsExportNumber = 1;
    disp_laps w;
    QCOMPARE(w.windowTitle(), QString("Display Driver Laps"));
    QCOMPARE(w.disp_box->TextMatrix(0, 0), QString("   Driver"));
    QCOMPARE(w.disp_box->TextMatrix(1, 0), QString("  B"));
    QCOMPARE(w.disp_box->TextMatrix(1, 1), QString("      7.00"));
    QCOMPARE(w.disp_box->TextMatrix(3, 0), QString("  A"));
    QCOMPARE(w.heatsel->text(), QString("Seq Num    ="));
    QCOMPARE(w.class_label->text(), QString("Class Name Found   =   Gt"));
    // Only the date of the record's stamp is shown; the time "10:30" is dropped.
    QCOMPARE(w.date_lable->text(), QString("Record Date = 17/12/2023"));
    QCOMPARE(w.Heatbox->text(), QString(" 3"));

    QStringList proposals;
    SetExportResponder([&](const QString& proposed) {
        proposals << proposed.mid(proposed.lastIndexOf('/') + 1);
        // The proposal has already been added when its number is checked, so it is the second
        // export that is cancelled.
        return proposals.size() == 2 ? ExportReply{ExportReply::Action::Cancel, {}} : ExportReply{};
    });
    for (int i = 0; i < 3; ++i)
        w.Exportbox->click();
    // The number moves on only when a file was written: laps1 is saved (1 to 2), laps2 is
    // cancelled (stays 2), laps2 is proposed again and saved (2 to 3).
    QCOMPARE(proposals, QStringList({"laps1.csv", "laps2.csv", "laps2.csv"}));
    QVERIFY(kit_->folder.exists("laps1.csv"));
    QVERIFY(kit_->folder.exists("laps2.csv"));
    QCOMPARE(LapsExportNumber, int16_t(3));

    kit_->popups.Answer(1);
    w.Print_league->click();
    QVERIFY(kit_->printer.Last().FindText("has recorded the most laps in Seq  2"));
    QVERIFY(kit_->printer.Last().FindText("B"));

    // Both flags are changed before a second window is built, as the title, headings and hidden
    // controls checked below follow from them. The first window stays open beside it.
    LapSortBestPerRace = kTrue;
    ShowTeams = kTrue;
    disp_laps teams;
    QCOMPARE(teams.windowTitle(), QString("Display Team Laps"));
    QCOMPARE(teams.disp_box->TextMatrix(0, 0), QString("  Team"));
    QVERIFY(!teams.finals.frame->isVisibleTo(&teams));
    QCOMPARE(teams.heatsel->text(), QString("Race Time  ="));
    QVERIFY(!teams.Heatbox->isVisibleTo(&teams));
}

void ResultDisplays2Test::summaryListsAndOpensTheViewer()
{
    ResultsSession a;
    a.stamp = "17/12/2023 10:30";
    a.raceLength = 10;
    a.raceKind = "LPS";
    a.lanes = {{"Ann", "A", 1, "10", {}, "", "5.000", "4.500"}, {"Bob", "B", 2, "10", {}, "", "5.000", "4.500"}};
    // A copy of the race, turned into a timed practice with neither race length nor kind, so that
    // the two records differ only where the summary should show it.
    ResultsSession b = a;
    b.stamp = "18/12/2023 11:00";
    b.type = "TP";
    b.raceLength.reset();
    b.raceKind.clear();
    const QByteArray bytes = ResultsFileBytes({a, b});
    kit_->folder.write("results.txt", bytes);
    ActiveResultsPath = kit_->folder.file("results.txt");
    // The summary reads from the results file that is already open, so it is opened after the path
    // is set and before the window is built.
    QVERIFY(OpenResultsFile(ActiveResultsPath));
    IncludeRaces = kTrue;
    IncludeTimedPractice = kTrue;
    IncludeFreePractice = kFalse;
    SequencesOnly = kFalse;
    HeatSelect = 0;
    AllTrackLengths = kFalse;
    TrackLength = 303;
    ClassFilterSet = kTrue;
    CurrentClassName = "gt";
    StartDateFilterSet = kFalse;
    EndDateFilterSet = kFalse;
    Summary w;
    QVERIFY(!w.Refused());
    QCOMPARE(w.windowTitle(), QString("Results Summary"));
    // The heading and both records; the free practice filter is off, but neither record is one.
    QCOMPARE(w.disp_box->Rows(), 3);
    QCOMPARE(w.disp_box->TextMatrix(0, 4), QString(" Heat No"));
    QCOMPARE(w.disp_box->TextMatrix(1, 3), QString("    Race"));
    QCOMPARE(w.disp_box->TextMatrix(1, 5), QString(" 10  Laps"));
    QCOMPARE(w.disp_box->TextMatrix(2, 3), QString("Timed Practice"));
    QCOMPARE(w.disp_box->height(), (2 * 270 + 300) / 15);
    QCOMPARE(w.class_name->text(), QString("gt"));
    QVERIFY(w.Timedbox->isChecked());
    QVERIFY(!w.freebox->isChecked());
    // File positions count from 1, so this is the very start of the file.
    QCOMPARE(RecordPosition, int64_t(1));

    SetExportResponder([](const QString&) { return ExportReply{}; });
    w.Exportbox->click();
    QVERIFY(kit_->folder.read("Summary.csv").startsWith("\"Date\",\"Class\",\"Seq No.\",\"Type\",\"Heat(s)\",\"Race Length\"\r\n"));

    w.Print_league->click();
    QVERIFY(kit_->printer.Last().FindText("Lapvane Summary View"));

    int64_t seen = 0;
    // Takes the place of the records viewer and notes the position at the moment it is opened. A
    // failed comparison in here leaves only this function, so the position stays 0 and the check
    // after the click fails as well.
    SetSortDisplayOpener([&](SortDisplay d, QWidget*) {
        QCOMPARE(d, SortDisplay::disp_view);
        seen = RecordPosition;
    });
    w.disp_box->SetRow(2);
    w.viewbox->click();
    // Grid row 2 is the second record. The position counts from 1 and the byte array from 0, hence
    // the subtraction; "REC " and the 16 characters of the stamp make up the 20 bytes compared.
    QCOMPARE(bytes.mid(int(seen) - 1, 20), QByteArray("REC 18/12/2023 11:00"));
    QVERIFY(ResultsFileIsOpen());
}

void ResultDisplays2Test::summaryRefusesAnEmptyList()
{
    ResultsSession a;
    a.stamp = "17/12/2023 10:30";
    // Differs from the track length of 303 asked for below, so this race is turned down even when
    // races are included.
    a.trackLength = 400;
    a.lanes = {{"Ann", "A", 1, "10", {}, "", "5.000", "4.500"}};
    kit_->folder.write("results.txt", ResultsFileBytes({a}));
    ActiveResultsPath = kit_->folder.file("results.txt");
    QVERIFY(OpenResultsFile(ActiveResultsPath));
    IncludeRaces = kFalse;
    ClassFilterSet = kFalse;
    AllTrackLengths = kFalse;
    TrackLength = 303;
    {
        Summary w;
        // The refusal is settled while the window is being built, so exec() returns Rejected at
        // once and the test does not wait for a dialog to be closed.
        QVERIFY(w.Refused());
        QCOMPARE(w.exec(), int(QDialog::Rejected));
        QCOMPARE(kit_->messages.boxes.last().text, QString("No Record's Found"));
        QCOMPARE(kit_->messages.boxes.last().title, QString("Sort Error"));
    }
    // The same file gives the other message now. With races left out there was no record to
    // consider; with them in, the record is found but its length of 400 does not match 303.
    IncludeRaces = kTrue;
    Summary w;
    QVERIFY(w.Refused());
    QCOMPARE(kit_->messages.boxes.last().text, QString("Track Length Mismatch"));
}

KESTRUN_UI_TEST(ResultDisplays2Test)
#include "result_displays2_test.moc"
