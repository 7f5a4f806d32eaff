// The records viewer window on a results file held open as the viewer sort holds it:
// the record shown, Next Record with its wrap, Update and Delete byte for byte, a
// failed rewrite, and the record printout.
#include "core/names_numbers.h"
#include "core/open_results_file.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "files/text_writer.h"
#include "platform/grid.h"
#include "platform/print_surface.h"
#include "platform/screen.h"
#include "platform/twips.h"
#include "platform/wall_clock.h"
#include "support/caption_fit.h"
#include "support/message_recorder.h"
#include "support/popup_recorder.h"
#include "support/recording_print_surface.h"
#include "support/recording_wave_player.h"
#include "support/temp_program_folder.h"
#include "support/wide_names.h"
#include "viewer/disp_view.h"
#include "ui/ui_test.h"

#include <QFontMetrics>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

namespace {

QByteArray Crlf(const QByteArray& text)
{
    QByteArray b = text;
    b.replace("\n", "\r\n");
    return b;
}

QByteArray Race(const char* stamp, const char* first, const char* second, const char* cls = "GT")
{
    return Crlf(QByteArray("REC ") + stamp +
                "\nHT  4 \nHQ  12 \nSCH  1 \nTYPE RACE\nCLAS " + cls +
                "\nTL  303 \nRL  20 \nLPS\nMAXL  12 \nFT 3.900\nET 00:02:00\nQTY  2 \n"
                "DRV " + first + "\nPOS  1 \nCAR Blue\nLAPS 20\nLLAP  12 \nAT 4.000\nBT 3.900\nTD 6.1\nFUEL 0.0\nPIT 0\n"
                "DRV " + second + "\nPOS  2 \nCAR Red\nLAPS 19\nLLAP  0 \nAT 4.200\nBT 4.100\nTD 5.8\nFUEL 0.0\nPIT 0\n");
}

// The same two lanes as another session type ("RACE", "TP", "UP"), with or without fuel.
QByteArray Session(const char* stamp, const char* type, bool fuel)
{
    QByteArray r = Race(stamp, "Ann", "Bob");
    r.replace("TYPE RACE", QByteArray("TYPE ") + type);
    if (fuel)
        r.replace("LPS\r\n", "LPS\r\nFL\r\n");
    return r;
}

// A race on eight lanes whose drivers and cars take their whole ten characters in wide
// letters, of the class "GT"; with fuel when asked.
QByteArray WideRace(const char* stamp, bool fuel = false, int lanes = 8)
{
    QByteArray r = QByteArray("REC ") + stamp + "\nHT  4 \nHQ  12 \nTYPE RACE\nCLAS GT\nTL  303 \nRL  20 \nLPS\n" +
                   (fuel ? "FL\n" : "") + "FT 4.101\nET 00:02:00\nQTY  " + QByteArray::number(lanes) + " \n";
    for (int i = 0; i < lanes; ++i) {
        const QByteArray driver = kWidestNames[i % kWidestNames.size()].toUtf8();
        const QByteArray car = kWidestNames[(i + 3) % kWidestNames.size()].toUtf8();
        r += "DRV " + driver + "\nPOS  " + QByteArray::number(i + 1) + " \nCAR " + car + "\nLAPS " +
             QByteArray::number(20 - i) + "\nLLAP  0 \nAT 4.500\nBT " + (i == 0 ? "4.101" : "4.300") +
             "\nTD 6.1\n" + (fuel ? "FUEL 10.0\nUSED 2.0\nPIT 0\n" : "");
    }
    return Crlf(r);
}

// Moves the mouse over a widget (no button held), as the window system does.
void MoveOver(QWidget* w)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// A grid row's span in window pixels.
std::pair<int, int> RowSpan(const disp_view& w, int row)
{
    const QRect cell = w.disp_box->CellRect(row, 0);
    const QPoint top = w.disp_box->viewport()->mapTo(&w, cell.topLeft());
    return {top.y(), top.y() + cell.height() - 1};
}

}  // namespace

class DispViewTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showsTheFirstRecordAndWrapsWithABeep();
    void aSingleMatchDisablesNextRecord();
    void noRecordIsReportedBeforeShowing();
    void updateRewritesOnlyTheRecordShown();
    void deleteAsksAndRemovesTheRecord();
    void aFailedRewriteChangesNothing();
    void printsOneLandscapePage();
    void gridFollowsTheSession_data();
    void gridFollowsTheSession();
    void hoverBoldsOneButtonAndTheCaptionsResetIt();
    void editThenUpdateKeepsTheStoredNames();
    void escapeDoesNothingWhileEditing();
    void freePracticeKeepsTheLagTexts();
    void lettersInANumberCellAreNamed();
    void laneNamesShowWholeOrUnderThePointer_data();
    void laneNamesShowWholeOrUnderThePointer();
    void wideNamesShowWholeWhereTheWindowHasRoom_data();
    void wideNamesShowWholeWhereTheWindowHasRoom();
    void lapRecordTimeFollowsItsHoldersName_data();
    void lapRecordTimeFollowsItsHoldersName();
    void aRaceWithoutATimeShowsNoneAndSaysWhy();

