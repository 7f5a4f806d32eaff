// The result display windows offscreen: their grids and filter summaries from a few
// rows, their print menus and buttons on the recording surface, the export dialog, and
// the time display's file commands.
#include "app/main_layout.h"
#include "core/lists.h"
#include "core/names_numbers.h"
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "displays/export_window.h"
#include "displays/league_displays.h"
#include "displays/stats_display.h"
#include "displays/time_display.h"
#include "platform/grid.h"
#include "platform/screen.h"
#include "platform/twips.h"
#include "sorts/sort_runs.h"
#include "support/caption_fit.h"
#include "support/display_window_kit.h"
#include "support/file_dialog_recorder.h"
#include "support/fixed_wall_clock.h"
#include "support/message_recorder.h"
#include "support/popup_recorder.h"
#include "support/recording_print_surface.h"
#include "support/recording_wave_player.h"
#include "support/results_records.h"
#include "support/sequence_fixture.h"
#include "sequences/sequence_file.h"
#include "sequences/sequence_model.h"
#include "support/temp_program_folder.h"
#include "support/wide_names.h"
#include "ui/ui_test.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include <memory>

// Every heading and every row a display shows is whole in its cell.
#define ExpectWholeCells(window)                                   \
    do {                                                           \
        const QStringList cut = ClippedGridCells(&(window), true); \
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("\n")));       \
    } while (false)

// Each test first sets the shared globals a display reads (rows, points, filters, sort results),
// then constructs the window, which fills its grid and labels from them. Set the state before the
// window exists. Menu answers and export replies are likewise queued before the click that needs
// them, because the click runs its whole command before it returns.
class ResultDisplaysTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again for each data row, so every run gets
    // its own folder, message, popup and print recorders.
    void init();
    void cleanup();
    void pointsDisplayListsDriversAndTeams();
    void pointsDisplayPrintsAndExports();
    void exportDialogButtons();
    void timeDisplayListsTheFastestEntries();
    void timeDisplayFileCommandsByMode();
    void timeDisplaySaysHowManyEntriesWithLapsItLeftOut();
    void timeDisplayHandicapFileIsNamedAfterTheClassNotItsShownText();
    void timeDisplayWithoutItsFile();
    void timeDisplayGeneratesAFinal();
    void timeDisplayFitsWideNamesWithoutScrollingSideways();
    void classDisplayPrintsAtOnce();
    void constructorsDisplayCertifiesTheFirstTeam();
    void statisticsDisplay();
    void statisticsWithoutASureLapSayWhy_data();
    void statisticsWithoutASureLapSayWhy();
    void timeListOfNoSureTimeSaysSoOnScreenPaperAndExport_data();
    void timeListOfNoSureTimeSaysSoOnScreenPaperAndExport();

private:
    void DriverRows();
    // Sorts two sessions of four lanes by best lap in the given mode; the fixed times behind the
    // tests that check times, handicaps and finals are set in its body.
    void TimeSort(int16_t mode);
    // The time sort of a results file: best lap (kind 0), average lap (1) or reaction
    // time (2), of every entry (mode 0) or one per driver, lane, car or class (1 to 4).
    SortOutcome RunTimeSortOver(const QByteArray& results, int16_t mode = 0, int16_t kind = 0);
    // Owned here rather than by each test, so that cleanup can drop it even when a failed check
    // has returned early from the test.
    std::unique_ptr<DisplayWindowKit> kit_;
};

void ResultDisplaysTest::init()
{
    kit_ = std::make_unique<DisplayWindowKit>();
    RangeStartDate = "01/01/2024";
}

void ResultDisplaysTest::cleanup()
{
    // The responder is installed through a free function and not through the kit, so it is cleared
    // separately; otherwise one test's lambda would still answer exports in the next.
    SetExportResponder({});
    kit_.reset();
}

// Ann and Bob tie on 5 points and Cat leads with 17, stored last, so a display that kept the
// stored order would fail. Car names sit at the same index as their drivers, which lets the team
// view be checked from the same rows.
void ResultDisplaysTest::DriverRows()
{
    RowCount = 3;
    RowDrivers[0] = "Ann";
    RowDrivers[1] = "Bob";
    RowDrivers[2] = "Cat";
    RowCars[0] = "Corvexa";
    RowCars[1] = "Mako";
    RowCars[2] = "Zed";
    RowPoints = {5, 5, 17};
}

