// The main window: load step messages, keys, hover bold, menu flags, Exit and closing.
#include "core/alert.h"
#include "core/main_window.h"
#include "core/menu_state.h"
#include "core/shared.h"
#include "platform/screen.h"
#include "platform/window_support.h"
#include "support/message_recorder.h"
#include "support/recording_wave_player.h"
#include "support/temp_program_folder.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>

class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<RecordingWavePlayer> player;
    QList<int> helpIds;
    int ends = 0;

    std::unique_ptr<Main> LoadedMain()
    {
        auto w = std::make_unique<Main>(folder->path());
        w->Main_Load();
        player->log.clear();
        messages->boxes.clear();
        return w;
    }

    // Moves the mouse over a widget (no button held), as the window system does.
    static void MoveOver(QWidget* w)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }

private slots:
    void init()
    {
        folder = std::make_unique<TempProgramFolder>(false);
        messages = std::make_unique<MessageRecorder>();
        player = std::make_unique<RecordingWavePlayer>();
        helpIds.clear();
        SetHelpResponder([this](int id) { helpIds.append(id); });
        ends = 0;
        SetEndProgramHandler([this] { ++ends; });
        SetScreenSizeForTest(QSize(1024, 768));
        DateOrder = 0;
    }

    void cleanup()
    {
        SetEndProgramHandler({});
        SetHelpResponder({});
        SetScreenSizeForTest(QSize());
        player.reset();
        messages.reset();
        folder.reset();
    }

    void loadInAnEmptyFolder()
    {
        Main w(folder->path());
        w.Main_Load();
        // Every message is an information box titled "Error Detected"; the class
        // names message comes last (the settings message precedes it once the
        // settings reader runs in the load).
        QVERIFY(!messages->boxes.isEmpty());
        for (const MessageRecord& box : messages->boxes) {
            QCOMPARE(box.title, QString("Error Detected"));
            QCOMPARE(box.icon, MsgIcon::Information);
        }
        QCOMPARE(messages->boxes.last().text, QString("Class Name File Not Found"));
        if (messages->boxes.size() > 1)
            QCOMPARE(messages->boxes.first().text, QString("Setup File not found"));
        QVERIFY(messages->boxes.size() <= 2);
        // The alert precedes the message (stop sound by default).
        QCOMPARE(player->Played().last(), AppFolder + "stop.wav");

        QVERIFY(QDir(folder->file("Lap_Times")).exists());
        QVERIFY(QDir(folder->file("Performance_Graphs")).exists());
        QCOMPARE(SettingsPath, folder->file("online.txt"));
        QCOMPARE(ActiveResultsPath, MasterResultsPath);
        QCOMPARE(TempRaceFileExists, kFalse);
        QCOMPARE(w.windowTitle(), QString("Race Management Software Version 3.0d (USB/PCI) 25/05/2010"));
        QCOMPARE(FullScreenLayout, kTrue);
        QCOMPARE(ScreenAtLeast1024, kTrue);
        QCOMPARE(ScreenAtLeast1152, kFalse);
        QCOMPARE(w.geometry(), QRect(0, 0, 1024, 768));
        QCOMPARE(SequenceNameSlots, int16_t(119));
        QCOMPARE(LastLapTimesPath, QString(" "));
    }

    void loadNotesAnInterruptedSequenceAndFindsTheClassNames()
    {
        folder->write("slot_tp.txt", "x\r\n");
        folder->write("Classnam.txt", "\"CLS1 Open\"\r\n");
        Main w(folder->path());
        w.Main_Load();
        QCOMPARE(TempRaceFileExists, kTrue);
        for (const MessageRecord& box : messages->boxes)
            QVERIFY(box.text != "Class Name File Not Found");
    }

    void smallScreenIsRefusedAtActivation()
    {
        SetScreenSizeForTest(QSize(800, 599));
        Main w(folder->path());
        w.Main_Load();
        QCOMPARE(FullScreenLayout, kFalse);
        messages->boxes.clear();
        w.Main_Activate();
        QCOMPARE(messages->boxes.size(), 1);
        QCOMPARE(messages->boxes[0].text,
                 QString("Lapvane Program requires at least 800 * 600 screen resolution"));
        QCOMPARE(messages->boxes[0].title, QString("Cannot Load Program"));
        QCOMPARE(ends, 1);
        w.Main_Activate();  // a later activation refuses no second time
        QCOMPARE(ends, 1);
    }

    void fullScreenIsNotRefused()
    {
        auto w = LoadedMain();
        w->Main_Activate();
        QVERIFY(messages->boxes.isEmpty());
        QCOMPARE(ends, 0);
    }

    void functionKeysAndEscape()
    {
        auto w = LoadedMain();
        SoundMode = 1;
        QTest::keyClick(w->view, Qt::Key_F1);
        QTest::keyClick(w->online, Qt::Key_Escape);
        QTest::keyClick(w.get(), Qt::Key_F1);
        QCOMPARE(helpIds, QList<int>({0, 0, 0}));
        QVERIFY(player->log.isEmpty());
        QTest::keyClick(w->Timesort, Qt::Key_F2);
        QCOMPARE(player->log, QStringList({"stop", "close", "file:" + AppFolder + "stop.wav", "open", "pLAY"}));
        QCOMPARE(helpIds.size(), 3);
        QCOMPARE(ends, 0);
    }

    void hoverMakesOneCaptionBoldAndTheRestOfTheWindowResetsIt()
    {
        auto w = LoadedMain();
        w->show();
        MoveOver(w->points);
        for (QPushButton* b : w->HoverButtons())
            QCOMPARE(b->font().bold(), b == w->points);
        MoveOver(w->Exitbox);
        QVERIFY(w->Exitbox->font().bold());
        QVERIFY(!w->points->font().bold());
        MoveOver(w->helpbox);  // the help button takes no part
        QVERIFY(w->Exitbox->font().bold());
        QVERIFY(!w->helpbox->font().bold());
        QLabel* frameLabel = w->Frame2->findChild<QLabel*>();
        QVERIFY(frameLabel);
        MoveOver(frameLabel);
        for (QPushButton* b : w->HoverButtons())
            QVERIFY(!b->font().bold());
        MoveOver(w->Drvbox);
        MoveOver(w->Frame1);
        QVERIFY(!w->Drvbox->font().bold());
    }

    void menuButtonsSetTheirFlags()
    {
        auto w = LoadedMain();
        PerformanceViewLive = kTrue;
        LapTimesFileWritten = kTrue;
        SequencePending = kFalse;
        w->Perfbox->click();
        w->Alllaps->click();
        QCOMPARE(PerformanceViewLive, kFalse);
        QCOMPARE(LapTimesFileWritten, kFalse);
        w->Enhseq->click();
        QCOMPARE(SequencePending, kTrue);
        SequencePending = kFalse;
        w->Manseq->click();
        QCOMPARE(SequencePending, kTrue);
        for (QPushButton* b : {w->Timesort, w->racesort, w->points, w->League, w->Carbox,
                               w->Lapbox, w->total_com, w->view, w->setup, w->Drvbox})
            b->click();  // windows not built yet: nothing happens
        QCOMPARE(ends, 0);
        QVERIFY(messages->boxes.isEmpty());
    }

    void exitInCommentaryModePlaysTheFarewellClipThenEnds()
    {
        auto w = LoadedMain();
        SoundMode = 2;
        // Stand-in for Timer1's ticks: each pause ends at its first pumped event.
        int ticks = 0;
        QTimer tick;
        tick.setInterval(0);
        connect(&tick, &QTimer::timeout, [&] {
            if (w->Timer1->isActive()) {
                ++ticks;
                w->Timer1_Timer();
            }
        });
        tick.start();
        w->Exitbox->click();
        tick.stop();
        QCOMPARE(player->log, QStringList({"stop", "close", "file:" + AppFolder + "vexil1.wav", "open",
                                           "pLAY", "stop", "close"}));
        QCOMPARE(ticks, 2);                   // two pauses
        QCOMPARE(w->Timer1->interval(), 2000);
        QVERIFY(!w->Timer1->isActive());
        QCOMPARE(ends, 1);
        QCOMPARE(NextCommentaryClip, int16_t(0));  // the farewell clip is not in the rotation
    }

    void exitInOtherModesEndsAtOnce()
    {
        auto w = LoadedMain();
        SoundMode = 1;
        w->Exitbox->click();
        QCOMPARE(player->log, QStringList({"stop", "close"}));
        QCOMPARE(ends, 1);
    }

    void closingInCommentaryModeStartsTheClipAndArmsTimer1()
    {
        auto w = LoadedMain();
        w->show();
        SoundMode = 2;
        w->close();
        QCOMPARE(player->log, QStringList({"stop", "close", "file:" + AppFolder + "vexil1.wav", "open",
                                           "pLAY"}));
        QVERIFY(w->Timer1->isActive());
        QCOMPARE(w->Timer1->interval(), 2000);
        QCOMPARE(ends, 1);
        w->Timer1->stop();
    }

    void closingInOtherModesEnds()
    {
        auto w = LoadedMain();
        w->show();
        SoundMode = 0;
        w->close();
        QCOMPARE(player->log, QStringList({"stop", "close"}));
        QCOMPARE(ends, 1);
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