private:
    void WriteFile(const QList<QByteArray>& records);
    std::unique_ptr<TempProgramFolder> folder_;
    std::unique_ptr<MessageRecorder> messages_;
    std::unique_ptr<RecordingWavePlayer> sound_;
    QList<QByteArray> records_;
    QString path_;
};

void DispViewTest::init()
{
    folder_ = std::make_unique<TempProgramFolder>();
    messages_ = std::make_unique<MessageRecorder>();
    sound_ = std::make_unique<RecordingWavePlayer>();
    SetRegionalLocale(QLocale::c());
    SetWallClock(QDateTime(QDate(2024, 4, 2), QTime(10, 30)));
    DateOrder = 0;
    StartDateFilterSet = EndDateFilterSet = kFalse;
    ClassFilterSet = kFalse;
    HeatSelect = 0;
    AllTrackLengths = kTrue;
    IncludeRaces = kTrue;
    IncludeTimedPractice = IncludeFreePractice = kFalse;
    ScaleDistances = kTrue;
    MetricUnits = kFalse;
    RecordPosition = 1;
    path_ = folder_->file("results.txt");
    ActiveResultsPath = path_;
}

void DispViewTest::cleanup()
{
    ScreenAtLeast1024 = kFalse;
    SetScreenSizeForTest({});
    CloseResultsFile();
    SetWallClock({});
    SetWriteFaultForTests(std::nullopt);
    sound_.reset();
    messages_.reset();
    folder_.reset();
}

void DispViewTest::WriteFile(const QList<QByteArray>& records)
{
    records_ = records;
    QByteArray all;
    for (const QByteArray& r : records)
        all += r;
    folder_->write("results.txt", all);
    QVERIFY(OpenResultsFile(path_));
}

void DispViewTest::showsTheFirstRecordAndWrapsWithABeep()
{
    WriteFile({Race("01/03/2024 10:00", "Ann", "Bob"), Race("02/03/2024 10:00", "Cy", "Di", "Other"),
               Race("03/03/2024 10:00", "Ed", "Flo")});
    ClassFilterSet = kTrue;
    CurrentClassName = "gt";
    disp_view w;
    QVERIFY(w.RecordFound());
    QCOMPARE(w.windowTitle(), QString("Display Records"));
    QCOMPARE(w.racedate->text(), QString("01/03/2024 10:00"));
    QCOMPARE(w.disp_box->TextMatrix(1, 0), QString("Ann"));
    QCOMPARE(w.disp_box->TextMatrix(2, 0), QString("   First"));
    QCOMPARE(w.disp_box->TextMatrix(11, 1), QString("1 Lap"));
    QCOMPARE(w.disp_box->TextMatrix(12, 0), QString("12"));
    QCOMPARE(w.tlength->text(), QString("0.303"));
    QCOMPARE(w.heatbox->text(), QString("4 out of 12"));
    QCOMPARE(w.disp_box->CellBackColor(3, 0), QColor(255, 255, 192));
    QCOMPARE(RowDrivers[1], QString("Bob"));
    w.Next_rec->click();
    QCOMPARE(w.racedate->text(), QString("03/03/2024 10:00"));  // the other class is passed over
    QCOMPARE(sound_->beeps, 0);
    w.Next_rec->click();
    QCOMPARE(w.racedate->text(), QString("01/03/2024 10:00"));
    QCOMPARE(sound_->beeps, 1);
    QVERIFY(w.Next_rec->isEnabled());
}

void DispViewTest::aSingleMatchDisablesNextRecord()
{
    // Two sessions with the same date text are two records: the wrap tells them apart.
    WriteFile({Race("01/03/2024 10:00", "Ann", "Bob"), Race("01/03/2024 10:00", "Cy", "Di")});
    disp_view w;
    w.Next_rec->click();
    QCOMPARE(w.disp_box->TextMatrix(1, 0), QString("Cy"));
    QVERIFY(w.Next_rec->isEnabled());
    ClassFilterSet = kTrue;
    CurrentClassName = "GT";
    WriteFile({Race("01/03/2024 10:00", "Ann", "Bob"), Race("02/03/2024 10:00", "Cy", "Di", "Other")});
    // Ann's best lap equals the class lap record: her lane name box is marked.
    folder_->write("record.txt", "Class GT\r\nDRV Ann\r\nTime 3.900\r\n");
    disp_view single;
    auto back = [&single] { return single.Trackboxes[0]->palette().color(QPalette::Window); };
    QCOMPARE(back(), QColor(255, 192, 192));
    single.Next_rec->click();
    QCOMPARE(sound_->beeps, 1);
    QVERIFY(!single.Next_rec->isEnabled());
    QCOMPARE(single.disp_box->TextMatrix(1, 0), QString("Ann"));
    // The record is not drawn again: the mark Next Record cleared stays cleared.
    QCOMPARE(back(), QColor(192, 192, 192));
}

void DispViewTest::noRecordIsReportedBeforeShowing()
{
    WriteFile({Race("01/03/2024 10:00", "Ann", "Bob")});
    IncludeRaces = kFalse;
    disp_view w;
    QVERIFY(!w.RecordFound());
    QCOMPARE(messages_->boxes.size(), 1);
    QCOMPARE(messages_->boxes[0].text, QString("No Record's Found"));
    QCOMPARE(messages_->boxes[0].title, QString("Sort Error"));
}