// Checks how each filter global turns into text: lane filter 10 reads "Odd Tracks", sequence 0
// reads " All", heat selection 2 reads "No Finals", and an exclude count of 2 in best mode reads
// "Select Best =" with "2".
void ResultDisplaysTest::pointsDisplayListsDriversAndTeams()
{
    DriverRows();
    LaneFilter = 10;
    SelectExcludeCount = 2;
    SelectBestMode = kTrue;
    SelectedSequenceNumber = 0;
    HeatNumber = 3;
    HeatSelect = 2;
    HandicapSelection = 4;
    disp_points w;
    ExpectWholeCells(w);
    QCOMPARE(w.windowTitle(), QString("Display League Points"));
    QCOMPARE(w.disp_box->Rows(), 4);
    QCOMPARE(w.disp_box->TextMatrix(0, 0), QString("   Driver"));
    QCOMPARE(w.disp_box->TextMatrix(0, 1), QString("  Points"));
    QCOMPARE(w.disp_box->TextMatrix(1, 0), QString("  Cat"));
    // Points are lined up by padding: two digits take four leading spaces and one digit takes six,
    // so each missing digit is made up by two spaces.
    QCOMPARE(w.disp_box->TextMatrix(1, 1), QString("    17"));
    // Of the two drivers tied on 5, the later stored row is listed first: Bob, then Ann. The CSV
    // export expects the same order.
    QCOMPARE(w.disp_box->TextMatrix(2, 0), QString("  Bob"));
    QCOMPARE(w.disp_box->TextMatrix(3, 1), QString("      5"));
    QCOMPARE(w.Labeltrk->text(), QString("Odd Tracks"));
    QCOMPARE(w.Exclude_lable->text(), QString("Select Best ="));
    QCOMPARE(w.Exclude_value->text(), QString("2"));
    QCOMPARE(w.seqbox->text(), QString(" All"));
    QCOMPARE(w.Heatbox->text(), QString("3"));
    QCOMPARE(w.heatname->text(), QString("No Finals"));
    QCOMPARE(w.Hand_label->text(), QString("Only Track"));
    QCOMPARE(w.Drivername->text(), QString("Ann"));
    QCOMPARE(w.ht_box->count(), 21);
    QCOMPARE(w.OF_box->count(), 11);
    QCOMPARE(ShowTeams, kFalse);

    // The team view shows the cars of the same rows, so Zed, the car stored with Cat's 17 points,
    // comes first.
    w.teamcom->click();
    QCOMPARE(ShowTeams, kTrue);
    QCOMPARE(w.teamcom->text(), QString("&Show Drivers"));
    QCOMPARE(w.disp_box->TextMatrix(0, 0), QString("   Team"));
    QCOMPARE(w.disp_box->TextMatrix(1, 0), QString("  Zed"));
    // Escape in the team view goes back to the drivers: the flag is cleared and the grid refilled.
    QTest::keyClick(&w, Qt::Key_Escape);
    QCOMPARE(ShowTeams, kFalse);
    QCOMPARE(w.disp_box->TextMatrix(1, 0), QString("  Cat"));
}

void ResultDisplaysTest::pointsDisplayPrintsAndExports()
{
    DriverRows();
    LaneFilter = 10;
    disp_points w;
    // The team view is switched on first to show that the print menu, the printed table and the
    // export still list drivers, whatever the grid shows.
    w.teamcom->click();
    // The answer is the index of the menu entry to pick: 0 prints the league table, 1 the
    // certificate for the first driver.
    kit_->popups.Answer(0);
    w.Print_league->click();
    QCOMPARE(kit_->popups.requests.size(), 1);
    QCOMPARE(kit_->popups.requests[0].entries[1].caption, QString("First  Driver Certificate"));
    QCOMPARE(kit_->printer.jobs.size(), size_t(1));
    QVERIFY(kit_->printer.Last().FindText("Lapvane Offline League Table"));
    QVERIFY(kit_->printer.Last().FindText("Odd Lanes"));
    QVERIFY(kit_->printer.Last().FindText("Cat"));

    kit_->popups.Answer(1);
    w.Print_league->click();
    QCOMPARE(kit_->printer.jobs.size(), size_t(2));
    // This refers to the recorder's own job, so finish reading it before anything else is printed.
    const RecordedPrintJob& cert = kit_->printer.Last();
    QCOMPARE(cert.Orientations(), QList<PageOrientation>{PageOrientation::Landscape});
    QVERIFY(cert.FindText("This certifies that"));
    QVERIFY(cert.FindText("Cat"));
    QVERIFY(cert.FindText("is top of the League Table"));
    // This date is the time of printing, so the text can match only while the clock is held fixed.
    // The time display's certificate differs: it carries the stamp of the session.
    QVERIFY(cert.FindText("on 05/03/2024 14:30"));
    QVERIFY(cert.FindText("Race Class = GT"));

    // A default reply lets the export go ahead under the name the display proposes, with no dialog
    // shown.
    SetExportResponder([](const QString&) { return ExportReply{}; });
    w.Exportbox->click();
    // Text fields are quoted, numbers are bare and every line ends in CR LF, the last one
    // included.
    QCOMPARE(kit_->folder.read("points.csv"),
             QByteArray("\"Drivers\",\"Points\"\r\n\"Cat\",17\r\n\"Bob\",5\r\n\"Ann\",5\r\n"));
    QVERIFY(kit_->messages.boxes.isEmpty());
}

