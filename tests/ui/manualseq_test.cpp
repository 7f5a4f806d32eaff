// The manual sequence editor driven through its controls: opening in both modes and
// layouts (from the main menu and from the race window's "Ma&n"), Set Grid, the
// generators with their refusals, the elimination generator, editing, the
// conversions and the shift, files and merges, Accept, and the sequence
// views it opens.
#include "core/menu_state.h"
#include "core/race_shared.h"
#include "core/setup_shared.h"
#include "core/shared.h"
#include "manual_sequences/manualseq.h"
#include "manual_sequences/sequence_views.h"
#include "platform/grid.h"
#include "platform/screen.h"
#include "race/race.h"
#include "sequences/sequence_file.h"
#include "sequences/sequence_model.h"
#include "sequences/sequence_openers.h"
#include "support/caption_fit.h"
#include "support/file_dialog_recorder.h"
#include "support/file_size_limit.h"
#include "support/fixed_wall_clock.h"
#include "support/message_recorder.h"
#include "support/popup_recorder.h"
#include "support/race_window_fixture.h"
#include "support/recording_print_surface.h"
#include "support/recording_wave_player.h"
#include "support/sequence_plan.h"
#include "support/temp_program_folder.h"
#include "support/wide_names.h"
#include "ui/ui_test.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolTip>
#include <QRegularExpression>
#include <QHelpEvent>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// The program state a window test starts from.
struct Setting {
    // Everything set here is global, so each test builds its Setting before the window, whose
    // constructor reads it. With pending kTrue the editor shows Exitcom, as from the main menu.
    // With kFalse it shows acceptbox and Cancelcom, as from a race. lanesFound sets how many lanes
    // the lane box offers: 8 gives 9 entries, 4 gives 5.
    explicit Setting(QSize screen = {800, 600}, Flag pending = kTrue, int lanesFound = 8)
    {
        // The size and the four width flags describe one screen between them, so they are set
        // together. A width of 1024 turns on ScreenAtLeast1024 alone, and 1280 turns on the 1024,
        // 1152 and 1280 flags.
        SetScreenSizeForTest(screen);
        ScreenAtLeast1024 = screen.width() >= 1024 ? kTrue : kFalse;
        ScreenAtLeast1152 = screen.width() >= 1152 ? kTrue : kFalse;
        ScreenAtLeast1280 = screen.width() >= 1280 ? kTrue : kFalse;
        ScreenAtLeast1440 = kFalse;
        FullScreenLayout = screen.width() > 640 ? kTrue : kFalse;
        // The model outlives each window and test, so the entrants, heats and handicaps of the
        // test before are wiped here. The members below are already constructed at this point,
        // because C++ initialises members before the constructor body runs.
        ResetSequenceModel();
        ResetHandicapList();
        SequencePending = pending;
        LanesFound = static_cast<int16_t>(lanesFound);
        SetTestLaneNames();
    }
    // Passes a default-constructed size so that the screen chosen by this test does not carry over
    // into the next one.
    ~Setting() { SetScreenSizeForTest({}); }
    TempProgramFolder folder;
    RecordingWavePlayer sound;
    FixedWallClock clock{2026, 3, 14, 9, 30};
};

QStringList Names(const QString& blankSeparated)
{
    // Empty parts are skipped, so an empty string gives an empty list.
    // GeneratorRefusalsChangeNothing relies on that to tell "fill every position" from a given
    // heat. A name with a blank in it cannot be passed this way.
    return blankSeparated.split(' ', Qt::SkipEmptyParts);
}

void Entrants(Manualseq& w, const QStringList& names)
{
    // Writes the model straight from slot 0 and leaves the slots past the list as they were.
    // Nothing is typed, so the names skip the capitalising and cutting that the editor does, and
    // the table must be redrawn from the model afterwards.
    for (qsizetype i = 0; i < names.size(); ++i)
        SequenceDriverNames[i] = names[i];
    w.ShowEntryTable();
}

void SetGrid(Manualseq& w, int lanes, int marshals, int heats)
{
    // The quantities go in as raw text, so values that the drop-down lists do not offer, such as
    // "9" or "-2", reach the checks behind the button. The button reads all three boxes, so it is
    // clicked last.
    w.Trackbox->setEditText(QString::number(lanes));
    w.Marshbox->setEditText(QString::number(marshals));
    w.heatbox->setEditText(QString::number(heats));
    w.Setgrid->click();
}

void Heat1(Manualseq& w, const QStringList& names)
{
    // Row 0 and column 0 hold headings, so name i goes to row i + 1 of column 1. A list shorter
    // than the heat leaves the remaining positions as they are: three names on four lanes of a new
    // grid leave lane 4 blank.
    for (qsizetype i = 0; i < names.size(); ++i)
        w.mangrid->SetTextMatrix(static_cast<int>(i) + 1, 1, names[i]);
}

// Class "Open", the names as entrants and in heat 1 of a new grid.
void Plan(Manualseq& w, const QString& names, int lanes, int marshals, int heats)
{
    // The order matters: the grid needs its rows before heat 1 can be filled. Plan(w, "A B C D",
    // 2, 2, 4) makes four positions, two lanes and two marshals, by four heats. Heat 1 reads A B C
    // D and heats 2 to 4 stay empty.
    w.Class1text->setEditText("Open");
    Entrants(w, Names(names));
    SetGrid(w, lanes, marshals, heats);
    Heat1(w, Names(names));
}

QString Heat(Manualseq& w, int h)
{
    // Reads column h from lane 1 down through the marshals, as far as the window's own
    // GridPositions. An empty cell becomes ".", so a hole keeps its place in the text: a cleared
    // heat of five lanes reads ". . . . .".
    QStringList out;
    for (int r = 1; r <= w.GridPositions; ++r) {
        const QString t = w.mangrid->TextMatrix(r, h);
        out << (t.isEmpty() ? QStringLiteral(".") : t);
    }
    return out.join(' ');
}

QStringList Texts(const MessageRecorder& m)
{
    // Comparing the whole list with the expected one checks the wording, the number and the order
    // of the messages in a single step, so an extra box fails the test too.
    QStringList out;
    for (const MessageRecord& r : m.boxes)
        out << r.text;
    return out;
}

// Runs `action` on the next modal window of type T once it is up.
template <typename T>
void OnModal(std::function<void(T*)> action)
{
    // Call this before the click that opens the window. A modal window blocks that click in its
    // own event loop, and the timer fires inside that loop. The action has to close the window,
    // otherwise the click does not return. Callers that must know it ran set a flag in the action.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        // The cast gives null both when no modal window is up and when the one in front is of
        // another type. In either case the timer keeps polling every 5 ms.
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before the action runs, because the action may process events itself and a
            // second tick would then start it again on the same window.
            timer->stop();
            timer->deleteLater();
            action(w);
        }
    });
    timer->start();
}

void ClickCell(Grid* g, int row, int col, Qt::MouseButton button = Qt::LeftButton)
{
    // CellRect is relative to the viewport, and so is the click. The tests that use this show the
    // window first, so that the cells are laid out where the mouse event lands.
    const QPoint at = g->CellRect(row, col).center();
    QTest::mouseClick(g->viewport(), button, {}, at);
}

}  // namespace

// Qt Test runs the private slots one after the other as separate tests. A slot whose name ends in
// _data supplies the rows for the slot of the same name without the ending, which then runs once
// for each row and reads its values with QFETCH.
class ManualseqTest : public QObject {
    Q_OBJECT
private slots:
    void OpensInTheLayoutOfTheScreen_data();
    void OpensInTheLayoutOfTheScreen();
    void WideNamesInTheEntryTableShowWhole_data();
    void WideNamesInTheEntryTableShowWhole();
    void WideNamesInTheHeatGridShowWhole_data();
    void WideNamesInTheHeatGridShowWhole();
    void FromTheRaceWindowLanesAreLimited();
    void SetGridLimits_data();
    void SetGridLimits();
    void GroupSequences_data();
    void GroupSequences();
    void SixLanesTenMarshalsRoundUp();
    void GeneratorRefusalsChangeNothing_data();
    void GeneratorRefusalsChangeNothing();
    void FourByFour();
    void Eliminations_data();
    void Eliminations();
    void EliminationRefusalsInOrder();
    void EditingPlacesTypedNames();
    void LaneNotationRoundTripAndShift();
    void StoreAndLoadBringBackTheGrid();
    void LoadsThatHoldNoSequenceChangeNothing();
    void AutomaticFileTakesEntrantsOnly();
    void EliminationFileSetsTheMarks();
    void AcceptHandsTheSequenceToTheRace();
    void AcceptThatCannotWriteKeepsTheWindowOpen();
    void MergeTextFile();
    void MergeSequenceFile();
    void LaneViewPrintsEveryHeatAndPosition();
    void ResizeKeepsThePlan();
    void NewAppliesTheLimitsAndEmptiesBothGrids();
    void HandicapTransfers();
    void AcceptStopsForADriverWithoutHandicap();
    void LoadFromTheRaceWindowCapsTheLanes();
    void LargeFormatFileOnASmallScreen();
    void StoreThatCannotWriteSaysSo();
    void NoCaptionIsCutShort();
    void BrowseNamesAFileAndCancelBeeps();
    void DisplayInLaneNotationShowsDriversAndReturns();
    void RaceWindowManOpensTheEditorForTheRace();
};

