// What the race director is told of the lap timing's priority: the track diagnostics
// window's line for each way the priority was had, and the race window's notice
// where neither the system nor RealtimeKit grants real-time priority: shown whole, in
// the first race window of a program start only, on every screen a race PC has,
// clear of the lane panel and of the window's lower panels and buttons.
#include "core/shared.h"
#include "platform/picture_panel.h"
#include "race/race.h"
#include "support/race_screen_size.h"
#include "support/race_window_fixture.h"
#include "support/simulated_boards.h"
#include "track/board_owner.h"
#include "track/diag_texts.h"
#include "track/diag_window.h"
#include "track/registers.h"
#include "ui/ui_test.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <optional>

Q_DECLARE_METATYPE(PriorityGrant)
Q_DECLARE_METATYPE(std::optional<PriorityGrant>)

namespace {

QString RectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Makes the simulated card's sessions count as the program's own board, so the race
// window looks at the lap timing's priority as it does on a real one.
struct OwnedSimulatedBoard {
    OwnedSimulatedBoard() { SetBoardOwnerForSimulatedBoards(true); }
    ~OwnedSimulatedBoard() { SetBoardOwnerForSimulatedBoards(false); }
};

}  // namespace

class PriorityNoticeTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        SetBuiltInDefaults();
        ForgetPriorityNotice();
    }
    void cleanup()
    {
        SetLastOwnerPriority(std::nullopt);
        ForgetPriorityNotice();
        ClearTrackInterfaceState();
    }

    void diagnosticsSayWhichPriority_data()
    {
        QTest::addColumn<PriorityGrant>("grant");
        QTest::addColumn<QString>("line");
        QTest::newRow("refused both ways") << PriorityGrant::None << "Lap timing: normal priority";
        QTest::newRow("the limits") << PriorityGrant::Limits
                                    << "Lap timing: real-time priority (system limits)";
        QTest::newRow("RealtimeKit") << PriorityGrant::RealtimeKit
                                     << "Lap timing: real-time priority (RealtimeKit)";
    }
    void diagnosticsSayWhichPriority()
    {
        QFETCH(PriorityGrant, grant);
        QFETCH(QString, line);
        SimulatedPciCard card;
        card.SelectAsInterface();
        SetLastOwnerPriority(grant);
        Diag window;
        window.show();
        QCOMPARE(window.PriorityLine->text(), line);
        QVERIFY(window.PriorityLine->isVisible());
        const QRect shown = window.PriorityLine->geometry();
        QVERIFY2(window.rect().contains(shown), qPrintable(RectText(shown)));
        QVERIFY2(window.PriorityLine->fontMetrics().horizontalAdvance(line) <= shown.width(),
                 "the line is cut");
        for (QWidget* w : {static_cast<QWidget*>(window.Pwrframe), static_cast<QWidget*>(window.Frame2),
                           static_cast<QWidget*>(window.Exitbox)})
            QVERIFY2(!w->geometry().intersects(shown), qPrintable(w->objectName() + " under the line"));
    }

    void raceWindowTellsOnceWhereNothingGrantsIt_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1280x1024") << QSize(1280, 1024);
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("1920x1080 at 150 %") << QSize(1920, 1080) * 2 / 3;
    }
    void raceWindowTellsOnceWhereNothingGrantsIt()
    {
        QFETCH(QSize, screen);
        RaceWindowFixture fixture;
        OwnedSimulatedBoard owned;
        UseScreen(screen.width(), screen.height());
        LanesFound = 8;
        SetLastOwnerPriority(PriorityGrant::None);
        {
            Race race;
            race.show();
            QVERIFY(race.PriorityNotice);
            QVERIFY(race.PriorityNotice->isVisible());
            QCOMPARE(race.PriorityNotice->text(), OwnerPriorityNotice());
            const QRect shown = race.PriorityNotice->geometry();
            QVERIFY2(race.rect().contains(shown), qPrintable(RectText(shown)));
            QVERIFY2(race.PriorityNotice->heightForWidth(shown.width()) <= shown.height(),
                     "the notice is cut");
            for (QWidget* w : {static_cast<QWidget*>(race.Picture1), static_cast<QWidget*>(race.Label18),
                               static_cast<QWidget*>(race.Picture2),
                               static_cast<QWidget*>(race.Power_display),
                               static_cast<QWidget*>(race.racecontrol), static_cast<QWidget*>(race.Exitbox),
                               static_cast<QWidget*>(race.Printbox), static_cast<QWidget*>(race.Editcom)})
                QVERIFY2(!w->geometry().intersects(shown),
                         qPrintable(w->objectName() + " " + RectText(w->geometry()) + " under the notice " +
                                    RectText(shown)));
        }
        // The next race window of the same program start tells nothing.
        Race again;
        again.show();
        QVERIFY(!again.PriorityNotice || !again.PriorityNotice->isVisible());
    }

    void raceWindowTellsNothingWhereItIsGranted_data()
    {
        QTest::addColumn<PriorityGrant>("grant");
        QTest::newRow("the limits") << PriorityGrant::Limits;
        QTest::newRow("RealtimeKit") << PriorityGrant::RealtimeKit;
    }
    void raceWindowTellsNothingWhereItIsGranted()
    {
        QFETCH(PriorityGrant, grant);
        RaceWindowFixture fixture;
        OwnedSimulatedBoard owned;
        UseScreen(1024, 768);
        SetLastOwnerPriority(grant);
        Race race;
        race.show();
        QVERIFY(!race.PriorityNotice || !race.PriorityNotice->isVisible());
    }

    // The service's answer still out as the window opens: nothing is said then; the
    // green light judges, and the notice shows as that run ends where the owner had
    // no real-time priority at the green light, once.
    void anAnswerStillOutIsJudgedAtTheGreenLight_data()
    {
        QTest::addColumn<std::optional<PriorityGrant>>("atGreen");
        QTest::addColumn<bool>("notice");
        QTest::newRow("still out") << std::optional<PriorityGrant>() << true;
        QTest::newRow("refused by then") << std::optional<PriorityGrant>(PriorityGrant::None) << true;
        QTest::newRow("granted by then") << std::optional<PriorityGrant>(PriorityGrant::RealtimeKit) << false;
    }
    void anAnswerStillOutIsJudgedAtTheGreenLight()
    {
        QFETCH(std::optional<PriorityGrant>, atGreen);
        QFETCH(bool, notice);
        RaceWindowFixture fixture;
        OwnedSimulatedBoard owned;
        UseScreen(1024, 768);
        SetLastOwnerPriority(PriorityGrant::None, true);
        Race race;
        race.show();
        QVERIFY2(!race.PriorityNotice || !race.PriorityNotice->isVisible(), "told before the answer came");
        if (atGreen)
            SetLastOwnerPriority(*atGreen);
        race.JudgePriorityAtGreen();
        QVERIFY2(!race.PriorityNotice || !race.PriorityNotice->isVisible(), "told during the race");
        race.ShowDuePriorityNotice();
        QCOMPARE(race.PriorityNotice && race.PriorityNotice->isVisible(), notice);
        // Once: the next window of the program start says nothing, whatever it finds.
        SetLastOwnerPriority(PriorityGrant::None);
        Race again;
        again.show();
        QCOMPARE(!again.PriorityNotice || !again.PriorityNotice->isVisible(), notice);
    }
};

KESTRUN_UI_TEST(PriorityNoticeTest)
#include "priority_notice_test.moc"
