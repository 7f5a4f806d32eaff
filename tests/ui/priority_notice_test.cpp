// What the race director is told of the lap timing's priority: the track diagnostics
// window's line for each way the priority was had, and the race window's notice
// where neither the system nor RealtimeKit grants real-time priority: shown whole, in
// the first race window of a program start only, on every screen a race PC has,
// clear of the lane panel and of the window's lower panels and buttons; and each
// race's notice of a grant that came late or was lost, each kind once.
#include "core/shared.h"
#include "platform/picture_panel.h"
#include "race/race.h"
#include "support/race_screen_size.h"
#include "support/race_window_fixture.h"
#include "support/simulated_boards.h"
#include "track/board_owner.h"
#include "track/diag_texts.h"
#include "track/diag_window.h"
#include "track/owner_priority.h"
#include "track/priority_notice.h"
#include "track/registers.h"
#include "ui/ui_test.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <optional>

// Feeds priority results in through SetLastOwnerPriority and reads back what the diagnostics and
// race windows show. A race is played without running one: NotePriorityAtRunStart, then
// JudgePriorityAtGreen at the go, then ShowDuePriorityNotice at the end, with the grant changed
// between these calls. The last result and the memory of notices already told belong to the
// process and not to a window, so each test has to start from a forgotten state. The metatype
// declarations let the grant types travel as test data columns.
Q_DECLARE_METATYPE(PriorityGrant)
Q_DECLARE_METATYPE(std::optional<PriorityGrant>)
Q_DECLARE_METATYPE(OwnerPriorityLack)

namespace {

// Used in failure messages: a rectangle at 10,20 that is 300 wide and 40 high reads "10,20
// 300x40".
QString RectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Makes the simulated card's sessions count as the program's own board, so the race
// window looks at the lap timing's priority as it does on a real one.
struct OwnedSimulatedBoard {
    // The switch is global, so the destructor turns it off again even when a failing check returns
    // early from the test. An instance has to be in place before the race window is constructed.
    OwnedSimulatedBoard() { SetBoardOwnerForSimulatedBoards(true); }
    ~OwnedSimulatedBoard() { SetBoardOwnerForSimulatedBoards(false); }
};

}  // namespace