// Each block has its own dialog, destroyed before the next opens, while ExportFileName and
// ExportCancelled carry over. The blocks therefore depend on their order: the name accepted in the
// first is what the later ones expect to find.
void ResultDisplaysTest::exportDialogButtons()
{
    ExportFileName = AppFolder + "points.csv";
    {
        Export e;
        QCOMPARE(e.windowTitle(), QString("Export to Excel"));
        QCOMPARE(e.exp_name->text(), ExportFileName);
        e.exp_name->setText("My Points.csv");
        e.OKbox->click();
        QCOMPARE(ExportCancelled, kFalse);
        QCOMPARE(ExportFileName, QString("My Points.csv"));
    }
    {
        Export e;
        e.cancelbox->click();
        QCOMPARE(ExportCancelled, kTrue);
        // Cancel sets the flag but leaves the name accepted earlier as it was.
        QCOMPARE(ExportFileName, QString("My Points.csv"));
    }
    {
        // The block before left this flag true, so it is cleared to prove that closing the window
        // by itself counts as a cancel.
        ExportCancelled = kFalse;
        Export e;
        e.show();
        e.close();
        QCOMPARE(ExportCancelled, kTrue);
    }
    {
        FileDialogRecorder dialogs;
        RecordingWavePlayer sounds;
        Export e;
        // No answer is queued for this first Browse, so the file dialog comes back cancelled and
        // the name in the box has to stay.
        e.browse1->click();
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(sounds.beeps, 1);  // a cancelled Browse beeps through the program's beep
        // A reference into the recorded requests: all checks on it come before the second Browse
        // adds another request.
        const FileDialogRequest& r = dialogs.requests[0];
        QCOMPARE(r.title, QString("Select Export File"));
        QCOMPARE(r.filter, QString("TXT (*.txt)|*.txt|CSV (*.csv)|*.csv|All (*.*)|*.*"));
        QCOMPARE(r.selectedFilter, QString("CSV (*.csv)"));
        QCOMPARE(r.defaultSuffix, QString("txt"));
        QVERIFY(r.mustExist);
        QCOMPARE(e.exp_name->text(), QString("My Points.csv"));
        dialogs.Answer(kit_->folder.file("Old.CSV"));
        e.browse1->click();
        // The chosen path goes into the box with its letter case kept, ".CSV" included.
        QCOMPARE(e.exp_name->text(), kit_->folder.file("Old.CSV"));
    }
}

void ResultDisplaysTest::TimeSort(int16_t mode)
{
    ResultsSession a;
    a.stamp = "17/12/2023 10:30";
    // The last value of each lane is its best lap. Anna's 4.523 is the fastest, then Cat 4.600,
    // Bob 4.676 and Dan 4.700; the handicap and final tests are worked out from these four.
    a.lanes = {{"ANNA", "Corvexa", 1, "10", {}, "", "5.000", "4.523"},
               {"Bob", "Mako", 2, "10", {}, "", "5.000", "4.676"},
               {"Cat", "Zed", 3, "10", {}, "", "5.000", "4.600"},
               {"Dan", "Vex", 4, "10", {}, "", "5.000", "4.700"}};
    ResultsSession b = a;
    b.stamp = "18/12/2023 11:00";
    // The second session repeats the first except for Anna's best lap, now the slowest of all
    // eight. She is thus both first and last when every entry is listed, and a sort of one row per
    // driver has to keep her 4.523.
    b.lanes[0].best = "12.5";
    ClassFilterSet = kTrue;
    QVERIFY(RunTimeSortOver(ResultsFileBytes({a, b}), mode).rows);
}

// Writes the results file, sets the sort's options and clears its filters, then runs it. Every
// option is assigned here because the globals keep what an earlier test left in them. The path
// stays in ActiveResultsPath, since the time display looks for the file again when it opens.
SortOutcome ResultDisplaysTest::RunTimeSortOver(const QByteArray& results, int16_t mode, int16_t kind)
{
    kit_->folder.write("results.txt", results);
    ActiveResultsPath = kit_->folder.file("results.txt");
    TrackLength = 303;
    IncludeRaces = kTrue;
    IncludeTimedPractice = kFalse;
    IncludeFreePractice = kFalse;
    HandicapSelection = 0;
    TimeSortKind = kind;
    TimeSortMode = mode;
    ViewCount = 30;
    LaneFilter = 0;
    HeatNumber = 0;
    DriverFilter.clear();
    CarFilter.clear();
    return RunTimeSort();
}