void ManualseqTest::OpensInTheLayoutOfTheScreen_data()
{
    // Three columns make one group (number, driver, car) and one row is the heading. The last
    // number is therefore columns / 3 * (rows - 1): 12 and 15 give 4 * 14 = 56, while 15 and 21
    // give 5 * 20 = 100. Both wide-name tests reuse these rows.
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("lastNumber");
    QTest::newRow("800x600") << QSize(800, 600) << 12 << 15 << "56";
    QTest::newRow("1024x768") << QSize(1024, 768) << 15 << 21 << "100";
    QTest::newRow("1280x1024") << QSize(1280, 1024) << 15 << 21 << "100";
}

void ManualseqTest::OpensInTheLayoutOfTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QString, lastNumber);
    Setting s(screen);
    // A leftover entrant and race type are planted after Setting has reset the model and before
    // the window is built. That way the checks further down prove that the window's constructor
    // clears them.
    SequenceDriverNames[3] = "Old";
    SequenceType = 2;
    Manualseq w;
    QCOMPARE(w.windowTitle(), QString("Manual Sequence Editor"));
    QCOMPARE(w.Gridseq1->Cols(), columns);
    QCOMPARE(w.Gridseq1->Rows(), rows);
    const int groups = columns / 3;
    // Every heading of the entry table shows whole in its column: where the designed
    // leading blanks leave no room, the headings go without them.
    QCOMPARE(w.Gridseq1->TextMatrix(0, 1).trimmed(), QString("Driver"));
    // Only the narrow layout is held to the exact text with its leading blanks. The wider ones are
    // compared trimmed, since their headings may have lost the blanks.
    if (screen.width() < 1024)
        QCOMPARE(w.Gridseq1->TextMatrix(0, 1), QString("   Driver"));
    const QFontMetrics headingFont(w.Gridseq1->font());
    for (int c = 0; c < columns; ++c) {
        const QString heading = w.Gridseq1->TextMatrix(0, c);
        // Column widths are kept in twips and text is measured in pixels, so the width is
        // converted first. The 4 pixels are the margin a cell needs around its text.
        QVERIFY2(headingFont.horizontalAdvance(heading) + 4 <= TwipsToPixels(w.Gridseq1->ColWidth(c)),
                 qPrintable(heading));
    }
    // The frame is counted twice, for the left and right edges, and every column is added. If the
    // sum stayed within the table's width, no column is pushed out of view.
    int tableWidth = 2 * w.Gridseq1->frameWidth();
    for (int c = 0; c < columns; ++c)
        tableWidth += TwipsToPixels(w.Gridseq1->ColWidth(c));
    QVERIFY(tableWidth <= w.Gridseq1->width());
    // The last entry's number fits its number column too.
    const QFontMetrics numberFont(w.dummy[groups - 1]->font());
    QVERIFY(numberFont.horizontalAdvance(lastNumber) + 4 <=
            TwipsToPixels(w.dummy[groups - 1]->ColWidth(0)));
    // The number grids have no heading row, so entry n stands in row n - 1. With 15 table rows the
    // last of the 14 entries in a group is row 13, which is rows - 2.
    QCOMPARE(w.dummy[groups - 1]->TextMatrix(rows - 2, 0), lastNumber);
    QVERIFY(SequenceDriverNames[3].isEmpty());
    QCOMPARE(SequenceType, int16_t(0));  // "Race" is shown selected
    QVERIFY(w.Raceopt->isChecked());
    QCOMPARE(w.Trackbox->currentText(), QString("8"));
    QCOMPARE(w.heatbox->currentText(), QString("8"));
    QCOMPARE(w.Marshbox->currentText(), QString("5"));
    QCOMPARE(w.Trackbox->count(), 9);
    QCOMPARE(w.heatbox->count(), 55);
    QVERIFY(w.Exitcom->isVisibleTo(&w) && w.Exitcom->isDefault());
    QVERIFY(!w.acceptbox->isVisibleTo(&w) && !w.Cancelcom->isVisibleTo(&w));
    QVERIFY(!w.mangrid->isVisibleTo(&w) && !w.Store1->isVisibleTo(&w));
    QVERIFY(w.Start_label->isVisibleTo(&w));
    QCOMPARE(w.Seq1name->currentText(), AppFolder + "MSeq1.txt");
    QCOMPARE(w.Seq1name->count(), 20);
    // Set by hand so that the click has something to clear. Leaving by Exitcom drops the
    // elimination flag but keeps SequencePending at kTrue, the value the window was opened with.
    EliminationSequence = kTrue;
    w.Exitcom->click();
    QCOMPARE(EliminationSequence, kFalse);
    QCOMPARE(SequencePending, kTrue);
}

void ManualseqTest::FromTheRaceWindowLanesAreLimited()
{
    // Opens the editor as a race does, with four lanes found. The lane box then holds one entry
    // more than the lanes, five in all, and starts at 4.
    Setting s({800, 600}, kFalse, 4);
    MessageRecorder messages;
    PopupRecorder popups;
    Manualseq w;
    QCOMPARE(w.Trackbox->count(), 5);
    QCOMPARE(w.Trackbox->currentText(), QString("4"));
    QVERIFY(!w.Exitcom->isVisibleTo(&w));
    QVERIFY(w.acceptbox->isVisibleTo(&w) && w.Cancelcom->isVisibleTo(&w));
    SetGrid(w, 4, 4, 8);
    w.sp_com->click();
    QCOMPARE(popups.requests.size(), 1);
    QCOMPARE(popups.requests[0].menuName, QString("Special_Menu"));
    // The pattern that the FourByFour test generates fills eight lanes. Here, in the race window
    // with four lanes, the entry is still listed but cannot be chosen.
    QVERIFY(!popups.requests[0].entries[2].enabled);  // "Four by Four"
    EliminationSequence = kTrue;
    // Escape has to act as Cancel: the dialog is rejected, the elimination flag is cleared, and
    // SequencePending stays kFalse so that the race is handed no new sequence.
    QTest::keyClick(&w, Qt::Key_Escape);
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QCOMPARE(EliminationSequence, kFalse);
    QCOMPARE(SequencePending, kFalse);
}

void ManualseqTest::SetGridLimits_data()
{
    // The rows and cols columns count the heading row and heading column too, so a good plan
    // expects lanes + marshals + 1 rows and heats + 1 columns. A refused plan leaves them at 0,
    // and the test does not look at them.
    QTest::addColumn<QString>("lanes");
    QTest::addColumn<QString>("marshals");
    QTest::addColumn<QString>("heats");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::newRow("9 lanes") << "9" << "5" << "8" << "Maximum Tracks > 8" << 0 << 0;
    // 99999 does not fit the 16-bit type the counts are kept in. It must still be refused as too
    // large, not wrapped round to some other number.
    QTest::newRow("99999 lanes") << "99999" << "5" << "8" << "Maximum Tracks > 8" << 0 << 0;
    QTest::newRow("100 heats") << "8" << "5" << "100" << "Maximum Heats > Max_size" << 0 << 0;
    // The pair with the 8 + 91 row marks the limit: 99 positions fit and 100 do not. Heats have
    // the same limit, 99 accepted and 100 refused.
    QTest::newRow("8 + 92") << "8" << "92" << "8" << "Maximum Tracks + Marshalls > Max_size" << 0 << 0;
    QTest::newRow("negative") << "4" << "-2" << "8" << "Negative Quantity Specified" << 0 << 0;
    QTest::newRow("8 + 91, 99 heats") << "8" << "91" << "99" << "" << 100 << 100;
    // Halves round to the even number, so 2.5 becomes 2 and 3.5 becomes 4. That makes 6 positions
    // and 7 rows. Rounding halves up would give 8 rows and cutting them off would give 6.
    QTest::newRow("2.5 and 3.5") << "2.5" << "3.5" << "3" << "" << 7 << 4;
    // An empty heat box counts as 0 heats and is not an error. The grid then has only its heading
    // column beside the 2 + 1 positions.
    QTest::newRow("0 heats") << "2" << "1" << "" << "" << 4 << 1;
}

void ManualseqTest::SetGridLimits()
{
    QFETCH(QString, lanes);
    QFETCH(QString, marshals);
    QFETCH(QString, heats);
    QFETCH(QString, message);
    QFETCH(int, rows);
    QFETCH(int, cols);
    Setting s;
    MessageRecorder messages;
    Manualseq w;
    w.Trackbox->setEditText(lanes);
    w.Marshbox->setEditText(marshals);
    w.heatbox->setEditText(heats);
    w.Setgrid->click();
    if (message.isEmpty()) {
        QVERIFY(messages.boxes.isEmpty());
        QCOMPARE(w.mangrid->Rows(), rows);
        QCOMPARE(w.mangrid->Cols(), cols);
        QVERIFY(w.mangrid->isVisibleTo(&w));
    } else {
        QCOMPARE(Texts(messages), QStringList{message});
        QCOMPARE(messages.boxes[0].title, QString("Error Detected"));
        QCOMPARE(SequenceCheckFailed, kTrue);
        // The box may read 9, 99999 or 4 by now, but the model must still hold the 8 the window
        // opened with. A refusal comes before any count is taken over.
        QCOMPARE(ManualTrackCount, int16_t(8));  // the quantities stay
        QVERIFY(!w.mangrid->isVisibleTo(&w));
    }
}

