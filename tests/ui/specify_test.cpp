// The driver entry window: opening by lanes found, OK and Cancel, the driver names
// file round trip, the single final, the known names of the last sequence and the
// lane driver handicap lookup.
#include "core/menu_state.h"
#include "core/race_shared.h"
#include "core/setup_shared.h"
#include "core/shared.h"
#include "platform/one_row_list.h"
#include "platform/wave_player.h"
#include "platform/window_support.h"
#include "sequences/driver_names_file.h"
#include "sequences/known_names.h"
#include "sequences/sequence_model.h"
#include "sequences/sequence_openers.h"
#include "sequences/specify.h"
#include "support/file_dialog_recorder.h"
#include "support/message_recorder.h"
#include "support/popup_recorder.h"
#include "support/temp_program_folder.h"
#include "support/caption_fit.h"
#include "support/wide_names.h"
#include "ui/ui_test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

// Opens the driver entry window for a chosen number of lanes, works its boxes and buttons with
// simulated clicks, and checks the shared globals, files and recorded messages that result.
// Globals and files the window reads while loading have to be set before Open(), whereas typed
// names and lane counts go in afterwards. Popup menus, file dialogs, beeps and the opening of
// other windows are caught by recorders and hooks, and an answer to a popup or dialog has to be
// queued before the click that asks for it. init() resets the shared lists so that no test depends
// on another.
class SpecifyTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<PopupRecorder> popups;
    std::unique_ptr<FileDialogRecorder> dialogs;
    // Names of the windows the entry window asked to open, in order; the hook records them and
    // nothing is opened.
    QStringList opened;
    int beeps = 0;

    // Sets the lane count first because the window takes it while being built to decide which
    // lanes are enabled. The window is shown without a modal loop, so the test keeps control, and
    // the caller owns it.
    std::unique_ptr<SPECIFY> Open(int lanesFound)
    {
        LanesFound = static_cast<int16_t>(lanesFound);
        auto w = std::make_unique<SPECIFY>();
        w->show();
        return w;
    }

    // A last automatic sequence copy whose entrants 1 to `count` are named.
    void WriteLastSequence(const QString& file, const QString& date, int count)
    {
        QByteArray bytes = "REC " + date.toUtf8() + "\r\n";
        for (int n = 1; n <= count; ++n) {
            // Entrant 4 gets a car but a blank name, so a count of 5 gives E1, E2, E3, blank, E5.
            // This lets a test check that a nameless entrant's car is not offered.
            const QByteArray name = n == 4 ? QByteArray() : "E" + QByteArray::number(n);
            bytes += "DRV" + QByteArray::number(n) + " " + name + "\r\n";
            bytes += "CAR" + QByteArray::number(n) + " C" + QByteArray::number(n) + "\r\n";
        }
        folder->write(file, bytes);
    }

    static QStringList Items(QComboBox* box)
    {
        QStringList l;
        for (int i = 0; i < box->count(); ++i)
            l << box->itemText(i);
        return l;
    }