// Mode 0 lists every entry: two sessions of four lanes give 8 rows, and the heading makes 9 in the
// grid.
void ResultDisplaysTest::timeDisplayListsTheFastestEntries()
{
    TimeSort(0);
    disp_time w;
    ExpectWholeCells(w);
    QCOMPARE(w.windowTitle(), QString("Display Time"));
    QCOMPARE(RowCount, 8);
    QCOMPARE(w.disp_box->Rows(), 9);
    QCOMPARE(w.disp_box->TextMatrix(0, 6), QString("   Best Time"));
    QCOMPARE(w.disp_box->TextMatrix(1, 0), QString(" 17/12/2023 10:30"));
    // The file holds "ANNA"; the list shows the name with only its first letter in capitals.
    QCOMPARE(w.disp_box->TextMatrix(1, 1), QString(" Anna"));
    QCOMPARE(w.disp_box->TextMatrix(1, 2), QString(" Corvexa"));
    QCOMPARE(w.disp_box->TextMatrix(1, 3), QString(" Race"));
    QCOMPARE(w.disp_box->TextMatrix(1, 4), QString(" Red"));
    QCOMPARE(w.disp_box->TextMatrix(1, 5), QString(" GT"));
    QCOMPARE(w.disp_box->TextMatrix(1, 6), QString("    ") + FormatPattern(4.523, u"0.000"));
    QCOMPARE(w.disp_box->TextMatrix(8, 1), QString(" Anna"));
    // The padding follows the width as in the points list: 12.500 has one digit more than 4.523
    // and so two leading spaces fewer.
    QCOMPARE(w.disp_box->TextMatrix(8, 6), QString("  ") + FormatPattern(12.5, u"0.000"));
    QCOMPARE(w.class_name->text(), QString("GT"));
    QVERIFY(w.racebox->isChecked());
    QVERIFY(!w.racebox->isEnabled());
    // The window is not shown here, so isVisible would be false for every button; isHidden tells
    // whether the display itself hid this one.
    QVERIFY(w.Updatebox->isHidden());
    QVERIFY(w.Handbox->isHidden());

    kit_->popups.Answer(2);
    w.Printbox->click();
    QVERIFY(kit_->printer.Last().FindText("have recorded the fastest lap time"));
    QVERIFY(kit_->printer.Last().FindText("Corvexa"));
    // The certificate is dated by the session in which the lap was driven, not by the day of
    // printing.
    QVERIFY(kit_->printer.Last().FindText("on 17/12/2023 10:30"));
}

// Entries that drove laps with no best lap fit to rank are not listed, and the display
// says how many, inside its settings frame and clear of its boxes; none, nothing said.
void ResultDisplaysTest::timeDisplaySaysHowManyEntriesWithLapsItLeftOut()
{
    TimeSort(0);
    {
        disp_time w;
        QVERIFY(w.leftOutNote->isHidden());
    }
    // The count is set directly, as the display reads it while it is being built; no file with
    // doubtful laps is needed. The window must then be shown, because isVisible is false for a
    // child of an unshown window.
    TimesLeftOut = 2;
    disp_time w;
    w.show();
    QVERIFY(w.leftOutNote->isVisible());
    QCOMPARE(w.leftOutNote->text(), QString("2 entries with laps not listed: no sure best lap"));
    // A widget's geometry is given in its parent's coordinates, so this check, and the one against
    // the boxes, holds only while they all sit directly in Frame1.
    QVERIFY(w.Frame1->rect().contains(w.leftOutNote->geometry()));
    for (QWidget* box : {static_cast<QWidget*>(w.racebox), static_cast<QWidget*>(w.Timedbox),
                         static_cast<QWidget*>(w.freebox)})
        QVERIFY(!box->geometry().intersects(w.leftOutNote->geometry()));
    // A label that is too narrow still returns its whole text, so the text's width is measured
    // against the label as well.
    QVERIFY(QFontMetrics(w.leftOutNote->font()).horizontalAdvance(w.leftOutNote->text()) <= w.leftOutNote->width());
    TimesLeftOut = 0;

    // The note names what the sort counted, by its kind and mode, and shows whole at
    // its longest.
    const struct {
        int32_t count;
        // Kind comes before mode, as in LeftOutNoteText; RunTimeSortOver takes them the other way
        // round. Kind picks the last words (best lap, average lap, reaction time), mode picks what
        // is counted, and a count of 1 takes the singular.
        int16_t kind, mode;
        const char* note;
    } notes[] = {
        {1, 1, 0, "1 entry with laps not listed: no sure average lap"},
        {3, 2, 0, "3 entries with laps not listed: no sure reaction time"},
        {1, 0, 1, "1 driver with laps not listed: no sure best lap"},
        {2, 2, 1, "2 drivers with laps not listed: no sure reaction time"},
        {2, 0, 2, "2 lanes with laps not listed: no sure best lap"},
        {1, 1, 3, "1 car with laps not listed: no sure average lap"},
        {2, 0, 3, "2 cars with laps not listed: no sure best lap"},
        {1, 2, 4, "1 class with laps not listed: no sure reaction time"},
        {12, 2, 4, "12 classes with laps not listed: no sure reaction time"},
    };
    for (const auto& n : notes)
        QCOMPARE(LeftOutNoteText(n.count, n.kind, n.mode), QString(n.note));
    // Three digits, "classes" and "reaction time" together make the longest note, so if this one
    // fits its label, the shorter ones do too.
    TimesLeftOut = 999;
    TimeSortKind = 2;
    TimeSortMode = 4;
    disp_time longest;
    longest.show();
    QCOMPARE(longest.leftOutNote->text(), QString("999 classes with laps not listed: no sure reaction time"));
    QVERIFY(QFontMetrics(longest.leftOutNote->font()).horizontalAdvance(longest.leftOutNote->text()) <=
            longest.leftOutNote->width());
    // These globals outlive the test, so they are put back to no entries left out and the plain
    // best lap sort.
    TimesLeftOut = 0;
    TimeSortKind = 0;
    TimeSortMode = 0;
}