void ManualseqTest::GroupSequences_data()
{
    // Heats equal positions in each case, and a driver meets each lane once. In the first case A
    // is on lanes 1, 3, 4 and 2 in heats 1, 2, 5 and 6 and marshals in the other four. Drivers
    // stay on the lanes for two heats in a row there before the marshals take over.
    QTest::addColumn<int>("lanes");
    QTest::addColumn<int>("marshals");
    QTest::addColumn<int>("entry");  // Auto menu entry: 0 group size 2, 1 track quantity
    QTest::addColumn<QStringList>("heats");
    QTest::newRow("4 lanes, 4 marshals, size 2")
        << 4 << 4 << 0
        << QStringList{"A B C D E F G H", "B D A C E F G H", "E F G H D C B A", "F H E G D C B A",
                       "D C B A H G F E", "C A D B H G F E", "H G F E A B C D", "G E H F A B C D"};
    QTest::newRow("2 lanes, 2 marshals, size 2")
        << 2 << 2 << 0 << QStringList{"A B C D", "B A C D", "C D A B", "D C A B"};
    QTest::newRow("4 lanes, no marshals")
        << 4 << 0 << 1 << QStringList{"A B C D", "B D A C", "D C B A", "C A D B"};
}

void ManualseqTest::GroupSequences()
{
    QFETCH(int, lanes);
    QFETCH(int, marshals);
    QFETCH(int, entry);
    QFETCH(QStringList, heats);
    Setting s;
    MessageRecorder messages;
    PopupRecorder popups;
    Manualseq w;
    // Eight entrants are entered even where the heat has four positions. The extra ones, E to H,
    // must not turn up in the generated heats, because the generator works from heat 1 and not
    // from the entry table.
    Entrants(w, Names("A B C D E F G H"));
    SetGrid(w, lanes, marshals, 8);
    Heat1(w, Names(heats[0]));
    // The answer is queued before the click because the menu asks for it while the click is still
    // being handled.
    popups.Answer(entry);
    w.sp_com->click();
    QVERIFY2(messages.boxes.isEmpty(), qPrintable(Texts(messages).join('|')));
    // The box, the model's count and the grid each hold the number of heats, and the generator has
    // to change all three. The 8 heats set above become 4 in the two smaller cases.
    QCOMPARE(w.heatbox->currentText(), QString::number(heats.size()));
    QCOMPARE(int(ManualHeatCount), int(heats.size()));
    QCOMPARE(w.mangrid->Cols(), int(heats.size()) + 1);
    for (int h = 1; h <= heats.size(); ++h)
        QCOMPARE(Heat(w, h), heats[h - 1]);
}

void ManualseqTest::SixLanesTenMarshalsRoundUp()
{
    Setting s;
    MessageRecorder messages;
    PopupRecorder popups;
    Manualseq w;
    QStringList names;
    for (int i = 1; i <= 16; ++i)
        names << QStringLiteral("S%1").arg(i);
    Entrants(w, names);
    // Ten marshals are not a multiple of six lanes, so the generator raises them to 12. That gives
    // 6 + 12 = 18 positions and 18 heats, and the two added positions, 17 and 18, are filled with
    // "No_Driver".
    SetGrid(w, 6, 10, 8);
    Heat1(w, names);
    popups.Answer(1);  // "Group Size = Track Qty"
    w.sp_com->click();
    QVERIFY(messages.boxes.isEmpty());
    QCOMPARE(w.Marshbox->currentText(), QString("12"));
    QCOMPARE(ManualMarshalCount, int16_t(12));
    QCOMPARE(ManualHeatCount, int16_t(18));
    QCOMPARE(w.mangrid->TextMatrix(17, 1), QString("No_Driver"));
    QCOMPARE(w.mangrid->TextMatrix(18, 1), QString("No_Driver"));
    // The filler sits in the last slot of the table. Row 14 of the fourth group is slot 3 * 14 +
    // 13 = 55, and that group's driver and car columns are 3 * 3 + 1 = 10 and 11.
    QCOMPARE(w.Gridseq1->TextMatrix(14, 10), QString("No_Driver"));
    QCOMPARE(w.Gridseq1->TextMatrix(14, 11), QString("No_Car"));
    QCOMPARE(SequenceDriverNames[55], QString("No_Driver"));
    // Every driver races 6 heats, once on each lane.
    for (const QString& n : names) {
        // Both figures are needed. Six races alone could repeat a lane, and six different lanes
        // alone could hide a seventh race. Marshal rows, from 7 on, are left out of the count.
        QSet<int> lanesRaced;
        int raced = 0;
        for (int h = 1; h <= 18; ++h)
            for (int r = 1; r <= 6; ++r)
                if (w.mangrid->TextMatrix(r, h) == n) {
                    ++raced;
                    lanesRaced.insert(r);
                }
        QCOMPARE(raced, 6);
        QCOMPARE(lanesRaced.size(), 6);
    }
}

void ManualseqTest::GeneratorRefusalsChangeNothing_data()
{
    QTest::addColumn<int>("lanes");
    QTest::addColumn<int>("marshals");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("heat1");       // "" fills every position
    QTest::addColumn<QString>("boxLanes");    // a changed lane box, or ""
    QTest::addColumn<QString>("message");
    QTest::newRow("5 lanes") << 5 << 5 << 0 << "" << "" << "Start Driver's must be 2,4,6 or 8";
    QTest::newRow("1 lane") << 1 << 3 << 0 << "" << "" << "Start Driver's must be 2,4,6 or 8";
    // Set Grid takes this plan, since 8 + 91 = 99 positions. The generator would have to round the
    // marshals up to 96, and 8 + 96 = 104 is past the limit of 99 heats.
    QTest::newRow("8 lanes, 91 marshals") << 8 << 91 << 1 << "" << "" << "Maximum Heats > Max_size";
    QTest::newRow("a placeholder in four by four")
        << 8 << 0 << 2 << "A B C Moveup1 E F G H" << "" << "Blanks Already in First Column";
    QTest::newRow("a blank in heat 1") << 4 << 0 << 0 << "A B C" << ""
                                       << "Move Ups or Blanks Already in First Column";
    // The grid is built with 8 lanes and only then does the box change to 6, without Set Grid
    // being pressed. The generator must notice that the boxes no longer describe the grid.
    QTest::newRow("changed boxes") << 8 << 2 << 0 << "" << "6"
                                   << "Tracks on the Grid do not match Specified Quantity";
}

void ManualseqTest::GeneratorRefusalsChangeNothing()
{
    QFETCH(int, lanes);
    QFETCH(int, marshals);
    QFETCH(int, entry);
    QFETCH(QString, heat1);
    QFETCH(QString, boxLanes);
    QFETCH(QString, message);
    Setting s;
    MessageRecorder messages;
    PopupRecorder popups;
    Manualseq w;
    SetGrid(w, lanes, marshals, 3);
    QStringList names = Names(heat1);
    if (names.isEmpty())
        for (int i = 1; i <= lanes + marshals; ++i)
            names << QStringLiteral("N%1").arg(i);
    Heat1(w, names);
    if (!boxLanes.isEmpty())
        w.Trackbox->setEditText(boxLanes);
    // Heat 2 is still empty here, so recording it as well as heat 1 would show a generator that
    // had begun to write before it refused.
    const QString before = Heat(w, 1) + "|" + Heat(w, 2);
    popups.Answer(entry);
    w.sp_com->click();
    QVERIFY(Texts(messages).contains(message));
    QCOMPARE(Heat(w, 1) + "|" + Heat(w, 2), before);
    QCOMPARE(w.mangrid->Cols(), 4);
    QCOMPARE(w.heatbox->currentText(), QString("3"));
    // The marshal count must not keep a rounded value after a refusal. In the row with 91 marshals
    // both the box and the model still say 91.
    QCOMPARE(w.Marshbox->currentText(), QString::number(marshals));
    QCOMPARE(int(ManualMarshalCount), marshals);
}

void ManualseqTest::FourByFour()
{
    Setting s;
    MessageRecorder messages;
    PopupRecorder popups;
    Manualseq w;
    Entrants(w, Names("A B C D E F G H"));
    SetGrid(w, 8, 0, 8);
    Heat1(w, Names("A B C D E F G H"));
    popups.Answer(2);
    w.sp_com->click();
    QVERIFY(messages.boxes.isEmpty());
    QCOMPARE(ManualHeatCount, int16_t(4));
    // The drivers move in pairs, and each pair visits all four pairs of lanes in four heats. A and
    // B start on lanes 1-2, then take 5-6, 7-8 and 3-4. The 8 heats set above shrink to 4.
    QCOMPARE(Heat(w, 2), QString("C D G H A B E F"));
    QCOMPARE(Heat(w, 3), QString("G H E F C D A B"));
    QCOMPARE(Heat(w, 4), QString("E F A B G H C D"));
}

void ManualseqTest::Eliminations_data()
{
    QTest::addColumn<int>("lanes");
    QTest::addColumn<int>("marshals");
    QTest::addColumn<QString>("heat1");
    QTest::addColumn<int>("heats");
    QTest::addColumn<QList<int>>("marked");
    // Entrants race in reverse order, in groups the size of the lanes. Each group after the first
    // keeps one place for the driver moving up. Four groups of 4 hold 4 + 3 * 3 = 13 drivers, so
    // 12 entrants need one filler. Each group runs 4 heats, which makes 16, with the later groups
    // starting at 5, 9 and 13.
    QTest::newRow("4 lanes, 8 marshals")
        << 4 << 8
        << "No_Driver S12 S11 S10 Moveup1 S9 S8 S7 Moveup1 S6 S5 S4 Moveup1 S3 S2 S1" << 16
        << QList<int>{5, 9, 13};
    // Three groups of two hold 2 + 1 + 1 = 4 drivers, exactly the entrants, so no filler is
    // needed. Each group runs 2 heats, giving 6 in all, and the later groups start at heats 3 and
    // 5.
    QTest::newRow("2 lanes, 2 marshals") << 2 << 2 << "S4 S3 Moveup1 S2 Moveup1 S1" << 6
                                         << QList<int>{3, 5};
}

