// Every window reads a typed number the one way: a text that is not a number is named,
// a refusal gives the range the box takes, an empty box that needs a value is refused,
// and "2,5" and "2.5" read alike whatever the regional format.
#include "core/lists.h"
#include "core/race_shared.h"
#include "core/rounding.h"
#include "core/setup_shared.h"
#include "core/shared.h"
#include "platform/grid.h"
#include "race/screen/race_screen_shared.h"
#include "setup/class_set.h"
#include "setup/class_names.h"
#include "setup/conversions.h"
#include "setup/fuel_set.h"
#include "setup/onsetup.h"
#include "setup/perform.h"
#include "setup/set_up.h"
#include "support/regional_locale.h"
#include "support/window_test_kit.h"
#include "ui/ui_test.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <memory>

// Apart from the class name test, each test builds a window, fills its boxes and presses Exit.
// Refusals are compared as the whole list of recorded messages, so a second message fails the test
// as surely as a missing one.
class TypedValuesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowTestKit> kit;

private slots:
    // Qt Test calls this for every data row too, so each row starts with a new kit and no message
    // recorded before it.
    void init() { kit = std::make_unique<WindowTestKit>(); }
    void cleanup() { kit.reset(); }

    void offlineSetupNamesThePointsBoxThatIsWrong_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // The four rows tell the refusals apart. "12abc" must not pass as 12, "-5" is a number and
        // so gets the range, and an empty box has a message of its own.
        QTest::newRow("letters") << "abc" << "First Place is not a number";
        QTest::newRow("number then letters") << "12abc" << "First Place is not a number";
        QTest::newRow("negative") << "-5" << "First Place out of Range (0 to 32767)";
        QTest::newRow("empty") << "" << "First Place is empty";
    }
    void offlineSetupNamesThePointsBoxThatIsWrong()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Set_up w;
        w.show();
        w.First->setEditText(typed);
        QTest::mouseClick(w.Exitbox, Qt::LeftButton);
        QCOMPARE(kit->messages.Texts(), QStringList{message});
        QCOMPARE(kit->messages.boxes[0].title, QString("Error Detected"));
        QVERIFY(w.isVisible());
        // None of the typed texts could give 8, so this shows that the refused text was not
        // stored.
        QCOMPARE(PositionPoints[0], int16_t(8));
    }

    void onlineSetupRaceLengthAndHoldoff_data()
    {
        QTest::addColumn<QString>("laps");
        QTest::addColumn<QString>("holdoff");
        QTest::addColumn<QString>("message");  // empty: accepted
        // Each row puts only one of the two boxes to the test and gives the other a value that is
        // accepted, so the message can only come from the box meant. A 0 is a number but lies
        // below the range.
        QTest::newRow("laps abc") << "abc" << "0.5" << "Race Length in Laps is not a number";
        QTest::newRow("laps 0") << "0" << "0.5" << "Race Length in Laps out of Range (1 to 99999)";
        QTest::newRow("holdoff 2,5") << "10" << "2,5" << "";
        QTest::newRow("holdoff xyz") << "10" << "xyz" << "Holdoff Time in Seconds is not a number";
    }
    void onlineSetupRaceLengthAndHoldoff()
    {
        QFETCH(QString, laps);
        QFETCH(QString, holdoff);
        QFETCH(QString, message);
        // Declared before the window, so the region is in force from its construction until after
        // its destruction.
        RegionalLocaleScope english(DayFirstLocale());
        ONSETUP w;
        w.show();
        w.Lapbox->setEditText(laps);
        w.htimebox->setText(holdoff);
        QTest::mouseClick(w.Exitbox, Qt::LeftButton);
        if (message.isEmpty()) {
            QVERIFY2(kit->messages.boxes.isEmpty(), qPrintable(kit->messages.Texts().join("; ")));
            // "2,5" seconds are 25 tenths. Were the comma dropped as a thousands separator, the
            // box would read 25 seconds and give 250.
            QCOMPARE(HoldoffTenths, 25);
            QCOMPARE(RaceLengthLaps, 10);
            return;
        }
        QCOMPARE(kit->messages.Texts(), QStringList{message});
        QVERIFY(w.isVisible());
        // In the two laps rows this shows that "abc" or "0" was not stored; in the holdoff row 10
        // is also what was typed.
        QCOMPARE(RaceLengthLaps, 10);
    }

    void autoTimerNamesItsBox()
    {
        Autotimer w;
        w.show();
        w.IdleBox->setText("abc");
        QTest::mouseClick(w.Exitbox, Qt::LeftButton);
        QCOMPARE(kit->messages.Texts(), QStringList{"Set Between Heats Idle Time is not a number"});
        QVERIFY(w.isVisible());
    }

    void trackPiecesNameTheirBox()
    {
        // One window serves all three tries, since a refusal leaves it open. The recorded messages
        // are cleared in between, so each comparison sees only the latest press of Exit.
        P_conversion w;
        w.show();
        w.Count("full_l")->setText("abc");
        QTest::mouseClick(w.Exitbox, Qt::LeftButton);
        QCOMPARE(kit->messages.Texts(), QStringList{"Full Straight 34.9cm is not a number"});
        kit->messages.boxes.clear();
        w.Count("full_l")->setText("10");
        // The comma alone would be accepted, as the third try shows; the letter after it makes the
        // whole text no number.
        w.piece2->setText("2,5x");
        QTest::mouseClick(w.Exitbox, Qt::LeftButton);
        QCOMPARE(kit->messages.Texts(), QStringList{"Corner Piece Length in cm is not a number"});
        kit->messages.boxes.clear();
        w.piece2->setText("12,5");
        w.qty2->setText("4");
        // Set before the accepted Exit, because the expected length below is worked out for scale
        // 32. The pieces come to 10 * 34.9 + 4 * 12.5 = 399 cm before conversion.
        SetupScaleFactor = 32;
        QTest::mouseClick(w.Exitbox, Qt::LeftButton);
        QVERIFY2(kit->messages.boxes.isEmpty(), qPrintable(kit->messages.Texts().join("; ")));
        QCOMPARE(SetupTrackLength,
                 int16_t(RoundHalfEven(TrackLengthFromCentimetres(10 * 34.9 + 4 * 12.5, 32))));
    }

    void fuelBoxesReadACommaAsAPointInEveryRegion_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("German") << CommaLocale();
        QTest::newRow("English") << DayFirstLocale();
    }
    void fuelBoxesReadACommaAsAPointInEveryRegion()
    {
        QFETCH(QLocale, locale);
        RegionalLocaleScope region(locale);
        FuelHardwareAvailable = kTrue;
        FuelManagementEnabled = kTrue;
        FUEL_SET w;
        w.show();
        w.litrebox->click();
        // The boxes mix both decimal signs, so each region meets one that is not its own: "1.5"
        // must not become 15 in German, nor "2,5" become 25 in English.
        w.tankbox->setText("200,5");
        w.startbox->setText("100");
        w.burnbox->setText("2,5");
        w.expbox->setText("1.5");
        QTest::mouseClick(w.Exitbox, Qt::LeftButton);
        QVERIFY2(kit->messages.boxes.isEmpty(), qPrintable(kit->messages.Texts().join("; ")));
        QCOMPARE(FuelTankSize, 200);  // 200.5 to even
        // The burn rate and the exponent keep their fractions, unlike the tank size, which is
        // rounded to a whole number.
        QCOMPARE(FuelBurnRate, 2.5);
        QCOMPARE(VoltageExponent, 1.5);
    }

    void fuelBoxKeepsItsOwnMessage()
    {
        FuelHardwareAvailable = kTrue;
        FuelManagementEnabled = kTrue;
        FUEL_SET w;
        w.show();
        w.tankbox->setText("abc");
        QTest::mouseClick(w.Exitbox, Qt::LeftButton);
        // The tank box answers with this wording and not with the "is not a number" text of the
        // other windows.
        QCOMPARE(kit->messages.Texts(), QStringList{"Tank Size Incorrectly Specified"});
    }

    // Enter while a class is typed ends the typing; it does not press Exit.
    void classNameEnterKeepsTheWindowOpen()
    {
        Class_set w;
        w.show();
        // The cell is chosen before the click handler is called, as the handler is given no
        // position. Grid row 1 holds the class stored at index 0 of ClassNames.
        w.Gridseq1->SetRow(1);
        w.Gridseq1->SetCol(1);
        w.Gridseq1_Click();
        QVERIFY(w.editbox->isVisible());
        QTest::keyClicks(w.editbox, "Gt Pro");
        QTest::keyClick(w.editbox, Qt::Key_Return);
        QVERIFY(w.isVisible());
        // A dialog's result is 0 until it is accepted, but also after it is rejected, so the
        // visibility check above is needed beside this one.
        QCOMPARE(w.result(), 0);
        QVERIFY(!w.editbox->isVisible());
        QCOMPARE(ClassNames[0], QString("Gt Pro"));
        QTest::mouseClick(w.Store_box, Qt::LeftButton);
        // Enter puts the name into ClassNames; the file is looked at only after Store has been
        // pressed.
        QVERIFY(kit->folder.read("Classnam.txt").contains("Gt Pro"));
    }
};

KESTRUN_UI_TEST(TypedValuesTest)
#include "typed_values_test.moc"
