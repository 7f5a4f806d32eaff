// The race window's notice of the lap timing's stops: shown inside the window in a few
// lines however many stops there were, over none of its panels (the lane table, the
// race information, the session buttons) and taking none of their clicks, with each
// long stop's length and lanes; whole, its band above the lower panels and, where
// that is short, the rest below them, or, where even that is short, cut, with the
// whole of it under the pointer; none where nothing stopped or a stop touched no lane;
// gone at the next session.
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
#include <QTextDocument>
#include <QToolTip>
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
        QTest::addColumn<bool>("whole");  // the window has the room to show it all
        // Run with the screen scaled by 150 % (as its own test), the screen that scale
        // is for: 1920x1080 at 150 % is a screen of 1280x720 to every layout.
        const bool scaled = qApp->devicePixelRatio() > 1.0;
        if (!scaled) {
            QTest::newRow("800x600, 8 lanes") << QSize(800, 600) << 8 << false;
            QTest::newRow("1024x768, 4 lanes") << QSize(1024, 768) << 4 << true;
            QTest::newRow("1024x768, 8 lanes") << QSize(1024, 768) << 8 << true;
            QTest::newRow("1920x1080, 8 lanes") << QSize(1920, 1080) << 8 << true;
        }
        QTest::newRow("1920x1080 at 150 %, 4 lanes") << QSize(1280, 720) << 4 << true;
        QTest::newRow("1920x1080 at 150 %, 8 lanes") << QSize(1280, 720) << 8 << true;
    }
    void noticeShowsWholeOverNoPanel()
    {
        QFETCH(QSize, screen);
        QFETCH(int, lanes);
        QFETCH(bool, whole);
        RaceWindowFixture fixture;
        UseScreen(screen.width(), screen.height());
        LanesFound = int16_t(lanes);
        Race race;
        race.show();
        QVERIFY(QTest::qWaitForWindowActive(&race));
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
        // The band, and the rest of the notice below the lower panels where it shows.
        std::vector<QLabel*> bands;
        QStringList shownText;
        for (QLabel* band : {race.TimingStopNotice, race.TimingStopNoticeRest})
            if (band && band->isVisible()) {
                bands.push_back(band);
                shownText << band->text();
            }
        const QString message = stops.Message();
        if (whole)
            QCOMPARE(shownText.join('\n'), message);
        for (QLabel* band : bands) {
            const QRect shown = band->geometry();
            QVERIFY2(race.rect().contains(shown), qPrintable(RectText(shown)));
            QVERIFY2(band->heightForWidth(shown.width()) <= shown.height(), "the notice is cut");
            for (QWidget* w : {static_cast<QWidget*>(race.disp_box), static_cast<QWidget*>(race.Picture1),
                               static_cast<QWidget*>(race.Picture2), static_cast<QWidget*>(race.Picture3),
                               static_cast<QWidget*>(race.Racegrid), static_cast<QWidget*>(race.Label18),
                               static_cast<QWidget*>(race.Power_display), static_cast<QWidget*>(race.racecontrol),
                               static_cast<QWidget*>(race.seqcontrols), static_cast<QWidget*>(race.RaceFrame),
                               static_cast<QWidget*>(race.Editcontrol), static_cast<QWidget*>(race.Exitbox),
                               static_cast<QWidget*>(race.Printbox), static_cast<QWidget*>(race.Editcom)})
                QVERIFY2(!w->geometry().intersects(shown),
                         qPrintable(w->objectName() + " " + RectText(w->geometry()) + " under the notice " +
                                    RectText(shown)));
            // Nothing else shown over it or under it.
            for (QWidget* w : race.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                QVERIFY2(w == band || w->isHidden() || !w->geometry().intersects(shown),
                         qPrintable(w->objectName() + " " + RectText(w->geometry()) + " under the notice " +
                                    RectText(shown)));
            // A few lines, each no smaller than a small font.
            QVERIFY2(band->text().count('\n') < 5, qPrintable(band->text()));
            QVERIFY(band->font().pointSizeF() >= 8.0);
            // A click on it goes to what lies under it.
            QVERIFY(!bands.empty() && !qobject_cast<QLabel*>(race.childAt(shown.center())));
        }
        if (shownText.join('\n') == message) {
            for (QLabel* band : bands)
                QVERIFY2(band->toolTip().isEmpty(), qPrintable(band->toolTip()));
        } else {
            // Cut: the lines it shows are the notice's first, and the pointer resting on
            // the band shows all of it, in its order.
            QVERIFY2(shownText.join('\n').endsWith(" ..."), qPrintable(shownText.join('\n')));
            QVERIFY(message.startsWith(shownText.join('\n').chopped(4)));
            const QPoint on = bands.back()->geometry().center();
            QTest::mouseMove(&race, on);
            QTRY_VERIFY(QToolTip::isVisible());
            QTextDocument tip;
            tip.setHtml(QToolTip::text());
            QCOMPARE(tip.toPlainText(), message);
            // Off the band, on the window beside it: gone.
            const QPoint beside(bands.back()->geometry().left() - 4, on.y());
            QCOMPARE(race.childAt(beside), nullptr);
            QTest::mouseMove(&race, beside);
            QTRY_VERIFY(!QToolTip::isVisible());
        }
        // A click meant for a session button reaches it.
        const QPoint store = race.storebox->mapTo(&race, race.storebox->rect().center());
        QCOMPARE(race.childAt(store), static_cast<QWidget*>(race.storebox));
        race.HideTimingStopNotice();
        QVERIFY(!race.TimingStopNotice->isVisible());
        QVERIFY(!race.TimingStopNoticeRest->isVisible());
    }
};

KESTRUN_UI_TEST(TimingStopNoticeTest)
#include "timing_stop_notice_test.moc"
