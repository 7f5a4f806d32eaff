// The automatic sequence editor: origins, layouts, entrant grid editing, slot lists,
// files, merges, the mix menu and accept, driven through its controls offscreen.
#include "core/menu_state.h"
#include "core/race_shared.h"
#include "core/setup_shared.h"
#include "core/shared.h"
#include "platform/grid.h"
#include "platform/one_row_list.h"
#include "platform/screen.h"
#include "platform/wave_player.h"
#include "platform/window_support.h"
#include "sequences/seqenhanced.h"
#include "sequences/sequence_file.h"
#include "sequences/sequence_model.h"
#include "sequences/sequence_openers.h"
#include "support/caption_fit.h"
#include "support/file_dialog_recorder.h"
#include "support/fixed_wall_clock.h"
#include "support/message_recorder.h"
#include "support/popup_recorder.h"
#include "support/sequence_fixture.h"
#include "support/temp_program_folder.h"
#include "support/wide_names.h"
#include "support/window_registry.h"
#include "ui/ui_test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QToolTip>
#include <QtTest>
#include <memory>

// Drives the sequence editor window by clicks and keystrokes, then checks both what its controls
// show and the shared globals behind them, such as SequenceDriverNames, HeatTable and
// SequenceLanes. Those globals outlive a window, so init puts the main ones back to a known state
// before a test and cleanup removes the hooks that point into this object. A typical test sets
// screen and model values, calls Open, fills the grid through TypeInCell, presses Updatebox to
// place the names in lane and marshal slots, and then stores, loads, mixes or accepts. Menus,
// message boxes and file dialogs are replaced by recorders, whose answers must be queued before
// the click that needs them.
class SeqenhancedTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempProgramFolder> folder;
    // Collects message boxes in boxes, oldest first; the list grows through a test, so tests look
    // at the last one, count them or clear the list between steps.
    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<PopupRecorder> popups;
    std::unique_ptr<FileDialogRecorder> dialogs;
    std::unique_ptr<FixedWallClock> clock;
    // Window names passed to the opener hook, in the order they were asked for; the hook only
    // notes the name.
    QStringList opened;
    // Counts beeps since init. Tests that beep more than once compare with a value saved just
    // before the click.
    int beeps = 0;

    // Sets the two globals before constructing the window, because the constructor and show work
    // from them: SequencePending tells the main menu origin (kTrue) from the race window (kFalse),
    // and LanesFound limits the lanes offered. The caller owns the window, which closes when the
    // pointer goes out of scope.
    std::unique_ptr<Seqenhanced> Open(bool fromMainMenu, int lanesFound = 8)
    {
        SequencePending = fromMainMenu ? kTrue : kFalse;
        LanesFound = static_cast<int16_t>(lanesFound);
        auto w = std::make_unique<Seqenhanced>();
        w->show();
        return w;
    }

    // Clicks a cell of the entrant grid and types text into the cell editor.
    static void TypeInCell(Seqenhanced& w, int row, int col, const QString& text)
    {
        // The rectangle is in viewport coordinates and is empty for a cell out of view, which the
        // check below catches. A failed QVERIFY here returns from this helper only; the calling
        // test carries on with its next line.
        const QRect r = w.Gridseq1->CellRect(row, col);
        QVERIFY(!r.isEmpty());
        QTest::mouseClick(w.Gridseq1->viewport(), Qt::LeftButton, {}, r.center());
        QVERIFY(w.editbox->isVisible());
        // Typed text replaces what the cell held. An empty string would send no keys and leave the
        // old name, so that case clears the editor instead.
        if (text.isEmpty())
            w.editbox->clear();
        else
            QTest::keyClicks(w.editbox, text);
    }

    // A cell's rectangle inside its grid lines, in the window's coordinates.
    static QRect CellInWindow(Seqenhanced& w, int row, int col)
    {
        // Takes one pixel off the right and bottom, where the grid lines run, so that containment
        // checks against the cell do not count the lines as part of it.
        const QRect r = w.Gridseq1->CellRect(row, col).adjusted(0, 0, -1, -1);
        return QRect(w.Gridseq1->viewport()->mapTo(&w, r.topLeft()), r.size());
    }

    // A click at a point of the window, taken by whichever control lies on top there,
    // as a real click would be.
    static void ClickAt(Seqenhanced& w, const QPoint& at)
    {
        // childAt finds the deepest visible child at the point, which may be the open cell editor
        // or a number grid lying over the main grid. That is what lets these tests notice one
        // control covering another; a click sent straight to the grid's viewport would miss it.
        QWidget* target = w.childAt(at);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&w, at));
    }

    // Keeps the faked screen size and the width flags in step, since the layout depends on both.
    // ScreenAtLeast1440 is not touched here; the test that needs it sets it and puts it back.
    static void SetScreen(const QSize& screen)
    {
        SetScreenSizeForTest(screen);
        ScreenAtLeast1024 = screen.width() >= 1024 ? kTrue : kFalse;
        ScreenAtLeast1152 = screen.width() >= 1152 ? kTrue : kFalse;
        ScreenAtLeast1280 = screen.width() >= 1280 ? kTrue : kFalse;
    }

    // Fills the driver column of the first group from row 1, row 0 being the heading, so names[0]
    // becomes entry 0. An empty string leaves a gap in the list.
    static void TypeNames(Seqenhanced& w, const QStringList& names)
    {
        for (int i = 0; i < names.size(); ++i)
            TypeInCell(w, i + 1, 1, names[i]);
    }

    // Reads the eight lane lists, hidden ones included, so expected lists need eight items even
    // when fewer lanes are shown.
    static QStringList LaneTexts(const Seqenhanced& w)
    {
        QStringList l;
        for (OneRowList* list : w.Namedrv)
            l << list->Text();
        return l;
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so rows do not
    // see each other's names, messages or beeps.
    void init()
    {
        folder = std::make_unique<TempProgramFolder>();
        messages = std::make_unique<MessageRecorder>();
        popups = std::make_unique<PopupRecorder>();
        dialogs = std::make_unique<FileDialogRecorder>();
        clock = std::make_unique<FixedWallClock>(2026, 5, 6, 9, 15);
        // The entrants and handicaps are globals, and names left from an earlier test would turn
        // up in the next window's lists and files.
        ResetSequenceModel();
        ResetHandicapList();
        // Known lane names, needed by the tests that look for L3 on a label or L2 in a message.
        for (int i = 0; i < 8; ++i)
            LaneNames[i] = QStringLiteral("L%1").arg(i + 1);
        ScreenAtLeast1024 = kFalse;
        ScreenAtLeast1152 = kFalse;
        ScreenAtLeast1280 = kFalse;
        // The small layout is the default, matching the three cleared width flags above. Tests for
        // larger screens must change these before they call Open.
        SetScreenSizeForTest(QSize(800, 600));
        opened.clear();
        // This hook and the beep responder below capture this object, so cleanup has to take them
        // away again.
        SetSequenceOpenerHook([this](const QString& name) { opened << name; });
        beeps = 0;
        SetBeepResponder([this] { ++beeps; });
    }

    // Runs after a failed test too. The hooks go first, so that nothing can call back into this
    // object, and then the recorders are destroyed in the reverse of the order init created them.
    void cleanup()
    {
        SetSequenceOpenerHook({});
        SetBeepResponder({});
        SetScreenSizeForTest(QSize());
        clock.reset();
        dialogs.reset();
        popups.reset();
        messages.reset();
        folder.reset();
    }

    void mainMenuOriginOffersEightLanesAndExitOnly()
    {
        auto w = Open(true);
        QCOMPARE(w->windowTitle(), QString("Automatic Sequence Editor"));
        QVERIFY(!w->exitcom->isHidden());
        QVERIFY(w->cancelbox->isHidden());
        QVERIFY(w->acceptbox->isHidden());
        QCOMPARE(LanesAvailable, int16_t(8));
        for (int i = 0; i < 8; ++i)
            QVERIFY(!w->Namedrv[i]->isHidden());
        // The label carries two spaces after the lane name, and the comparison includes them.
        QCOMPARE(w->Namelabel[2]->text(), QString("L3  "));
        QCOMPARE(w->holdbox->toolTip(), QString("Overide normal holdoff time with this value"));
        QCOMPARE(w->Sortcom->toolTip(), QString("Alphabetical  Name Sort"));
        QVERIFY(w->racebox1->isChecked());
        QCOMPARE(w->SchemeInView(), 1);
        // The file box starts with twenty names in the program folder, Seq1.txt to Seq20.txt, with
        // the first one chosen.
        QCOMPARE(w->Seq1name->currentText(), folder->file("Seq1.txt"));
        QCOMPARE(w->Seq1name->count(), 20);
        QCOMPARE(w->Seq1name->itemText(19), folder->file("Seq20.txt"));
    }

    // The second row holds the lower limit: with one lane found LanesAvailable stays 1, yet two
    // lane slots remain on show.
    void raceWindowOriginHidesLanesNotFound_data()
    {
        QTest::addColumn<int>("found");
        QTest::addColumn<int>("shown");
        QTest::newRow("four lanes") << 4 << 4;
        QTest::newRow("one lane") << 1 << 2;
    }

    void raceWindowOriginHidesLanesNotFound()
    {
        QFETCH(int, found);
        QFETCH(int, shown);
        auto w = Open(false, found);
        QVERIFY(w->exitcom->isHidden());
        QVERIFY(!w->cancelbox->isHidden());
        QVERIFY(!w->acceptbox->isHidden());
        QCOMPARE(int(LanesAvailable), found);
        // Slots are hidden from the end, so with four lanes found indexes 0 to 3 show and 4 to 7
        // do not, each label going with its list.
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(w->Namedrv[i]->isHidden(), i >= shown);
            QCOMPARE(w->Namelabel[i]->isHidden(), i >= shown);
        }
    }

    // Capacity is the index of the last entry, not a count: two groups of 28 rows give entries 0
    // to 55, and three groups of 33 give 0 to 98. The 1024x766 row shows that width alone does not
    // bring the large layout, since two pixels of missing height keep the small one.
    void layoutsOverScreenSizes_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("group2Entry");
        QTest::addColumn<QString>("lastNumber2");
        QTest::newRow("800x600") << QSize(800, 600) << 55 << 28 << 28 << "56";
        QTest::newRow("1024x766") << QSize(1024, 766) << 55 << 28 << 28 << "56";
        QTest::newRow("1024x768") << QSize(1024, 768) << 98 << 33 << 33 << "66";
        QTest::newRow("1152x864") << QSize(1152, 864) << 98 << 33 << 33 << "66";
        QTest::newRow("1280x1024") << QSize(1280, 1024) << 98 << 33 << 33 << "66";
    }

    void layoutsOverScreenSizes()
    {
        QFETCH(QSize, screen);
        QFETCH(int, capacity);
        QFETCH(int, rows);
        QFETCH(int, group2Entry);
        QFETCH(QString, lastNumber2);
        SetScreenSizeForTest(screen);
        ScreenAtLeast1024 = screen.width() >= 1024 ? kTrue : kFalse;
        ScreenAtLeast1152 = screen.width() >= 1152 ? kTrue : kFalse;
        ScreenAtLeast1280 = screen.width() >= 1280 ? kTrue : kFalse;
        auto w = Open(true);
        QCOMPARE(int(w->EntrantCapacity), capacity);
        QCOMPARE(int(w->GroupRows), rows);
        QCOMPARE(w->dummy1->TextMatrix(0, 0), QString("1"));
        QCOMPARE(w->dummy1->TextMatrix(rows - 1, 0), QString::number(rows));
        QCOMPARE(w->dummy2->TextMatrix(0, 0), QString::number(rows + 1));
        QCOMPARE(w->dummy2->TextMatrix(rows - 1, 0), lastNumber2);
        // The third group exists only in the large layout. Its numbers start at 2 * 33 + 1 = 67
        // and end at 3 * 33 = 99.
        if (capacity == 98) {
            QCOMPARE(w->dummy3->TextMatrix(0, 0), QString("67"));
            QCOMPARE(w->dummy3->TextMatrix(32, 0), QString("99"));
            // Each group takes three columns, number, driver and car, so three groups make nine
            // columns and two make six.
            QCOMPARE(w->Gridseq1->Cols(), 9);
            QCOMPARE(w->pos(), QPoint(0, 0));
        } else {
            QCOMPARE(w->Gridseq1->Cols(), 6);
        }
        // Column 4 is 3 * 1 + 1, the driver column of the second group. Its first row follows the
        // last row of the first group, so it is entry 28 in the small layout and entry 33 in the
        // large one.
        w->Gridseq1->SetLeftCol(1);
        TypeInCell(*w, 1, 4, "zed");
        QCOMPARE(SequenceDriverNames[group2Entry], QString("zed"));
        if (capacity == 98) {
            // The grid never scrolls, so every group fits in view.
            TypeInCell(*w, 1, 7, "Omega");
            // Column 7 is the driver column of the third group, and its row 1 is entry 2 * 33 =
            // 66.
            QCOMPARE(SequenceDriverNames[66], QString("Omega"));
            TypeInCell(*w, 33, 8, "Last");
            // Row 33 of the third group is entry 66 + 32 = 98, the last one, and column 8 puts the
            // text among the cars.
            QCOMPARE(SequenceCarNames[98], QString("Last"));
        }
    }

    // Steps are in layout units, fifteen to the pixel. The checks multiply before dividing because
    // a single step need not be whole: 7 * 500 / 15 gives 233 pixels, while seven steps of 33
    // would give 231.
    void largeSubLayoutsRestackTheSlots_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("laneStep");
        QTest::addColumn<int>("marshalStep");
        QTest::newRow("1152") << QSize(1152, 900) << 500 << 470;
        QTest::newRow("1280") << QSize(1280, 1024) << 750 << 550;
        QTest::newRow("1440") << QSize(1440, 1080) << 750 << 550;
    }

    void largeSubLayoutsRestackTheSlots()
    {
        QFETCH(QSize, screen);
        QFETCH(int, laneStep);
        QFETCH(int, marshalStep);
        SetScreenSizeForTest(screen);
        ScreenAtLeast1024 = kTrue;
        ScreenAtLeast1152 = kTrue;
        ScreenAtLeast1280 = screen.width() >= 1280 ? kTrue : kFalse;
        // Neither init nor SetScreen covers this flag, so the test sets it for its row and clears
        // it again on its last line.
        ScreenAtLeast1440 = screen.width() >= 1440 ? kTrue : kFalse;
        auto w = Open(true);
        // The window with its title bar and frame fills the screen.
        const int frame = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w.get());
        const int title = w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w.get());
        QCOMPARE(w->pos(), QPoint(0, 0));
        // Qt's size leaves out the window decoration, so a frame on both sides and the title bar
        // are added before comparing with the screen.
        QCOMPARE(w->size() + QSize(2 * frame, title + 2 * frame), screen);
        QCOMPARE(w->Namedrv[7]->y() - w->Namedrv[0]->y(), 7 * laneStep / 15);
        // The 44 marshal slots stand in two columns of 22. Slot 21 is the foot of the first
        // column, slot 22 stands level with slot 0 and slot 43 level with slot 21.
        QCOMPARE(w->NameMarsh[21]->y() - w->NameMarsh[0]->y(), 21 * marshalStep / 15);
        QCOMPARE(w->NameMarsh[22]->y(), w->NameMarsh[0]->y());
        QCOMPARE(w->NameMarsh[43]->y(), w->NameMarsh[21]->y());
        QVERIFY(w->Namelabel[5]->font().bold());
        // Compares two truth values: the light grey background must be there at 1440 and must be
        // absent on the two narrower screens.
        QCOMPARE(w->palette().color(QPalette::Window) == QColor(224, 224, 224),
                 ScreenAtLeast1440 == kTrue);
        ScreenAtLeast1440 = kFalse;
    }

    void typedNamesAreStoredAsProperNames()
    {
        auto w = Open(true);
        // Fourteen letters go in and ten are kept, with the first one made a capital. The grid and
        // the model must agree on the result.
        TypeInCell(*w, 1, 1, "abcdefghijklmn");
        QCOMPARE(SequenceDriverNames[0], QString("Abcdefghij"));
        QCOMPARE(w->Gridseq1->TextMatrix(1, 1), QString("Abcdefghij"));
        // The comma and the quotes are dropped while the space between the words stays, and a car
        // name gets its capital as a driver does.
        TypeInCell(*w, 1, 2, "red, \"team\"");
        QCOMPARE(SequenceCarNames[0], QString("Red team"));
        // Emptying a cell leaves a single space in the model, not an empty string, so code that
        // looks for unused entries has to allow for both.
        TypeInCell(*w, 1, 1, "");
        QCOMPARE(SequenceDriverNames[0], QString(" "));
        const int before = beeps;
        // Row 0 is the heading. A click there is refused with one beep.
        QTest::mouseClick(w->Gridseq1->viewport(), Qt::LeftButton, {},
                          w->Gridseq1->CellRect(0, 1).center());
        QCOMPARE(beeps, before + 1);
    }

    void clickOutsideTheCellEditorCommitsThenActsOnTheCellClicked_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1280x1024") << QSize(1280, 1024);
    }

    void clickOutsideTheCellEditorCommitsThenActsOnTheCellClicked()
    {
        QFETCH(QSize, screen);
        SetScreen(screen);
        auto w = Open(true);
        TypeInCell(*w, 1, 1, "alice");
        // Saved now because the same editor moves to the car cell on the next click; the check on
        // its place over the driver cell comes later.
        const QRect editorOnDriver = w->editbox->geometry();

        // A click just inside the row's Car/Team cell, then the car typed: the driver
        // keeps its name and the car goes to its own cell.
        const QRect car = CellInWindow(*w, 1, 2);
        // Three pixels inside the left edge is where an editor too wide for the driver cell would
        // still lie. It would then take the click itself, and the car text would end up in the
        // driver's name.
        ClickAt(*w, QPoint(car.left() + 3, car.center().y()));
        QVERIFY(w->editbox->isVisible());
        QTest::keyClicks(w->editbox, "ferra");
        QCOMPARE(SequenceDriverNames[0], QString("Alice"));
        QCOMPARE(SequenceCarNames[0], QString("Ferra"));
        // The editor lies inside the cell it edits only.
        QVERIFY(CellInWindow(*w, 1, 1).contains(editorOnDriver));
        QVERIFY(car.contains(w->editbox->geometry()));
        QCOMPARE(w->Gridseq1->TextMatrix(1, 1), QString("Alice"));
        QCOMPARE(w->Gridseq1->TextMatrix(1, 2), QString("Ferra"));

        // A click on a number cell beeps and leaves the editor on its cell: what is
        // typed afterwards still goes there.
        const int before = beeps;
        // Column 3 is the number column of the second group, which cannot be edited.
        ClickAt(*w, CellInWindow(*w, 2, 3).center());
        QCOMPARE(beeps, before + 1);
        // No cell was clicked since, so the keys add to the text already there: Ferra and ri make
        // Ferrari.
        QTest::keyClicks(w->editbox, "ri");
        QCOMPARE(SequenceCarNames[0], QString("Ferrari"));
        QCOMPARE(w->Gridseq1->TextMatrix(2, 3), QString());

        // The next row's driver, clicked at its top edge, below the open editor.
        const QRect next = CellInWindow(*w, 2, 1);
        // One pixel below the top edge is the first spot an editor too tall for row 1 would cover.
        ClickAt(*w, QPoint(next.center().x(), next.top() + 1));
        QTest::keyClicks(w->editbox, "bobby");
        QCOMPARE(SequenceDriverNames[1], QString("Bobby"));
        QCOMPARE(SequenceCarNames[0], QString("Ferrari"));
    }

    // Wide names of ten letters typed in every group's driver and car columns show
    // whole, the number grids still over their own columns and the grid clear of the
    // frames beside it; where the grid has grown to the frame on its right (800x600,
    // 1280x1024) a name still cut shows whole under the pointer.
    // At 800x600 a class of ten wide letters is longer than the class box: the box shows
    // its start with "…", its tip keeps "Specify Race Class" with the whole class below,
    // and while the operator types in it the box shows the text itself; a short class
    // shows whole under the box's own tip.
    void classBoxShowsALongClassCutWithEllipsisAndWholeInItsTip()
    {
        auto w = Open(true);
        // The cover is a label laid directly inside the box's line edit. It displays the shortened
        // text, while the line edit keeps the whole class.
        QLabel* cover = w->Class1text->lineEdit()->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(cover);
        w->Class1text->setEditText(QStringLiteral("Touringwmw"));
        QVERIFY(cover->isVisible());
        // Chopping one character removes the ellipsis, and what remains must be the true start of
        // the class. This avoids fixing the number of letters shown, which depends on the font.
        QVERIFY2(cover->text().endsWith(QChar(0x2026)) && QStringLiteral("Touringwmw").startsWith(cover->text().chopped(1)),
                 qPrintable(cover->text()));
        QVERIFY(QFontMetrics(cover->font()).horizontalAdvance(cover->text()) <= cover->contentsRect().width());
        QCOMPARE(w->Class1text->toolTip(), QStringLiteral("Specify Race Class\nTouringwmw"));
        // A widget can take keyboard focus only in an active window. Activation arrives through
        // the event loop, hence the waiting check two lines down.
        w->activateWindow();
        w->Class1text->setFocus();
        QTRY_VERIFY(w->Class1text->hasFocus());
        QVERIFY(!cover->isVisible());
        // Taking focus away ends the editing, so the cover has to come back over the long class.
        w->Gridseq1->setFocus();
        QTRY_VERIFY(cover->isVisible());
        w->Class1text->setEditText(QStringLiteral("GT"));
        QVERIFY(!cover->isVisible());
        QCOMPARE(w->Class1text->toolTip(), QStringLiteral("Specify Race Class"));
        QCOMPARE(w->ClassText(), QStringLiteral("GT"));
    }

    void wideNamesShowWhole_data() { numberColumnsLieOverTheirOwnColumns_data(); }

    void wideNamesShowWhole()
    {
        QFETCH(QSize, screen);
        SetScreen(screen);
        auto w = Open(true);
        // The number grids and the column arithmetic below go by group: group g has its number in
        // column 3 * g, its driver in 3 * g + 1 and its car in 3 * g + 2.
        const int groups = w->Layout.Large() ? 3 : 2;
        for (int g = 0; g < groups; ++g)
            for (int r = 1; r <= 4; ++r) {
                // Adding the group to the row shifts the choice, so neighbouring groups do not get
                // the same name in the same row; the remainder keeps the index inside the list.
                TypeInCell(*w, r, 3 * g + 1, kWideDrivers[(r + g) % kWideDrivers.size()]);
                TypeInCell(*w, r, 3 * g + 2, kWideCars[(r + g) % kWideCars.size()]);
            }
        // Faults are gathered and reported together at the end, so one run shows every cut name
        // and overlap for a screen size.
        QStringList found;
        const QRect grid = w->Gridseq1->geometry();
        // Finds how far right the grid could reach: the window's width, or the left edge of the
        // nearest visible frame that starts right of the grid's middle and above its bottom.
        int room = w->width();
        for (QGroupBox* frame : w->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
            if (frame->isVisible() && frame->x() > grid.center().x() && frame->y() < grid.bottom())
                room = std::min(room, frame->x());
        // The grid counts as grown when fewer than five pixels are left before that limit. With
        // its right edge at 495 and the limit at 500, 495 + 1 + 4 reaches 500 and it has grown; at
        // 494 it has not.
        const bool grown = grid.right() + 1 + 4 >= room;
        for (const QString& cut : ClippedGridCells(w.get(), true)) {
            // ClippedGridCells reports in text, so the row and column are read back out of it. A
            // change to that wording has to be matched here.
            const QRegularExpressionMatch m = QRegularExpression(" cell (\\d+),(\\d+) ").match(cut);
            const int row = m.captured(1).toInt();
            const int col = m.captured(2).toInt();
            const QRect cell = w->Gridseq1->CellRect(row, col);
            // Sends the tooltip request straight to the viewport, which avoids moving a real
            // pointer and waiting for the hover delay.
            QHelpEvent help(QEvent::ToolTip, cell.center(), w->Gridseq1->viewport()->mapToGlobal(cell.center()));
            QApplication::sendEvent(w->Gridseq1->viewport(), &help);
            // A cut name is excused only when both hold: the grid has no room left to grow, and
            // the tip gives the cell's whole text.
            if (!grown || QToolTip::text() != w->Gridseq1->TextMatrix(row, col).trimmed())
                found << cut + QStringLiteral(" (under the pointer \"%1\")").arg(QToolTip::text());
        }
        for (int g = 0; g < groups; ++g) {
            // The numbers are drawn by three separate grids laid over columns 0, 3 and 6 of the
            // main grid, so a change of column widths must move them as well.
            Grid* numbers = g == 2 ? w->dummy3 : g == 1 ? w->dummy2 : w->dummy1;
            const QRect column = CellInWindow(*w, 1, 3 * g);
            const QRect first(numbers->viewport()->mapTo(w.get(), numbers->CellRect(0, 0).topLeft()),
                              numbers->CellRect(0, 0).size());
            // The first number cell must start at exactly the same point as row 1 of its column,
            // and the grid must end before the driver column, or it would hide the start of the
            // names.
            if (first.topLeft() != column.topLeft() || numbers->geometry().right() >= CellInWindow(*w, 1, 3 * g + 1).left())
                found << QStringLiteral("number grid %1 off its column").arg(g + 1);
        }
        if (!w->rect().contains(grid))
            found << QStringLiteral("the grid leaves the window");
        for (QGroupBox* frame : w->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
            if (frame->isVisible() && frame->geometry().intersects(grid))
                found << QStringLiteral("the grid lies over %1").arg(frame->objectName());
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
    }

    // Wide names in the first group only show whole: the second group's empty name
    // columns give up their room down to their headings.
    void wideNamesInTheFirstGroupShowWhole_data() { numberColumnsLieOverTheirOwnColumns_data(); }

    void wideNamesInTheFirstGroupShowWhole()
    {
        QFETCH(QSize, screen);
        SetScreen(screen);
        auto w = Open(true);
        // Eight rows leave the second group empty. The driver list is indexed without a remainder
        // here, so it needs at least eight names.
        for (int r = 1; r <= 8; ++r) {
            TypeInCell(*w, r, 1, kWideDrivers[r - 1]);
            TypeInCell(*w, r, 2, kWideCars[(r - 1) % kWideCars.size()]);
        }
        QStringList found;
        // Only cuts in the main grid count. Unlike wideNamesShowWhole, a tip with the whole name
        // is no excuse here, because the empty columns have room to give.
        for (const QString& cut : ClippedGridCells(w.get(), true))
            if (cut.contains("Gridseq1"))
                found << cut;
        for (QGroupBox* frame : w->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
            if (frame->isVisible() && frame->geometry().intersects(w->Gridseq1->geometry()))
                found << QStringLiteral("the grid lies over %1").arg(frame->objectName());
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
    }

    // Two other tests take their rows from this function, so a size added here also runs
    // wideNamesShowWhole and wideNamesInTheFirstGroupShowWhole.
    void numberColumnsLieOverTheirOwnColumns_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1280x1024") << QSize(1280, 1024);
    }

    void numberColumnsLieOverTheirOwnColumns()
    {
        QFETCH(QSize, screen);
        SetScreen(screen);
        auto w = Open(true);
        const int groups = w->Layout.Large() ? 3 : 2;
        for (int g = 0; g < groups; ++g) {
            Grid* numbers = g == 2 ? w->dummy3 : g == 1 ? w->dummy2 : w->dummy1;
            // Row 1 of the main grid lies level with row 0 of the number grid, because only the
            // main grid has its heading in row 0.
            const QRect column = CellInWindow(*w, 1, 3 * g);
            const QRect shown = numbers->CellRect(0, 0);
            const QRect first(numbers->viewport()->mapTo(w.get(), shown.topLeft()), shown.size());
            QCOMPARE(first.left(), column.left());
            QCOMPARE(first.top(), column.top());
            // Nothing of the number grid reaches into the driver column beside it, and
            // its heading and numbers fit it in the font they are drawn in.
            QVERIFY(numbers->geometry().right() < CellInWindow(*w, 1, 3 * g + 1).left());
            const QFontMetrics numberFont(numbers->font());
            // The heading and a two-digit number are the widest texts the column has to take; the
            // 4 leaves two pixels free on either side.
            for (const QString& text : {QStringLiteral("No."), QStringLiteral("99")})
                QVERIFY2(numberFont.horizontalAdvance(text) + 4 <= column.width(), qPrintable(text));
            QVERIFY(QFontMetrics(w->Gridseq1->font()).horizontalAdvance("No.") + 4 <= column.width());

            // A long name in the group's driver column, typed after a click at the
            // column's left edge, stays whole.
            const int entry = EntryForCell(w->Layout, 6, 3 * g + 1).entry;
            const QRect driver = CellInWindow(*w, 6, 3 * g + 1);
            // Two pixels inside the left edge is where a number grid reaching too far would lie on
            // top. childAt would then pick it, and the editor would not open.
            ClickAt(*w, QPoint(driver.left() + 2, driver.center().y()));
            QVERIFY(w->editbox->isVisible());
            QTest::keyClicks(w->editbox, "bobchristo");
            // Ten letters is the longest name the grid keeps, so this is the full name and not a
            // shortened one.
            QCOMPARE(SequenceDriverNames[entry], QString("Bobchristo"));
            const QFontMetrics metrics(w->Gridseq1->font());
            QVERIFY(metrics.horizontalAdvance("Bobchristo") < driver.width());
            QVERIFY(numbers->geometry().right() < driver.left());
        }
    }

    void layoutsShowTheirCaptionsWhole_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1152x864") << QSize(1152, 864);
        QTest::newRow("1280x1024") << QSize(1280, 1024);
    }

    void layoutsShowTheirCaptionsWhole()
    {
        QFETCH(QSize, screen);
        SetScreen(screen);
        auto w = Open(true);
        // Frame captions above their controls, frames apart, all inside the window.
        QGroupBox* above = nullptr;
        // The list runs from top to bottom of the window, and the check with above relies on that:
        // each frame must begin below the end of the one before it.
        for (QGroupBox* f : {w->seq1frame, w->typeframe1, w->capframe, w->dispframe}) {
            // A group box draws its title in the top strip of its own area, so a child that starts
            // higher than the font's height would cover the caption.
            const int titleHeight = QFontMetrics(f->font()).height();
            for (QWidget* child : f->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (child->isHidden())
                    continue;
                QVERIFY2(child->y() >= titleHeight, qPrintable(f->title() + " / " + child->objectName()));
                QVERIFY2(f->rect().contains(child->geometry()), qPrintable(child->objectName()));
            }
            // The title also needs room for the frame's corners and the gaps beside the text, for
            // which 16 pixels are allowed.
            QVERIFY2(QFontMetrics(f->font()).horizontalAdvance(f->title()) + 16 <= f->width(),
                     qPrintable(f->title()));
            QVERIFY(w->rect().contains(f->geometry()));
            if (above)
                QVERIFY2(f->y() > above->geometry().bottom(), qPrintable(f->title()));
            above = f;
        }
        QVERIFY(w->Class1text->geometry().right() < w->Finalcheck->x());
        QVERIFY(w->Finalcheck->sizeHint().width() <= w->Finalcheck->width());
        for (int i = 0; i < kEditorMarshals; ++i) {
            QLabel* label = w->Mlabel[i];
            // Measures in the label's own font, because a different font per layout changes the
            // width of the same caption.
            QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width(),
                     qPrintable(label->text()));
            QVERIFY(label->geometry().right() < w->NameMarsh[i]->x());
        }
    }

    void fillClearAndNew()
    {
        auto w = Open(true);
        TypeNames(*w, {"Ann", "Bob", "Cat", "", "Eve"});
        TypeInCell(*w, 1, 2, "blue");
        // Copies the first row's car down to the drivers below it and stops at the first gap. Row
        // 4 is empty, so three names are read, Cat gets Blue and Eve, after the gap, gets nothing.
        QTest::mouseClick(w->Fillbox, Qt::LeftButton);
        QCOMPARE(NamesRead, int16_t(3));
        QCOMPARE(w->Gridseq1->TextMatrix(3, 2), QString("Blue"));
        QCOMPARE(SequenceCarNames[4], QString(""));

        QTest::mouseClick(w->Updatebox, Qt::LeftButton);
        // Clearing the slots empties the eight lanes and leaves the entrants in the grid.
        QTest::mouseClick(w->clrbox, Qt::LeftButton);
        QCOMPARE(LaneTexts(*w), QStringList(8, "Empty"));
        QCOMPARE(SequenceDriverNames[0], QString("Ann"));

        // Entry 104 lies beyond the last entry of even the large grid, 98, so it is put straight
        // into the model. New has to clear the whole list and not just the rows on show.
        SequenceDriverNames[104] = "Far";
        QTest::mouseClick(w->Newcom, Qt::LeftButton);
        QCOMPARE(SequenceDriverNames[0], QString(""));
        QCOMPARE(SequenceDriverNames[104], QString(""));
        QCOMPARE(w->Gridseq1->TextMatrix(1, 1), QString(""));
    }

    void setupNamesPutsFiveNamesOnLanesOneToFive()
    {
        auto w = Open(true);
        TypeNames(*w, {"Ann", "Bob", "Cat", "Dan", "Eve"});
        QTest::mouseClick(w->Updatebox, Qt::LeftButton);
        QCOMPARE(LaneTexts(*w),
                 QStringList({"Ann", "Bob", "Cat", "Dan", "Eve", "Empty", "Empty", "Empty"}));
        QCOMPARE(w->NameMarsh[0]->Text(), QString("Empty"));
        // A slot list holds Empty at index 0 and then the entrants in grid order, here 1 + 5 = 6
        // lines. Tests rely on this when they call SetTopIndex: 0 empties a slot and 5 picks the
        // fifth name.
        QCOMPARE(w->NameMarsh[0]->ListCount(), 6);
    }

    void placingANameAndBothSlotMessages()
    {
        auto w = Open(true);
        TypeNames(*w, {"Ann", "Bob", "Cat"});
        QTest::mouseClick(w->Updatebox, Qt::LeftButton);
        // Choose Cat's cell, then click marshal slot 1.
        TypeInCell(*w, 3, 1, "Cat");
        // With a grid cell chosen, a click on a slot puts that cell's name there and closes the
        // editor.
        QTest::mouseClick(w->NameMarsh[0], Qt::LeftButton);
        QCOMPARE(w->NameMarsh[0]->Text(), QString("Cat"));
        QVERIFY(!w->editbox->isVisible());
        w->Class1text->setEditText("Open");

        // A lane name changed in the grid afterwards.
        TypeInCell(*w, 2, 1, "Bert");
        // Lane 2 still holds Bob while the grid now says Bert. Storing looks up each slot's name
        // among the entrants, so the stale one is reported under its lane's name.
        QTest::mouseClick(w->Store1, Qt::LeftButton);
        QCOMPARE(messages->boxes.last().text, QString("Driver's Name Not Found for L2 Lane"));
        QCOMPARE(messages->boxes.last().title, QString("Name Error Detected"));
        TypeInCell(*w, 2, 1, "Bob");
        // Renaming Cat leaves two stale slots, lane 3 and marshal 1.
        TypeInCell(*w, 3, 1, "Cy");
        // Emptying lane 3 leaves the marshal slot as the one stale name, so the message has to be
        // the marshal one.
        w->Namedrv[2]->SetTopIndex(0);
        QTest::mouseClick(w->Store1, Qt::LeftButton);
        QCOMPARE(messages->boxes.last().text, QString("Marshall's Name Not Found at Position M1"));
        QVERIFY(!folder->exists("Seq1.txt"));
    }

    void storeAndLoadRoundTrip()
    {
        auto w = Open(true);
        TypeNames(*w, {"Ann", "Bob", "Cat", "Dan", "Eve"});
        TypeInCell(*w, 1, 2, "Red");
        QTest::mouseClick(w->Updatebox, Qt::LeftButton);
        // Moves Eve from lane 5 to marshal 1: index 0 empties the lane, and index 5 is the fifth
        // entrant.
        w->Namedrv[4]->SetTopIndex(0);
        w->NameMarsh[0]->SetTopIndex(5);
        w->Class1text->setEditText("Open");
        // List positions count from 0 and schemes from 1, so position 2 has to come back as scheme
        // 3.
        w->Scheme1text->SetTopIndex(2);
        QTest::mouseClick(w->timebox1, Qt::LeftButton);
        // The spaces around the number are there to be trimmed; after the load the box reads 1.5
        // without them.
        w->holdbox->setText(" 1.5 ");
        QTest::mouseClick(w->Finalcheck, Qt::LeftButton);
        QTest::mouseClick(w->Store1, Qt::LeftButton);
        QVERIFY2(messages->boxes.isEmpty(),
                 qPrintable(messages->boxes.isEmpty() ? "" : messages->boxes[0].text));
        QVERIFY(folder->exists("Seq1.txt"));

        // Opening a second window starts with an empty grid, so what the load shows must come from
        // the file. The first window stays open so that its cells can serve as the expected
        // values.
        auto v = Open(true);
        QCOMPARE(v->Gridseq1->TextMatrix(1, 1), QString(""));
        // The answer is the position of the menu line counted from 0, and it has to be queued
        // before the click that opens the menu.
        popups->Answer(1);
        QTest::mouseClick(v->load1, Qt::LeftButton);
        QCOMPARE(popups->requests.last().menuName, QString("Load_menu"));
        QCOMPARE(popups->requests.last().entries[1].caption, QString("&Sequence Specified"));
        QVERIFY(messages->boxes.isEmpty());
        for (int r = 1; r <= 5; ++r)
            QCOMPARE(v->Gridseq1->TextMatrix(r, 1), w->Gridseq1->TextMatrix(r, 1));
        QCOMPARE(v->Gridseq1->TextMatrix(1, 2), QString("Red"));
        QCOMPARE(v->Class1text->currentText(), QString("Open"));
        QCOMPARE(v->SchemeInView(), 3);
        QVERIFY(v->timebox1->isChecked());
        QCOMPARE(v->holdbox->text(), QString("1.5"));
        QVERIFY(v->Finalcheck->isChecked());
        QCOMPARE(LaneTexts(*v),
                 QStringList({"Ann", "Bob", "Cat", "Dan", "Empty", "Empty", "Empty", "Empty"}));
        QCOMPARE(v->NameMarsh[0]->Text(), QString("Eve"));
        QCOMPARE(v->NameMarsh[1]->Text(), QString("Empty"));
    }

    void loadMessages()
    {
        auto w = Open(true);
        popups->Answer(0);
        QTest::mouseClick(w->load1, Qt::LeftButton);
        QCOMPARE(messages->boxes.last().text, QString("Sequence Not Found"));
        popups->Answer(2);
        QTest::mouseClick(w->load1, Qt::LeftButton);
        QCOMPARE(messages->boxes.last().text, QString("Final Sequence Not Found"));
        QCOMPARE(messages->boxes.last().title, QString("Error Detected"));

        TypeNames(*w, {"Ann"});
        // A plain list of names is not a sequence file. The load reports it as not found, and the
        // entrant typed before is gone from both model and grid afterwards.
        folder->write("names.txt", "Bob,Cat\r\n");
        w->Seq1name->setEditText(folder->file("names.txt"));
        popups->Answer(1);
        QTest::mouseClick(w->load1, Qt::LeftButton);
        QCOMPARE(messages->boxes.last().text, QString("Sequence Not Found"));
        QCOMPARE(SequenceDriverNames[0], QString(""));
        QCOMPARE(w->Gridseq1->TextMatrix(1, 1), QString(""));
    }

    void loadingLargeAndWideSequences()
    {
        // An eight-lane sequence stored on a large display, loaded from the race
        // window with four lanes found on a small one.
        SetUpEntrants(10, 8);
        SequenceClass = "Gt";
        SequenceScheme = 2;
        SequenceLanes = 8;
        // Entry 70 does not fit the small layout, which ends at 55, and so brings up the first of
        // the two messages.
        SequenceDriverNames[70] = "Far";
        // The flag is on only while the file is written, so the file is stored in the large
        // format; it goes off again before the window opens with the small layout.
        ScreenAtLeast1024 = kTrue;
        QVERIFY(WriteSequenceDefinition(folder->file("big.txt")));
        ScreenAtLeast1024 = kFalse;
        auto w = Open(false, 4);
        w->Seq1name->setEditText(folder->file("big.txt"));
        popups->Answer(1);
        QTest::mouseClick(w->load1, Qt::LeftButton);
        // The order matters: the surplus drivers are reported first, then the lanes, where eight
        // stored are cut to the four available.
        QCOMPARE(messages->boxes.size(), 2);
        QCOMPARE(messages->boxes[0].text, QString("Additional Drivers Discarded and Load Aborted"));
        QCOMPARE(messages->boxes[0].title, QString("Sequence Created on Large Format Display"));
        QCOMPARE(messages->boxes[1].text, QString("Additional Lane Numbers Discarded"));
        QCOMPARE(messages->boxes[1].title, QString("Lanes Stored Greater Than Available"));
        QCOMPARE(SequenceLanes, int16_t(4));
        QCOMPARE(SequenceDriverNames[99], QString("No_Driver"));
        QCOMPARE(SequenceCarNames[99], QString("No_Car"));
    }

    void manualSequenceShowsItsFirstHeat()
    {
        SetUpEntrants(4, 2);
        SequenceClass = "Gt";
        ManualTrackCount = 2;
        ManualMarshalCount = 2;
        ManualHeatCount = 1;
        PositionsPerHeat = 4;
        // The first index is the position and the second the heat. Positions 0 and 1 are the
        // lanes, 2 and 3 the marshals, and the values are entrant indexes. Counting down from 3
        // puts Dan on lane 1, Cat on lane 2 and Ann on marshal 2, an order that simply filling the
        // slots from the list would not give.
        HeatTable[0][0] = 3;
        HeatTable[1][0] = 2;
        HeatTable[2][0] = 1;
        HeatTable[3][0] = 0;
        QVERIFY(WriteSequenceWithHeats(folder->file("MSeq1.txt")));
        // Opened after the file is written, because a new window starts with an empty sequence.
        auto w = Open(true);
        w->Seq1name->setEditText(folder->file("MSeq1.txt"));
        popups->Answer(1);
        QTest::mouseClick(w->load1, Qt::LeftButton);
        QCOMPARE(w->SchemeInView(), 1);
        QCOMPARE(w->Namedrv[0]->Text(), QString("Dan"));
        QCOMPARE(w->Namedrv[1]->Text(), QString("Cat"));
        QCOMPARE(w->NameMarsh[1]->Text(), QString("Ann"));
        // A tidy keeps the manual file's first heat in view.
        QTest::mouseClick(w->Tidy, Qt::LeftButton);
        QCOMPARE(w->Namedrv[0]->Text(), QString("Dan"));
    }

    void mergesFromSequenceAndTextFiles()
    {
        SetUpEntrants(3, 2);
        // The file now holds Ann, Bob and Zoe. Ann is also typed in the window, and Zoe sorts
        // after Max, so both duplicates and sorting are put to the test.
        SequenceDriverNames[2] = "Zoe";
        QVERIFY(WriteSequenceDefinition(folder->file("other.txt")));
        auto w = Open(true);
        TypeNames(*w, {"Ann", "Max"});
        w->Seq1name->setEditText(folder->file("other.txt"));
        popups->Answer(0);
        QTest::mouseClick(w->importbox, Qt::LeftButton);
        QCOMPARE(popups->requests.last().menuName, QString("Merge_Menu"));
        // The merge gives one alphabetical list with the shared name once: Ann, Bob, Max, Zoe.
        QCOMPARE(w->Gridseq1->TextMatrix(1, 1), QString("Ann"));
        QCOMPARE(w->Gridseq1->TextMatrix(2, 1), QString("Bob"));
        QCOMPARE(w->Gridseq1->TextMatrix(3, 1), QString("Max"));
        QCOMPARE(w->Gridseq1->TextMatrix(4, 1), QString("Zoe"));
        QVERIFY(messages->boxes.isEmpty());

        // Mixes commas, quotes, line ends and letter case. Ann and BOB are already there and must
        // not be added again, so only Walt is new, and the empty row 6 shows that the list has
        // five names.
        folder->write("names.csv", "walt,\"Ann\"\r\nBOB\r\n");
        w->Seq1name->setEditText(folder->file("names.csv"));
        popups->Answer(1);
        QTest::mouseClick(w->importbox, Qt::LeftButton);
        QCOMPARE(NamesImportPath, folder->file("names.csv"));
        QCOMPARE(w->Gridseq1->TextMatrix(4, 1), QString("Walt"));
        QCOMPARE(w->Gridseq1->TextMatrix(5, 1), QString("Zoe"));
        QCOMPARE(w->Gridseq1->TextMatrix(6, 1), QString(""));

        w->Seq1name->setEditText(folder->file("none.txt"));
        popups->Answer(0);
        QTest::mouseClick(w->importbox, Qt::LeftButton);
        QCOMPARE(messages->boxes.last().text, QString("Sequence Not Found"));
    }

    void mergeOverflowWarnsWithTheNamesLeft()
    {
        ResetSequenceModel();
        // The numbers are padded to two digits, N00 to N56, so that alphabetical order is also
        // number order.
        for (int i = 0; i < 57; ++i)
            SequenceDriverNames[i] = QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(WriteSequenceDefinition(folder->file("many.txt")));
        auto w = Open(true);
        TypeNames(*w, {"Ann"});
        w->Seq1name->setEditText(folder->file("many.txt"));
        popups->Answer(0);
        QTest::mouseClick(w->importbox, Qt::LeftButton);
        // 55 entries free for names (0 to 54), Ann holds one: 57 - 54 left over.
        QCOMPARE(messages->boxes.last().text, QString("3 additional Drivers Discarded"));
        QCOMPARE(messages->boxes.last().title, QString("Warning - To Many Names"));
    }

    void browseSetsTheBoxOrBeeps()
    {
        auto w = Open(true);
        // No answer was queued, so the dialog counts as cancelled: one beep, and the file box
        // keeps its text.
        QTest::mouseClick(w->browse1, Qt::LeftButton);
        QCOMPARE(beeps, 1);
        QCOMPARE(w->Seq1name->currentText(), folder->file("Seq1.txt"));
        const FileDialogRequest& r = dialogs->requests.last();
        QCOMPARE(r.title, QString("Select Sequence File"));
        QCOMPARE(r.filter, QString("TXT (*.txt)|*.txt|CSV (*.csv)|*.csv|All (*.*)|*.*"));
        QVERIFY(r.mustExist);
        dialogs->Answer(folder->file("My/Seq.TXT"));
        QTest::mouseClick(w->browse1, Qt::LeftButton);
        QCOMPARE(w->Seq1name->currentText(), folder->file("My/Seq.TXT"));
        // Browsing changes the box alone. The current path stays as it was after a file has been
        // picked.
        QCOMPARE(CurrentSequencePath, folder->file("Seq1.txt"));
    }

    void storeRefusesDataFilesAndReportsFailure()
    {
        auto w = Open(true);
        TypeNames(*w, {"Ann", "Bob"});
        QTest::mouseClick(w->Updatebox, Qt::LeftButton);
        w->Class1text->setEditText("Open");
        // This name is refused even though the folder could take the file, and nothing may be
        // written under it.
        w->Seq1name->setEditText(folder->file("slot_tp.txt"));
        QTest::mouseClick(w->Store1, Qt::LeftButton);
        QCOMPARE(messages->boxes.last().text, QString("Unable to Create File"));
        QVERIFY(!folder->exists("slot_tp.txt"));
        // Here the folders in the path do not exist, so creating the file fails. The second
        // message proves that the failure is reported, and the current path must not move to a
        // file that was not stored.
        w->Seq1name->setEditText(folder->file("no/such/folder/x.txt"));
        QTest::mouseClick(w->Store1, Qt::LeftButton);
        QCOMPARE(messages->boxes.size(), 2);
        QCOMPARE(CurrentSequencePath, folder->file("Seq1.txt"));
    }

    void mixMenuShiftsTheSlots()
    {
        auto w = Open(true);
        TypeNames(*w, {"Ann", "Bob", "Cat", "Dan", "Eve", "Fay"});
        QTest::mouseClick(w->Updatebox, Qt::LeftButton);
        // Updatebox put Eve and Fay on lanes 5 and 6. Lanes 5 to 8 are emptied so that the two can
        // stand as marshals instead.
        for (int i = 4; i < 8; ++i)
            w->Namedrv[i]->SetTopIndex(0);
        w->NameMarsh[0]->SetTopIndex(5);
        w->NameMarsh[1]->SetTopIndex(6);
        w->Class1text->setEditText("Open");
        popups->Answer(1);  // Shift Up One Place
        QTest::mouseClick(w->Mixbox, Qt::LeftButton);
        QCOMPARE(popups->requests.last().menuName, QString("mix_menu"));
        QCOMPARE(popups->requests.last().entries.size(), 7);
        // The shift runs over the filled slots, lanes first and then marshals, and leaves out the
        // empty ones. Ann Bob Cat Dan with Eve Fay becomes Bob Cat Dan Eve with Fay Ann: Eve
        // crosses from marshal to lane, and Ann goes round to the end.
        QCOMPARE(LaneTexts(*w).mid(0, 4), QStringList({"Bob", "Cat", "Dan", "Eve"}));
        QCOMPARE(w->NameMarsh[0]->Text(), QString("Fay"));
        QCOMPARE(w->NameMarsh[1]->Text(), QString("Ann"));

        // Without a class the mix is refused with a message.
        w->Class1text->setEditText("");
        popups->Answer(0);
        QTest::mouseClick(w->Mixbox, Qt::LeftButton);
        QCOMPARE(messages->boxes.last().text, QString("Class not Specified"));
    }

    void displaysAndHandicapWindowsAreOpenedAfterTheCheck()
    {
        auto w = Open(true);
        TypeNames(*w, {"Ann", "Bob", "Cat"});
        QTest::mouseClick(w->Updatebox, Qt::LeftButton);
        // Typed in lower case to show that the class is handed on with a capital, as
        // CurrentClassName is checked below.
        w->Class1text->setEditText("open");
        QTest::mouseClick(w->Dispbox, Qt::LeftButton);
        QTest::mouseClick(w->dispbox2, Qt::LeftButton);
        popups->Answer(1);
        QTest::mouseClick(w->capbox, Qt::LeftButton);
        QCOMPARE(popups->requests.last().menuName, QString("Hcapmenu"));
        QTest::mouseClick(w->trkbox, Qt::LeftButton);
        // The hook notes the names in click order, so this also proves that none of the four
        // buttons opened a window twice.
        QCOMPARE(opened, QStringList({"disp3_seq", "disp2_seq", "Handcap", "Track_Handicap"}));
        QCOMPARE(HandicapListCount, int16_t(3));
        QCOMPARE(CurrentClassName, QString("Open"));
        QCOMPARE(SequencePending, kTrue);
    }

    void acceptFromTheRaceWindowHandsTheSequenceOver()
    {
        auto w = Open(false, 4);
        TypeNames(*w, {"Ann", "Bob", "Cat", "Dan", "Eve", "Fay"});
        QTest::mouseClick(w->Updatebox, Qt::LeftButton);
        // Hidden lanes 5 to 8 stay empty; Eve and Fay marshal.
        QCOMPARE(w->Namedrv[4]->Text(), QString("Empty"));
        // With Empty at index 0, indexes 5 and 6 are Eve and Fay, who got no lane because only
        // four are shown.
        w->NameMarsh[0]->SetTopIndex(5);
        w->NameMarsh[1]->SetTopIndex(6);
        w->Class1text->setEditText("Open");
        // A value accept would not give by itself, so the 1 found afterwards shows that the heat
        // count was started again.
        HeatNumber = 100;
        QTest::mouseClick(w->acceptbox, Qt::LeftButton);
        QVERIFY2(messages->boxes.isEmpty(),
                 qPrintable(messages->boxes.isEmpty() ? "" : messages->boxes[0].text));
        QCOMPARE(w->result(), int(QDialog::Accepted));
        // Open(false) set this to kFalse, so accept itself must have raised it.
        QCOMPARE(SequencePending, kTrue);
        QCOMPARE(HeatNumber, int16_t(1));
        QCOMPARE(LanesInUse, int16_t(4));
        QCOMPARE(RowDrivers[0], QString("Ann"));
        // Four lanes and two marshals make six positions per heat.
        QCOMPARE(PositionsPerHeat, int16_t(6));
        QVERIFY(folder->exists("seqback.txt"));
        QVERIFY(HeatTable[0][1] != kEmptyCell);
    }

    // The holdoff override is refused as Online Setup refuses it: nothing is handed
    // over and "seqback.txt" is not written; a decimal comma reads as a point.
    void holdoffOverrideMustBeAHoldoff()
    {
        // A null message marks a value that is accepted, and tenths is then the holdoff expected
        // in the model: 2,5 is read as 2.5 and kept as 25.
        const struct {
            const char* typed;
            const char* message;  // nullptr: accepted
            int tenths;
        } cases[] = {
            {"xyz", "Holdoff is not a number", 0},
            {"-1", "Holdoff out of Range (0 to 100)", 0},
            {"2,5", nullptr, 25},
        };
        for (const auto& c : cases) {
            // The three cases share one folder and one recorder. Without this, a message or backup
            // file from an earlier case would be taken for a result of the next.
            messages->boxes.clear();
            QFile::remove(folder->file("seqback.txt"));
            auto w = Open(false, 4);
            TypeNames(*w, {"Ann", "Bob", "Cat", "Dan"});
            QTest::mouseClick(w->Updatebox, Qt::LeftButton);
            w->Class1text->setEditText("Open");
            w->holdbox->setText(c.typed);
            HeatNumber = 100;
            QTest::mouseClick(w->acceptbox, Qt::LeftButton);
            if (c.message) {
                // The whole list is compared, so a refusal must show exactly one message. The
                // window stays open for a correction.
                QCOMPARE(messages->Texts(), QStringList{c.message});
                QCOMPARE(messages->boxes[0].title, QString("Error Detected"));
                QVERIFY(w->isVisible());
                QVERIFY(!folder->exists("seqback.txt"));
                continue;
            }
            QVERIFY2(messages->boxes.isEmpty(), qPrintable(messages->Texts().join("; ")));
            QCOMPARE(w->result(), int(QDialog::Accepted));
            QCOMPARE(SequenceHoldoffTenths, c.tenths);
        }
    }

    // Esc asks before it throws typed drivers away; with nothing typed it closes at once.
    void escapeAsksBeforeLosingTypedDrivers()
    {
        auto untouched = Open(true);
        QTest::keyClick(untouched.get(), Qt::Key_Escape);
        QVERIFY(messages->boxes.isEmpty());
        QVERIFY(!untouched->isVisible());

        auto w = Open(true);
        TypeNames(*w, {"Ann", "Bob"});
        messages->Answer(MsgResult::No);
        // The key goes to the open cell editor, where the focus is after typing, and must still
        // reach the window's question. Answering No keeps both the window and the names.
        QTest::keyClick(w->editbox, Qt::Key_Escape);
        QCOMPARE(messages->Texts(), QStringList{"Are you sure you wish to lose the changes ?"});
        QCOMPARE(messages->boxes[0].buttons, MsgButtons::YesNo);
        QVERIFY(w->isVisible());
        QCOMPARE(SequenceDriverNames[1], QString("Bob"));
        messages->Answer(MsgResult::Yes);
        QTest::keyClick(w.get(), Qt::Key_Escape);
        // The recorder still holds the first question, so two boxes mean that Esc asked once more.
        QCOMPARE(messages->boxes.size(), 2);
        QVERIFY(!w->isVisible());

        // Stored work is not lost: Esc closes without asking.
        auto v = Open(true);
        TypeNames(*v, {"Ann", "Bob", "Cat"});
        QTest::mouseClick(v->Updatebox, Qt::LeftButton);
        v->Class1text->setEditText("Open");
        QTest::mouseClick(v->Store1, Qt::LeftButton);
        // Drops the two questions from the window before, so that the list is empty only if this
        // Esc asks nothing.
        messages->boxes.clear();
        QTest::keyClick(v.get(), Qt::Key_Escape);
        QVERIFY2(messages->boxes.isEmpty(), qPrintable(messages->Texts().join("; ")));
        QVERIFY(!v->isVisible());
    }

    void resetAndHeaderKeepWhatTheyDoNotOwn()
    {
        auto w = Open(false, 4);
        // Nine distinct values show which ones the reset touches. With four lanes available index
        // 3 goes to 0, and index 4, beyond those lanes, keeps its 5.
        LaneStartSlots = {1, 2, 3, 4, 5, 6, 7, 8, 0};
        w->ResetSequenceFields();
        QCOMPARE(LaneStartSlots[3], int16_t(0));
        QCOMPARE(LaneStartSlots[4], int16_t(5));
        QCOMPARE(SequenceLanes, int16_t(4));
        QTest::mouseClick(w->freebox1, Qt::LeftButton);
        QCOMPARE(SequenceType, int16_t(2));  // into the model at once
        // freebox1 stands for type 2. The type is changed to 3 behind the window's back, and
        // showing the header must leave that button checked.
        SequenceType = 3;
        // Eight lanes are more than the four available, so ShowSequenceHeader cuts the model back
        // to 4 and raises LanesDiscarded.
        SequenceLanes = 8;
        SequenceClass = "Gt";
        w->ShowSequenceHeader();
        QVERIFY(w->freebox1->isChecked());
        QCOMPARE(SequenceLanes, int16_t(4));
        QCOMPARE(w->LanesDiscarded, kTrue);
        QCOMPARE(w->Class1text->currentText(), QString("Gt"));
    }

    void hoverLeavesOneBoldButton()
    {
        auto w = Open(true);
        // Sends the move event straight to the control, because no real pointer can be relied on
        // offscreen.
        auto move = [](QWidget* target) {
            QMouseEvent e(QEvent::MouseMove, QPointF(2, 2), target->mapToGlobal(QPointF(2, 2)),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(target, &e);
        };
        move(w->Store1);
        // Moving straight from one button to another must also take the bold off the first, which
        // is why the bold buttons are counted over the whole window.
        move(w->Mixbox);
        int bold = 0;
        for (QPushButton* b : w->findChildren<QPushButton*>())
            bold += b->font().bold() ? 1 : 0;
        QCOMPARE(bold, 1);
        QVERIFY(w->Mixbox->font().bold());
        move(w->seq1frame);
        QVERIFY(!w->Mixbox->font().bold());
    }

    void helpKeyOpensContext53()
    {
        QList<int> ids;
        // The responder writes to a local list, so it has to be removed before the test returns.
        SetHelpResponder([&ids](int id) { ids << id; });
        auto w = Open(true);
        QTest::keyClick(w.get(), Qt::Key_F1);
        SetHelpResponder({});
        QCOMPARE(ids, QList<int>({53}));
    }

    // The lanes' lists and the class box hold the widest names whole wherever the
    // screen has room for the window to grow; on the smallest screen a list shows a
    // name's start with "…" and the whole name under the pointer, and the class box
    // shows the class's start.
    void slotListsAndClassBoxHoldWideNames_data()
    {
        QTest::addColumn<QSize>("screen");
        for (const QSize screen : {QSize(800, 600), QSize(1024, 768), QSize(1280, 720), QSize(1366, 768),
                                   QSize(1920, 1080)})
            QTest::addRow("%dx%d", screen.width(), screen.height()) << screen;
    }

    void slotListsAndClassBoxHoldWideNames()
    {
        QFETCH(QSize, screen);
        SetScreen(screen);
        // The lane names are set before the window opens, so that it lays out its labels for the
        // wide ones.
        UseWideLaneNames();
        const bool small = screen.width() < 1024;
        auto w = Open(false);
        // Names go into the model after Open, which starts with an empty one. As no cell was typed
        // in, FillSlotLists must then rebuild the lists before Updatebox can place the names.
        for (int k = 0; k < 8; ++k)
            SequenceDriverNames[size_t(k)] = kWidestDrivers[k];
        w->FillSlotLists();
        w->Updatebox->click();
        SequenceClass = kWidestClass;
        w->ShowSequenceHeader();
        QStringList found;
        for (int k = 0; k < 8; ++k) {
            auto* shown = w->Namedrv[size_t(k)]->findChild<QLabel*>();
            // The usable width is the label's width less its indent and one more pixel.
            const int room = shown->width() - shown->indent() - 1;
            // Shown whole means three things together: the full name, no tip, and a measured width
            // that fits. The text alone would also match a name cut off by the label's edge.
            const bool whole = shown->text() == kWidestDrivers[k] && shown->toolTip().isEmpty()
                               && QFontMetrics(shown->font()).horizontalAdvance(shown->text()) <= room;
            const bool elided = shown->text().endsWith(QChar(0x2026)) && shown->toolTip() == kWidestDrivers[k];
            // The shortened form with its tip is accepted below 1024 pixels only; on wider screens
            // it counts as a fault.
            if (!whole && !(small && elided))
                found << QStringLiteral("lane %1 shows \"%2\" (under the pointer \"%3\")")
                             .arg(k + 1).arg(shown->text(), shown->toolTip());
        }
        const QStringList classBox = CrowdedControls(w.get()).filter("Class1text");
        if (small)
            QCOMPARE(w->Class1text->lineEdit()->cursorPosition(), 0);
        else
            found += classBox;
        found += ClippedCaptions(w.get()).filter(QRegularExpression("Namelabel|Namedrv"));
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
    }
};

// The class is declared in a source file, so the code that moc generates for Q_OBJECT is included
// right after it, where the full declaration is known.
KESTRUN_UI_TEST(SeqenhancedTest)
#include "seqenhanced_test.moc"