void ManualseqTest::Eliminations()
{
    QFETCH(int, lanes);
    QFETCH(int, marshals);
    QFETCH(QString, heat1);
    QFETCH(int, heats);
    QFETCH(QList<int>, marked);
    Setting s;
    MessageRecorder messages;
    PopupRecorder popups;
    Manualseq w;
    QStringList names;
    for (int i = 1; i <= lanes + marshals; ++i)
        names << QStringLiteral("S%1").arg(i);
    Entrants(w, names);
    SetGrid(w, lanes, marshals, 1);
    Heat1(w, names);
    popups.Answer(0);  // "Move Up by 1"
    w.Elimbox->click();
    QVERIFY2(messages.boxes.isEmpty(), qPrintable(Texts(messages).join('|')));
    QCOMPARE(Heat(w, 1), heat1);
    QCOMPARE(int(HeatCount), heats);
    QCOMPARE(int(ManualHeatCount), heats);
    QCOMPARE(w.Marshbox->currentText(), QString::number(Names(heat1).size() - lanes));
    // EliminationHeats counts from 0 and the list in the data row counts from 1. The loop covers
    // every heat, so a mark on a wrong heat fails as well as a missing one.
    for (int h = 1; h <= heats; ++h)
        QCOMPARE(EliminationHeats[h - 1] == kTrue, marked.contains(h));
    // Each group's first heat puts the first placeholder on lane 1.
    for (int h : marked)
        QCOMPARE(w.mangrid->TextMatrix(1, h), QString("Moveup1"));
    QCOMPARE(EliminationSequence, kTrue);
    QCOMPARE(FinalSequence, kTrue);
    QVERIFY(w.Finalcheck->isChecked());
    QCOMPARE(MoveUpCount, int16_t(1));
    // Placeholders are kept past the entrants, whose slots end at 99 even in the largest layout.
    // Slot 110 is the first of them, so the names in the heats can refer to it like any driver.
    QCOMPARE(SequenceDriverNames[110], QString("Moveup1"));
}

void ManualseqTest::EliminationRefusalsInOrder()
{
    Setting s;
    MessageRecorder messages;
    PopupRecorder popups;
    Manualseq w;
    // Builds a fresh grid and heat 1 for each case and returns only the messages of that attempt.
    // Menu entry 0 is "Move Up by 1", so moving up by n is entry n - 1.
    const auto attempt = [&](int lanes, int marshals, int move, const QStringList& names) {
        messages.boxes.clear();
        SetGrid(w, lanes, marshals, 1);
        Heat1(w, names);
        popups.Answer(move - 1);
        w.Elimbox->click();
        return Texts(messages);
    };
    const QStringList four = Names("S1 S2 S3 S4 S5 S6");
    // Moving up 4 on 4 lanes would leave no place for a new driver in the next group, so the
    // number moving up has to stay below the lanes.
    QCOMPARE(attempt(4, 2, 4, four), QStringList{"Move Up >= Max Tracks Specified"});
    w.Timeopt->click();
    QCOMPARE(attempt(4, 2, 1, four), QStringList{"Eliminate must be a Race Only"});
    // Race is selected again here, since the time setting would otherwise stop the cases that
    // follow before they reach their own refusals.
    w.Raceopt->click();
    QCOMPARE(attempt(4, 0, 1, four), QStringList{"No Marshalls available"});
    // A name that only begins with "No_Driver" is refused as well: "No_Driver2" stands in position
    // 3 here.
    QCOMPARE(attempt(4, 2, 1, Names("S1 S2 No_Driver2 S4 S5 S6")),
             QStringList{"Move Ups or No Drivers Already in First Column"});
    QStringList many;
    for (int i = 1; i <= 99; ++i)
        many << QStringLiteral("S%1").arg(i);
    // With 2 lanes and one driver moving up, each later group takes a single new driver. 99
    // entrants make 1 + 97 = 98 groups of 2 heats, 196 in all, far over the limit of 99.
    QCOMPARE(attempt(2, 97, 1, many), QStringList{"Maximum Heats > Max_size"});
    QCOMPARE(w.mangrid->Rows(), 100);  // the grid is as it was
    QCOMPARE(w.heatbox->currentText(), QString("1"));
    QCOMPARE(w.Marshbox->currentText(), QString("97"));
    QCOMPARE(EliminationSequence, kFalse);
}

void ManualseqTest::WideNamesInTheEntryTableShowWhole_data()
{
    OpensInTheLayoutOfTheScreen_data();
}

// Names of ten wide letters typed into the first group show whole: the other groups'
// empty name columns give up their room down to their headings. With every group
// full, where the table cannot hold them all, a name cut shows whole under the
// pointer. The number grids stay over their own columns and the table inside its box.
void ManualseqTest::WideNamesInTheEntryTableShowWhole()
{
    QFETCH(QSize, screen);
    QFETCH(int, columns);
    QFETCH(int, rows);
    Setting s(screen);
    Manualseq w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The click opens the editor over the cell and the keys then go to the editor, so the names
    // take the same path as a user's typing.
    auto type = [&](int row, int col, const QString& text) {
        ClickCell(w.Gridseq1, row, col);
        QTest::keyClicks(w.editbox, text);
    };
    auto check = [&](bool allWhole) {
        QStringList found;
        // The search covers every grid in the window, so the results are narrowed to the entry
        // table by name. The row and column are read back out of the text of each result.
        for (const QString& cut : ClippedGridCells(&w, true)) {
            if (!cut.contains("Gridseq1"))
                continue;
            const QRegularExpressionMatch m = QRegularExpression(" cell (\\d+),(\\d+) ").match(cut);
            const int row = m.captured(1).toInt();
            const int col = m.captured(2).toInt();
            const QRect cell = w.Gridseq1->CellRect(row, col);
            // Asks for the tool tip the way a resting pointer would, with the cell's centre in
            // both viewport and screen coordinates. The event is sent directly, so the answer is
            // ready on the next line.
            QHelpEvent help(QEvent::ToolTip, cell.center(), w.Gridseq1->viewport()->mapToGlobal(cell.center()));
            QApplication::sendEvent(w.Gridseq1->viewport(), &help);
            // With allWhole set, any cut cell is a failure. Otherwise a cut cell passes as long as
            // the tool tip gives its full text, compared without leading or trailing blanks.
            if (allWhole || QToolTip::text() != w.Gridseq1->TextMatrix(row, col).trimmed())
                found << cut + QStringLiteral(" (under the pointer \"%1\")").arg(QToolTip::text());
        }
        int tableWidth = 2 * w.Gridseq1->frameWidth();
        for (int c = 0; c < columns; ++c)
            tableWidth += TwipsToPixels(w.Gridseq1->ColWidth(c));
        if (tableWidth > w.Gridseq1->width())
            found << QStringLiteral("the columns take %1 of %2").arg(tableWidth).arg(w.Gridseq1->width());
        for (int g = 0; g < columns / 3; ++g) {
            // Column 3 * g is the number column of group g. Its left edge is moved from viewport
            // to window coordinates so that it can be compared with the position of the number
            // grid lying over it.
            const QPoint column = w.Gridseq1->viewport()->mapTo(&w, w.Gridseq1->CellRect(1, 3 * g).topLeft());
            if (w.dummy[g]->x() != column.x())
                found << QStringLiteral("number grid %1 at %2, its column at %3").arg(g + 1).arg(w.dummy[g]->x()).arg(column.x());
        }
        return found;
    };
    for (int r = 1; r <= 8; ++r) {
        type(r, 1, kWideDrivers[r - 1]);
        type(r, 2, kWideCars[(r - 1) % kWideCars.size()]);
    }
    // The editor over the last cell typed holds the name whole.
    QVERIFY(QFontMetrics(w.editbox->font()).horizontalAdvance(w.editbox->text()) + 4 <= w.editbox->width());
    QStringList found = check(true);
    QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
    // Starts at the second group, since the first was typed above. c is the number column of a
    // group, so c + 1 is its driver and c + 2 its car.
    for (int c = 3; c < columns; c += 3)
        for (int r = 1; r < rows; ++r) {
            type(r, c + 1, kWideDrivers[(r + c) % kWideDrivers.size()]);
            type(r, c + 2, kWideCars[(r + c) % kWideCars.size()]);
        }
    found = check(false);
    QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
}

void ManualseqTest::WideNamesInTheHeatGridShowWhole_data()
{
    OpensInTheLayoutOfTheScreen_data();
}

