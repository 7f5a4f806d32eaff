/*
 * Drives the picture show tick by tick and checks which picture is up, what ends the show and what
 * only halts it. The tests write pictures of one solid colour into a temporary program folder
 * before the window is built, because the constructor already loads picture 0, and later recognise
 * a picture by its centre pixel. Ticks are direct calls of Timer1_Timer(), so no test waits for
 * the six-second timer. Folder and wave player are declared before the show, so they outlive it.
 */
#include "app/anipic.h"
#include "core/shared.h"
#include "platform/screen.h"
#include "platform/wave_player.h"
#include "support/recording_wave_player.h"
#include "support/temp_program_folder.h"
#include "ui/ui_test.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
// One distinct colour per picture.
QColor PictureColour(int n)
{
    // Pictures 0 to 7 get the hues 0 to 280, inside the 0 to 359 that fromHsv takes. Even the
    // closest pairs, such as hues 40 and 80, differ by 85 in two channels.
    return QColor::fromHsv(n * 40, 255, 255);
}

void WritePictures(const TempProgramFolder& folder, const QList<int>& numbers)
{
    for (int n : numbers) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(PictureColour(n));
        // QVERIFY returns from this helper only: a failed save marks the test as failed, but the
        // calling test runs on.
        QVERIFY(image.save(folder.file(QString("pic%1.jpg").arg(n)), "JPG"));
    }
}

// Which picture the show has on screen (-1: none), by its colour.
int ShownPicture(const anipic& show)
{
    const QPixmap pixmap = show.Image1->pixmap();
    if (pixmap.isNull())
        return -1;
    const QImage image = pixmap.toImage();
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    for (int n = 0; n < 8; ++n) {
        const QColor e = PictureColour(n);
        // JPEG is lossy, so the colour read back is near the one written, not equal to it; 24 per
        // channel stays well below the 85 between the closest colours.
        if (std::abs(c.red() - e.red()) < 24 && std::abs(c.green() - e.green()) < 24 &&
            std::abs(c.blue() - e.blue()) < 24)
            return n;
    }
    // A picture is up but matches none of the eight colours, which keeps it apart from the blank
    // -1.
    return -2;
}
}  // namespace

class AnipicTest : public QObject {
    Q_OBJECT
private slots:
    void init() { SetScreenSizeForTest(QSize(1024, 768)); }
    void cleanup() { SetScreenSizeForTest(QSize()); }

    void showsEachPictureOnItsTickAndEndsOnTheEighth()
    {
        TempProgramFolder folder;
        WritePictures(folder, {0, 1, 2, 4, 6, 7});
        folder.write("pic5.jpg", "not a picture");  // pic3 missing, pic5 unreadable
        RecordingWavePlayer player;

        anipic show;
        QCOMPARE(show.geometry(), QRect(0, 0, 1024, 768));
        QCOMPARE(show.Image1->geometry(), QRect(0, 0, 1024, 768));
        QCOMPARE(show.Timer1->interval(), 6000);
        QVERIFY(show.Timer1->isActive());
        QVERIFY(player.log.contains("file:" + AppFolder + "opensd.wav"));
        QCOMPARE(player.log.mid(player.log.size() - 2), QStringList({"open", "pLAY"}));
        QCOMPARE(ShownPicture(show), 0);

        show.show();
        QCOMPARE(show.ShowStep, int16_t(1));  // step 0 taken at the first activation
        // Entry 0 belongs to tick 1. Ticks 3 and 5 meet the missing and the unreadable file: the
        // picture before stays up, yet the step is used, so tick 4 shows picture 4.
        const int expected[] = {1, 2, 2, 4, 4, 6, 7};
        for (int tick = 1; tick <= 7; ++tick) {
            show.Timer1_Timer();
            QVERIFY(show.isVisible());
            QCOMPARE(ShownPicture(show), expected[tick - 1]);
        }
        show.Timer1_Timer();
        QVERIFY(!show.isVisible());
        // The show leaves the sound playing: the start-up step stops it.
        QCOMPARE(player.log.count("stop"), 1);
        QVERIFY(player.log.indexOf("stop") < player.log.indexOf("open"));
    }

    void missingFirstPictureShowsNothingAndGoesOn()
    {
        TempProgramFolder folder;
        // With pictures 0 and 1 absent there is no earlier picture to keep, so the show stays
        // blank until its second tick reaches picture 2.
        WritePictures(folder, {2});
        RecordingWavePlayer player;
        anipic show;
        show.show();
        QCOMPARE(ShownPicture(show), -1);
        show.Timer1_Timer();
        QCOMPARE(ShownPicture(show), -1);
        show.Timer1_Timer();
        QCOMPARE(ShownPicture(show), 2);
    }

    void escapeAndEnterEndTheShowOtherKeysDoNot()
    {
        TempProgramFolder folder;
        RecordingWavePlayer player;
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            anipic show;
            show.show();
            QTest::keyClick(&show, Qt::Key_A);
            QTest::keyClick(&show, Qt::Key_Space);
            QVERIFY(show.isVisible());
            QTest::keyClick(&show, key);
            QVERIFY(!show.isVisible());
        }
    }

    void mouseMovementEndsTheShow()
    {
        TempProgramFolder folder;
        WritePictures(folder, {0});
        RecordingWavePlayer player;
        for (bool overPicture : {true, false}) {
            anipic show;
            show.show();
            // The picture covers the whole window, so a real pointer moves over the label; the
            // event is also sent to the window itself, and either must end the show.
            QWidget* target = overPicture ? static_cast<QWidget*>(show.Image1) : &show;
            QMouseEvent move(QEvent::MouseMove, QPointF(120, 110), QPointF(120, 110),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(target, &move);
            QVERIFY(!show.isVisible());
        }
    }

    void mousePressHoldsThePictureUntilAKey()
    {
        TempProgramFolder folder;
        // Picture 2 exists so that a show that went on after the press would be seen to change
        // from picture 1.
        WritePictures(folder, {0, 1, 2});
        RecordingWavePlayer player;
        anipic show;
        show.show();
        show.Timer1_Timer();
        QCOMPARE(ShownPicture(show), 1);
        QTest::mousePress(show.Image1, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTest::mouseRelease(show.Image1, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(show.ShowStopRequested, int16_t(-1));
        QVERIFY(!show.Timer1->isActive());
        QVERIFY(show.isVisible());
        QCOMPARE(ShownPicture(show), 1);
        QTest::keyClick(&show, Qt::Key_Escape);
        QVERIFY(!show.isVisible());
    }

    void stopRequestClosesAtTheNextTick()
    {
        TempProgramFolder folder;
        RecordingWavePlayer player;
        anipic show;
        show.show();
        show.Command1->click();  // invisible: clicked through code only
        QCOMPARE(show.ShowStopRequested, int16_t(-1));
        QVERIFY(show.isVisible());
        show.Timer1_Timer();
        QVERIFY(!show.isVisible());
    }

    void modalShowReturnsWhenItEnds()
    {
        TempProgramFolder folder;
        RecordingWavePlayer player;
        anipic show;
        // Queued before exec(), this runs inside the modal loop; the eighth tick closes the show
        // and lets exec() return.
        QTimer::singleShot(0, [&] {
            QVERIFY(show.isVisible());
            for (int tick = 1; tick <= 8; ++tick)
                show.Timer1_Timer();
        });
        show.exec();
        QVERIFY(!show.isVisible());
        // One step at the first activation and one for each of the eight ticks, the closing one
        // included.
        QCOMPARE(show.ShowStep, int16_t(9));
    }
};

KESTRUN_UI_TEST(AnipicTest)
#include "anipic_test.moc"