void DispViewTest::updateRewritesOnlyTheRecordShown()
{
    WriteFile({Race("01/03/2024 10:00", "Ann", "Bob"), Race("02/03/2024 10:00", "Cy", "Di"),
               Race("03/03/2024 10:00", "Ed", "Flo")});
    disp_view w;
    w.Next_rec->click();
    QCOMPARE(w.disp_box->TextMatrix(1, 0), QString("Cy"));
    w.edit_com->click();
    QVERIFY(w.updatebox->isEnabled());
    QVERIFY(!w.Next_rec->isEnabled());
    QCOMPARE(w.editbox->text(), QString("Cy"));
    // Laps of the second lane.
    w.disp_box->SetRow(4);
    w.disp_box->SetCol(1);
    w.disp_box_Click();
    QCOMPARE(w.editbox->text(), QString("19"));
    w.editbox->setText("18");
    QCOMPARE(w.disp_box->TextMatrix(10, 1), QString("75.600"));
    messages_->Answer(MsgResult::Yes);
    w.updatebox->click();
    QCOMPARE(messages_->boxes.last().text, QString("Are you sure you wish to update the records ?"));
    QCOMPARE(messages_->boxes.last().icon, MsgIcon::Question);
    const QByteArray now = folder_->read("results.txt");
    QVERIFY(now.startsWith(records_[0]));
    QVERIFY(now.endsWith(records_[2]));
    const QByteArray middle = now.mid(records_[0].size(), now.size() - records_[0].size() - records_[2].size());
    QVERIFY(middle.startsWith("REC 02/03/2024 10:00\r\nEDT 02/04/2024 10:30\r\nHT  4 \r\nHQ  12 \r\nSCH  1 \r\n"));
    QVERIFY(middle.contains("\r\nDRV Di\r\nPOS  2 \r\nCAR Red\r\nLAPS 18\r\n"));
    QCOMPARE(w.disp_box->TextMatrix(11, 1), QString("2 Laps"));
    QVERIFY(w.Next_rec->isEnabled());
    // Next Record goes on after the rewritten record.
    w.Next_rec->click();
    QCOMPARE(w.disp_box->TextMatrix(1, 0), QString("Ed"));
}

void DispViewTest::deleteAsksAndRemovesTheRecord()
{
    WriteFile({Race("01/03/2024 10:00", "Ann", "Bob"), Race("02/03/2024 10:00", "Cy", "Di")});
    disp_view w;
    w.edit_com->click();
    messages_->Answer(MsgResult::No);
    w.del_com->click();
    QCOMPARE(messages_->boxes.last().text, QString("Are you sure you wish to delete this record ?"));
    QCOMPARE(messages_->boxes.last().buttons, MsgButtons::YesNoDefaultNo);
    QCOMPARE(folder_->read("results.txt"), records_[0] + records_[1]);
    messages_->Answer(MsgResult::Yes);
    w.del_com->click();
    QCOMPARE(folder_->read("results.txt"), records_[1]);
    QCOMPARE(w.disp_box->TextMatrix(1, 0), QString("Cy"));
    // Delete the last one: nothing is left to edit.
    w.edit_com->click();
    messages_->Answer(MsgResult::Yes);
    w.del_com->click();
    QCOMPARE(folder_->read("results.txt"), QByteArray());
    QVERIFY(!w.edit_com->isEnabled());
}

void DispViewTest::aFailedRewriteChangesNothing()
{
    WriteFile({Race("01/03/2024 10:00", "Ann", "Bob"), Race("02/03/2024 10:00", "Cy", "Di")});
    const QByteArray before = folder_->read("results.txt");
    disp_view w;
    w.edit_com->click();
    SetWriteFaultForTests(WriteStep::Rename);
    messages_->defaultAnswer = MsgResult::Yes;
    w.updatebox->click();
    QCOMPARE(messages_->boxes.last().text, QString("Unable to Create File"));
    QCOMPARE(messages_->boxes.last().title, QString("Error Detected"));
    QCOMPARE(folder_->read("results.txt"), before);
    QVERIFY(w.updatebox->isEnabled());  // editing goes on
    w.del_com->click();
    QCOMPARE(messages_->boxes.last().text, QString("Unable to Create File"));
    QCOMPARE(folder_->read("results.txt"), before);
    SetWriteFaultForTests(std::nullopt);
    // The file changed on disk so that the record is gone: nothing is written.
    folder_->write("results.txt", records_[1]);
    w.updatebox->click();
    QCOMPARE(messages_->boxes.last().text, QString("Record Not Found"));
    QCOMPARE(folder_->read("results.txt"), records_[1]);
}

