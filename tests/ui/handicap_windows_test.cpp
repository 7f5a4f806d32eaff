// The driver handicap editor, the lane handicap window and the class names window:
// opening, cell editing, the list operations through their buttons, and printouts.
#include "core/lists.h"
#include "core/menu_state.h"
#include "core/race_shared.h"
#include "core/shared.h"
#include "platform/grid.h"
#include "platform/window_support.h"
#include "setup/class_set.h"
#include "setup/handcap.h"
#include "setup/handicap_files.h"
#include "setup/track_handicap.h"
#include "sorts/sort_windows.h"
#include "support/caption_fit.h"
#include "support/fixed_wall_clock.h"
#include "support/message_recorder.h"
#include "support/modal_script.h"
#include "support/recording_print_surface.h"
#include "support/recording_wave_player.h"
#include "support/results_records.h"
#include "support/temp_program_folder.h"
#include "ui/ui_test.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>
#include <utility>
#include <memory>

// Drives Handcap, Track_Handicap and Class_set through their own cells and buttons, then compares
// what the grids show with the program's shared tables, the files written to a temporary folder,
// the messages raised and the recorded print calls. The three windows read and write global state
// such as HandicapNames, LaneHandicaps and ClassNames. The fixture replaces the folder, messages
// and sounds around every test but resets only one of those globals, so a test has to set the
// others it relies on before it constructs a window.
class HandicapWindowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempProgramFolder> folder;
    // Holds the texts of the message boxes raised so far; a test clears boxes between steps so
    // that the next comparison sees only new ones.
    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<RecordingWavePlayer> player;

    // Sets the current cell first and emits Click by hand, so the window's handler finds Row and
    // Col already in place. No pixel position is involved, so it works on a window that was never
    // shown.
    static void ClickCell(Grid* grid, int row, int col)
    {
        grid->SetRow(row);
        grid->SetCol(col);
        emit grid->Click();
    }

private slots:
    // Qt Test calls this before each test function and each data row, so no row sees files,
    // messages or beep counts left by another.
    void init()
    {
        folder = std::make_unique<TempProgramFolder>();
        messages = std::make_unique<MessageRecorder>();
        player = std::make_unique<RecordingWavePlayer>();
        SequencePending = kFalse;
    }
    // One test object serves the whole run, so the helpers must be dropped here rather than by its
    // destructor. They go in the reverse of the order in which init made them.
    void cleanup()
    {
        player.reset();
        messages.reset();
        folder.reset();
    }

    void handicapEditorOpensWithTheOpenersNames();
    void handicapEditorCellEditing();
    void handicapEditorAcceptClosesGapsAndStoreLoadRoundTrip();
    void handicapEditorAutoSetAndExtract();
    void handicapListPrintout();
    void handicapEditorNamesTheDriversGivenNoneForWantOfATime_data();
    void handicapEditorNamesTheDriversGivenNoneForWantOfATime();
    void laneHandicapWindowOpensLoadsAndEdits();
    void laneHandicapPrintoutHasEightRows();
    void classNamesEditingAndStore();
    void classNumberColumnsLeaveTheNamesWhole();
    void helpContexts();
    void noCaptionIsCutShort();
};

void HandicapWindowsTest::handicapEditorOpensWithTheOpenersNames()
{
    // More names than the editor takes: 110 are set, and opening must stop at 99, with Name98 the
    // last one shown.
    for (int i = 0; i < 110; ++i)
        HandicapNames[i] = QStringLiteral("Name%1").arg(i);
    HandicapValues[0] = 4;
    // A leftover count, larger than the editor's limit, which opening has to set back to 0.
    HandicapListCount = 120;
    // Start delays are asked for while power control is unavailable. Opening must settle the
    // conflict by switching to laps and disabling the time choice.
    PowerControlAvailable = kFalse;
    HandicapAsStartDelay = kTrue;
    Handcap w;
    QCOMPARE(w.windowTitle(), QString("Driver's Handicap Editor"));
    QCOMPARE(HandicapCount, int16_t(99));
    QCOMPARE(HandicapListCount, int16_t(0));
    QCOMPARE(w.drvgrid->TextMatrix(1, 0), QString("Name0"));
    QCOMPARE(w.drvgrid->TextMatrix(1, 1), QString("4"));
    // The grid holds blocks of 22 rows, each a name column and a handicap column, so a slot is
    // block * 22 + row - 1 with blocks counted from 0. Column 8 is block 4, and 4 * 22 + 10 = 98;
    // column 6, row 22 gives 3 * 22 + 21 = 87.
    QCOMPARE(w.drvgrid->TextMatrix(11, 8), QString("Name98"));  // block 5, row 11
    QCOMPARE(w.drvgrid->TextMatrix(22, 6), QString("Name87"));
    QCOMPARE(w.drvgrid->TextMatrix(12, 8), QString());  // slot 99: not shown
    QCOMPARE(w.drvgrid->TextMatrix(0, 2), QString("   Driver"));
    QCOMPARE(w.drvgrid->TextMatrix(0, 3), QString("H/Cap"));
    QVERIFY(w.classframe->isHidden());
    QVERIFY(!w.setime->isEnabled());
    QCOMPARE(HandicapAsStartDelay, kFalse);
    QVERIFY(w.setlaps->isChecked());
    QCOMPARE(w.handname->text(), folder->file("hcap1.txt"));
    QCOMPARE(w.Importname->text(), folder->file("names.csv"));
}