// Eight entrants with names of ten wide letters in every heat of an 8-lane grid of 12
// heats: every name shows whole in its cell, the heats beyond the grid's width come
// into view by its scroll bar, and the grid keeps clear of the frames on its right.
void ManualseqTest::WideNamesInTheHeatGridShowWhole()
{
    QFETCH(QSize, screen);
    Setting s(screen);
    Manualseq w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Entrants(w, kWideDrivers);
    SetGrid(w, 8, 0, 12);
    // (r + h) % 8 shifts the eight names by one lane per heat, so every heat holds all of them and
    // each column has to be wide enough for the widest name.
    for (int h = 1; h <= 12; ++h)
        for (int r = 1; r <= 8; ++r)
            w.mangrid->SetTextMatrix(r, h, kWideDrivers[(r + h) % 8]);
    QStringList found;
    // Only cells in view can be measured, so each heat is scrolled to the left edge in turn. The
    // same cell may be reported from several positions, and the duplicates are taken out further
    // down.
    for (int left = 1; left <= 12; ++left) {
        w.mangrid->SetLeftCol(left);
        for (const QString& cut : ClippedGridCells(&w, true))
            if (cut.contains("mangrid"))
                found << cut;
    }
    // The loop leaves heat 12 as the leftmost column. If its right edge lies within the viewport,
    // the scroll bar can bring the last heat fully into view.
    QVERIFY(w.mangrid->CellRect(1, 12).right() < w.mangrid->viewport()->width());
    for (QGroupBox* frame : {w.Frame1, w.Frame2, w.Frame3, w.Frame4})
        if (frame->isVisible() && frame->geometry().intersects(w.mangrid->geometry()))
            found << QStringLiteral("the grid lies under %1").arg(frame->objectName());
    if (!w.rect().contains(w.mangrid->geometry()))
        found << QStringLiteral("the grid leaves the window");
    found.removeDuplicates();
    QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
}

void ManualseqTest::EditingPlacesTypedNames()
{
    Setting s;
    MessageRecorder messages;
    Manualseq w;
    w.show();
    SetGrid(w, 2, 1, 2);
    // A click on the heading row or a "No." column opens no editor.
    ClickCell(w.Gridseq1, 0, 1);
    // Column 3 is the number column of the second group. Each of the two refused clicks beeps
    // once, which makes the count of 2 below.
    ClickCell(w.Gridseq1, 3, 3);
    QVERIFY(!w.editbox->isEnabled());
    QCOMPARE(s.sound.beeps, 2);

    ClickCell(w.Gridseq1, 1, 1);
    QVERIFY(w.editbox->isEnabled() && w.editbox->isVisible());
    // The name is cut to ten characters, "jOHN smith", and each word gets a capital with the rest
    // in small letters. Model and table follow the typing, without Enter or a click elsewhere.
    QTest::keyClicks(w.editbox, "jOHN smith jones");
    QCOMPARE(SequenceDriverNames[0], QString("John Smith"));
    QCOMPARE(w.Gridseq1->TextMatrix(1, 1), QString("John Smith"));
    ClickCell(w.mangrid, 1, 1);
    ClickCell(w.mangrid, 2, 2);
    QCOMPARE(w.mangrid->TextMatrix(1, 1), QString("John Smith"));
    QCOMPARE(w.mangrid->TextMatrix(2, 2), QString("John Smith"));
    // The editor is hidden after placing but stays enabled, which shows that it still carries the
    // name. That is why one name could be placed in two cells above.
    QVERIFY(!w.editbox->isVisible() && w.editbox->isEnabled());
    // Opening an empty slot while the editor holds a name stores a blank there.
    ClickCell(w.Gridseq1, 2, 1);
    QCOMPARE(SequenceDriverNames[1], QString(" "));
    QCOMPARE(w.editbox->text(), QString());

    // Group 2 row 1 is slot 14; a car cell places nothing.
    ClickCell(w.Gridseq1, 1, 5);
    QTest::keyClicks(w.editbox, "abc");
    // Car names keep the case they are typed in, unlike driver names: "abc" stays "abc".
    QCOMPARE(SequenceCarNames[14], QString("abc"));
    ClickCell(w.mangrid, 3, 1);
    QCOMPARE(w.mangrid->TextMatrix(3, 1), QString());

    // The right button clears the selection and disables the editor.
    ClickCell(w.mangrid, 1, 1);
    ClickCell(w.mangrid, 1, 1, Qt::RightButton);
    QCOMPARE(w.mangrid->TextMatrix(1, 1), QString());
    // Only the cell that was clicked is emptied. The same driver's other place in heat 2 stays.
    QCOMPARE(w.mangrid->TextMatrix(2, 2), QString("John Smith"));
    QVERIFY(!w.editbox->isEnabled());
}

void ManualseqTest::LaneNotationRoundTripAndShift()
{
    Setting s;
    LaneNames[1] = "Red";  // two lanes of one name
    MessageRecorder messages;
    messages.defaultAnswer = MsgResult::Yes;  // "Red" twice in a heat is a duplicate
    PopupRecorder popups;
    Manualseq w;
    Plan(w, "A B C D", 2, 2, 4);
    popups.Answer(0);  // "Shift Down 1"
    w.Shiftcom->click();
    QCOMPARE(Heat(w, 2), QString("D A B C"));
    QCOMPARE(Heat(w, 4), QString("B C D A"));
    w.Convert_tk->click();
    QCOMPARE(w.LaneNotation, kTrue);
    // In lane notation a cell names the place its driver has in heat 1. Heat 2 is D A B C, and in
    // heat 1 these stood at Marshall 2, lane 1, lane 2 and Marshall 1. Both lanes are called "Red"
    // here.
    QCOMPARE(Heat(w, 2), QString("Marshall 2 Red Red Marshall 1"));
    w.Convert_tk->click();  // a second press changes nothing
    QCOMPARE(Heat(w, 2), QString("Marshall 2 Red Red Marshall 1"));
    w.Convert_drv->click();
    QCOMPARE(w.LaneNotation, kFalse);
    // Both lanes read "Red": the driver of the higher lane comes back for both.
    QCOMPARE(Heat(w, 2), QString("D B B C"));
    popups.Answer(7);  // "Shift Up 4" on 4 positions: heat 2 is heat 1
    w.Shiftcom->click();
    // The heat held D B B C just before, with A lost to the shared lane name. It comes out as A B
    // C D because the shift builds the later heats from heat 1 and not from what they contain.
    QCOMPARE(Heat(w, 2), QString("A B C D"));
}

void ManualseqTest::StoreAndLoadBringBackTheGrid()
{
    Setting s;
    MessageRecorder messages;
    PopupRecorder popups;
    Manualseq w;
    w.Class1text->setEditText("Open");
    w.holdbox->setText(" 2.5 ");
    Entrants(w, Names("A B C D E F G H"));
    SetGrid(w, 4, 4, 8);
    Heat1(w, Names("A B C D E F G H"));
    popups.Answer(0);
    w.sp_com->click();
    // Kept in driver names before the conversion, to compare with what the second window loads.
    // The store happens in lane notation, so this shows that the file holds the drivers and not
    // the lane names on screen.
    const QString heat3 = Heat(w, 3);
    w.Convert_tk->click();
    const QString shown = Heat(w, 3);
    w.Store1->click();
    QVERIFY2(messages.boxes.isEmpty(), qPrintable(Texts(messages).join('|')));
    QCOMPARE(Heat(w, 3), shown);  // still in lane notation
    const QByteArray file = s.folder.read("MSeq1.txt");
    QVERIFY(file.contains("HLD 2.5"));
    QVERIFY(file.contains("NAM " + AppFolder.toUtf8() + "MSeq1.txt"));

    // Opening a second editor clears the entrants, so what it shows after the load comes from the
    // file and not from the first window's plan.
    Manualseq again;
    popups.Answer(1);  // "&Sequence Specified"
    again.load1->click();
    QVERIFY2(messages.boxes.isEmpty(), qPrintable(Texts(messages).join('|')));
    QCOMPARE(again.Trackbox->currentText(), QString("4"));
    QCOMPARE(again.heatbox->currentText(), QString("8"));
    QCOMPARE(Heat(again, 3), heat3);
    QCOMPARE(Heat(again, 1), QString("A B C D E F G H"));
    QCOMPARE(again.Class1text->currentText(), QString("Open"));
    QCOMPARE(again.holdbox->text(), QString("2.5"));
    QCOMPARE(again.Gridseq1->TextMatrix(8, 1), QString("H"));
}

void ManualseqTest::LoadsThatHoldNoSequenceChangeNothing()
{
    Setting s;
    MessageRecorder messages;
    PopupRecorder popups;
    Manualseq w;
    Plan(w, "A B C D", 2, 2, 2);
    const QString before = Heat(w, 1);
    // Both files list an entrant and a car but lack a usable lane count: this one has no TKC line
    // and the next has "x7" in it. The refusal must come before Zed or the class "Sprint" reaches
    // the model.
    s.folder.write("notes.txt", "CLAS Sprint\r\nDRV1 Zed\r\nCAR1 Zcar\r\n");
    s.folder.write("broken.txt", "TYPE 0\r\nTKC x7\r\nDRV1 Zed\r\nCAR1 Zcar\r\n");
    for (const char* name : {"notes.txt", "broken.txt", ""}) {
        messages.boxes.clear();
        // The empty name stays empty and is not joined to the folder, so the third round tests a
        // load with no file named at all.
        w.Seq1name->setEditText(*name ? s.folder.file(name) : QString());
        popups.Answer(1);
        w.load1->click();
        QCOMPARE(Texts(messages), QStringList{"Sequence Not Found"});
        QCOMPARE(Heat(w, 1), before);
        QCOMPARE(SequenceDriverNames[0], QString("A"));
        QCOMPARE(w.Gridseq1->TextMatrix(1, 1), QString("A"));
        QCOMPARE(w.Class1text->currentText(), QString("Open"));
        QCOMPARE(SequenceClass, QString());
    }
}