void DispViewTest::printsOneLandscapePage()
{
    QByteArray race = Race("01/03/2024 10:00", "Ann", "Bob");
    WriteFile({race.replace("HT  4 \r\n", "EDT 01/04/2024 09:00\r\nHT  4 \r\n")});
    PrintRecorder printer;
    PopupRecorder popups;
    popups.Answer(0);
    disp_view w;
    w.Print_league->click();
    QCOMPARE(popups.requests.size(), 1);
    QCOMPARE(popups.requests[0].menuName, QString("Print_Menu"));
    QVERIFY(popups.requests[0].entries[1].enabled);
    QCOMPARE(printer.jobs.size(), size_t(1));
    const RecordedPrintJob& job = printer.Last();
    QCOMPARE(job.pages, 1);
    QCOMPARE(job.Orientations().first(), PageOrientation::Landscape);
    const PrintCall* info = job.FindText("Driver Information");
    QVERIFY(info);
    QCOMPARE(info->y, 5700);  // edit date, race length and heat lines
    const PrintCall* first = job.FindText("First");
    QVERIFY(first && first->font.bold);
    QVERIFY(job.FindText("Av Speed (MPH"));
    QVERIFY(job.FindText(" 4 out of 12"));
    // The race winner's certificate.
    popups.Answer(1);
    w.Print_league->click();
    QCOMPARE(printer.jobs.size(), size_t(2));
    QVERIFY(printer.Last().FindText("Ann"));
    QVERIFY(printer.Last().FindText("is the race winner"));
}

void DispViewTest::gridFollowsTheSession_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("large");
    QTest::newRow("800x600") << QSize(800, 600) << false;
    QTest::newRow("1024x768") << QSize(1024, 768) << true;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << true;
}

void DispViewTest::gridFollowsTheSession()
{
    QFETCH(QSize, screen);
    QFETCH(bool, large);
    SetScreenSizeForTest(screen);
    ScreenAtLeast1024 = large ? kTrue : kFalse;
    IncludeTimedPractice = IncludeFreePractice = kTrue;
    WriteFile({Session("01/03/2024 10:00", "RACE", false), Session("02/03/2024 10:00", "RACE", true),
               Session("03/03/2024 10:00", "TP", false), Session("04/03/2024 10:00", "UP", false),
               Session("05/03/2024 10:00", "RACE", false)});
    struct Expected {
        const char* session;
        int lastRow;
        int height;           // twips
        int lastCaptionRow;   // captions shown from row 1 to here
        bool lagShown;
    };
    // A large screen shows practice in twelve rows of 410; a normal one in rows of 310.
    const std::vector<Expected> table = large ? std::vector<Expected>{{"Race", 14, 6330, 14, true},
                                                                      {"Race", 17, 7590, 17, true},
                                                                      {"Timed Practice", 11, 5070, 11, true},
                                                                      {"Free Practice", 11, 5070, 10, false},
                                                                      {"Race", 14, 6330, 14, true}}
                                              : std::vector<Expected>{{"Race", 14, 4980, 14, true},
                                                                      {"Race", 17, 5970, 17, true},
                                                                      {"Timed Practice", 11, 3990, 11, true},
                                                                      {"Free Practice", 10, 3660, 10, false},
                                                                      {"Race", 14, 4980, 14, true}};
    const int rowHeight = large ? 410 : 310;
    disp_view w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (large) {
        // The window with its title bar and frame fills the screen.
        const int frame = w.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &w);
        const int title = w.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &w);
        QCOMPARE(w.size() + QSize(2 * frame, title + 2 * frame), screen);
    }
    for (const Expected& e : table) {
        const QString at = QString("%1 rows to %2").arg(e.session).arg(e.lastRow);
        QVERIFY2(w.session->text() == e.session, qPrintable(at));
        QVERIFY2(w.disp_box->Rows() == e.lastRow + 1, qPrintable(at));
        QVERIFY2(w.GridLastRow == e.lastRow, qPrintable(at));
        QVERIFY2(w.disp_box->height() == TwipsToPixels(e.height), qPrintable(at));
        for (int row = 0; row <= e.lastRow; ++row)
            QVERIFY2(w.disp_box->RowHeight(row) == rowHeight, qPrintable(at + QString(", row %1").arg(row)));
        // Every row shows without scrolling, and each caption stands beside its row.
        QApplication::processEvents();
        QVERIFY2(w.disp_box->verticalScrollBar()->maximum() == 0, qPrintable(at));
        QVERIFY2(RowSpan(w, e.lastRow).second < w.disp_box->viewport()->mapTo(&w, QPoint(0, 0)).y() +
                                                     w.disp_box->viewport()->height(),
                 qPrintable(at));
        QVERIFY2(w.Laglable->isVisible() == e.lagShown, qPrintable(at));
        for (int row = 1; row < 18; ++row) {
            QLabel* caption = w.rowLabels[size_t(row)];
            const bool shown = row <= e.lastCaptionRow && (row != 11 || e.lagShown);
            QVERIFY2(caption->isVisible() == shown, qPrintable(at + QString(", caption %1").arg(row)));
            if (!shown)
                continue;
            const auto [top, bottom] = RowSpan(w, row);
            const int middle = caption->y() + caption->fontMetrics().height() / 2;
            QVERIFY2(middle >= top && middle <= bottom, qPrintable(at + QString(", caption %1").arg(row)));
            // Level with the row's own text, not just inside the row.
            QVERIFY2(std::abs(caption->geometry().center().y() - (top + bottom) / 2) <= 1
                         && (caption->alignment() & Qt::AlignVCenter),
                     qPrintable(at + QString(", caption %1 off its row's middle").arg(row)));
            QVERIFY2(!caption->geometry().intersects(w.Frame2->geometry()), qPrintable(at));
        }
        // The frames and buttons lie clear of the grid and inside the window.
        for (QWidget* c : {static_cast<QWidget*>(w.Frame1), static_cast<QWidget*>(w.Frame2),
                           static_cast<QWidget*>(w.Editframe), static_cast<QWidget*>(w.Next_rec),
                           static_cast<QWidget*>(w.Print_league), static_cast<QWidget*>(w.Exitbox)}) {
            QVERIFY2(!c->geometry().intersects(w.disp_box->geometry()), qPrintable(at + " " + c->objectName()));
            QVERIFY2(w.rect().contains(c->geometry()), qPrintable(at + " " + c->objectName()));
        }
        // The lane name boxes lie on the heading row, each over its own column.
        const auto [headTop, headBottom] = RowSpan(w, 0);
        for (int i = 0; i < 8; ++i) {
            const QRect box = w.Trackboxes[size_t(i)]->geometry();
            const QRect cell = w.disp_box->CellRect(0, i).translated(w.disp_box->viewport()->mapTo(&w, QPoint(0, 0)));
            QVERIFY2(box.top() >= headTop && box.bottom() <= headBottom, qPrintable(at));
            QVERIFY2(box.left() >= cell.left() && box.right() <= cell.right(), qPrintable(at));
        }
        // The lane name boxes lie over the grid's heading row by design (checked above).
        const QStringList clipped = ClippedCaptions(&w, {true}).filter(
            QRegularExpression("^(?!QLabel Trackbox. .* runs into Grid)"));
        QVERIFY2(clipped.isEmpty(), qPrintable(at + ": " + clipped.join("; ")));
        w.Next_rec->click();
    }
}