// The file buttons depend on the sort mode: one row per class offers the record file, one row per
// lane offers the handicap file, and a list of every entry offers neither.
void ResultDisplaysTest::timeDisplayFileCommandsByMode()
{
    TimeSort(4);
    {
        disp_time w;
        QVERIFY(!w.Updatebox->isHidden());
        QVERIFY(w.Handbox->isHidden());
        // The class record is its fastest entry, Anna's 4.523 of the eight.
        w.Updatebox->click();
        QCOMPARE(kit_->folder.read("record.txt"), QByteArray("Class GT\r\nDRV Anna\r\nTime  4.523 \r\n"));
    }
    TimeSort(2);
    disp_time w;
    QVERIFY(w.Updatebox->isHidden());
    QVERIFY(!w.Handbox->isHidden());
    w.Handbox->click();
    // The button hides itself once the file has been written.
    QVERIFY(w.Handbox->isHidden());
    // Each lane's figure is its gap to the slowest lane in thousandths of a second: Red 4.700 -
    // 4.523 gives 177, White 4.700 - 4.676 gives 24, Blue 100, and Yellow, the slowest, 0. The
    // 4625 agrees with the mean of the four laps, 18.499 / 4 = 4.62475 s, rounded. Lanes are
    // written in lane order, not by speed.
    QCOMPARE(kit_->folder.read("GT.txt"),
             QByteArray("TrackFile 4625\r\nQTY 4 \r\nRed 177\r\nWhite 24\r\nBlue 100\r\nYellow 0\r\n"));
    QVERIFY(kit_->messages.boxes.isEmpty());
}

void ResultDisplaysTest::timeDisplayHandicapFileIsNamedAfterTheClassNotItsShownText()
{
    TimeSort(2);
    disp_time w;
    // A class name too wide for its box shows cut; the file still takes the class.
    w.class_name->setText(QString("G") + QChar(0x2026));
    w.Handbox->click();
    QVERIFY(kit_->folder.exists("GT.txt"));
    QVERIFY(!kit_->folder.exists(QString("G") + QChar(0x2026) + ".txt"));
    QVERIFY(kit_->messages.boxes.isEmpty());
}

void ResultDisplaysTest::timeDisplayWithoutItsFile()
{
    TimeSort(0);
    // The file goes after the sort has filled the rows, so the display has rows in memory but must
    // still refuse them: one message, a grid with just its heading, and only the way out left
    // enabled.
    QFile::remove(ActiveResultsPath);
    disp_time w;
    QCOMPARE(kit_->messages.boxes.size(), 1);
    QCOMPARE(kit_->messages.boxes[0].text, QString("Results File not found"));
    QCOMPARE(w.disp_box->Rows(), 1);
    QVERIFY(!w.Printbox->isEnabled());
    QVERIFY(!w.Exportbox->isEnabled());
    QVERIFY(!w.Seq_Box->isEnabled());
    QVERIFY(w.Exitbox->isEnabled());
}

// Builds a final from the time list. An automatic sequence is saved first, as the menu's first
// entry creates the final from that file, and the model is then reset so that the final can't lean
// on what is still in memory.
void ResultDisplaysTest::timeDisplayGeneratesAFinal()
{
    SetUpEntrants(8, 4);
    QVERIFY(CheckScheme(1));
    QVERIFY(WriteSequenceDefinition(LastAutoSequencePath));
    ResetSequenceModel();
    SequencePending = kFalse;
    // Cleared so that the check for true after the click proves that the click set it.
    FinalSequence = kFalse;
    // One row per driver: the eight entries shrink to Anna, Cat, Bob and Dan, and no driver can be
    // picked twice.
    TimeSort(1);
    disp_time w;
    w.ht_box->setEditText("3");
    // With 3 and 1 typed in, the first row, Anna, is passed over and the next three go into the
    // final as numbers 2, 3 and 4 on tracks 1 to 3.
    w.OF_box->setEditText("1");
    kit_->popups.Answer(0);
    w.Seq_Box->click();
    QCOMPARE(kit_->popups.requests.size(), 1);
    QCOMPARE(kit_->popups.requests[0].entries[0].caption, QString("Create from Last Automatic Sequence"));
    QCOMPARE(kit_->popups.requests[0].entries[1].caption, QString("Create from Last Manual Sequence"));
    QCOMPARE(kit_->messages.boxes.size(), 1);
    QCOMPARE(kit_->messages.boxes[0].text, QString("Final Sequence Created"));
    QCOMPARE(kit_->messages.boxes[0].title, QString("Generation Successfull"));
    QCOMPARE(w.FinalHeats, int16_t(3));
    QCOMPARE(FinalSequence, kTrue);
    // The list's second to fourth rows: Cat 4.600, Bob 4.676, Dan 4.700.
    const QString automatic = QString::fromUtf8(kit_->folder.read("seqfinal.txt"));
    QVERIFY(automatic.contains("DRV2 Cat\r\n"));
    QVERIFY(automatic.contains("TRK1 2 \r\nTRK2 3 \r\nTRK3 4 \r\n"));
    QVERIFY(kit_->folder.exists("mseqfinal.txt"));
    QCOMPARE(FinalFromManual, kFalse);
}