void HandicapWindowsTest::handicapEditorCellEditing()
{
    ClearHandicapList();
    Handcap w;
    // Beeps are counted from here, so any played while the window opened do not matter.
    const int beeps = player->beeps;
    ClickCell(w.drvgrid, 0, 1);
    QCOMPARE(player->beeps, beeps + 1);
    ClickCell(w.drvgrid, 3, 2);  // block 2, row 3: slot 24
    // The window is never shown, so isVisible() stays false for its children; the isHidden() half
    // is what tells that the box was opened.
    QVERIFY(w.editbox->isVisible() || !w.editbox->isHidden());
    // No Return is pressed: the name reaches the table and the grid as it is typed.
    QTest::keyClicks(w.editbox, "Ann");
    QCOMPARE(HandicapNames[24], QString("Ann"));
    QCOMPARE(w.drvgrid->TextMatrix(3, 2), QString("Ann"));
    w.editbox->selectAll();
    QTest::keyClick(w.editbox, Qt::Key_Backspace);
    // An emptied name is stored as a single blank, not as an empty string.
    QCOMPARE(HandicapNames[24], QString(" "));
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The rows run in order on one
    // cell, so the last expects the -3 left by the row before it.
    const struct {
        const char* typed;
        int stored;
    } table[] = {{"2.5", 2}, {"3.5", 4}, {"-3", -3}, {"x", -3}};
    // Each keystroke is taken at once, so half-typed entries such as "-" or "2." pass through too.
    // The single message expected after the loop shows that only "x" is complained of.
    for (const auto& row : table) {
        ClickCell(w.drvgrid, 3, 3);
        w.editbox->selectAll();
        QTest::keyClicks(w.editbox, row.typed);
        QCOMPARE(HandicapValues[24], row.stored);
    }
    // Letters are no handicap: named in a message, the handicap kept.
    QCOMPARE(messages->Texts(), QStringList{"H/Cap is not a number"});
    QCOMPARE(w.editbox->text(), QString("-3"));
    messages->boxes.clear();
    // Beyond 32 bits: the range named and the old value.
    ClickCell(w.drvgrid, 3, 3);
    w.editbox->selectAll();
    QTest::keyClicks(w.editbox, "7");
    // With the 7 already typed, nine digits make 777777777, which still fits; a tenth would pass
    // 2147483647 and is refused, so the nine-digit value stays. Further digits may raise the
    // message again, hence the check for its presence and not for a count.
    QTest::keyClicks(w.editbox, "777777777777");
    QVERIFY(messages->Texts().contains("H/Cap out of Range (-2147483648 to 2147483647)"));
    QCOMPARE(HandicapValues[24], 777777777);
}