void DispViewTest::hoverBoldsOneButtonAndTheCaptionsResetIt()
{
    WriteFile({Race("01/03/2024 10:00", "Ann", "Bob"), Race("02/03/2024 10:00", "Cy", "Di")});
    disp_view w;
    w.show();
    MoveOver(w.Next_rec);
    QVERIFY(w.Next_rec->font().bold());
    MoveOver(w.Exitbox);
    QVERIFY(w.Exitbox->font().bold());
    QVERIFY(!w.Next_rec->font().bold());
    // The row captions of "Driver", "Car / Team", "Average Time", "Elapsed Time" and
    // "Lag Time" clear it, and no caption turns bold.
    for (int row : {1, 3, 5, 10, 11}) {
        MoveOver(w.Exitbox);
        MoveOver(w.rowLabels[size_t(row)]);
        QVERIFY(!w.Exitbox->font().bold());
        for (QLabel* caption : w.rowLabels)
            QVERIFY(!caption || !caption->font().bold());
    }
    MoveOver(w.Print_league);
    QVERIFY(w.Print_league->font().bold());
    MoveOver(w.disp_box->viewport());
    QVERIFY(!w.Print_league->font().bold());
}

namespace {

// The lines of a record that begin with one of the keys, in their order.
QList<QByteArray> LinesOf(const QByteArray& record, const QList<QByteArray>& keys)
{
    QList<QByteArray> lines;
    for (const QByteArray& line : record.split('\n'))
        for (const QByteArray& key : keys)
            if (line.startsWith(key + ' ') || line.startsWith("\"" + key + ' '))
                lines << line;
    return lines;
}

}  // namespace