private slots:
    void init()
    {
        folder = std::make_unique<TempProgramFolder>();
        messages = std::make_unique<MessageRecorder>();
        popups = std::make_unique<PopupRecorder>();
        dialogs = std::make_unique<FileDialogRecorder>();
        ResetSequenceModel();
        ResetHandicapList();
        DateOrder = 0;
        // Lane titles L1 to L8 let a test tell which lane a box belongs to.
        for (int i = 0; i < 8; ++i)
            LaneNames[i] = QStringLiteral("L%1").arg(i + 1);
        RowDrivers.fill(QString());
        RowCars.fill(QString());
        // OK refuses to close the window without a class, so most tests need one in place from the
        // start.
        CurrentClassName = "Open";
        DriverHandicapRace = kFalse;
        LaneHandicapsEnabled = kFalse;
        EntryDrivers.fill(QString());
        EntryCars.fill(QString());
        EntryLaneCount = 0;
        opened.clear();
        SetSequenceOpenerHook([this](const QString& name) { opened << name; });
        beeps = 0;
        SetBeepResponder([this] { ++beeps; });
    }

    void cleanup()
    {
        // Both hooks capture this fixture, so they are removed first; the recorders then go in the
        // reverse of the order they were made.
        SetSequenceOpenerHook({});
        SetBeepResponder({});
        dialogs.reset();
        popups.reset();
        messages.reset();
        folder.reset();
    }

    void fourLaneTrackCapsTheChosenLanes()
    {
        // With a last sequence on disk the window loads without reporting that none was found.
        WriteLastSequence("seqback.txt", "01/01/2026 10:00", 2);
        auto w = Open(4);
        QCOMPARE(w->windowTitle(), QString("Specify Drivers"));
        QCOMPARE(w->Numbox->Text(), QString("4"));
        for (int n = 0; n < 8; ++n)
            QCOMPARE(w->Trkname[n]->isEnabled(), n < 4);
        QCOMPARE(w->Trkname[2]->title(), QString("L3"));
        QCOMPARE(w->drvname->text(), folder->file("drvfile1.txt"));
        // The index counts from zero, so 5 asks for six lanes; a four lane track has to hold it at
        // four, as LanesInUse shows after OK.
        w->Numbox->SetTopIndex(5);
        for (int i = 0; i < 4; ++i)
            w->Drivbox[i]->setEditText(QStringLiteral("driver %1").arg(i));
        QTest::mouseClick(w->exitbox, Qt::LeftButton);
        QCOMPARE(LanesInUse, int16_t(4));
        QCOMPARE(SpecifyCancelled, kFalse);
        // Typed as "driver 1", the name is capitalised on its way into the shared rows.
        QCOMPARE(RowDrivers[1], QString("Driver 1"));
        QCOMPARE(w->result(), int(QDialog::Accepted));
    }

    // Ten-character names in wide letters show whole in every lane's driver and car
    // box, and a class as long in the class box.
    void wideNamesShowWholeInTheirBoxes()
    {
        auto w = Open(8);
        for (int n = 0; n < 8; ++n) {
            w->Drivbox[n]->setEditText(kWideDrivers[n]);
            // The car names wrap round when there are fewer than eight, while the driver names are
            // indexed directly and so need one for each lane.
            w->Teambox[n]->setEditText(kWideCars[n % kWideCars.size()]);
        }
        w->Classbox->setEditText(kWideClass);
        const QStringList found = CrowdedControls(w.get());
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    void sevenLaneTrackDisablesOnlyLaneEight()
    {
        auto w = Open(7);
        // Seven is the edge case next to the full eight: lane 7, at index 6, must stay usable
        // while lane 8 does not.
        QVERIFY(w->Trkname[6]->isEnabled());
        QVERIFY(!w->Trkname[7]->isEnabled());
        QCOMPARE(w->Numbox->Text(), QString("7"));
    }

    void duplicateDriversWarnButAccept()
    {
        auto w = Open(4);
        // Only lane 1 is given a name, so the duplicates warned about are the three lanes left
        // untouched. The message is a warning and OK still accepts.
        w->Drivbox[0]->setEditText("Ann");
        QTest::mouseClick(w->exitbox, Qt::LeftButton);
        // The last message is read because loading without a last sequence has already recorded
        // one.
        QCOMPARE(messages->boxes.last().text, QString("Duplicate Driver Name"));
        QCOMPARE(messages->boxes.last().title, QString("Warning"));
        QCOMPARE(w->result(), int(QDialog::Accepted));
    }

    void noClassKeepsTheWindowOpen()
    {
        // Has to be emptied before the window is built, which takes its class from here.
        CurrentClassName = "";
        auto w = Open(2);
        QTest::mouseClick(w->exitbox, Qt::LeftButton);
        QCOMPARE(messages->boxes.last().text, QString("No Class Name Specified"));
        QCOMPARE(messages->boxes.last().title, QString("Error Detected"));
        QVERIFY(w->isVisible());
    }

    void cancelRestoresTheClassAndLeavesTheFinalFlag()
    {
        auto w = Open(4);
        QTest::mouseClick(w->Finalcheck, Qt::LeftButton);
        w->Classbox->setEditText("gt cup");
        // Opening the lane handicap window commits the typed class to the shared name at once,
        // capitalised. That is why Cancel has something to restore.
        QTest::mouseClick(w->TrkBox, Qt::LeftButton);
        QCOMPARE(CurrentClassName, QString("Gt Cup"));
        QCOMPARE(opened, QStringList({"Track_Handicap"}));
        // A value the window did not choose, so finding 4 after Cancel shows that Cancel sets the
        // lane count itself.
        LanesInUse = 6;
        QTest::mouseClick(w->cancelbox, Qt::LeftButton);
        QCOMPARE(SpecifyCancelled, kTrue);
        QCOMPARE(CurrentClassName, QString("Open"));
        // The final box writes its flag when clicked, and Cancel does not take it back.
        QCOMPARE(FinalSequence, kTrue);
        QCOMPARE(LanesInUse, int16_t(4));
    }

    void storeThenLoadRoundTrips()
    {
        auto w = Open(4);
        messages->boxes.clear();  // no last sequence on disk
        // Index 2 is three lanes, the count that must come back after loading.
        w->Numbox->SetTopIndex(2);
        w->Drivbox[0]->setEditText("ann");
        w->Drivbox[1]->setEditText("bob");
        w->Drivbox[2]->setEditText("cat");
        w->Teambox[0]->setEditText("red");
        w->Teambox[2]->setEditText("blue");
        w->Classbox->setEditText("open wheel");
        QTest::mouseClick(w->Finalcheck, Qt::LeftButton);
        QTest::mouseClick(w->Store, Qt::LeftButton);
        QVERIFY(messages->boxes.isEmpty());
        QVERIFY(folder->exists("drvfile1.txt"));

        // Clears the names, unticks the final box and raises the lane count, so each value checked
        // after the load can only have come from the file.
        QTest::mouseClick(w->Clearbox, Qt::LeftButton);
        QTest::mouseClick(w->Finalcheck, Qt::LeftButton);
        w->Numbox->SetTopIndex(5);
        QCOMPARE(w->Drivbox[0]->currentText(), QString(""));
        popups->Answer(0);
        QTest::mouseClick(w->load, Qt::LeftButton);
        QCOMPARE(popups->requests.last().menuName, QString("Load_menu"));
        // Driver names come back in the case typed, while the car and the class come back
        // capitalised.
        QCOMPARE(w->Drivbox[0]->currentText(), QString("ann"));
        QCOMPARE(w->Drivbox[2]->currentText(), QString("cat"));
        QCOMPARE(w->Teambox[2]->currentText(), QString("Blue"));
        QCOMPARE(w->Classbox->currentText(), QString("Open Wheel"));
        QCOMPARE(w->Numbox->Text(), QString("3"));
        QVERIFY(w->Finalcheck->isChecked());
        QCOMPARE(FinalSequence, kTrue);
    }

    void loadingThreeLanesIntoSixClearsTheRest()
    {
        folder->write("three.txt",
                      "TRK 3 \r\nCLS Gt\r\nFIN  0 \r\nDRV A\r\nCAR 1\r\nDRV B\r\nCAR 2\r\n"
                      "DRV C\r\nCAR 3\r\n");
        auto w = Open(6);
        // All six lanes start filled, so lanes 4 to 6 are blank afterwards only if the load clears
        // those the three lane file does not name.
        for (int i = 0; i < 6; ++i)
            w->Drivbox[i]->setEditText(QStringLiteral("X%1").arg(i));
        // The load reads whichever path stands in this box, and the shared path then follows it.
        w->drvname->setText(folder->file("three.txt"));
        popups->Answer(0);
        QTest::mouseClick(w->load, Qt::LeftButton);
        QCOMPARE(w->Drivbox[2]->currentText(), QString("C"));
        for (int i = 3; i < 6; ++i)
            QCOMPARE(w->Drivbox[i]->currentText(), QString(""));
        QCOMPARE(DriverNamesPath, folder->file("three.txt"));
    }

    void loadFinalSkipsTheSizeLineAndMissingFilesAreReported()
    {
        auto w = Open(4);
        // Answer 1 picks the single final, where 0 picks the file named in the box. The final's
        // file is not there yet, so this first try must report it.
        popups->Answer(1);
        QTest::mouseClick(w->load, Qt::LeftButton);
        QCOMPARE(messages->boxes.last().text, QString("Driver's Name File not found"));
        QCOMPARE(messages->boxes.last().title, QString("Error Detected"));
        // The final's file has a SIZE line between FIN and the first driver. Taking it for a
        // driver or car line would shift the pairs, and Bob would not land in lane 2.
        folder->write("sigfinal.txt",
                      "TRK 2 \r\nCLS Gt\r\nFIN  1 \r\nSIZE 0\r\nDRV Ann\r\nCAR A\r\nDRV Bob\r\nCAR B\r\n");
        w->Drivbox[3]->setEditText("Old");
        popups->Answer(1);
        QTest::mouseClick(w->load, Qt::LeftButton);
        QCOMPARE(w->Drivbox[1]->currentText(), QString("Bob"));
        QCOMPARE(w->Drivbox[3]->currentText(), QString(""));
        QVERIFY(w->Finalcheck->isChecked());
        // Loading the final leaves the path of the ordinary names file as it was.
        QCOMPARE(w->drvname->text(), folder->file("drvfile1.txt"));
    }

    void browseFillsTheBoxOrBeeps()
    {
        auto w = Open(4);
        // No answer is queued, so the dialog counts as cancelled: one beep and no change of path.
        // The second click, with an answer, fills the box.
        QTest::mouseClick(w->browse, Qt::LeftButton);
        QCOMPARE(beeps, 1);
        QCOMPARE(dialogs->requests.last().title, QString("Select Driver's Names File"));
        QCOMPARE(dialogs->requests.last().filter, QString("Txt (*.txt)|*.txt"));
        dialogs->Answer(folder->file("Drivers/Heat.TXT"));
        QTest::mouseClick(w->browse, Qt::LeftButton);
        QCOMPARE(w->drvname->text(), folder->file("Drivers/Heat.TXT"));
    }

    void knownNamesFollowTheColumnRuleOnTheLanesFound()
    {
        // With 105 entrants the numbers have one, two and three digits, so the name starts after
        // 5, 6 or 7 characters: "DRV3 E3", "DRV12 E12", "DRV105 E105". One fixed column would
        // spoil some of them.
        WriteLastSequence("seqback.txt", "01/01/2026 10:00", 105);
        RowDrivers[0] = "Ann";
        RowCars[0] = "Red";
        auto w = Open(4);
        const QStringList items = Items(w->Drivbox[0]);
        QVERIFY(items.contains("E3"));
        QVERIFY(items.contains("E12"));
        QVERIFY(items.contains("E105"));
        QVERIFY(!items.contains(""));
        QVERIFY(!Items(w->Teambox[0]).contains("C4"));  // entrant 4 has no name
        // Lanes beyond the four found are not given the list of names.
        QCOMPARE(w->Drivbox[4]->count(), 0);
        QCOMPARE(w->Drivbox[0]->currentText(), QString("Ann"));
        QCOMPARE(w->Teambox[0]->currentText(), QString("Red"));
        // A lane with no driver in the shared rows shows the word "Empty" in green instead of a
        // blank box.
        QCOMPARE(w->Drivbox[1]->currentText(), QString("Empty"));
        QCOMPARE(w->Drivbox[1]->palette().color(QPalette::Text), QColor(0, 255, 0));
    }

    void theNewerCopyGivesTheNames()
    {
        WriteLastSequence("seqback.txt", "01/01/2026 10:00", 2);
        // One day newer than the automatic copy. Its single name must be the whole list, so the
        // two copies are not merged.
        QByteArray manual = "REC 02/01/2026 10:00\r\nDRV1 Mia\r\nCAR1 M\r\n";
        folder->write("manback.txt", manual);
        auto w = Open(2);
        QCOMPARE(Items(w->Drivbox[0]), QStringList({"Mia"}));
    }

    void noLastSequenceLeavesTheBoxesEmpty()
    {
        RowDrivers[0] = "Ann";
        auto w = Open(4);
        QCOMPARE(messages->boxes.size(), 1);
        QCOMPARE(messages->boxes[0].text, QString("No Last Sequence File Found"));
        QCOMPARE(messages->boxes[0].title, QString("Retrive Error"));
        // Ann stands in the shared rows, but without a last sequence the boxes are not filled from
        // them.
        QCOMPARE(w->Drivbox[0]->currentText(), QString(""));
    }

    void handicapLookupStopsAtTheFirstMissingLane()
    {
        auto w = Open(4);
        DriverHandicapRace = kTrue;
        w->Numbox->SetTopIndex(2);
        QTest::mouseClick(w->Checkcap, Qt::LeftButton);  // on
        w->Drivbox[0]->setEditText("ann");
        w->Drivbox[1]->setEditText("Zed");
        w->Drivbox[2]->setEditText("Bob");
        QTest::mouseClick(w->exitbox, Qt::LeftButton);
        // The handicap list was emptied in init(), and an empty list is reported before any one
        // driver is looked up.
        QCOMPARE(messages->boxes.last().text, QString("No Handicap's Specified"));
        HandicapNames[0] = "ANN";
        HandicapValues[0] = 4;
        HandicapNames[1] = "Bob";
        HandicapValues[1] = 2;
        QTest::mouseClick(w->exitbox, Qt::LeftButton);
        QCOMPARE(messages->boxes.last().text, QString("Zed not found in Handicap List"));
        // The lookup goes lane by lane and ignores case, so "ann" finds "ANN" and stores 4. It
        // stops at Zed in lane 2, which leaves lane 3 at 0 although Bob is listed with 2.
        QCOMPARE(LaneDriverHandicaps[0], 4);
        QCOMPARE(LaneDriverHandicaps[2], 0);
        QVERIFY(w->isVisible());

        // Lanes 2 and 3 now both name Bob, which does not keep OK from accepting.
        w->Drivbox[1]->setEditText("bob");
        LaneHandicaps[0] = 10;
        QTest::mouseClick(w->Trkcheck, Qt::LeftButton);  // lane handicaps on
        QTest::mouseClick(w->exitbox, Qt::LeftButton);
        QCOMPARE(w->result(), int(QDialog::Accepted));
        // The total adds both kinds of handicap: lane 1 has 10 for the lane and 4 for Ann, 14 in
        // all, while lane 2 has only Bob's 2.
        QCOMPARE(LaneTotalHandicaps[0], 14);
        QCOMPARE(LaneTotalHandicaps[1], 2);
        QCOMPARE(DriverHandicapRace, kTrue);
        QCOMPARE(LaneHandicapsEnabled, kTrue);
    }

    void driverHandicapSetupHandsTheLaneDrivers()
    {
        auto w = Open(4);
        w->Drivbox[0]->setEditText("ann");
        w->Drivbox[1]->setEditText("bob");
        // A leftover beyond the two named lanes, to show that the list is replaced and not just
        // overwritten from the top. The two blank lanes are not counted.
        HandicapNames[5] = "Old";
        QTest::mouseClick(w->capbox, Qt::LeftButton);
        QCOMPARE(HandicapListCount, int16_t(2));
        QCOMPARE(HandicapNames[1], QString("bob"));
        QCOMPARE(HandicapNames[5], QString(""));
        QCOMPARE(opened, QStringList({"Handcap"}));
    }

    void helpKeyOpensContext28()
    {
        QList<int> ids;
        SetHelpResponder([&ids](int id) { ids << id; });
        auto w = Open(4);
        QTest::keyClick(w.get(), Qt::Key_F1);
        // Removed before the check because the responder refers to the local list, and a failing
        // QCOMPARE returns from the test at once.
        SetHelpResponder({});
        QCOMPARE(ids, QList<int>({28}));
    }
};

KESTRUN_UI_TEST(SpecifyTest)
#include "specify_test.moc"