void HandicapWindowsTest::handicapEditorAcceptClosesGapsAndStoreLoadRoundTrip()
{
    ClearHandicapList();
    // Slot 1 is blank between two drivers, and neither name is in its final letter case. Storing
    // must skip the gap, write a quantity of 2 and turn the names into Smith and Jones.
    HandicapNames[0] = "SMITH";
    HandicapValues[0] = 2;
    HandicapNames[1] = " ";
    HandicapNames[2] = "jones";
    HandicapListCount = 3;
    {
        Handcap w;
        w.Store->click();
        QCOMPARE(folder->read("hcap1.txt"),
                 QByteArray("QTY 2 \r\nDRV Smith\r\nCAP 2\r\nDRV Jones\r\nCAP 0\r\n"));
        // Emptying the list first means that whatever the load shows next can only have come from
        // the file.
        w.Newcom->click();
        QCOMPARE(HandicapNames[0], QString());
        QCOMPARE(w.drvgrid->TextMatrix(1, 0), QString());
        w.load->click();
        QCOMPARE(HandicapCount, int16_t(2));
        QCOMPARE(w.drvgrid->TextMatrix(2, 0), QString("Jones"));
        // Written straight into the table, beyond the two loaded drivers and after empty slots.
        // Leaving by Exitbox must move it down to slot 2, capitalise it and raise the count to 3.
        HandicapNames[5] = "later";
        w.Exitbox->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }
    QCOMPARE(HandicapCount, int16_t(3));
    QCOMPARE(HandicapNames[2], QString("Later"));
    QVERIFY(messages->boxes.isEmpty());
}

void HandicapWindowsTest::handicapEditorAutoSetAndExtract()
{
    folder->write("results.txt", "REC 01/01/2020 10:00\r\nCLAS Gt\r\nDRV Ward\r\n");
    ClearHandicapList();
    CurrentClassName = "Gt";
    Handcap w;
    // This only opens the class choice; the results file is read into the list once continuebox is
    // clicked.
    w.GetBox->click();
    QVERIFY(!w.classframe->isHidden());
    QCOMPARE(w.Classbox->currentText(), QString("Gt"));
    w.continuebox->click();
    QVERIFY(w.classframe->isHidden());
    QCOMPARE(w.drvgrid->TextMatrix(1, 0), QString("Ward"));
    QCOMPARE(w.drvgrid->TextMatrix(1, 1), QString("0"));
    // Auto-set opens the automatic handicap sort; leaving it by Exit keeps the handicaps.
    HandicapValues[0] = 6;
    {
        // The script has to be started before the click, because the click opens the sort window
        // and the step that leaves it must be ready by then.
        ModalScript script;
        script.Then<auto_sort>([](auto_sort* sort) { sort->Exit_Click(); });
        script.Start();
        w.autobox->click();
        // Without this check the test could pass with no sort window at all, since the handicap of
        // 6 would be unchanged then too.
        QVERIFY(script.Done());
    }
    QCOMPARE(HandicapValues[0], 6);
    QCOMPARE(HandicapCheckFailed, kTrue);
    // The sort window's own load finds no last sequence in this folder.
    QCOMPARE(messages->Texts(), QStringList{"No Last Sequence File Found"});
    messages->boxes.clear();
    // A missing results file.
    ActiveResultsPath = folder->file("none.txt");
    w.GetBox->click();
    w.continuebox->click();
    QCOMPARE(messages->Texts(), QStringList{"Results File not found"});
}

void HandicapWindowsTest::handicapListPrintout()
{
    FixedWallClock clock(2024, 3, 9, 14, 5);
    // Puts the month first, so 9 March prints as 03/09/2024.
    DateOrder = 1;
    ClearHandicapList();
    HandicapNames[0] = "Smith";
    HandicapValues[0] = 2;
    // Slot 23 is the second row of the second block. Its name prints one block to the right (500 +
    // 2500 = 3000) and one row down (4500 + 250 = 4750), with the handicap 1500 beyond the name.
    HandicapNames[23] = "Jones";
    HandicapValues[23] = -1;
    PrintRecorder printer;
    Handcap w;
    w.printbox->click();
    QCOMPARE(int(printer.jobs.size()), 1);
    const RecordedPrintJob& job = printer.Last();
    QVERIFY(job.ended);
    QCOMPARE(job.Orientations(), QList<PageOrientation>{PageOrientation::Landscape});
    QVERIFY(job.FindText("View Printed on 03/09/2024 14:05"));
    QVERIFY(job.FindText("In Laps"));
    const PrintCall* smith = job.FindText("Smith");
    QVERIFY(smith);
    QCOMPARE(smith->x, 500);
    QCOMPARE(smith->y, 4500);
    const PrintCall* jones = job.FindText("Jones");
    QVERIFY(jones);
    QCOMPARE(jones->x, 3000);
    QCOMPARE(jones->y, 4750);
    QCOMPARE(job.FindText("-1")->x, 4500);
    // The last of the 22 rows prints at 4500 + 21 * 250 = 9750, so the closing rule at 10100 lies
    // below it. It is counted, not just looked for, so that drawing it twice fails.
    int bottomRules = 0;
    for (const PrintCall& line : job.Calls(PrintCallKind::Line)) {
        if (line.y == 10100 && line.y2 == 10100 && line.x == 200 && line.x2 == 13200)
            ++bottomRules;
    }
    QCOMPARE(bottomRules, 1);
    QCOMPARE(job.Calls(PrintCallKind::Line).size(), 14);

    // Makes the start of the next print job fail, which must end in a message.
    printer.failBegin = true;
    w.printbox->click();
    QCOMPARE(messages->Texts(), QStringList{"Printer Not Available"});
}