void DispViewTest::editThenUpdateKeepsTheStoredNames()
{
    // Names as a hand or an older program stored them: not in their tidied form, one
    // longer than ten characters, one with a comma held between quotes.
    const QByteArray untidy = Crlf(
        "REC 01/03/2024 10:00\nTYPE RACE\nCLAS   production SALOONS\nTL  303 \nRL  20 \nLPS\nFT 3.900\n"
        "ET 00:02:00\nQTY  3 \n"
        "DRV McDonald\nPOS  1 \nCAR mcLaren F1 GTR\nLAPS 20\nAT 4.000\nBT 3.900\nTD 6.1\nFUEL 0.0\nPIT 0\n"
        "DRV JOHN SMITH JUNIOR\nPOS  2 \nCAR BRM\nLAPS 19\nAT 4.200\nBT 4.100\nTD 5.8\nFUEL 0.0\nPIT 0\n"
        "\"DRV de la Rosa, Jr\"\nPOS  3 \nCAR ferrari 312t2 longtail\nLAPS 18\nAT 4.400\nBT 4.300\nTD 5.5\n"
        "FUEL 0.0\nPIT 0\n");
    WriteFile({untidy, Race("02/03/2024 10:00", "Cy", "Di")});
    const QList<QByteArray> keys = {"DRV", "CAR", "CLAS"};
    const QList<QByteArray> stored = LinesOf(untidy, keys);
    QCOMPARE(stored.size(), 7);
    disp_view w;
    QCOMPARE(w.disp_box->TextMatrix(1, 0), QString("Mcdonald"));
    // Edit fills the first driver's box; clicking every name and car cell fills them too.
    w.edit_com->click();
    QCOMPARE(w.editbox->text(), QString("Mcdonald"));
    for (int lane = 0; lane < 3; ++lane)
        for (int row : {1, 3}) {
            w.disp_box->SetRow(row);
            w.disp_box->SetCol(lane);
            w.disp_box_Click();
        }
    messages_->defaultAnswer = MsgResult::Yes;
    w.updatebox->click();
    QByteArray now = folder_->read("results.txt");
    QVERIFY(now.endsWith(records_[1]));
    QCOMPARE(LinesOf(now.left(now.size() - records_[1].size()), keys), stored);
    QVERIFY(messages_->boxes.isEmpty());  // nothing was typed: nothing to confirm

    // The operator types over the third car only: that line alone changes.
    w.edit_com->click();
    w.disp_box->SetRow(3);
    w.disp_box->SetCol(2);
    w.disp_box_Click();
    w.editbox->setText("ferrari f40");
    w.updatebox->click();
    QCOMPARE(messages_->boxes.size(), 1);
    now = folder_->read("results.txt");
    QList<QByteArray> expected = stored;
    expected[6] = "CAR Ferrari F4\r";
    QCOMPARE(LinesOf(now.left(now.size() - records_[1].size()), keys), expected);
    QCOMPARE(w.disp_box->TextMatrix(3, 2), QString("Ferrari F4"));
}

void DispViewTest::escapeDoesNothingWhileEditing()
{
    WriteFile({Race("01/03/2024 10:00", "Ann", "Bob")});
    disp_view w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.edit_com->click();
    QVERIFY(!w.Exitbox->isEnabled());
    w.disp_box->SetRow(4);
    w.disp_box->SetCol(0);
    w.disp_box_Click();
    w.editbox->setText("18");
    QTest::keyClick(w.editbox, Qt::Key_Escape);
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(w.isVisible());
    QVERIFY(w.updatebox->isEnabled());  // the edit goes on
    QCOMPARE(w.disp_box->TextMatrix(4, 0), QString("18"));
    messages_->Answer(MsgResult::Yes);
    w.Cancelbox->click();
    // Viewing: Esc leaves the window as Exit does.
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
}

void DispViewTest::freePracticeKeepsTheLagTexts()
{
    IncludeFreePractice = kTrue;
    WriteFile({Race("01/03/2024 10:00", "Ann", "Bob"), Session("02/03/2024 10:00", "UP", false)});
    disp_view w;
    QCOMPARE(w.shown.LagTexts[1], QString("1 Lap"));
    w.Next_rec->click();
    QCOMPARE(w.session->text(), QString("Free Practice"));
    // A free practice has no lags of its own: the race's stay.
    QCOMPARE(w.shown.LagTexts[0], QString(" "));
    QCOMPARE(w.shown.LagTexts[1], QString("1 Lap"));
}

// Lane names of ten wide letters: each lane's box shows its name whole; only where
// the grid already reaches the window's right margin (800x600, 1024x768) may a name
// show cut, and then whole under the pointer.
void DispViewTest::laneNamesShowWholeOrUnderThePointer_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("large");
    QTest::newRow("800x600") << QSize(800, 600) << false;
    QTest::newRow("1024x768") << QSize(1024, 768) << true;
    QTest::newRow("1280x720") << QSize(1280, 720) << true;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << true;
}

void DispViewTest::laneNamesShowWholeOrUnderThePointer()
{
    QFETCH(QSize, screen);
    QFETCH(bool, large);
    SetScreenSizeForTest(screen);
    ScreenAtLeast1024 = large ? kTrue : kFalse;
    const auto lanes = LaneNames;
    QStringList names;  // lane names are typed in capitals
    for (const QString& name : kWideDrivers)
        names << name.toUpper();
    for (int i = 0; i < 8; ++i)
        LaneNames[size_t(i)] = names[i];
    WriteFile({Session("01/03/2024 10:00", "RACE", false)});
    disp_view w;
    w.show();
    QStringList found;
    const bool full = w.disp_box->geometry().right() + 1 >= w.width() - TwipsToPixels(120);
    for (int i = 0; i < 8; ++i) {
        QLabel* box = w.Trackboxes[size_t(i)];
        const bool fits = box->fontMetrics().horizontalAdvance(box->text()) + 2 <= box->contentsRect().width();
        if (!fits)
            found << QStringLiteral("lane %1 \"%2\" does not fit its box").arg(i + 1).arg(box->text());
        else if (box->text() != names[i] && (!full || box->toolTip() != names[i]))
            found << QStringLiteral("lane %1 shows \"%2\", under the pointer \"%3\"")
                         .arg(i + 1)
                         .arg(box->text(), box->toolTip());
    }
    LaneNames = lanes;
    QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
}

