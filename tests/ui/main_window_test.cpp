// The main window: load step messages, keys, hover bold, menu flags, Exit and closing.
#include "app/desktop_identity.h"
#include "app/main_window.h"
#include "core/alert.h"
#include "core/lists.h"
#include "core/menu_state.h"
#include "core/shared.h"
#include "manual_sequences/manualseq.h"
#include "platform/screen.h"
#include "platform/window_support.h"
#include "sequences/seqenhanced.h"
#include "setup/default_files.h"
#include "setup/settings_writer.h"
#include "support/caption_fit.h"
#include "support/manual_clock.h"
#include "support/message_recorder.h"
#include "support/recording_wave_player.h"
#include "support/regional_locale.h"
#include "support/temp_program_folder.h"
#include "ui/ui_test.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QtTest>
#include <memory>

// Exercises the main menu window from load to exit, with its surroundings under the test's
// control: a temporary program folder, recorders for messages and sounds, and handlers that note
// help requests and program ends. init() builds these around each test and cleanup() takes them
// down, because much of what the load fills in is global state that outlives a window. Tests of
// the load build Main and call Main_Load themselves; the others start from LoadedMain(), whose
// sound and message records are empty. Modal windows block inside the click or load that opens
// them, so timers running in their event loops inspect and close them.
class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempProgramFolder> folder;
    // While this exists, message boxes are recorded in boxes instead of coming up;
    // loadMessagesAreCentredAlike() drops it to get real ones.
    std::unique_ptr<MessageRecorder> messages;
    // Its log keeps every player step in order ("stop", "close", "file:" with the path, "open",
    // "pLAY"), so tests compare whole sequences; Played() gives just the files.
    std::unique_ptr<RecordingWavePlayer> player;
    QList<int> helpIds;
    // Counts the requests to end the program. The handler returns, so a test carries on after an
    // exit and can see whether a second request follows.
    int ends = 0;
    QTimer modalCloser;  // ends the picture show as soon as the load shows it
    int picturesShown = 0;
    QStringList modalTitles;  // captions of the modal windows the closer closed

    // The load in an empty folder leaves two messages and several sounds behind. Both records are
    // cleared after it, so a test sees only what it causes itself. picturesShown and modalTitles
    // keep what the load added.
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
        // The event goes straight to the widget and is handled before sendEvent() returns, so a
        // test can check fonts on the next line. With no button held, a widget's own move handler
        // is reached only if it has mouse tracking on.
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }

private slots:
    // Qt Test runs this before every test function, so each one starts with an empty folder, empty
    // records and a 1024 x 768 screen.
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
        // A global that a load under another regional setting may have left changed.
        DateOrder = 0;
        picturesShown = 0;
        modalCloser.setInterval(0);
        // The timer is a member and lives through all tests. Without this, each init() would add
        // one more closer, and the handler of loadMessagesAreCentredAlike(), which refers to that
        // test's locals, would still be connected.
        modalCloser.disconnect();
        connect(&modalCloser, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                // The picture show is counted apart from other modal windows, so a test can tell
                // whether the introduction ran.
                if (modal->objectName() == "anipic")
                    ++picturesShown;
                modalTitles << modal->windowTitle();
                modal->close();
            }
        });
        // With a zero interval it fires as soon as an event loop has nothing else to do, including
        // the loop of a modal window. That is what lets a blocking load or click return.
        modalCloser.start();
    }

    // Runs after every test, also a failed one. The timer stops first, so no handler runs while
    // the recorders go. The icon and desktop file name belong to the whole application and would
    // otherwise carry over into the next test.
    void cleanup()
    {
        modalCloser.stop();
        SetEndProgramHandler({});
        SetHelpResponder({});
        SetScreenSizeForTest(QSize());
        player.reset();
        messages.reset();
        folder.reset();
        QApplication::setWindowIcon(QIcon());
        QGuiApplication::setDesktopFileName(QString());
    }

    void loadInAnEmptyFolder()
    {
        // Class names are global, so an old entry shows that the load clears the list even when it
        // finds no file.
        ClassNames[0] = "Stale";
        Main w(folder->path());
        w.Main_Load();
        QCOMPARE(messages->boxes.size(), 2);
        QCOMPARE(messages->boxes[0].text, QString("Setup File not found"));
        QCOMPARE(messages->boxes[1].text, QString("Class Name File Not Found"));
        for (const MessageRecord& box : messages->boxes) {
            QCOMPARE(box.title, QString("Error Detected"));
            QCOMPARE(box.icon, MsgIcon::Information);
        }
        // Alerts (the stop sound by default) precede both messages; the picture show
        // ran between them and its sound was stopped after it.
        QCOMPARE(picturesShown, 1);
        QCOMPARE(player->Played(), QStringList({AppFolder + "stop.wav", AppFolder + "opensd.wav",
                                                AppFolder + "stop.wav"}));
        // The four entries after the show's file are its opening, its playing and two stops. An
        // alert also begins with a "stop", as functionKeysAndEscape() shows.
        const int show = player->log.indexOf("file:" + AppFolder + "opensd.wav");
        QCOMPARE(player->log.mid(show + 1, 4), QStringList({"open", "pLAY", "stop", "stop"}));
        QCOMPARE(player->Played().last(), AppFolder + "stop.wav");

        QVERIFY(QDir(folder->file("Lap_Times")).exists());
        QVERIFY(QDir(folder->file("Performance_Graphs")).exists());
        QCOMPARE(SettingsPath, folder->file("online.txt"));
        QCOMPARE(ActiveResultsPath, MasterResultsPath);
        QCOMPARE(TempRaceFileExists, kFalse);
        QCOMPARE(ClassNames[0], QString());  // cleared
        QCOMPARE(FullScreenLayout, kTrue);
        // The width of 1024 reaches the first threshold exactly and falls short of the second.
        QCOMPARE(ScreenAtLeast1024, kTrue);
        QCOMPARE(ScreenAtLeast1152, kFalse);
        QCOMPARE(w.geometry(), QRect(0, 0, 1024, 768));
        QCOMPARE(SequenceNameSlots, int16_t(119));
        // One space, not an empty string: isEmpty() would be false for it.
        QCOMPARE(LastLapTimesPath, QString(" "));
    }

    // A fresh install's folder: with the settings file and the empty class names file
    // the install places, the load shows no message and holds the same settings as
    // with no file at all.
    void loadInAFreshInstall()
    {
        // A second folder gives the reference: a load with neither file present. Its window is
        // gone before the next load starts.
        TempProgramFolder bare(false);
        {
            Main w(bare.path());
            w.Main_Load();
        }
        QCOMPARE(messages->boxes.size(), 2);
        // The bytes are made from the current global settings, so they must be taken before the
        // second load overwrites them.
        const QString noFile = QString::fromUtf8(SettingsFileBytes(SettingsWriter::OnlineSetup));
        messages->boxes.clear();
        picturesShown = 0;

        const DefaultFilesPlaced placed = PlaceDefaultFiles(folder->path(), folder->path());
        QCOMPARE(placed.settings, NewFile::Written);
        QCOMPARE(placed.classNames, NewFile::Written);
        // Fills every slot, so that the empty names checked below can come only from the load.
        ClassNames.fill("Stale");
        Main w(folder->path());
        w.Main_Load();
        QCOMPARE(messages->Texts(), QStringList());
        QCOMPARE(picturesShown, 1);  // the introduction is on by default
        // The settings text contains the program folder's path. The reference was made in the
        // other folder, so its path is swapped before the two are compared.
        QCOMPARE(QString::fromUtf8(SettingsFileBytes(SettingsWriter::OnlineSetup)),
                 QString(noFile).replace(bare.path(), folder->path()));
        for (int slot = 0; slot < kClassListSlots; ++slot)
            QCOMPARE(ClassNames[slot], QString());
    }

    void loadMessagesAreCentredAlike()
    {
        // Real message boxes: each is noted and closed as it comes up.
        messages.reset();
        QList<QPair<QString, QPoint>> shown;
        // The usual closer would shut the boxes without noting where they were. The new handler
        // refers to shown by reference, so it must not run after this test returns: cleanup()
        // stops the timer and the next init() drops the connection.
        modalCloser.disconnect();
        connect(&modalCloser, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // The centre is read before the box is closed. The picture show comes up during the
            // load too; it is closed but not noted.
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                shown.append({box->text(), box->frameGeometry().center()});
            if (modal)
                modal->close();
        });
        Main w(folder->path());
        w.move(300, 200);  // anywhere but where the screen's centre is
        w.Main_Load();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].first, QString("Setup File not found"));
        QCOMPARE(shown[1].first, QString("Class Name File Not Found"));
        const QPoint first = shown[0].second;
        const QPoint second = shown[1].second;
        // Rounding odd and even box sizes can move a centre by a pixel each way. Centres one pixel
        // apart in both directions give 2 and pass; two across and one down give 3 and fail.
        QVERIFY2((first - second).manhattanLength() <= 2,
                 qPrintable(QString("first at %1,%2, second at %3,%4")
                                .arg(first.x()).arg(first.y()).arg(second.x()).arg(second.y())));
    }

    // Between the two frames, where they lie over the picture's foot, the window
    // shows its own colour, not a notch of the picture.
    void pictureShowsNoFootBetweenTheFrames()
    {
        for (const QSize screen : {QSize(800, 600), QSize(1280, 1024)}) {
            SetScreenSizeForTest(screen);
            auto w = LoadedMain();
            const QImage shot = w->grab().toImage();
            // Halfway between the frames and 4 pixels below Frame1's top. With a right edge at 399
            // and Frame2 at 409, x is 404.
            const QPoint gap((w->Frame1->geometry().right() + w->Frame2->x()) / 2, w->Frame1->y() + 4);
            // The point must lie within the picture's rectangle, or finding the window's colour
            // there would prove nothing.
            QVERIFY(w->Image1->geometry().contains(gap));
            QCOMPARE(QColor(shot.pixel(gap)), QColor(Qt::white));
        }
    }

    // Each sort's name in the sort frame stands level with its button.
    void sortNamesStandLevelWithTheirButtons()
    {
        auto w = LoadedMain();
        // Labels and buttons are paired by position: findChildren() follows the order of the
        // children, normally that of creation. A new sort needs its label and button added in
        // matching order, or the pairs compared here no longer belong together.
        const QList<QLabel*> names = w->Frame2->findChildren<QLabel*>();
        const QList<QPushButton*> buttons = w->Frame2->findChildren<QPushButton*>();
        QCOMPARE(names.size(), buttons.size());
        for (int i = 0; i < names.size(); ++i) {
            const int drift = names[i]->geometry().center().y() - buttons[i]->geometry().center().y();
            // One pixel of drift is allowed because the centre of an even height is rounded.
            QVERIFY2(std::abs(drift) <= 1, qPrintable(QStringLiteral("%1: %2 px").arg(names[i]->text()).arg(drift)));
        }
    }

    void windowUsesItsFontsAndNoCaptionIsCut()
    {
        for (const QSize screen : {QSize(800, 600), QSize(1024, 768), QSize(1600, 1200)}) {
            SetScreenSizeForTest(screen);
            auto w = LoadedMain();
            // Hovering turns a caption bold and so wider, hence the check with bold buttons: a
            // caption that fits only in the normal weight would be cut under the mouse.
            const QStringList clipped = ClippedCaptions(w.get(), {.boldButtons = true});
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("\n")));
            const QStringList crowded = CrowdedControls(w.get());
            QVERIFY2(crowded.isEmpty(), qPrintable(crowded.join("\n")));
        }
        // The screen size is still the last one of the loop, so the pixel sizes in the table are
        // those for 1600 x 1200.
        auto w = LoadedMain();
        const struct {
            QWidget* control;
            int pixels;
            bool bold, italic;
        } table[] = {
            {w.get(), 16, false, false},       {w->Label11, 27, true, true},
            {w->Frame1, 16, false, false},     {w->Frame2, 16, false, false},
            {w->online, 16, false, false},     {w->Exitbox, 16, false, false},
            {w->Label8, 11, false, true},      {w->Label13, 11, false, true},
            {w->Timesort, 13, false, false},   {w->Manseq, 13, false, false},
            {w->Frame2->findChild<QLabel*>(), 13, false, false},
        };
        for (const auto& row : table) {
            QVERIFY(row.control);
            // QFontInfo describes the font really used after matching. A missing family would be
            // replaced by another, and asking the QFont itself would not show that.
            const QFontInfo info(row.control->font());
            QCOMPARE(info.family(), QString("Liberation Serif"));
            QCOMPARE(info.pixelSize(), row.pixels);
            QCOMPARE(info.bold(), row.bold);
            QCOMPARE(info.italic(), row.italic);
        }
        for (QPushButton* b : w->HoverButtons())
            QCOMPARE(QFontInfo(b->font()).family(), QString("Liberation Serif"));
    }

    void captionFollowsTheRegionalDateOrder()
    {
        {
            // The order must be in force before the window is built and loaded, so each gets its
            // own scope and its own window. Both dates have a day above 12 (25 and 17), so a day
            // and month in the wrong places cannot go unnoticed.
            RegionalLocaleScope dayFirst(DayFirstLocale());
            Main w(folder->path());
            w.Main_Load();
            QCOMPARE(w.windowTitle(), QString("Race Management Software Version 3.0d (USB/PCI) 25/05/2010"));
            QCOMPARE(RangeStartDate, QString("17/12/2001"));
        }
        {
            RegionalLocaleScope monthFirst(MonthFirstLocale());
            Main w(folder->path());
            w.Main_Load();
            QCOMPARE(w.windowTitle(), QString("Race Management Software Version 3.0d (USB/PCI) 05/25/2010"));
            QCOMPARE(RangeStartDate, QString("12/17/2001"));
        }
    }

    void settingsFileIsReadInTheLoad()
    {
        // Both values differ from what a load without a file gives: in loadInAnEmptyFolder() the
        // alerts sound and the introduction runs.
        folder->write("online.txt", "\"SS\",0\r\n\"IN\",0\r\n\"END\",0\r\n");
        Main w(folder->path());
        w.Main_Load();
        QCOMPARE(SoundMode, int16_t(0));
        QCOMPARE(ShowIntroduction, kFalse);
        // No picture show: the wave player gets no "stop"; silent mode plays no alert.
        QCOMPARE(picturesShown, 0);
        QVERIFY(player->log.isEmpty());
        // Silent mode stops the alert's sound but not its message.
        QCOMPARE(messages->boxes.size(), 1);
        QCOMPARE(messages->boxes[0].text, QString("Class Name File Not Found"));
    }

    void loadNotesAnInterruptedSequenceAndFindsTheClassNames()
    {
        // In an empty folder the flag ends up false, so it is this file that turns it on.
        folder->write("slot_tp.txt", "x\r\n");
        // The leading "CLS1 " is not part of the name: the slot receives just "Open".
        folder->write("Classnam.txt", "\"CLS1 Open\"\r\n");
        Main w(folder->path());
        w.Main_Load();
        QCOMPARE(TempRaceFileExists, kTrue);
        QCOMPARE(ClassNames[0], QString("Open"));
        // The settings file is still absent here, so other messages may come; only the one about
        // class names must not.
        for (const MessageRecord& box : messages->boxes)
            QVERIFY(box.text != "Class Name File Not Found");
    }

    void smallScreenIsRefusedAtActivation()
    {
        // One row short of the 600 required, with the width just enough, so the height alone
        // decides.
        SetScreenSizeForTest(QSize(800, 599));
        Main w(folder->path());
        w.Main_Load();
        QCOMPARE(FullScreenLayout, kFalse);
        // The load only notes that the layout does not fit; the refusal comes with the activation.
        // The load's own two messages are cleared to leave that one alone in the record.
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
        // F1 opens the main menu's section of the help; Esc (the help button) its contents.
        QTest::keyClick(w->view, Qt::Key_F1);
        // The keys are sent to two buttons and to the window itself, since they must work wherever
        // the focus is.
        QTest::keyClick(w->online, Qt::Key_Escape);
        QTest::keyClick(w.get(), Qt::Key_F1);
        QCOMPARE(helpIds, QList<int>({1, 0, 1}));
        QVERIFY(player->log.isEmpty());
        QTest::keyClick(w->Timesort, Qt::Key_F2);
        // An alert first stops and closes whatever the player holds, then opens and plays its own
        // file.
        QCOMPARE(player->log, QStringList({"stop", "close", "file:" + AppFolder + "stop.wav", "open", "pLAY"}));
        QCOMPARE(helpIds.size(), 3);
        QCOMPARE(ends, 0);
    }

    // The help text calls the help button "the question mark": whatever the desktop's
    // theme draws for its help sign, the button shows a question mark of its own, drawn
    // sharp at the screen's scale: a hook over a separate, narrower dot.
    void helpButtonShowsAQuestionMarkAtEveryScale()
    {
        // No load is needed: the button has its picture once the window is constructed.
        Main w(folder->path());
        const QIcon icon = w.helpbox->icon();
        const QIcon themes = w.style()->standardIcon(QStyle::SP_DialogHelpButton);
        const QSize size = w.helpbox->iconSize();
        for (qreal scale : {1.0, 1.5, 2.0}) {
            const QImage image = icon.pixmap(size, scale).toImage();
            // The picture must come in real pixels for the scale: an icon size of 16 x 16 gives 24
            // x 24 at 1.5. A picture kept in one small size would come out too small here.
            QCOMPARE(image.size(), (QSizeF(size) * scale).toSize());
            QVERIFY2(image != themes.pixmap(size, scale).toImage(), "the theme's help sign");
            // Rows and width of ink, top to bottom.
            QList<int> rowInk;
            // Each row's figure is the span from its first to its last inked pixel, holes
            // included: ink at 3 and 9 gives 7. Faint edge pixels, with alpha up to 96, do not
            // count, or smoothing could fill the gap above the dot.
            for (int y = 0; y < image.height(); ++y) {
                int left = image.width(), right = -1;
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) > 96) {
                        left = std::min(left, x);
                        right = x;
                    }
                rowInk.append(right < 0 ? 0 : right - left + 1);
            }
            // With no ink at all this is the image height while end runs down to -1, so the check
            // below fails before any index is used.
            const int first = int(std::find_if(rowInk.begin(), rowInk.end(), [](int n) { return n > 0; }) - rowInk.begin());
            int end = rowInk.size() - 1;
            while (end >= 0 && rowInk[end] == 0)
                --end;
            QVERIFY2(first <= end, "no ink");
            // Climbs from the lowest inked row through the dot to the first blank row. With ink in
            // rows 2 to 10 and 13 to 14, first is 2, end 14 and gap 12. The hook then measures 10
            // rows, counting the blank row 11, and the dot 2, so 10 > 4 passes.
            int gap = end;
            while (gap > first && rowInk[gap] > 0)
                --gap;
            // If the ink has no break, the climb ends at first and there is no separate dot.
            QVERIFY2(gap > first, "no gap between the hook and the dot");
            const int hook = gap - first, dot = end - gap;
            QVERIFY2(hook > 2 * dot, qPrintable(QStringLiteral("hook %1 rows, dot %2").arg(hook).arg(dot)));
            QVERIFY(end - first + 1 >= image.height() * 3 / 4);  // fills the button's picture
            const int hookWidth = *std::max_element(rowInk.begin() + first, rowInk.begin() + gap);
            // The range starts below the gap and includes the last inked row. It is never empty,
            // because that row has ink and the gap lies above it.
            const int dotWidth = *std::max_element(rowInk.begin() + gap + 1, rowInk.begin() + end + 1);
            QVERIFY(dotWidth < hookWidth);
        }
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
        // Passing over it neither makes it bold nor resets the others, so Exitbox keeps its bold
        // caption.
        MoveOver(w->helpbox);  // the help button takes no part
        QVERIFY(w->Exitbox->font().bold());
        QVERIFY(!w->helpbox->font().bold());
        QLabel* frameLabel = w->Frame2->findChild<QLabel*>();
        QVERIFY(frameLabel);
        MoveOver(frameLabel);
        for (QPushButton* b : w->HoverButtons())
            QVERIFY(!b->font().bold());
        // A caption is made bold again first; otherwise the move over the bare frame would have
        // nothing to reset.
        MoveOver(w->Drvbox);
        MoveOver(w->Frame1);
        QVERIFY(!w->Drvbox->font().bold());
    }

    void menuButtonsSetTheirFlags()
    {
        auto w = LoadedMain();
        // Each flag starts at the opposite of the value expected later, so a click that leaves it
        // alone is noticed.
        PerformanceViewLive = kTrue;
        LapTimesFileWritten = kTrue;
        SequencePending = kFalse;
        // "Per&formance" opens the performance window, empty, in files mode.
        bool graphSeen = false;
        // Queued before the click, because click() does not return until the window closes; the
        // check runs inside that window's event loop. If another window or none is up, graphSeen
        // stays false and the test fails after the click.
        QTimer::singleShot(0, this, [&graphSeen] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != "View_Graph")
                return;
            // Read while the window is open, which shows that the flag was cleared before it came
            // up.
            graphSeen = PerformanceViewLive == kFalse;
            modal->close();
        });
        w->Perfbox->click();
        QVERIFY(graphSeen);
        // "All Laps" opens the lap history window, empty and quiet with lap-time storage on.
        LapTimeStorage = kTrue;
        bool lapsSeen = false;
        QTimer::singleShot(0, this, [&lapsSeen] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != "all_laps")
                return;
            lapsSeen = true;
            modal->close();
        });
        w->Alllaps->click();
        QVERIFY(lapsSeen);
        QCOMPARE(PerformanceViewLive, kFalse);
        QCOMPARE(LapTimesFileWritten, kFalse);
        // "A&uto" opens the automatic editor with the flag already set: Exit only.
        bool editorSeen = false;
        QTimer::singleShot(0, this, [&editorSeen] {
            auto* editor = qobject_cast<Seqenhanced*>(QApplication::activeModalWidget());
            if (!editor)
                return;
            // isHidden() tells whether a button was itself hidden, whatever the state of the
            // window around it.
            editorSeen = SequencePending == kTrue && !editor->exitcom->isHidden() &&
                         editor->acceptbox->isHidden() && editor->cancelbox->isHidden();
            editor->exitcom->click();
        });
        w->Enhseq->click();
        QVERIFY(editorSeen);
        QCOMPARE(SequencePending, kTrue);
        // The automatic editor leaves the flag set, so it is cleared to show that the manual
        // editor's button sets it again.
        SequencePending = kFalse;
        // "Ma&nual" opens the manual sequence editor for the main menu.
        bool editorShown = false;
        QTimer poll;
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, [&] {
            if (auto* e = qobject_cast<Manualseq*>(QApplication::activeModalWidget())) {
                poll.stop();
                editorShown = true;
                QCOMPARE(e->windowTitle(), QString("Manual Sequence Editor"));
                QCOMPARE(SequencePending, kTrue);
                QVERIFY(e->Exitcom->isVisible());
                e->Exitcom->click();
            }
        });
        // With its zero interval the closer would shut the editor before the 5 ms poll had looked
        // at it.
        modalCloser.stop();  // this test closes the editor itself
        poll.start();
        w->Manseq->click();
        modalCloser.start();
        QVERIFY(editorShown);
        QCOMPARE(SequencePending, kTrue);
        w->setup->click();  // window not built yet: nothing happens
        QCOMPARE(ends, 0);
        QVERIFY(messages->boxes.isEmpty());
    }

    void sortButtonsOpenTheirWindows()
    {
        auto w = LoadedMain();
        // LoadedMain() does not clear the titles, and the load's picture show has already added
        // its own.
        modalTitles.clear();
        // Each click returns only when the closer has shut its window, so the titles collect in
        // the order of the clicks.
        for (QPushButton* b : {w->points, w->Timesort, w->racesort, w->League, w->Carbox, w->Lapbox,
                               w->total_com, w->Drvbox, w->view})
            b->click();
        QCOMPARE(modalTitles, (QStringList{"League Points", "Time Sort", "Race Position Sort",
                                           "Drivers Class League", "Constructors League Table",
                                           "Drivers Lap sort", "Total Race Time Sort", "Drivers Statistics",
                                           "Offline  Viewer"}));
        // Without a last sequence file the name lists say so, once per window that has one.
        for (const MessageRecord& m : messages->boxes)
            QCOMPARE(m.text, QString("No Last Sequence File Found"));
        QCOMPARE(ends, 0);
    }

    void onlineWithoutPerformanceCounterStopsWithItsMessage()
    {
        auto w = LoadedMain();
        // The clock is not handed to the window: it takes effect by existing, and lasts until the
        // end of the test.
        ManualClock clock;
        clock.SetHasCounter(false);
        w->online->click();
        QCOMPARE(messages->boxes.size(), 1);
        QCOMPARE(messages->boxes[0].text, QString("This computer doesn't support high-res timers"));
        QCOMPARE(messages->boxes[0].title, QString("Program Aborted"));
        QCOMPARE(player->Played().size(), 1);  // the alert before the message
        // The same click with a counter present gives no message, so the refusal depends on the
        // counter alone.
        clock.SetHasCounter(true);
        messages->boxes.clear();
        w->online->click();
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
            // Calling the timer's handler directly spares the two real waits of 2000 ms. The count
            // of two also shows that the handler stops Timer1: left active, it would be counted
            // again on the next tick.
            if (w->Timer1->isActive()) {
                ++ticks;
                w->Timer1_Timer();
            }
        });
        tick.start();
        w->Exitbox->click();
        tick.stop();
        // The player is silenced, the clip is played, and it is stopped and closed again before
        // the program ends.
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
        // The player is stopped and closed even though nothing was playing.
        QCOMPARE(player->log, QStringList({"stop", "close"}));
        QCOMPARE(ends, 1);
    }

    void closingInCommentaryModeStartsTheClipAndArmsTimer1()
    {
        auto w = LoadedMain();
        w->show();
        SoundMode = 2;
        w->close();
        // Unlike Exit, closing does not wait for the clip: there is no final "stop" and "close",
        // and the end has been requested by the time close() returns, with Timer1 still running.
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

    // As the program starts: the main menu carries the icon that the menu entry names
    // (the installed "kestrun.png"), also on its window for the window system, and the
    // desktop is told the name of the folder's menu entry.
    void carriesTheProgramIconAndItsMenuEntryName()
    {
        // Comes before the window is built, in the same order as at program start.
        InstallDesktopIdentity(folder->path());
        auto w = LoadedMain();
        w->show();
        const QImage shipped(QStringLiteral(KESTRUN_SOURCE_DIR "/resources/kestrun.png"));
        QVERIFY(!shipped.isNull());
        // The native window exists only once the widget has been shown, so this must come after
        // show().
        QVERIFY(w->windowHandle());
        for (const QIcon& icon : {w->windowIcon(), w->windowHandle()->icon()}) {
            // Only the shipped size may be there, so the pixels compared below have not been
            // scaled.
            QCOMPARE(icon.availableSizes(), QList<QSize>{shipped.size()});
            const QImage carried = icon.pixmap(shipped.size()).toImage();
            // Images in different formats can compare as different even with the same pixels, so
            // the shipped one is converted first.
            QCOMPARE(carried, shipped.convertToFormat(carried.format()));
        }
        QCOMPARE(QGuiApplication::desktopFileName(), DesktopFileName(folder->path()));
    }
};

KESTRUN_UI_TEST(MainWindowTest)
#include "main_window_test.moc"