void HandicapWindowsTest::handicapEditorNamesTheDriversGivenNoneForWantOfATime_data()
{
    QTest::addColumn<bool>("bestLaps");
    QTest::addColumn<int>("unsure");  // drivers with laps and no sure lap
    QTest::newRow("average laps, one driver") << false << 1;
    QTest::newRow("best laps, one driver") << true << 1;
    QTest::newRow("best laps, a list of them") << true << 40;
}

// Automatic handicaps give a driver without a sure lap 0, as they give the slowest
// driver: the editor names the drivers whose 0 is for want of a sure time under its
// grid, whole and clear of every other control, and its printout under the table
// inside the table's rules; not the slowest driver, nor a listed driver of no entry.
// A handicap set by hand, or a cleared list, is no longer one of them.
void HandicapWindowsTest::handicapEditorNamesTheDriversGivenNoneForWantOfATime()
{
    QFETCH(bool, bestLaps);
    QFETCH(int, unsure);
    ResultsSession race;
    race.stamp = "05/03/2024 10:00";
    // Ann is fastest and Cy slowest in both time columns, so the same handicaps are expected
    // whichever basis the data row picks.
    race.lanes = {{"Ann", "Red", 1, "10", {}, "", "5.000", "4.800"},
                  {"Bob", "Red", 2, "10", {}, "", "5.400", "5.200"},
                  {"Cy", "Red", 3, "9", {}, "", "6.000", "5.900"}};
    // Zed is listed but has no entry in the results, so the note must not name him.
    QStringList names = {"Ann", "Bob", "Cy", "Zed"};
    QStringList unsureNames;
    for (int i = 0; i < unsure; ++i) {
        const QString name = i == 0 ? QStringLiteral("Nell") : QStringLiteral("Driver %1").arg(i);
        unsureNames.append(name);
        // Inserting from index 3 keeps Zed last and puts Nell in slot 3 and Driver 1 in slot 4,
        // the slots checked further down.
        names.insert(3 + i, name);
        race.lanes.push_back({name, "Blue", 4 + i, "8", {}, "", "1000.000", "1000.000"});
    }
    folder->write("results.txt", ResultsFileBytes({race}));
    ActiveResultsPath = folder->file("results.txt");
    UseMasterResults = kFalse;
    TempRaceFileExists = kFalse;
    // Dates are read day first here, as the range's end of 31/12/2024 needs; the race of 5 March
    // then falls inside the range.
    DateOrder = 0;
    RangeStartDate = "01/01/2024";
    RangeEndDate = "31/12/2024";
    CurrentClassName.clear();
    TrackLength = 303;
    RaceByTime = kFalse;
    RaceLengthLaps = 20;
    ClearHandicapList();
    for (int i = 0; i < names.size(); ++i)
        HandicapNames[size_t(i)] = names[i];
    HandicapListCount = int16_t(names.size());
    Handcap w;
    // The visibility checks below need a shown window, since a child of a hidden one never counts
    // as visible.
    w.show();
    QVERIFY(w.noTimeNote->isHidden());
    {
        ModalScript script;
        script.Then<auto_sort>([bestLaps](auto_sort* sort) {
            (bestLaps ? sort->Besttime : sort->Avetime)->click();
            sort->Sort->click();
        });
        script.Start();
        w.autobox->click();
        QVERIFY(script.Done());
    }
    // A sort carried through leaves this false, whereas leaving the sort window by Exit leaves it
    // true.
    QCOMPARE(HandicapCheckFailed, kFalse);
    QVERIFY(HandicapValues[0] > 0);
    QCOMPARE(HandicapValues[2], 0);  // Cy, the slowest
    const QString note = QStringLiteral("H/Cap 0 for %1: no sure %2 lap")
                             .arg(unsureNames.join(", "), bestLaps ? "best" : "average");
    QVERIFY(w.noTimeNote->isVisible());
    QCOMPARE(w.noTimeNote->text(), note);
    const QRect at = w.noTimeNote->geometry();
    QVERIFY(w.rect().contains(at));
    QVERIFY(at.top() > w.drvgrid->geometry().bottom());
    // Only direct children are compared, because their geometry is in the window's coordinates
    // like the note's; deeper ones are placed relative to their own parents.
    for (const QWidget* other : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != w.noTimeNote && other->isVisible())
            QVERIFY2(!other->geometry().intersects(at), qPrintable(other->objectName()));
    // Measures the wrapped text at the label's real width with practically unlimited height, so a
    // needed height above the label's means that lines are cut off.
    const QRect needed =
        QFontMetrics(w.noTimeNote->font()).boundingRect(QRect(0, 0, at.width(), 100000), Qt::TextWordWrap, note);
    QVERIFY(needed.height() <= at.height());

    PrintRecorder printer;
    w.printbox->click();
    const RecordedPrintJob& job = printer.Last();
    // The note's lines, in order, say it all, each inside the table's width.
    QStringList printed;
    // The lowest rule drawn marks the table's end: text at or above it on page 1 belongs to the
    // table, and the rest, later pages included, is taken as the note.
    int tableBottom = 0;
    for (const PrintCall& line : job.Calls(PrintCallKind::Line))
        tableBottom = std::max(tableBottom, line.y);
    for (const PrintCall& text : job.Calls(PrintCallKind::Text)) {
        if (text.page == 1 && text.y <= tableBottom)
            continue;
        // A name is never broken over two lines.
        QVERIFY2(!text.text.endsWith("Driver") && !text.text.at(0).isDigit(),
                 qPrintable(text.text));
        printed.append(text.text);
        QVERIFY2(text.x >= 200 && text.x + text.width <= 13200 && text.y + text.height <= text.pageSize.height(),
                 qPrintable(text.text));
    }
    // Joining the lines with blanks must give the screen's text exactly, so a word lost, repeated
    // or out of order fails.
    QCOMPARE(printed.join(' '), note);

    // A handicap retrieved from a file is the file's, even a 0; one given by hand is the
    // director's own.
    folder->write("retrieved.txt", "QTY 1 \r\nDRV Nell\r\nCAP 0\r\n");
    w.handname->setText(folder->file("retrieved.txt"));
    w.Ret_Val->click();
    // Nell's handicap was 0 before the retrieval as well, so only the note can show that its
    // source has changed.
    QCOMPARE(HandicapValues[3], 0);
    if (unsure == 1) {
        QVERIFY(w.noTimeNote->isHidden());
    } else {
        QVERIFY(!w.noTimeNote->text().contains("Nell"));
        // The comma matters: without it "Driver 1" would also match Driver 10 to Driver 19.
        QVERIFY(w.noTimeNote->text().contains("Driver 1,"));
        ClickCell(w.drvgrid, 5, 1);  // Driver 1's handicap
        QTest::keyClicks(w.editbox, "3");
        QCOMPARE(HandicapValues[4], 3);
        QVERIFY(!w.noTimeNote->text().contains("Driver 1,"));
        QVERIFY(w.noTimeNote->text().startsWith("H/Cap 0 for Driver 2, "));
    }
    w.Newcom->click();
    QVERIFY(w.noTimeNote->isHidden());
    QVERIFY(HandicapsWithoutTimeNote().isEmpty());
}