// With names at their full length in wide letters the time display's columns miss
// the smaller screens by a little: the columns wider than their texts give up the
// difference, so every text shows whole with no sideways scroll bar.
void ResultDisplaysTest::timeDisplayFitsWideNamesWithoutScrollingSideways()
{
    UseWideNamesResults(kit_->folder.path());
    // The opener is copied, because the list it comes from is a temporary that is gone after this
    // statement. The cast below fails the test if the first entry ever stops being the time
    // display.
    const WindowOpener open = WindowsShowingNames().front().second;
    for (const QSize screen : {QSize(800, 600), QSize(1024, 768), QSize(1280, 720)}) {
        SetScreenSizeForTest(screen);
        // The flags are worked out in twips, so the pixel size is scaled first. Size and flags
        // have to be set before the window is opened, since its layout depends on them.
        ApplyScreenFlags(ScreenFlagsFor(screen * kTwipsPerPixel));
        const std::unique_ptr<QWidget> window = open();
        auto* w = qobject_cast<disp_time*>(window.get());
        QVERIFY(w);
        w->show();
        // A scroll bar maximum of 0 means the columns fit the viewport; on failure the message
        // gives both widths.
        QVERIFY2(w->disp_box->horizontalScrollBar()->maximum() == 0,
                 qPrintable(QStringLiteral("%1x%2: columns %3 px in %4")
                                .arg(screen.width()).arg(screen.height())
                                .arg(w->disp_box->ColsWidthPixels()).arg(w->disp_box->viewport()->width())));
        ExpectWholeCells(*w);
    }
    SetScreenSizeForTest(QSize());
}

// Unlike the points and constructors displays, this one opens no menu: the click prints the table
// straight away. Its export has no heading line either.
void ResultDisplaysTest::classDisplayPrintsAtOnce()
{
    RowClasses = {"Saloon", "GT"};
    RowPoints = {3, 12};
    ClassRowCount = 2;
    HeatSelect = 1;
    disp_league w;
    ExpectWholeCells(w);
    QCOMPARE(w.windowTitle(), QString("Display Driver's League Points"));
    QCOMPARE(w.disp_box->TextMatrix(0, 0), QString("  Classes"));
    QCOMPARE(w.disp_box->TextMatrix(1, 0), QString("  GT"));
    QCOMPARE(w.disp_box->TextMatrix(1, 1), QString("    12"));
    QCOMPARE(w.heatname->text(), QString("Finals"));
    QCOMPARE(w.Drivername->text(), QString("Ann"));
    w.Print_league->click();
    QVERIFY(kit_->popups.requests.isEmpty());
    QCOMPARE(kit_->printer.jobs.size(), size_t(1));
    const PrintCall* driver = kit_->printer.Last().FindText("Ann");
    // FindText gives a null pointer when the text was not printed, so this check has to come
    // before the font is read.
    QVERIFY(driver);
    QVERIFY(driver->font.bold);
    SetExportResponder([](const QString&) { return ExportReply{}; });
    w.Exportbox->click();
    QCOMPARE(kit_->folder.read("classes.csv"), QByteArray("\"GT\",12\r\n\"Saloon\",3\r\n"));
}

void ResultDisplaysTest::constructorsDisplayCertifiesTheFirstTeam()
{
    RowCars = {"Mako", "Corvexa"};
    // Assigning the list cut the vector to two entries; it is brought back to its full number of
    // slots so that code indexing further rows stays in range.
    RowCars.resize(kRowSlots);
    RowPoints = {3, 12};
    TeamRowCount = 2;
    CarFilter = "Any";
    disp_cars w;
    ExpectWholeCells(w);
    QCOMPARE(w.windowTitle(), QString("Constructors Points Display"));
    QCOMPARE(w.disp_box->TextMatrix(0, 0), QString("   Car/Team"));
    QCOMPARE(w.disp_box->TextMatrix(1, 0), QString("  Corvexa"));
    QCOMPARE(w.carname->text(), QString("Any"));
    kit_->popups.Answer(1);
    w.Print_league->click();
    QCOMPARE(kit_->popups.requests[0].entries[1].caption, QString("First Team Certificate"));
    QVERIFY(kit_->printer.Last().FindText("Corvexa"));
    // The wording follows the kind of winner: a team "are top", a driver "is top".
    QVERIFY(kit_->printer.Last().FindText("are top of the League Table"));
    // A cancelled reply must leave no file behind.
    SetExportResponder([](const QString&) { return ExportReply{ExportReply::Action::Cancel, QString()}; });
    w.Exportbox->click();
    QVERIFY(!kit_->folder.exists("teams.csv"));
}

