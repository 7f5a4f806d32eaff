// The race window's notice of the lap timing's stops: shown whole inside the window in
// a few lines however many stops there were, over none of its panels (the lane table,
// the race information, the session buttons) and taking none of their clicks, with
// each long stop's length and lanes; none where nothing stopped or a stop touched no
// lane; gone at the next session.
#include "core/shared.h"
#include "platform/grid.h"
#include "platform/picture_panel.h"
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
        QTest::addColumn<int>("lanes");
        QTest::newRow("800x600, 8 lanes") << QSize(800, 600) << 8;
        QTest::newRow("1024x768, 4 lanes") << QSize(1024, 768) << 4;
        QTest::newRow("1024x768, 8 lanes") << QSize(1024, 768) << 8;
        QTest::newRow("1920x1080, 8 lanes") << QSize(1920, 1080) << 8;
    }
    void noticeShowsWholeOverNoPanel()
    {
        QFETCH(QSize, screen);
        QFETCH(int, lanes);
        RaceWindowFixture fixture;
        UseScreen(screen.width(), screen.height());
        LanesFound = int16_t(lanes);
        Race race;
        race.show();
        // Nothing stopped, or a stop that touched no lane: nothing told.
        race.ShowTimingStopNotice();
        QVERIFY(!race.TimingStopNotice || !race.TimingStopNotice->isVisible());
        TimingStops& stops = race.st.TimingStopsSeen;
        stops.Note(1, 3'400, 3'012'000);
        race.ShowTimingStopNotice();
        QVERIFY(!race.TimingStopNotice || !race.TimingStopNotice->isVisible());

        // A race of many stops and holds, as a busy PC with a stopped program has.
        stops.AddLost(1, 0x0F);
        stops.AddMarked(1, 0, 3'012'250);
        for (int k = 0; k < 30; ++k) {
            stops.Note(10 + k, 5'000 + 300 * k, k < 8 ? 400'000 : 62'000);
            stops.AddMarked(10 + k, k % 8, k < 8 ? 400'250 : 62'250);
        }
        stops.TellPrecision(true);
        stops.NoteFigureDoubt(11'500);
        race.ShowTimingStopNotice();
        QVERIFY(race.TimingStopNotice);
        QVERIFY(race.TimingStopNotice->isVisible());
        QVERIFY2(race.TimingStopNotice->text().startsWith(
                     "The lap timing stopped for 3.0 s at race time 3.4 s: lanes 1, 2, 3 and 4 may have lost"),
                 qPrintable(race.TimingStopNotice->text()));
        const QRect shown = race.TimingStopNotice->geometry();
        QVERIFY2(race.rect().contains(shown), qPrintable(RectText(shown)));
        QVERIFY2(race.TimingStopNotice->heightForWidth(shown.width()) <= shown.height(), "the notice is cut");
        for (QWidget* w : {static_cast<QWidget*>(race.disp_box), static_cast<QWidget*>(race.Picture1),
                           static_cast<QWidget*>(race.Picture2), static_cast<QWidget*>(race.Racegrid),
                           static_cast<QWidget*>(race.Label18), static_cast<QWidget*>(race.Power_display),
                           static_cast<QWidget*>(race.racecontrol), static_cast<QWidget*>(race.seqcontrols),
                           static_cast<QWidget*>(race.RaceFrame), static_cast<QWidget*>(race.Editcontrol),
                           static_cast<QWidget*>(race.Exitbox), static_cast<QWidget*>(race.Printbox),
                           static_cast<QWidget*>(race.Editcom)})
            QVERIFY2(!w->geometry().intersects(shown),
                     qPrintable(w->objectName() + " " + RectText(w->geometry()) + " under the notice " +
                                RectText(shown)));
        // Nothing else shown over it or under it.
        for (QWidget* w : race.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(w == race.TimingStopNotice || w->isHidden() || !w->geometry().intersects(shown),
                     qPrintable(w->objectName() + " " + RectText(w->geometry()) + " under the notice " +
                                RectText(shown)));
        // A few lines, each no smaller than a small font.
        QVERIFY2(race.TimingStopNotice->text().count('\n') < 5, qPrintable(race.TimingStopNotice->text()));
        QVERIFY(race.TimingStopNotice->font().pointSizeF() >= 8.0);
        // A click meant for a session button reaches it.
        const QPoint store = race.storebox->mapTo(&race, race.storebox->rect().center());
        QCOMPARE(race.childAt(store), static_cast<QWidget*>(race.storebox));
        race.HideTimingStopNotice();
        QVERIFY(!race.TimingStopNotice->isVisible());
    }
};

KESTRUN_UI_TEST(TimingStopNoticeTest)
#include "timing_stop_notice_test.moc"