void HandicapWindowsTest::laneHandicapWindowOpensLoadsAndEdits()
{
    CurrentClassName = "Open Wheel";
    // Three lanes are in use but the file below lists two, so loading must bring the window's
    // count from 3 down to 2.
    LanesInUse = 3;
    RaceByTime = kFalse;
    RaceLengthLaps = 20;
    PowerControlAvailable = kTrue;
    HandicapAsStartDelay = kTrue;
    LaneNames[0] = "Red";
    LaneNames[1] = "Blue";
    LaneHandicaps.fill(0);
    // A leftover beyond the lanes in use, there to show that a load zeroes the slots the file does
    // not cover.
    LaneHandicaps[5] = 9;
    // The file is named after the class, with the blank turned into an underscore.
    folder->write("Open_Wheel.txt", "TrackFile 5000\r\nQTY 2 \r\nRed 100\r\nBlue 0\r\n");
    Track_Handicap w;
    QCOMPARE(w.handname->text(), folder->file("Open_Wheel.txt"));
    QCOMPARE(w.lenbox->text(), QString("20"));
    QCOMPARE(w.typebox->text(), QString("Laps"));
    QCOMPARE(w.Units->text(), QString("Secs"));
    QVERIFY(!w.Trackbox[2]->isHidden());
    QVERIFY(w.Trackbox[3]->isHidden());
    QCOMPARE(w.Trackbox[0]->text(), QString("Red"));
    QCOMPARE(w.LaneCount(), 3);
    w.load->click();
    QVERIFY(messages->boxes.isEmpty());
    // The file's 100 becomes 2 in the table: loading converts the figure instead of copying it.
    QCOMPARE(LaneHandicaps[0], 2);
    QCOMPARE(LaneHandicaps[1], 0);
    QCOMPARE(LaneHandicaps[5], 0);  // past the file's lanes
    QCOMPARE(w.LaneCount(), 2);
    QCOMPARE(w.trkgrid->TextMatrix(1, 1), QString("2"));
    QCOMPARE(w.trkgrid->TextMatrix(3, 1), QString(" "));

    ClickCell(w.trkgrid, 2, 1);
    w.editbox1->selectAll();
    QTest::keyClicks(w.editbox1, "3.5");
    QCOMPARE(LaneHandicaps[1], 4);
    w.editbox1->selectAll();
    // An erased lane handicap is stored as 0, and the grid shows 0 as a blank.
    QTest::keyClick(w.editbox1, Qt::Key_Backspace);
    QCOMPARE(LaneHandicaps[1], 0);
    QCOMPARE(w.trkgrid->TextMatrix(2, 1), QString(" "));

    w.clearbox->click();
    QCOMPARE(LaneHandicaps[0], 2);  // the table keeps its values
    // A quantity of 9 with a single lane line is refused as a whole, so the earlier handicaps must
    // survive.
    folder->write("Open_Wheel.txt", "TrackFile 5000\r\nQTY 9 \r\nRed 100\r\n");
    w.load->click();
    QCOMPARE(messages->Texts(), QStringList{"File Invalid"});
    QCOMPARE(LaneHandicaps[0], 2);
    w.setlaps->click();
    QCOMPARE(HandicapAsStartDelay, kFalse);
    QCOMPARE(w.Units->text(), QString("Laps"));
}