void ManualseqTest::AutomaticFileTakesEntrantsOnly()
{
    Setting s;
    MessageRecorder messages;
    PopupRecorder popups;
    Manualseq w;
    SetGrid(w, 2, 2, 2);
    // This file has a lane count and entrants but no MANUAL section with heats, unlike the one in
    // LargeFormatFileOnASmallScreen. The load takes the drivers, cars, class and race type and
    // then asks for Set Grid.
    s.folder.write("Seq1.txt", "REC 14/03/2026 09:30\r\nTYPE 1\r\nCLAS Sprint\r\nSCH 2\r\nTKC 4\r\n"
                               "DRV1 Ann\r\nCAR1 Red car\r\nDRV2 Bob\r\nCAR2 \r\n");
    w.Seq1name->setEditText(s.folder.file("Seq1.txt"));
    popups.Answer(1);
    w.load1->click();
    QVERIFY(messages.boxes.isEmpty());
    QCOMPARE(w.Gridseq1->TextMatrix(1, 1), QString("Ann"));
    QCOMPARE(w.Gridseq1->TextMatrix(1, 2), QString("Red car"));
    QVERIFY(w.Timeopt->isChecked());
    QCOMPARE(w.Class1text->currentText(), QString("Sprint"));
    // The grid was on show before the load. It is hidden again because its heats do not belong to
    // the entrants just read.
    QVERIFY(!w.mangrid->isVisibleTo(&w));
    QVERIFY(!w.Store1->isVisibleTo(&w));
    QCOMPARE(w.Start_label->text(), QString("Only Automatic Sequence Found - Press Set Grid"));
    QVERIFY(w.Start_label->isVisibleTo(&w));
}

void ManualseqTest::EliminationFileSetsTheMarks()
{
    Setting s;
    MessageRecorder messages;
    PopupRecorder popups;
    {
        Manualseq w;
        w.Class1text->setEditText("Open");
        QStringList names;
        for (int i = 1; i <= 4; ++i)
            names << QStringLiteral("S%1").arg(i);
        Entrants(w, names);
        SetGrid(w, 2, 2, 1);
        Heat1(w, names);
        popups.Answer(0);
        w.Elimbox->click();
        w.Store1->click();
        QVERIFY2(messages.boxes.isEmpty(), qPrintable(Texts(messages).join('|')));
    }
    // The marks left by the first window are wiped by hand, so those checked below can only have
    // come from the file.
    EliminationHeats.fill(kFalse);
    EliminationSequence = kFalse;
    Manualseq w;
    popups.Answer(1);
    w.load1->click();
    QCOMPARE(EliminationSequence, kTrue);
    // Indexes 2 and 4 are heats 3 and 5, the first heats of the second and third groups for 2
    // lanes and 4 entrants.
    QCOMPARE(EliminationHeats[2], kTrue);
    QCOMPARE(EliminationHeats[4], kTrue);
    QCOMPARE(EliminationHeats[1], kFalse);
    QVERIFY(w.Finalcheck->isChecked());
    // Any other load clears them.
    s.folder.write("plain.txt", "TKC 2\r\nDRV1 Ann\r\nCAR1 \r\n");
    w.Seq1name->setEditText(s.folder.file("plain.txt"));
    popups.Answer(1);
    w.load1->click();
    QCOMPARE(EliminationHeats[2], kFalse);
}

void ManualseqTest::AcceptHandsTheSequenceToTheRace()
{
    Setting s({800, 600}, kFalse, 4);
    MessageRecorder messages;
    PopupRecorder popups;
    Manualseq w;
    w.Class1text->setEditText("open wheel");
    Entrants(w, Names("Ann Bob Cat Dan Eve Fay"));
    SequenceCarNames[1] = "Blue";
    SetGrid(w, 4, 2, 6);
    Heat1(w, Names("Ann Bob No_Driver Dan Eve Fay"));
    SequenceDriverNames[55] = "No_Driver";
    popups.Answer(0);
    w.sp_com->click();
    // Written in small letters on purpose: the entrant is "Ann", so the look-up must ignore case.
    // Cat gets no handicap but is in no heat, and accepting must not stop for an entrant who does
    // not race.
    HandicapNames[0] = "ann";
    HandicapValues[0] = 3;
    for (int i = 1; i < 5; ++i) {
        HandicapNames[i] = Names("Bob Dan Eve Fay")[i - 1];
        HandicapValues[i] = i;
    }
    LaneHandicaps[0] = 10;
    LaneHandicaps[2] = 20;
    w.Checkcap->click();
    w.trkcheck->click();
    w.acceptbox->click();
    QVERIFY2(messages.boxes.isEmpty(), qPrintable(Texts(messages).join('|')));
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(SequencePending, kTrue);
    QCOMPARE(HeatNumber, int16_t(1));
    QCOMPARE(LanesInUse, int16_t(4));
    QCOMPARE(RowDrivers[1], QString("Bob"));
    QCOMPARE(RowCars[1], QString("Blue"));
    QCOMPARE(LaneDriverHandicaps[0], 3);
    QCOMPARE(LaneDriverHandicaps[2], 0);  // "No_Driver" races without a handicap
    // The total adds the driver's and the lane's handicaps: 3 + 10 = 13 on lane 1. On lane 3 the
    // filler brings 0, so only the lane's 20 remains.
    QCOMPARE(LaneTotalHandicaps[0], 13);
    QCOMPARE(LaneTotalHandicaps[2], 20);
    QCOMPARE(CurrentClassName, QString("Open Wheel"));
    QCOMPARE(DriverHandicapRace, kTrue);
    QCOMPARE(LaneHandicapsEnabled, kTrue);
    // "manback.txt" reads back to the same heat table.
    const HeatGrid accepted = HeatTable;
    ClearHeatTable();
    QCOMPARE(ReadSequenceFile(LastManualSequencePath), SequenceReadResult::Read);
    for (int h = 0; h < 6; ++h)
        for (int p = 0; p < 6; ++p)
            QCOMPARE(HeatTable[p][h], accepted[p][h]);
}

void ManualseqTest::AcceptThatCannotWriteKeepsTheWindowOpen()
{
    Setting s({800, 600}, kFalse, 4);
    MessageRecorder messages;
    Manualseq w;
    Plan(w, "Ann Bob", 2, 0, 1);
    {
        // Lets the file be opened but stops the write after 64 bytes. The limit ends with the
        // block, before the checks. A failed accept must leave neither a part-written
        // "manback.txt" nor a pending sequence.
        FileSizeLimit limit(64);
        w.acceptbox->click();
    }
    QCOMPARE(Texts(messages), QStringList{"Unable to Create File"});
    QCOMPARE(SequencePending, kFalse);
    QVERIFY(w.result() != int(QDialog::Accepted));
    QVERIFY(!s.folder.exists("manback.txt"));
}

void ManualseqTest::MergeTextFile()
{
    Setting s;
    MessageRecorder messages;
    PopupRecorder popups;
    Manualseq w;
    // Commas and line ends both separate names, and "fred" is dropped as a repeat of "Fred"
    // because this merge ignores case.
    s.folder.write("names.csv", "Fred,fred\r\nJoe\r\n");
    w.Seq1name->setEditText(s.folder.file("names.csv"));
    popups.Answer(0);
    w.importbox->click();
    QVERIFY(messages.boxes.isEmpty());
    QCOMPARE(SequenceDriverNames[0], QString("Fred"));
    QCOMPARE(SequenceDriverNames[1], QString("Joe"));
    QCOMPARE(SequenceDriverNames[2], QString());
    QCOMPARE(w.Gridseq1->TextMatrix(2, 1), QString("Joe"));

    // A full table overflows; the sort puts the filler back in the last slot.
    for (int i = 0; i < 55; ++i)
        SequenceDriverNames[i] = QStringLiteral("D%1").arg(i, 2, 10, QChar('0'));
    s.folder.write("more.csv", "Zed\r\n");
    w.Seq1name->setEditText(s.folder.file("more.csv"));
    popups.Answer(0);
    w.importbox->click();
    QCOMPARE(Texts(messages), QStringList{"Overflow Detected"});
    QCOMPARE(SequenceDriverNames[55], QString("No_Driver"));
    QCOMPARE(SequenceDriverNames[54], QString("D54"));
}