void DispViewTest::wideNamesShowWholeWhereTheWindowHasRoom_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("large");
    QTest::addColumn<bool>("room");  // the screen has the room for every name whole
    QTest::addColumn<int>("lanesShown");
    QTest::newRow("800x600") << QSize(800, 600) << false << false << 8;
    QTest::newRow("1024x768") << QSize(1024, 768) << true << false << 8;
    QTest::newRow("1280x720") << QSize(1280, 720) << true << true << 8;
    QTest::newRow("1366x768") << QSize(1366, 768) << true << true << 8;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << true << true << 8;
    QTest::newRow("1920x1080 at 150 %") << QSize(1280, 720) << true << true << 8;
    // Four lanes leave four columns empty: their room is the record's.
    QTest::newRow("800x600, 4 lanes") << QSize(800, 600) << false << true << 4;
    QTest::newRow("1024x768, 4 lanes") << QSize(1024, 768) << true << true << 4;
    QTest::newRow("1024x768, 6 lanes") << QSize(1024, 768) << true << true << 6;
}

// Drivers and cars of ten wide letters: the lane columns grow into the window's room
// and show each name whole; on a screen without the room they share the grid's width
// to the window's margin, and a name they cut ends in an ellipsis and shows whole
// under the pointer. A record of fewer lanes than eight has its names whole where
// the empty lanes' columns give it the room.
void DispViewTest::wideNamesShowWholeWhereTheWindowHasRoom()
{
    QFETCH(QSize, screen);
    QFETCH(bool, large);
    QFETCH(bool, room);
    QFETCH(int, lanesShown);
    SetScreenSizeForTest(screen);
    ScreenAtLeast1024 = large ? kTrue : kFalse;
    const auto lanes = LaneNames;
    UseWideLaneNames();
    WriteFile({WideRace("01/03/2024 10:00", false, lanesShown), WideRace("02/03/2024 10:00", true, lanesShown)});
    disp_view w;
    w.show();
    QStringList found;
    for (int record = 0; record < 2; ++record) {
        Grid* grid = w.disp_box;
        const bool full = grid->geometry().right() + 1 >= w.width() - TwipsToPixels(120);
        for (int row = 1; row <= w.GridLastRow; ++row)
            for (int col = 0; col < 8; ++col) {
                const QString text = grid->TextMatrix(row, col).trimmed();
                const int need = QFontMetrics(grid->CellFont(row, col)).horizontalAdvance(text) + 2 * 2 + 1;
                if (text.isEmpty() || need <= grid->CellRect(row, col).width())
                    continue;
                if (room || !full || !grid->ShownText(row, col).endsWith(QChar(0x2026)))
                    found << QStringLiteral("record %1 row %2 lane %3 cuts \"%4\" to \"%5\" (needs %6, has %7)")
                                 .arg(record + 1)
                                 .arg(row)
                                 .arg(col + 1)
                                 .arg(text, grid->ShownText(row, col))
                                 .arg(need)
                                 .arg(grid->CellRect(row, col).width());
            }
        for (const QString& name : kWidestNames) {
            bool listed = false;
            for (int col = 0; col < 8; ++col)
                listed = listed || grid->TextMatrix(1, col) == name || grid->TextMatrix(3, col) == name;
            if (!listed)
                found << QStringLiteral("record %1 lists no \"%2\"").arg(record + 1).arg(name);
        }
        // Lane 8 stays inside the grid, beside its scroll bar.
        if (grid->ColsWidthPixels() > grid->viewport()->width())
            found << QStringLiteral("record %1: lanes %2 px wide in a view of %3")
                         .arg(record + 1)
                         .arg(grid->ColsWidthPixels())
                         .arg(grid->viewport()->width());
        found += CrowdedControls(&w);
        w.Next_rec->click();
    }
    LaneNames = lanes;
    QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
}

void DispViewTest::lapRecordTimeFollowsItsHoldersName_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("large");
    QTest::addColumn<bool>("fuel");
    const struct {
        const char* name;
        QSize size;
    } screens[] = {{"800x600", {800, 600}},   {"1024x768", {1024, 768}},   {"1280x720", {1280, 720}},
                   {"1366x768", {1366, 768}}, {"1920x1080", {1920, 1080}}};
    for (const auto& s : screens)
        for (bool fuel : {false, true})
            QTest::addRow("%s%s", s.name, fuel ? " with fuel" : "") << s.size << (s.size.width() >= 1024) << fuel;
}