void HandicapWindowsTest::laneHandicapPrintoutHasEightRows()
{
    // Two lanes are in use, yet the printout still has all eight rows. Lane 8 stands at 4500 + 7 *
    // 250 = 6250, above the closing rule at 6600.
    LanesInUse = 2;
    PrintRecorder printer;
    Track_Handicap w;
    w.printbox->click();
    QCOMPARE(int(printer.jobs.size()), 1);
    const RecordedPrintJob& job = printer.Last();
    QCOMPARE(job.Orientations(), QList<PageOrientation>{PageOrientation::Portrait});
    const PrintCall* lane8 = job.FindText("Lane 8");
    QVERIFY(lane8);
    QCOMPARE(lane8->y, 4500 + 7 * 250);
    QCOMPARE(lane8->x, 3500);
    int rulesAtBottom = 0;
    for (const PrintCall& line : job.Calls(PrintCallKind::Line))
        rulesAtBottom += line.y == 6600 && line.y2 == 6600;
    QCOMPARE(rulesAtBottom, 1);
}

void HandicapWindowsTest::classNamesEditingAndStore()
{
    ClearClassNames();
    ClassNames[0] = "Gt";
    Class_set w;
    QCOMPARE(w.Gridseq1->TextMatrix(1, 1), QString("Gt"));
    // Numbers count from 1 and a block has 23 rows, so the second block starts with slot 23, shown
    // as 24.
    QCOMPARE(w.dummy2->TextMatrix(0, 0), QString("24"));
    const int beeps = player->beeps;
    ClickCell(w.Gridseq1, 1, 0);
    QCOMPARE(player->beeps, beeps + 1);
    ClickCell(w.Gridseq1, 2, 3);  // slot 24
    // Twelve characters are typed but a class name keeps ten, with only the first letter of each
    // word left a capital.
    QTest::keyClicks(w.editbox, "TWELVE CHARS");
    QCOMPARE(ClassNames[24], QString("Twelve Cha"));
    QCOMPARE(w.Gridseq1->TextMatrix(2, 3), QString("Twelve Ch"));
    w.Store_box->click();
    // The file numbers classes from 1, so slot 24 is written as CLS25.
    QVERIFY(folder->read("Classnam.txt").contains("CLS25 Twelve Cha\r\n"));
    w.Clearbox->click();
    QCOMPARE(ClassNames[24], QString());
    w.Loadbox->click();
    QCOMPARE(ClassNames[24], QString("Twelve Cha"));
    QCOMPARE(w.Gridseq1->TextMatrix(2, 3), QString("Twelve Cha"));
    folder->write("results.txt", "CLAS Rally\r\n");
    // Extracting first closes the gap between slots 0 and 24, then adds the class found in the
    // results after the names already there.
    w.Extractbox->click();
    QCOMPARE(ClassNames[1], QString("Twelve Cha"));  // the gap closed
    QCOMPARE(ClassNames[2], QString("Rally"));
    QVERIFY(messages->boxes.isEmpty());
}