void ManualseqTest::MergeSequenceFile()
{
    Setting s;
    MessageRecorder messages;
    PopupRecorder popups;
    Manualseq w;
    // 43 of the 55 slots open to drivers are used, which leaves 12. Slot 55 is kept for the
    // filler.
    for (int i = 0; i < 43; ++i)
        SequenceDriverNames[i] = QStringLiteral("E%1").arg(i, 2, 10, QChar('0'));
    // 14 entrants (one of them known, one in the other case), an elimination's filler
    // and placeholders; names past record 9 and 99 are read after their digits.
    QByteArray file = "TKC 2\r\n";
    QStringList merged;
    for (int i = 1; i <= 14; ++i) {
        // Record 3 repeats a known entrant and adds nothing. Record 4 differs from it only in case
        // and counts as new here, unlike in the text file merge.
        const QString n = i == 3 ? QStringLiteral("E00") : i == 4 ? QStringLiteral("e00")
                                                           : QStringLiteral("M%1").arg(i, 2, 10, QChar('0'));
        file += QStringLiteral("DRV%1 %2\r\nCAR%1 C%1\r\n").arg(i).arg(n).toUtf8();
    }
    file += "DRV15 No_Driver\r\nCAR15 No_Car\r\nDRV16 Moveup1\r\nCAR16 \r\n";
    file += "DRV111 Longname\r\nCAR111 Lc\r\n";
    s.folder.write("other.txt", file);
    w.Seq1name->setEditText(s.folder.file("other.txt"));
    popups.Answer(1);
    w.importbox->click();
    // 14 new names (13 without E00, plus Longname) for 12 free slots.
    QCOMPARE(Texts(messages), QStringList{"2 additional Drivers Discarded"});
    QCOMPARE(messages.boxes[0].title, QString("Warning - To Many Names"));
    QStringList all;
    for (int i = 0; i < 55; ++i)
        all << SequenceDriverNames[i];
    QVERIFY(all.contains("M14") || all.contains("e00"));
    QVERIFY(all.contains("M10"));
    QVERIFY(!all.contains("Moveup1") && !all.contains("No_Driver"));
    QCOMPARE(all.count("E00"), 1);
    QCOMPARE(SequenceDriverNames[55], QString("No_Driver"));
    // The merged table is sorted, so M10 is looked up rather than expected in a fixed slot. Its
    // car must have moved with it, and "C10" also shows that record numbers of two digits are read
    // whole.
    const int m10 = int(all.indexOf("M10"));
    QCOMPARE(SequenceCarNames[m10], QString("C10"));
}

void ManualseqTest::LaneViewPrintsEveryHeatAndPosition()
{
    Setting s;
    MessageRecorder messages;
    PopupRecorder popups;
    PrintRecorder printer;
    Manualseq w;
    Plan(w, "A B C D E F G H", 4, 4, 8);
    popups.Answer(0);
    w.sp_com->click();
    bool shown = false;
    OnModal<disp2_seq>([&](disp2_seq* v) {
        shown = true;
        QCOMPARE(v->windowTitle(), QString("Display Lane Sequence"));
        // Row 3 is lane 3 and column 4 is heat 4. This plan's heat 4 is F H E G D C B A, so E
        // races there.
        QCOMPARE(v->dispbox->TextMatrix(3, 4), QString("E"));
        QCOMPARE(v->dispbox->TextMatrix(5, 0), QString(" Marshall 1"));
        QTest::keyClick(v, Qt::Key_Escape);  // Esc switches to teams, never closes
        QVERIFY(v->isVisible());
        QCOMPARE(v->teamcom->text(), QString("&Show Drivers"));
        // The second Escape switches back from teams to drivers, so the printout holds the driver
        // names that are searched for below.
        QTest::keyClick(v, Qt::Key_Escape);
        v->printcom->click();
        v->exitcom->click();
    });
    w.dispbox2->click();
    QVERIFY(shown);
    QVERIFY(messages.boxes.isEmpty());
    QCOMPARE(int(printer.jobs.size()), 1);
    const RecordedPrintJob& job = printer.Last();
    QVERIFY(job.ended);
    QVERIFY(job.FindText("Lapvane Track Sequence Display"));
    for (int h = 1; h <= 8; ++h)
        QVERIFY(job.FindText(QStringLiteral("Heat %1").arg(h)));
    QVERIFY(job.FindText(" Marshall 4"));
    // H has one place in each of the 8 heats, on a lane or as a marshal, so exactly 8 prints mean
    // that no heat was dropped or printed twice.
    QCOMPARE(job.Texts().count("H"), 8);  // every heat, every position
}

void ManualseqTest::ResizeKeepsThePlan()
{
    Setting s;
    MessageRecorder messages;
    Manualseq w;
    Plan(w, "A B C D E F G", 4, 3, 2);
    for (int r = 1; r <= 7; ++r)
        w.mangrid->SetTextMatrix(r, 2, w.mangrid->TextMatrix(r, 1));
    // Four lanes and three marshals put the marshals in rows 5 to 7, so row 6 is the second
    // marshal. The Yes set below answers the question about this hole and lets the resize go on.
    w.mangrid->SetTextMatrix(6, 2, QString());  // a hole in heat 2's marshals
    messages.defaultAnswer = MsgResult::Yes;
    w.Trackbox->setEditText("6");
    w.Resizecom->click();
    QCOMPARE(Texts(messages), QStringList{"Holes in Marshalls's Definitions at Heat 2 Row 6"});
    // The marshals move down with the lanes: going from 4 to 6 lanes puts E, F and G in rows 7 to
    // 9 and leaves the new lanes 5 and 6 empty. The hole in heat 2 moves along from row 6 to row
    // 8.
    QCOMPARE(Heat(w, 1), QString("A B C D . . E F G"));
    QCOMPARE(Heat(w, 2), QString("A B C D . . E . G"));
    QCOMPARE(w.Boxcolors[5]->text(), QString("Orange"));
    QVERIFY(!w.Boxcolors[5]->isHidden());
    // Resize to 0 heats changes nothing.
    messages.boxes.clear();
    // Every question would be answered Yes, so it is the zero itself that stops the resize and not
    // a refusal by the user. The grid keeps its two heats and heading column.
    messages.defaultAnswer = MsgResult::Yes;
    w.heatbox->setEditText("0");
    w.Resizecom->click();
    QCOMPARE(w.mangrid->Cols(), 3);
    QCOMPARE(ManualHeatCount, int16_t(2));
}

void ManualseqTest::NewAppliesTheLimitsAndEmptiesBothGrids()
{
    Setting s;
    MessageRecorder messages;
    Manualseq w;
    Entrants(w, Names("A B"));
    SetGrid(w, 2, 0, 1);
    Heat1(w, Names("A B"));
    w.Trackbox->setEditText("9");
    // The limits are checked before anything is emptied. With 9 lanes the plan and the entrants
    // must survive, and only the accepted 5 below clears both.
    w.Newcom->click();
    QCOMPARE(Texts(messages), QStringList{"Maximum Tracks > 8"});
    QCOMPARE(Heat(w, 1), QString("A B"));
    QCOMPARE(SequenceDriverNames[0], QString("A"));
    w.Trackbox->setEditText("5");
    w.Newcom->click();
    QCOMPARE(ManualTrackCount, int16_t(5));
    QCOMPARE(w.mangrid->Rows(), 6);
    QCOMPARE(Heat(w, 1), QString(". . . . ."));
    QCOMPARE(SequenceDriverNames[0], QString());
    QCOMPARE(w.Gridseq1->TextMatrix(1, 1), QString());
}

void ManualseqTest::HandicapTransfers()
{
    Setting s;
    MessageRecorder messages;
    PopupRecorder popups;
    Manualseq w;
    w.Class1text->setEditText("open wheel");
    Entrants(w, Names("Ann Bob Cat"));
    SequenceDriverNames[55] = "No_Driver";
    SequenceDriverNames[110] = "Moveup1";
    SetGrid(w, 2, 2, 1);
    Heat1(w, Names("Ann Moveup1 Bob No_Driver"));
    // Planted past the new list's end. The transfer has to empty the old list first, or this name
    // would stay behind the two that are moved.
    HandicapNames[5] = "stale";
    QStringList opened;
    // Records the names of the windows that would open. The hook refers to the local list, so it
    // has to be taken out again before this function ends.
    SetSequenceOpenerHook([&](const QString& window) { opened << window; });
    popups.Answer(1);  // "Transfer Only Used Drivers"
    w.capbox->click();
    QVERIFY2(messages.boxes.isEmpty(), qPrintable(Texts(messages).join('|')));
    QCOMPARE(popups.requests[0].menuName, QString("hcapmenu"));
    // Of the four names in heat 1, the placeholder and the filler are passed over. Cat is an
    // entrant without a heat and is added only by the transfer of all drivers further down.
    QCOMPARE(HandicapListCount, int16_t(2));
    QCOMPARE(HandicapNames[0], QString("Ann"));
    QCOMPARE(HandicapNames[1], QString("Bob"));
    QCOMPARE(HandicapNames[5], QString());
    QCOMPARE(CurrentClassName, QString("Open Wheel"));
    popups.Answer(0);  // "Transfer all Drivers"
    w.capbox->click();
    QCOMPARE(HandicapListCount, int16_t(3));
    QCOMPARE(HandicapNames[2], QString("Cat"));
    // The lane handicap set-up runs no check and passes the lanes in use.
    LanesInUse = 0;
    w.trkbox->click();
    QCOMPARE(LanesInUse, int16_t(2));
    SetSequenceOpenerHook({});
    QCOMPARE(opened, QStringList({"Handcap", "Handcap", "Track_Handicap"}));
}

void ManualseqTest::AcceptStopsForADriverWithoutHandicap()
{
    Setting s({800, 600}, kFalse, 2);
    MessageRecorder messages;
    Manualseq w;
    Plan(w, "Ann Bob", 2, 0, 1);
    // Only one of the two drivers gets a handicap, and the check is then switched on. Bob stops
    // the accept before "manback.txt" is written, so the race keeps what it had.
    HandicapNames[0] = "Ann";
    w.Checkcap->click();
    w.acceptbox->click();
    QCOMPARE(Texts(messages), QStringList{"Bob not found in Handicap List"});
    QCOMPARE(SequencePending, kFalse);
    QVERIFY(w.result() != int(QDialog::Accepted));
    QVERIFY(!s.folder.exists("manback.txt"));
}

