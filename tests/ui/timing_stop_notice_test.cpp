// The race window's notice of a stop of the lap timing: shown whole inside the window,
// over none of its panels, with the stop's length and lanes; none where nothing stopped
// or a stop touched no lane; gone at the next session.
#include "core/shared.h"
#include "race/race.h"
#include "support/race_screen_size.h"
#include "support/race_window_fixture.h"
#include "ui/ui_test.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

QString RectText(const QRect& r)
{
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

class TimingStopNoticeTest : public QObject {
    Q_OBJECT

private slots:
    void noticeShowsWholeOverNoPanel_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void noticeShowsWholeOverNoPanel()
    {
        QFETCH(QSize, screen);
        RaceWindowFixture fixture;
        UseScreen(screen.width(), screen.height());
        LanesFound = 8;
        Race race;
        race.show();
        // Nothing stopped, or a stop that touched no lane: nothing told.
        race.ShowTimingStopNotice();
        QVERIFY(!race.TimingStopNotice || !race.TimingStopNotice->isVisible());
        race.st.TimingStopsSeen.Note(1, 3'400, 3'012'000);
        race.ShowTimingStopNotice();
        QVERIFY(!race.TimingStopNotice || !race.TimingStopNotice->isVisible());

        race.st.TimingStopsSeen.AddLanes(1, 0x0F);
        race.ShowTimingStopNotice();
        QVERIFY(race.TimingStopNotice);
        QVERIFY(race.TimingStopNotice->isVisible());
        QVERIFY2(race.TimingStopNotice->text().startsWith(
                     "The lap timing stopped for 3.0 s at race time 3.4 s: lanes 1, 2, 3 and 4 may have lost"),
                 qPrintable(race.TimingStopNotice->text()));
        const QRect shown = race.TimingStopNotice->geometry();
        QVERIFY2(race.rect().contains(shown), qPrintable(RectText(shown)));
        QVERIFY2(race.TimingStopNotice->heightForWidth(shown.width()) <= shown.height(), "the notice is cut");
        for (QWidget* w : {static_cast<QWidget*>(race.Label18), static_cast<QWidget*>(race.Power_display),
                           static_cast<QWidget*>(race.racecontrol), static_cast<QWidget*>(race.Exitbox),
                           static_cast<QWidget*>(race.Printbox), static_cast<QWidget*>(race.Editcom)})
            QVERIFY2(!w->geometry().intersects(shown),
                     qPrintable(w->objectName() + " " + RectText(w->geometry()) + " under the notice " +
                                RectText(shown)));
        // Nothing drawn over it: the widget at its middle is the notice.
        QCOMPARE(race.childAt(shown.center()), static_cast<QWidget*>(race.TimingStopNotice));
        race.HideTimingStopNotice();
        QVERIFY(!race.TimingStopNotice->isVisible());
    }
};

KESTRUN_UI_TEST(TimingStopNoticeTest)
#include "timing_stop_notice_test.moc"