// The lap record line: caption, holder, time and "Secs" side by side in that order,
// a holder of ten wide letters whole before the time, nothing drawn over another text
// or under a control, whatever the screen and the grid's height.
void DispViewTest::lapRecordTimeFollowsItsHoldersName()
{
    QFETCH(QSize, screen);
    QFETCH(bool, large);
    QFETCH(bool, fuel);
    SetScreenSizeForTest(screen);
    ScreenAtLeast1024 = large ? kTrue : kFalse;
    folder_->write("record.txt", "Class GT\r\nDRV Wwwwwwwwww\r\nTime 14.101\r\n");
    WriteFile({WideRace("01/03/2024 10:00", fuel)});
    disp_view w;
    w.show();
    const std::array<QLabel*, 4> line = {w.lap_rec[0], w.lap_rec[3], w.lap_rec[1], w.lap_rec[2]};
    QCOMPARE(w.lap_rec[3]->text().trimmed(), QString("Wwwwwwwwww"));
    QCOMPARE(w.lap_rec[1]->text().trimmed(), QString("14.101"));
    QStringList found;
    int end = 0;
    for (QLabel* label : line) {
        QVERIFY2(label->isVisible(), qPrintable(label->objectName()));
        const int width = label->fontMetrics().horizontalAdvance(label->text());
        if (width + 2 > label->contentsRect().width() || label->fontMetrics().height() > label->height())
            found << QStringLiteral("%1 \"%2\" does not fit its label").arg(label->objectName(), label->text());
        if (label->x() < end)
            found << QStringLiteral("%1 \"%2\" starts at %3, over the text before it, which ends at %4")
                         .arg(label->objectName(), label->text())
                         .arg(label->x())
                         .arg(end);
        end = label->x() + width;
    }
    const QStringList crowded = CrowdedControls(&w).filter(QStringLiteral("lap_rec"));
    found += crowded;
    QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
}

// Letters in a number cell are refused with a message naming the row; the box goes back
// to the cell's value. A text that may still become a number waits silently, and a
// decimal comma reads as a point.
void DispViewTest::lettersInANumberCellAreNamed()
{
    WriteFile({Race("01/03/2024 10:00", "Ann", "Bob")});
    disp_view w;
    w.edit_com->click();
    w.disp_box->SetRow(4);
    w.disp_box->SetCol(1);
    w.disp_box_Click();
    QCOMPARE(w.editbox->text(), QString("19"));
    w.editbox->setText("abc");
    QCOMPARE(messages_->Texts(), QStringList{"Laps Completed is not a number"});
    QCOMPARE(messages_->boxes[0].title, QString("Error Detected"));
    QCOMPARE(w.editbox->text(), QString("19"));
    QCOMPARE(w.disp_box->TextMatrix(4, 1), QString("19"));
    messages_->boxes.clear();
    w.editbox->setText("-");
    QVERIFY(messages_->boxes.isEmpty());
    QCOMPARE(w.disp_box->TextMatrix(4, 1), QString("19"));
    w.editbox->setText("18,5");
    QVERIFY(messages_->boxes.isEmpty());
    QCOMPARE(w.disp_box->TextMatrix(4, 1), ShortestNumber(18.5));
}

// A race whose laps were driven but none was fit to be a figure (its timing stopped
// across them) stores the no-time value 1000 as its fastest and best laps (and the
// second lane as its average): the grid shows blank cells, the note under it names the
// lanes by what they lack and says why, the fastest lap says why; never "1000 Secs" or
// the speed of 1000 s.
void DispViewTest::aRaceWithoutATimeShowsNoneAndSaysWhy()
{
    QByteArray r = Race("01/03/2024 10:00", "Ann", "Bob");
    r.replace("FT 3.900", "FT 1000.000");
    r.replace("BT 3.900", "BT 1000.000");
    r.replace("BT 4.100", "BT 1000.000");
    r.replace("AT 4.200", "AT 1000.000");
    WriteFile({r, Race("02/03/2024 10:00", "Cy", "Di")});
    disp_view w;
    QVERIFY(w.RecordFound());
    QCOMPARE(w.fst_time->text(), QString("-  no sure lap"));
    QCOMPARE(w.fst_speed->text(), QString("-"));
    QCOMPARE(w.fst_units->text(), QString());
    QCOMPARE(w.fst_secs->text(), QString());
    for (int lane = 0; lane < 2; ++lane) {
        QCOMPARE(w.disp_box->TextMatrix(7, lane), QString(" "));
        QCOMPARE(w.disp_box->TextMatrix(8, lane), QString(" "));
    }
    QCOMPARE(w.disp_box->TextMatrix(5, 0), QString("4.000"));  // the average lap stays
    QCOMPARE(w.disp_box->TextMatrix(5, 1), QString(" "));
    // The note just under the grid, whole, clear of every other control: the second
    // lane has no time at all, the first an average and no best lap.
    w.show();
    QVERIFY(w.untimedNote->isVisible());
    QCOMPARE(w.untimedNote->text(),
             "No time for " + LaneNames[1] + "; no best time for " + LaneNames[0] + ": no sure lap");
    const QRect note = w.untimedNote->geometry();
    QVERIFY(note.top() >= w.disp_box->geometry().bottom());
    QVERIFY(w.rect().contains(note));
    QVERIFY(w.untimedNote->fontMetrics().horizontalAdvance(w.untimedNote->text()) <= note.width());
    for (const QWidget* other : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != w.untimedNote && other->isVisible())
            QVERIFY2(!other->geometry().intersects(note), qPrintable(other->objectName()));
    // The next record has its fastest lap again, with its unit.
    w.Next_rec->click();
    QCOMPARE(w.fst_time->text(), QString("3.9"));
    QCOMPARE(w.fst_secs->text(), QString("Secs"));
    QCOMPARE(w.fst_units->text(), QString("MPH"));
    QVERIFY(w.fst_speed->text() != "-");
    QVERIFY(w.untimedNote->isHidden());
}

KESTRUN_UI_TEST(DispViewTest)
#include "disp_view_test.moc"