void ManualseqTest::LoadFromTheRaceWindowCapsTheLanes()
{
    Setting s({800, 600}, kFalse, 4);
    MessageRecorder messages;
    PopupRecorder popups;
    // An 8-lane plan with 2 marshals and heat 2 in lane notation on loading.
    ResetSequenceModel();
    for (int i = 0; i < 10; ++i) {
        SequenceDriverNames[i] = QStringLiteral("D%1").arg(i);
        // HeatTable is indexed by position and then heat, both from 0, and holds slots of the
        // entry table. Heat 1 is D0 to D9 and heat 2 is the same list reversed.
        HeatTable[i][0] = static_cast<int16_t>(i);
        HeatTable[i][1] = static_cast<int16_t>(9 - i);
    }
    ManualTrackCount = 8;
    ManualMarshalCount = 2;
    ManualHeatCount = 2;
    PositionsPerHeat = 10;
    SequenceClass = "Open";
    // The file has to be written before the editor is built, because opening the editor clears the
    // entrants.
    QVERIFY(WriteSequenceWithHeats(LastManualSequencePath));
    Manualseq w;
    popups.Answer(0);  // "&Last Sequence Used"
    w.load1->click();
    QCOMPARE(Texts(messages), QStringList{"Additional Lane Numbers Discarded"});
    QCOMPARE(messages.boxes[0].title, QString("Lanes Stored Greater Than Available"));
    QCOMPARE(w.Trackbox->currentText(), QString("4"));
    QCOMPARE(w.GridPositions, int16_t(6));
    QCOMPARE(w.mangrid->TextMatrix(5, 0), QString("Marshall"));
    // Lanes fall from 8 to 4 but the two marshals stay, so 6 of the 10 positions are kept from the
    // top. Row 5 still holds D4, who was on lane 5 and now stands as the first marshal. The rows
    // past 6 are lost.
    QCOMPARE(w.mangrid->TextMatrix(5, 1), QString("D4"));
    QCOMPARE(w.LaneNotation, kFalse);
}

void ManualseqTest::LargeFormatFileOnASmallScreen()
{
    Setting s;
    MessageRecorder messages;
    PopupRecorder popups;
    // SIZE 1 is what sets off the warning on this screen. The two numbers after HT 1 are entry
    // slots counted from 0, so 0 and 1 put Ann on lane 1 and Bob on lane 2.
    s.folder.write("big.txt", "TYPE 0\r\nCLAS Open\r\nSCH 7\r\nTKC 2\r\nSIZE 1\r\nDRV1 Ann\r\nCAR1 \r\n"
                              "DRV2 Bob\r\nCAR2 \r\nMANUAL \r\nTQ 2\r\nMQ 0\r\nHQ 1\r\nHT 1\r\n0\r\n1\r\nEND\r\n");
    Manualseq w;
    w.Seq1name->setEditText(s.folder.file("big.txt"));
    popups.Answer(1);
    w.load1->click();
    QCOMPARE(Texts(messages), QStringList{"Additional Drivers Discarded and Load Aborted"});
    QCOMPARE(messages.boxes[0].title, QString("Sequence Created on Large Format Display"));
    // A large layout has 100 entries, so its filler belongs in slot 99, not in slot 55 as on this
    // screen.
    QCOMPARE(SequenceDriverNames[99], QString("No_Driver"));
    QCOMPARE(Heat(w, 1), QString("Ann Bob"));  // the load goes on
}

void ManualseqTest::StoreThatCannotWriteSaysSo()
{
    Setting s;
    MessageRecorder messages;
    Manualseq w;
    Plan(w, "Ann Bob", 2, 0, 1);
    // The folder "missing" does not exist, so the file cannot be created there.
    w.Seq1name->setEditText(s.folder.file("missing/MSeq1.txt"));
    w.Store1->click();
    QCOMPARE(Texts(messages), QStringList{"Unable to Create File"});
    QCOMPARE(messages.boxes[0].title, QString("Error Detected"));
}

void ManualseqTest::NoCaptionIsCutShort()
{
    for (QSize screen : {QSize(800, 600), QSize(1024, 768), QSize(1280, 1024)}) {
        // Built inside the loop, so each screen size starts from a fresh model and the size is
        // released before the next round.
        Setting s(screen);
        MessageRecorder messages;
        PopupRecorder popups;
        Manualseq w;
        Entrants(w, Names("A B C D"));
        SetGrid(w, 4, 0, 4);
        w.show();
        QStringList clipped = ClippedCaptions(&w, {.boldButtons = true});
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("\n")));
        w.Class1text->setEditText("Open");
        Heat1(w, Names("A B C D"));
        // Heats 2 to 4 are empty, so the views ask before they open. Answering Yes lets them open
        // for their captions to be measured.
        messages.defaultAnswer = MsgResult::Yes;  // the empty later heats
        bool checked = false;
        OnModal<disp2_seq>([&](disp2_seq* v) {
            checked = true;
            v->teamcom->click();  // the longer captions
            clipped = ClippedCaptions(v, {.boldButtons = true});
            v->exitcom->click();
        });
        w.dispbox2->click();
        QVERIFY(checked);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("\n")));
        OnModal<disp3_seq>([&](disp3_seq* v) {
            clipped = ClippedCaptions(v, {.boldButtons = true});
            v->exitcom->click();
        });
        w.Dispbox->click();
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("\n")));
    }
}

void ManualseqTest::BrowseNamesAFileAndCancelBeeps()
{
    Setting s;
    MessageRecorder messages;
    PopupRecorder popups;
    FileDialogRecorder dialogs;
    Manualseq w;
    const QString chosen = s.folder.file("Other Folder/My Plan.TXT");
    dialogs.Answer(chosen);
    w.browse1->click();
    QCOMPARE(dialogs.requests.size(), 1);
    const FileDialogRequest& r = dialogs.requests[0];
    QCOMPARE(r.title, QString("Select Sequence File"));
    QCOMPARE(r.filter, QString("TXT (*.txt)|*.txt|CSV (*.csv)|*.csv|All (*.*)|*.*"));
    QCOMPARE(r.defaultSuffix, QString("txt"));
    QVERIFY(r.mustExist && !r.save);
    // The dialog starts from the file already named in the box, here the default name the window
    // opened with.
    QCOMPARE(r.fileName, AppFolder + "MSeq1.txt");
    QCOMPARE(w.Seq1name->currentText(), chosen);  // the path keeps its case
    w.browse1->click();  // cancelled
    // The count covers both presses, so it also shows that choosing a file makes no sound.
    QCOMPARE(s.sound.beeps, 1);
    QCOMPARE(w.Seq1name->currentText(), chosen);
    // "&Final Sequence" without "mseqfinal.txt".
    popups.Answer(2);
    w.load1->click();
    QCOMPARE(Texts(messages), QStringList{"Final Sequence Not Found"});
    // The path of the final sequence is set as the current one even though the file is not there.
    QCOMPARE(CurrentSequencePath, ManualFinalPath);
}

void ManualseqTest::DisplayInLaneNotationShowsDriversAndReturns()
{
    Setting s;
    MessageRecorder messages;
    PopupRecorder popups;
    Manualseq w;
    Plan(w, "A B C D", 2, 2, 3);
    popups.Answer(0);  // "Shift Down 1"
    w.Shiftcom->click();
    w.Convert_tk->click();
    const QString laneNotation = Heat(w, 2);
    QCOMPARE(laneNotation, QString("Marshall 2 Red White Marshall 1"));
    QString shown;
    OnModal<disp3_seq>([&](disp3_seq* v) {
        // The plan in heat 2 is D A B C, so A races on lane 2, named "White". Reading the grid's
        // lane notation as driver names would not find A there.
        shown = v->dispbox->TextMatrix(1, 2);  // A's place in heat 2
        v->exitcom->click();
    });
    w.Dispbox->click();
    QCOMPARE(shown, QString("White"));
    // The view needs driver names, so the grid is changed over for it and must be back in lane
    // notation afterwards. The model is left in driver names: HeatTable[1][1] is position 2 of
    // heat 2, which is A.
    QCOMPARE(Heat(w, 2), laneNotation);
    QCOMPARE(w.LaneNotation, kTrue);
    QCOMPARE(SequenceDriverNames[HeatTable[1][1]], QString("A"));  // stored in driver names
    QVERIFY(messages.boxes.isEmpty());
}

void ManualseqTest::RaceWindowManOpensTheEditorForTheRace()
{
    RaceWindowFixture race;
    // Comes after the fixture, so these values are the last ones set before the window is built.
    // SequencePending starts as kTrue so that the check inside the editor proves that the race
    // window's button turned it off.
    Setting s({1024, 768}, kTrue, 4);
    MessageRecorder messages;
    Race window;
    bool shown = false;
    OnModal<Manualseq>([&](Manualseq* e) {
        shown = true;
        QCOMPARE(SequencePending, kFalse);
        QVERIFY(e->acceptbox->isVisible() && e->Cancelcom->isVisible());
        QVERIFY(!e->Exitcom->isVisible());
        QCOMPARE(e->Trackbox->count(), 5);
        // The editor is modal and opened by the click below, so it has to be closed here for that
        // click to return.
        e->Cancelcom->click();
    });
    window.Mseq->click();
    QVERIFY(shown);
    QCOMPARE(SequencePending, kFalse);
}

// The class is declared in a source file and uses Q_OBJECT, so the code moc generates for it is
// included below, after the full class definition.
KESTRUN_UI_TEST(ManualseqTest)
#include "manualseq_test.moc"