void ResultDisplaysTest::statisticsDisplay()
{
    RowPoints = {42};
    TotalWins = 3;
    SecondPlaces = 2;
    BestTime = 4.5;
    BestAverageTime = 5.5;
    // 999 stands for no reaction time: its cell stays empty and the printout leaves the line out.
    // The next test expects the same of 1000.
    BestReactionTime = 999;
    MinimumFound = 5;
    MaximumFound = 6;
    BestTimeLane = "1";
    SelectExcludeCount = 0;
    disp_Stats w;
    ExpectWholeCells(w);
    QCOMPARE(w.windowTitle(), QString("Display Drivers Statistics for Ann"));
    QCOMPARE(w.Disp_box->Rows(), 17);
    QCOMPARE(w.Disp_box->TextMatrix(1, 1), QString("   42"));
    QCOMPARE(w.Disp_box->TextMatrix(7, 1), QString());
    // The average of 5.5 lies halfway between the 5 and 6 found as minimum and maximum, which
    // gives 50% and the rating "Average".
    QCOMPARE(w.Disp_box->TextMatrix(15, 1), QString("  50%"));
    QCOMPARE(w.Disp_box->TextMatrix(16, 1), QString(" Average"));
    QCOMPARE(w.Pos_box->Rows(), 9);
    QCOMPARE(w.Pos_box->TextMatrix(1, 1), QString("   3"));
    QCOMPARE(w.Pos_box->TextMatrix(2, 0), QString(" Second"));
    QCOMPARE(w.Exclude_lable->text(), QString("Exclude      ="));
    QCOMPARE(w.Exclude_value->text(), QString("None"));
    w.Print_league->click();
    QCOMPARE(kit_->printer.jobs.size(), size_t(1));
    QCOMPARE(kit_->printer.Last().pages, 1);
    QVERIFY(!kit_->printer.Last().FindText("Best Reaction Time"));
}

// A driver whose races have no sure lap: no best time, speed, handicap, performance
// value or rating from none, and the notes under the grids say why, clear of every other
// control, in both layouts; the printout says it the same way.
void ResultDisplaysTest::statisticsWithoutASureLapSayWhy_data()
{
    QTest::addColumn<bool>("wide");
    QTest::newRow("designed layout") << false;
    QTest::newRow("full screen") << true;
}

void ResultDisplaysTest::statisticsWithoutASureLapSayWhy()
{
    QFETCH(bool, wide);
    // Both flags and the screen size are set before the window is built, as they decide which of
    // the two layouts it takes.
    ScreenAtLeast1024 = wide ? kTrue : kFalse;
    FullScreenLayout = wide ? kTrue : kFalse;
    SetScreenSizeForTest(wide ? QSize(1024, 768) : QSize(800, 600));
    RowPoints = {12};
    // 1000 in a time means that none was found. The minimum of 1000 over a maximum of 0 is a range
    // that no lap has narrowed, so nothing may be worked out from it.
    BestTime = 1000;
    BestAverageTime = 1000;
    BestReactionTime = 1000;
    MinimumFound = 1000;
    MaximumFound = 0;
    StatsLapEntries = 3;
    BestTimeLane = "2";
    SelectExcludeCount = 0;
    disp_Stats w;
    w.show();
    QCOMPARE(w.Disp_box->TextMatrix(4, 1), QString());
    QCOMPARE(w.Disp_box->TextMatrix(5, 0), QString());
    QCOMPARE(w.Disp_box->TextMatrix(6, 1), QString());
    QCOMPARE(w.Disp_box->TextMatrix(14, 1), QString("  -"));
    QCOMPARE(w.Disp_box->TextMatrix(15, 1), QString("  -"));
    QCOMPARE(w.Disp_box->TextMatrix(16, 1), QString(" -"));
    QVERIFY(w.notesLabel->isVisible());
    QCOMPARE(w.notesLabel->text(), QString("No best time or speed: no sure lap\n"
                                           "No average time, handicap or rating: no sure lap"));
    const QRect note = w.notesLabel->geometry();
    QVERIFY(w.rect().contains(note));
    // Direct children share the note's coordinate system, which makes their rectangles comparable;
    // deeper widgets are placed relative to their own parents. Hidden ones take no room and are
    // skipped.
    for (const QWidget* other : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != w.notesLabel && other->isVisible())
            QVERIFY2(!other->geometry().intersects(note), qPrintable(other->objectName()));
    const QFontMetrics metrics(w.notesLabel->font());
    for (const QString& line : w.notesLabel->text().split('\n'))
        QVERIFY2(metrics.horizontalAdvance(line) <= note.width(), qPrintable(line));
    QVERIFY(note.height() >= 2 * metrics.height());

    w.Print_league->click();
    const RecordedPrintJob& job = kit_->printer.Last();
    QVERIFY(job.FindText("No best time or speed: no sure lap"));
    QVERIFY(job.FindText("No average time, handicap or rating: no sure lap"));
    for (const QString& text : job.Texts())
        QVERIFY2(!text.contains("1000") && !text.contains("999") && text != "0.0" && text != "0%" &&
                     text != "Ace" && text != "Undefined",
                 qPrintable(text));
    ScreenAtLeast1024 = kFalse;
    FullScreenLayout = kFalse;
    SetScreenSizeForTest(QSize());
}