void HandicapWindowsTest::classNumberColumnsLeaveTheNamesWhole()
{
    ClearClassNames();
    ClassNames[0] = "GT";
    // Slots 0 and 23 are the first rows of the two blocks, so both name columns have a known text
    // to open.
    ClassNames[23] = "Saloon";
    Class_set w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Cell rectangles are relative to each grid's own viewport; mapping them to the window lets
    // cells of different grids be compared.
    const auto inWindow = [&w](Grid* grid, int row, int col) {
        const QRect r = grid->CellRect(row, col);
        return QRect(grid->viewport()->mapTo(&w, r.topLeft()), r.size());
    };
    const QFontMetrics font(w.Gridseq1->font());
    QVERIFY(font.horizontalAdvance("No.") + 4 <= inWindow(w.Gridseq1, 0, 0).width());
    // Each number grid lies over one number column of Gridseq1. Its row 0 matches row 1 there,
    // because row 0 of Gridseq1 is the heading.
    for (const auto& [numbers, col] : {std::pair{w.dummy1, 0}, std::pair{w.dummy2, 2}}) {
        // The number grid's cells lie on the column's cells and end before the names.
        QCOMPARE(inWindow(numbers, 0, 0).topLeft(), inWindow(w.Gridseq1, 1, col).topLeft());
        QCOMPARE(inWindow(numbers, 0, 0).width(), inWindow(w.Gridseq1, 1, col).width());
        QVERIFY(numbers->geometry().right() < inWindow(w.Gridseq1, 1, col + 1).left());
        // A click at a class cell's left edge opens the editor on it.
        const QRect name = inWindow(w.Gridseq1, 1, col + 1);
        const QPoint at(name.left() + 2, name.center().y());
        // Picks whichever widget really lies on top at that point. Were a number grid to reach
        // over the name, it would take the click and the editor would not open.
        QWidget* target = w.childAt(at);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&w, at));
        QVERIFY(w.editbox->isVisible());
        QCOMPARE(w.editbox->text(), col == 0 ? QString("GT") : QString("Saloon"));
        // The sample has ten characters, the most a class name keeps.
        QVERIFY(font.horizontalAdvance("T.Brenolix") < name.width());
    }
}

void HandicapWindowsTest::helpContexts()
{
    QList<int> ids;
    SetHelpResponder([&ids](int id) { ids.append(id); });
    {
        Handcap a;
        QTest::keyClick(&a, Qt::Key_F1);
        Track_Handicap b;
        QTest::keyClick(&b, Qt::Key_F1);
    }
    // The responder refers to the local list of ids, so it must be removed before this function
    // returns.
    SetHelpResponder({});
    QCOMPARE(ids, (QList<int>{33, 49}));
}

void HandicapWindowsTest::noCaptionIsCutShort()
{
    QStringList findings;
    for (QWidget* window : std::initializer_list<QWidget*>{new Handcap, new Track_Handicap}) {
        window->show();
        // Findings from both windows are collected before the check, so a failure lists them all
        // at once.
        findings += ClippedCaptions(window, {true});
        delete window;
    }
    QVERIFY2(findings.isEmpty(), qPrintable(findings.join("\n")));
}

KESTRUN_UI_TEST(HandicapWindowsTest)
#include "handicap_windows_test.moc"