// The slots ending in _data fill the rows for the slot of the same name without the ending; init
// and cleanup run around each row.
class PriorityNoticeTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        SetBuiltInDefaults();
        // A notice is told once per program start, and all rows run in one process. Without this,
        // the first screen size would use the notice up and the other rows would find none.
        ForgetPriorityNotice();
    }
    void cleanup()
    {
        // An empty optional means that no result is known, which is different from
        // PriorityGrant::None, a known lack of real-time priority.
        SetLastOwnerPriority(std::nullopt);
        ForgetPriorityNotice();
        ClearTrackInterfaceState();
    }

    void diagnosticsSayWhichPriority_data()
    {
        QTest::addColumn<PriorityGrant>("grant");
        // The reason matters only together with PriorityGrant::None. The granted rows pass
        // Unknown, and None with Unknown gives the line without a reason in brackets.
        QTest::addColumn<OwnerPriorityLack>("lack");
        QTest::addColumn<QString>("line");
        const auto unknown = OwnerPriorityLack::Unknown;
        QTest::newRow("refused both ways") << PriorityGrant::None << unknown << "Lap timing: normal priority";
        QTest::newRow("the limits") << PriorityGrant::Limits << unknown
                                    << "Lap timing: real-time priority (system limits)";
        QTest::newRow("RealtimeKit") << PriorityGrant::RealtimeKit << unknown
                                     << "Lap timing: real-time priority (RealtimeKit)";
        QTest::newRow("not running") << PriorityGrant::None << OwnerPriorityLack::NotRunning
                                     << "Lap timing: normal priority (RealtimeKit is not running)";
        QTest::newRow("refused") << PriorityGrant::None << OwnerPriorityLack::Refused
                                 << "Lap timing: normal priority (RealtimeKit refused it)";
        QTest::newRow("no answer in time") << PriorityGrant::None << OwnerPriorityLack::NotAnswered
                                           << "Lap timing: normal priority (RealtimeKit did not answer in time)";
        QTest::newRow("stepped down") << PriorityGrant::None << OwnerPriorityLack::SteppedDown
                                      << "Lap timing: normal priority (stepped down by the system)";
    }
    void diagnosticsSayWhichPriority()
    {
        QFETCH(PriorityGrant, grant);
        QFETCH(OwnerPriorityLack, lack);
        QFETCH(QString, line);
        SimulatedPciCard card;
        card.SelectAsInterface();
        // Set before the window is constructed, so that the line already has its result when the
        // window shows. The false says that no answer is still awaited.
        SetLastOwnerPriority(grant, false, lack);
        Diag window;
        window.show();
        QCOMPARE(window.PriorityLine->text(), line);
        QVERIFY(window.PriorityLine->isVisible());
        const QRect shown = window.PriorityLine->geometry();
        QVERIFY2(window.rect().contains(shown), qPrintable(RectText(shown)));
        // Measures the text in the label's own font against the label's width, which catches a
        // line that is inside the window but too long for its label.
        QVERIFY2(window.PriorityLine->fontMetrics().horizontalAdvance(line) <= shown.width(),
                 "the line is cut");
        // The casts give the list one element type, as the members are pointers to different
        // widget classes.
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
        // At 150 % a window has two thirds of the pixels in each direction: 1920 * 2 / 3 is 1280
        // and 1080 * 2 / 3 is 720, so this comes to the same size as the 1280x720 row.
        QTest::newRow("1920x1080 at 150 %") << QSize(1920, 1080) * 2 / 3;
    }
    // The first window must show the notice whole and clear of its neighbours, the second must
    // stay silent. Screen size, board ownership and the refused result are all set before the
    // first window is constructed.
    void raceWindowTellsOnceWhereNothingGrantsIt()
    {
        QFETCH(QSize, screen);
        RaceWindowFixture fixture;
        OwnedSimulatedBoard owned;
        UseScreen(screen.width(), screen.height());
        LanesFound = 8;
        SetLastOwnerPriority(PriorityGrant::None);
        {
            // The inner block destroys the first race window before the second is constructed, so
            // the second is silent because the notice was told and not because another window
            // still shows it.
            Race race;
            race.show();
            // Tested on its own first, as the checks below go through the pointer.
            QVERIFY(race.PriorityNotice);
            QVERIFY(race.PriorityNotice->isVisible());
            QCOMPARE(race.PriorityNotice->text(), OwnerPriorityNotice());
            const QRect shown = race.PriorityNotice->geometry();
            QVERIFY2(race.rect().contains(shown), qPrintable(RectText(shown)));
            // The notice wraps, so its width says little: heightForWidth gives the height the
            // wrapped text needs at the label's width, and that must fit.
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
        // The label may not have been created at all or may exist hidden; both count as telling
        // nothing.
        again.show();
        QVERIFY(!again.PriorityNotice || !again.PriorityNotice->isVisible());
    }

    void raceWindowTellsNothingWhereItIsGranted_data()
    {
        QTest::addColumn<PriorityGrant>("grant");
        QTest::newRow("the limits") << PriorityGrant::Limits;
        QTest::newRow("RealtimeKit") << PriorityGrant::RealtimeKit;
    }
    // The counterpart of the refused case: same board and set-up, but with a grant in place before
    // the window opens, so there is nothing to tell.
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

    // Each run is judged at its go, at its end and by the grants in between, by what
    // that run had alone (an earlier race's or the window's own look's grant counts for
    // nothing): the notice's kind and its words as the run ends, never before. The
    // window opens with the answer out, so that it tells nothing itself. (Once a kind:
    // eachKindIsToldOnceAProgramStart.)
    void eachRaceIsToldWhatBecameOfItsPriority_data()
    {
        using G = std::optional<PriorityGrant>;
        // Typed as the optional and not as the plain enum, because Qt Test requires each value
        // streamed into a row to have exactly its column's type.
        const G none = PriorityGrant::None, kit = PriorityGrant::RealtimeKit, limits = PriorityGrant::Limits;
        // The columns follow the order of a run: a grant before the window opened, the grant at
        // the go and whether an answer was still out, then the same two at the end, with the
        // reason for a lack.
        QTest::addColumn<bool>("hadBefore");
        QTest::addColumn<G>("atGo");
        QTest::addColumn<bool>("outAtGo");
        QTest::addColumn<G>("atEnd");
        QTest::addColumn<bool>("outAtEnd");
        QTest::addColumn<OwnerPriorityLack>("lack");
        QTest::addColumn<bool>("steppedDown");
        QTest::addColumn<QString>("words");  // the whole notice, or a part of it; empty: none
        const auto answer = OwnerPriorityLack::NotAnswered;
        const auto refused = OwnerPriorityLack::Refused;
        const auto unknown = OwnerPriorityLack::Unknown;
        // Only the first sentence, for the row where the answer is still out at the end after an
        // earlier grant. The test looks for the words within the notice, so a part is enough.
        const QString never = "this PC gives the lap timing no real-time priority.";
        const QString late = "it started before the lap timing had real-time priority, which came during the "
                             "race. The races that follow have it.";
        const QString neverNoAnswer = "this PC gives the lap timing no real-time priority. The desktop's "
                                      "real-time service (RealtimeKit) did not answer in time."
                                      " How to give it: \"Real-time priority for the lap timing\" in the help (F1).";
        QTest::newRow("never granted: the answer still out") << false << none << true << none << true << answer
                                                              << false << neverNoAnswer;
        QTest::newRow("never granted: refused by the go")
            << false << none << true << none << false << refused << false
            << "no real-time priority. The desktop's real-time service (RealtimeKit) refused it.";
        QTest::newRow("granted before the go") << false << kit << false << kit << false << unknown << false
                                               << QString();
        QTest::newRow("granted before the go, had before") << true << kit << false << kit << false << unknown
                                                           << false << QString();
        QTest::newRow("the limits") << false << limits << false << limits << false << unknown << false
                                    << QString();
        // No priority at the go and a grant by the end make it late, whatever was had before the
        // race; a later row repeats this after an earlier grant.
        QTest::newRow("granted late, during the race") << false << none << true << kit << false << unknown
                                                       << false << late;
        // An earlier grant (a race's, or the window's look's) makes none of these "lost".
        QTest::newRow("never had in the race: the service gone")
            << true << none << false << none << false << answer << false << neverNoAnswer;
        QTest::newRow("never had in the race: the bus frozen all race")
            << true << none << true << none << true << answer << false << never;
        QTest::newRow("never had in the race: refused after a grant")
            << true << none << false << none << false << refused << false
            << "no real-time priority. The desktop's real-time service (RealtimeKit) refused it.";
        QTest::newRow("granted late after an earlier grant")
            << true << none << true << kit << false << answer << false << late;
        // With steppedDown set, the test calls NoteOwnerDemoted in place of the second result, so
        // the grant and reason given here for the end are not used.
        QTest::newRow("lost: stepped down during the race")
            << true << kit << false << kit << false << unknown << true
            << "Lap times of this race may be a few milliseconds late on a busy PC: the lap timing lost its "
               "real-time priority, and the race ran partly without it. The system stepped the lap timing "
               "down to normal priority: it held the processor too long without a pause.";
        // The loss arrives as a result of None with the reason TakenBack. Its text ends at "normal
        // priority.", without the explanation that follows when the system stepped the timing
        // down.
        QTest::newRow("lost: set back from outside during the race")
            << false << kit << false << none << false << OwnerPriorityLack::TakenBack << false
            << "Lap times of this race may be a few milliseconds late on a busy PC: the lap timing lost its "
               "real-time priority, and the race ran partly without it. The system stepped the lap timing "
               "down to normal priority.";
    }
    // Plays one run per row. The notice is looked for three times: after opening, after the end
    // result is in, and after ShowDuePriorityNotice, the only point where it may show.
    void eachRaceIsToldWhatBecameOfItsPriority()
    {
        QFETCH(bool, hadBefore);
        QFETCH(std::optional<PriorityGrant>, atGo);
        QFETCH(bool, outAtGo);
        QFETCH(std::optional<PriorityGrant>, atEnd);
        QFETCH(bool, outAtEnd);
        QFETCH(OwnerPriorityLack, lack);
        QFETCH(bool, steppedDown);
        QFETCH(QString, words);
        RaceWindowFixture fixture;
        OwnedSimulatedBoard owned;
        UseScreen(1024, 768);
        // Clears the result first, so that hadBefore alone decides whether a grant came before the
        // window.
        SetLastOwnerPriority(std::nullopt);
        if (hadBefore)
            SetLastOwnerPriority(PriorityGrant::RealtimeKit);
        // Leaves the answer outstanding. A plain refusal here would make the window show its own
        // notice on opening, and the run's notice could no longer be told apart from it.
        SetLastOwnerPriority(PriorityGrant::None, true);
        Race race;
        race.show();
        QVERIFY2(!race.PriorityNotice || !race.PriorityNotice->isVisible(), "told before the answer came");
        // Marks where the run begins. The grant from hadBefore lies before this call and must not
        // make a later lack count as a loss.
        race.NotePriorityAtRunStart();
        // A reason belongs to a missing grant, so it is passed only when the go has None; a
        // granted row gets Unknown here even if it names a reason for its end.
        SetLastOwnerPriority(atGo, outAtGo, atGo == PriorityGrant::None ? lack : OwnerPriorityLack::Unknown);
        race.JudgePriorityAtGreen();
        // The two ways a run's priority can change: the system's step down is noted by its own
        // call, everything else comes as a new result.
        if (steppedDown)
            NoteOwnerDemoted();
        else
            SetLastOwnerPriority(atEnd, outAtEnd, lack);
        QVERIFY2(!race.PriorityNotice || !race.PriorityNotice->isVisible(), "told during the race");
        race.ShowDuePriorityNotice();
        const bool shown = race.PriorityNotice && race.PriorityNotice->isVisible();
        // An empty words column means that no notice is expected, so this comparison covers the
        // silent rows as well.
        QCOMPARE(shown, !words.isEmpty());
        if (shown) {
            QVERIFY2(race.PriorityNotice->text().contains(words), qPrintable(race.PriorityNotice->text()));
            QVERIFY2(race.PriorityNotice->heightForWidth(race.PriorityNotice->width()) <=
                         race.PriorityNotice->height(),
                     "the notice is cut");
        }
    }

    // A program start's story: a grant late in race 1, race 2 real-time, an aborted
    // start, race 3 losing it, races 4 and 5 never having it. Each kind once, each at its
    // race's end; a run that never came to its go tells nothing.
    void eachKindIsToldOnceAProgramStart()
    {
        RaceWindowFixture fixture;
        OwnedSimulatedBoard owned;
        UseScreen(1024, 768);
        // The answer is still out when the window opens, so the window's own look uses up no
        // notice before the first run.
        SetLastOwnerPriority(PriorityGrant::None, true);
        Race race;
        race.show();
        QStringList told;
        // Plays one run and appends its notice, or "-" for silence. The notice of the run before
        // is hidden first, or it would be counted again. With go false the judgement is skipped,
        // as in a start that is broken off.
        auto run = [&](std::optional<PriorityGrant> atGo, bool outAtGo, std::optional<PriorityGrant> atEnd,
                       bool go = true) {
            if (race.PriorityNotice)
                race.PriorityNotice->hide();
            race.NotePriorityAtRunStart();
            SetLastOwnerPriority(atGo, outAtGo, OwnerPriorityLack::NotAnswered);
            if (go)
                race.JudgePriorityAtGreen();
            SetLastOwnerPriority(atEnd, false, OwnerPriorityLack::NotAnswered);
            race.ShowDuePriorityNotice();
            told << (race.PriorityNotice && race.PriorityNotice->isVisible() ? race.PriorityNotice->text()
                                                                             : QString("-"));
        };
        // None at the go with the answer out, then a grant before the end: the late notice.
        run(PriorityGrant::None, true, PriorityGrant::RealtimeKit);
        run(PriorityGrant::RealtimeKit, false, PriorityGrant::RealtimeKit);
        // Priority is missing from start to end, yet nothing may be told, because the run was
        // never judged at its go. Nor may it use up the notice that the fifth call expects.
        run(PriorityGrant::None, true, PriorityGrant::None, false);  // an aborted start
        // Granted at the go and gone at the end, so this run is told of a loss.
        run(PriorityGrant::RealtimeKit, false, PriorityGrant::None);
        // The first judged run without priority throughout is told so; the next one is the same
        // case again and must give "-".
        run(PriorityGrant::None, false, PriorityGrant::None);
        run(PriorityGrant::None, false, PriorityGrant::None);
        // The expected texts come from PriorityNoticeText itself, so this test checks which kind
        // is told and when. The wording is held by the rows of
        // eachRaceIsToldWhatBecameOfItsPriority.
        const QString late = PriorityNoticeText({PriorityNoticeKind::GrantedLate, false, {}, true});
        const QString lost =
            PriorityNoticeText({PriorityNoticeKind::Lost, true, OwnerPriorityLack::NotAnswered});
        const QString never =
            PriorityNoticeText({PriorityNoticeKind::NeverGranted, false, OwnerPriorityLack::NotAnswered});
        // Six entries for the six calls, compared in order, so a notice told one run too early or
        // too late fails as well.
        QCOMPARE(told, (QStringList{late, "-", "-", lost, never, "-"}));
        // A new window of the same program start tells nothing either.
        Race again;
        // The first window still exists here, so the memory of what was told has to be shared
        // between windows and cannot sit in one of them.
        again.show();
        QVERIFY(!again.PriorityNotice || !again.PriorityNotice->isVisible());
    }
};

// As the class is defined in this .cpp file, its moc output has to be included after it.
KESTRUN_UI_TEST(PriorityNoticeTest)
#include "priority_notice_test.moc"