void ResultDisplaysTest::timeListOfNoSureTimeSaysSoOnScreenPaperAndExport_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("note");
    // Ann drove laps in both sessions and Bob in one, which makes 3 entries but 2 drivers, 2
    // lanes, 2 cars and 1 class. Cat has 0 laps and isn't counted in any of them.
    QTest::newRow("best lap, every entry") << 0 << 0 << QString("3 entries with laps not listed: no sure best lap");
    QTest::newRow("average lap, every entry") << 1 << 0
        << QString("3 entries with laps not listed: no sure average lap");
    QTest::newRow("reaction time, every entry") << 2 << 0
        << QString("3 entries with laps not listed: no sure reaction time");
    QTest::newRow("best lap, one per driver") << 0 << 1
        << QString("2 drivers with laps not listed: no sure best lap");
    QTest::newRow("reaction time, one per driver") << 2 << 1
        << QString("2 drivers with laps not listed: no sure reaction time");
    QTest::newRow("best lap, one per lane") << 0 << 2 << QString("2 lanes with laps not listed: no sure best lap");
    QTest::newRow("average lap, one per car") << 1 << 3
        << QString("2 cars with laps not listed: no sure average lap");
    QTest::newRow("reaction time, one per class") << 2 << 4
        << QString("1 class with laps not listed: no sure reaction time");
}

// A time sort over entries that all drove laps without a sure time (Cat drove none)
// opens its display on an empty list that says how many it left out, counted as the
// sort counts (entries, or drivers, lanes, cars or classes), and why; the list prints
// and exports with that line under it, and offers no certificate.
void ResultDisplaysTest::timeListOfNoSureTimeSaysSoOnScreenPaperAndExport()
{
    QFETCH(int, kind);
    QFETCH(int, mode);
    QFETCH(QString, note);
    ResultsSession a;
    a.stamp = "17/12/2023 10:30";
    a.lanes = {{"Ann", "Corvexa", 1, "10", {}, "1000.000", "1000.000", "1000.000"},
               {"Bob", "Mako", 2, "9", {}, "1000.000", "1000.000", "1000.000"},
               {"Cat", "Zed", 3, "0", {}, "1000.000", "1000.000", "1000.000"}};
    ResultsSession b = a;
    b.stamp = "17/12/2023 11:00";
    // The second session spells Ann and her car in another letter case, so the counts of 2 drivers
    // and 2 cars hold only if names are matched without regard to case.
    b.lanes = {{"ANN", "corvexa", 1, "8", {}, "1000.000", "1000.000", "1000.000"}};
    // The outcome's rows is true here although RowCount is 0: a list with nothing but left-out
    // entries still opens its display.
    QVERIFY(RunTimeSortOver(ResultsFileBytes({a, b}), int16_t(mode), int16_t(kind)).rows);
    disp_time w;
    w.show();
    QCOMPARE(RowCount, 0);
    QCOMPARE(w.disp_box->Rows(), 1);
    QVERIFY(w.leftOutNote->isVisible());
    QCOMPARE(w.leftOutNote->text(), note);
    QVERIFY(w.Printbox->isEnabled());
    QVERIFY(w.Exportbox->isEnabled());
    // With no listed driver there is nobody to put in a final, while print and export stay on to
    // carry the note.
    QVERIFY(!w.Seq_Box->isEnabled());

    kit_->popups.Answer(0);
    w.Printbox->click();
    QVERIFY(!kit_->popups.requests.back().entries[1].enabled);
    QVERIFY(!kit_->popups.requests.back().entries[2].enabled);
    const RecordedPrintJob& job = kit_->printer.Last();
    QVERIFY(job.FindText("Lapvane Offline Time Sort"));
    QVERIFY(job.FindText(note));

    SetExportResponder([](const QString&) { return ExportReply{}; });
    w.Exportbox->click();
    // The note fills the first of the seven columns and six commas keep the others empty, so the
    // line has as many fields as the heading.
    QCOMPARE(kit_->folder.read("times.csv"),
             QByteArray("\"Dates\",\"Drivers\",\"Types\",\"Cars\",\"Lanes\",\"Classes\",\"Times\"\r\n\"") +
                 note.toUtf8() + "\",,,,,,\r\n");
    QVERIFY(kit_->messages.boxes.isEmpty());
}

// The class with Q_OBJECT is defined in this .cpp, so its moc file has to be included here, after
// the class.
KESTRUN_UI_TEST(ResultDisplaysTest)
#include "result_displays_test.moc"
