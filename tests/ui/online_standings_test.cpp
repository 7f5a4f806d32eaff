// The online standings: ranking and grid, the landscape printout on a recording
// surface, and the two final files byte for byte.
#include "core/race_shared.h"
#include "core/ranking.h"
#include "core/shared.h"
#include "platform/grid.h"
#include "platform/print_surface.h"
#include "platform/wall_clock.h"
#include "sequences/sequence_file.h"
#include "sequences/sequence_model.h"
#include "sorts/online_standings.h"
#include "support/message_recorder.h"
#include "support/recording_print_surface.h"
#include "support/temp_program_folder.h"
#include "ui/ui_test.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>


// Fills the shared entrant totals, builds the Sort window on them and checks its ranking grid, its
// printout and the two final sequence files. The window ranks and fills its grid while it is
// constructed, so totals and flags must be set before it is built. Message boxes and print jobs go
// to recorders, which lets a test click a button and then read what was reported or drawn. A fixed
// clock and a temporary program folder make the printed date and the file contents repeatable.
class OnlineStandingsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lapsRankedWithTiesByTime();
    void numbersStandABlankAfterTheirCaptions();
    void fractionalLapsShowTwoDecimalsAndNoTimeColumn();
    void pointsRankingAndHiddenFinalButton();
    void everyRowShowsUpToSixteenAndNoneScrollsAcross();
    void printoutBreaksAfterEighteenRows();
    void printerFailureIsReported();
    void finalFilesByteForByte();
    void finalThatCannotBeWrittenIsReported();

private:
    void Entrants(int n);
    std::unique_ptr<TempProgramFolder> folder_;
    std::unique_ptr<MessageRecorder> messages_;
    std::unique_ptr<PrintRecorder> printer_;
};

void OnlineStandingsTest::init()
{
    folder_ = std::make_unique<TempProgramFolder>();
    messages_ = std::make_unique<MessageRecorder>();
    ResetSequenceModel();
    printer_ = std::make_unique<PrintRecorder>();
    // The printout and the REC line of the final files both contain the date, so the clock has to
    // stand still.
    SetWallClock(QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
    // With 0 the day comes first: 5 March 2024 prints as 05/03/2024.
    DateOrder = 0;
    ShowTotalPoints = kFalse;
    FractionalLapScoring = kFalse;
    // Decides which heat is shown: with HeatNumber 4 a complete sequence shows 4, an unfinished
    // one 3.
    SequenceComplete = kTrue;
    EliminationSequence = kFalse;
    HeatNumber = 4;
    HeatCount = 4;
}

// Takes things down in the reverse order of init, so the folder outlives the recorders.
void OnlineStandingsTest::cleanup()
{
    printer_.reset();
    SetWallClock(QDateTime());
    messages_.reset();
    folder_.reset();
}

// Sets up n entrants named D0, D1 and so on, all on 10 laps with times 100, 101, 102 and up. By
// laps they therefore rank in entry order, while their points, equal to the index, rank them in
// reverse. Tests override single totals after this call, since it writes all of them for the first
// n.
void OnlineStandingsTest::Entrants(int n)
{
    PositionsPerHeat = int16_t(n);
    for (int i = 0; i < n; ++i) {
        SequenceDriverNames[i] = QStringLiteral("D%1").arg(i);
        SequenceCarNames[i] = QStringLiteral("C%1").arg(i);
        HeatTable[i][0] = int16_t(i);
        EntrantTotalLaps[i] = 10;
        EntrantTotalTimes[i] = 100 + i;
        EntrantTotalPoints[i] = int16_t(i);
    }
}

void OnlineStandingsTest::lapsRankedWithTiesByTime()
{
    Entrants(3);
    // D1 leads with 12 laps. D0 and D2 tie on 10, and D2's time of 90 beats D0's 100, giving D1,
    // D2, D0.
    EntrantTotalLaps = {10, 12, 10};
    EntrantTotalTimes = {100, 120, 90};
    Sort w;
    QCOMPARE(w.windowTitle(), QString("Online Sort"));
    QCOMPARE(w.HeatBox->text(), QString("4"));
    // Three entrants and the heading row.
    QCOMPARE(w.disp_box->Rows(), 4);
    QCOMPARE(w.disp_box->TextMatrix(0, 2), QString("   Total Time"));
    QCOMPARE(w.disp_box->TextMatrix(1, 0), QString("  D1"));
    QCOMPARE(w.disp_box->TextMatrix(1, 1), QString("  12"));
    QCOMPARE(w.disp_box->TextMatrix(2, 0), QString("  D2"));
    QCOMPARE(w.disp_box->TextMatrix(2, 2), QString("  90"));
    QCOMPARE(w.disp_box->TextMatrix(3, 0), QString("  D0"));
    // Sizes are given in fifteenths of a pixel: 270 for each entrant and 300 more make 1110, which
    // is 74 pixels.
    QCOMPARE(w.disp_box->height() * 15, 270 * 3 + 300);
}

void OnlineStandingsTest::numbersStandABlankAfterTheirCaptions()
{
    Entrants(3);
    HeatNumber = 6;
    HeatCount = 6;
    SequenceComplete = kTrue;
    Sort w;
    QCOMPARE(w.HeatBox->text(), QString("6"));
    QCOMPARE(w.HeatsBox->text(), QString("6"));
    // "At Heat 6 out of 6": at least a blank between each caption's text and its number.
    const struct {
        QLabel* caption;
        QLabel* number;
    } pairs[] = {{w.Label1, w.HeatBox}, {w.Label2, w.HeatsBox}};
    for (const auto& p : pairs) {
        const QFontMetrics fm(p.caption->font());
        // Measures to the end of the visible text, not of the label, so trailing blanks in the
        // caption count towards the gap.
        const int captionEnd = p.caption->x() + fm.horizontalAdvance(p.caption->text().trimmed());
        QVERIFY2(p.number->x() - captionEnd >= fm.horizontalAdvance(' '),
                 qPrintable(p.caption->text()));
    }
}

void OnlineStandingsTest::fractionalLapsShowTwoDecimalsAndNoTimeColumn()
{
    Entrants(2);
    // One part lap is enough to switch the whole column: D0's whole 10 must then read "10.00" as
    // well.
    EntrantTotalLaps[1] = 10.5;
    Sort w;
    QCOMPARE(FractionalTotalsShown, kTrue);
    QCOMPARE(w.disp_box->TextMatrix(1, 1), QString("  10.50"));
    QCOMPARE(w.disp_box->TextMatrix(2, 1), QString("  10.00"));
    QCOMPARE(w.disp_box->TextMatrix(1, 2), QString());
    // Narrowed to its driver and value columns: no third column.
    QCOMPARE(w.disp_box->Cols(), 2);
    // Integer division makes the limit 266 pixels.
    QVERIFY(w.disp_box->width() < 4000 / 15);
}

void OnlineStandingsTest::pointsRankingAndHiddenFinalButton()
{
    Entrants(4);
    // D1 and D2 tie on 9 points and are listed in entry order, which is also the order of their
    // times, 101 and 102. D3 comes last with 1 point.
    EntrantTotalPoints = {5, 9, 9, 1};
    ShowTotalPoints = kTrue;
    // An unfinished sequence shows heat 3 for HeatNumber 4 and hides the button that creates the
    // final.
    SequenceComplete = kFalse;
    Sort w;
    QCOMPARE(w.HeatBox->text(), QString("3"));
    QVERIFY(w.Seq_Box->isHidden());
    QCOMPARE(w.disp_box->TextMatrix(0, 1), QString("   Points"));
    QCOMPARE(w.disp_box->TextMatrix(1, 0), QString("  D1"));
    QCOMPARE(w.disp_box->TextMatrix(2, 0), QString("  D2"));
    QCOMPARE(w.disp_box->TextMatrix(4, 1), QString("  1"));
}

void OnlineStandingsTest::everyRowShowsUpToSixteenAndNoneScrollsAcross()
{
    struct Case {
        const char* name;
        int entrants;
        Flag byPoints;
        double fraction;  // added to the first entrant's laps
    };
    const Case cases[] = {
        {"laps and times", 4, kFalse, 0},
        {"points", 4, kTrue, 0},
        {"laps with a part lap", 4, kFalse, 0.5},
        {"sixteen by points", 16, kTrue, 0},
        {"sixteen by laps", 16, kFalse, 0},
    };
    for (const Case& c : cases) {
        Entrants(c.entrants);
        // Entrants() has just put the laps back to 10, so the fraction does not build up from case
        // to case.
        EntrantTotalLaps[0] += c.fraction;
        ShowTotalPoints = c.byPoints;
        Sort w;
        w.show();
        // Scroll bars report themselves visible only in a window that is on screen, so the checks
        // wait for it.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Grid* grid = w.disp_box;
        QCOMPARE(grid->Rows(), c.entrants + 1);
        const QString name = QString::fromLatin1(c.name);
        QVERIFY2(!grid->horizontalScrollBar()->isVisible(), qPrintable(name));
        QVERIFY2(!grid->verticalScrollBar()->isVisible(), qPrintable(name));
        for (int row = 0; row < grid->Rows(); ++row) {
            const QRect cell = grid->CellRect(row, 0);
            // A row scrolled out or cut off at the bottom edge fails here, even if no scroll bar
            // shows.
            QVERIFY2(!cell.isEmpty() && cell.bottom() < grid->viewport()->height(),
                     qPrintable(name + ": row " + QString::number(row)));
            QVERIFY2(QFontMetrics(grid->font()).height() <= cell.height(),
                     qPrintable(name + ": row " + QString::number(row) + " lower than its text"));
        }
        // Every column the grid shows fits across it.
        int width = 0;
        for (int col = 0; col < grid->Cols(); ++col)
            width += grid->CellRect(0, col).width();
        QVERIFY2(width <= grid->viewport()->width(), qPrintable(name));
        QVERIFY2(grid->geometry().right() < w.width(), qPrintable(name));
    }
    // A longer list scrolls down, never across, and stays inside the window.
    Entrants(30);
    ShowTotalPoints = kFalse;
    Sort w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.disp_box->verticalScrollBar()->isVisible());
    QVERIFY(!w.disp_box->horizontalScrollBar()->isVisible());
    QVERIFY(w.disp_box->geometry().right() < w.width());
}

void OnlineStandingsTest::printoutBreaksAfterEighteenRows()
{
    // Exactly 18 rows fill the first page. The break follows the eighteenth row even with nothing
    // left to print, so a second page appears.
    Entrants(18);
    Sort w;
    w.Printcom->click();
        QCOMPARE(int(printer_->jobs.size()), 1);
    const RecordedPrintJob& job = printer_->Last();
    QVERIFY(job.ended);
    QCOMPARE(job.pages, 2);
    QCOMPARE(job.Orientations(), (QList<PageOrientation>{PageOrientation::Landscape, PageOrientation::Landscape}));
    // True only if the text was drawn at exactly this position; a text that was never drawn gives
    // false instead of a null access.
    auto at = [&](const QString& text, int x, int y) {
        const PrintCall* c = job.FindText(text);
        return c && c->x == x && c->y == y;
    };
    QVERIFY(at("View Printed on 05/03/2024 14:30", 5600, 1630));
    QVERIFY(at("Lapvane Online Race Sort", 5000, 1000));
    QVERIFY(job.FindText("Lapvane Online Race Sort")->font.bold);
    QVERIFY(at("Page Number = ", 7450, 1000));
    QVERIFY(at("2", 9000, 1000));
    QVERIFY(at("D0", 5500, 6000));
    QVERIFY(at("  100.000", 9500, 6000));
    // Rows are 250 units apart, so the eighteenth entrant stands at 6000 + 17 * 250 = 10250.
    QVERIFY(at("D17", 5500, 6000 + 17 * 250));
    QCOMPARE(job.Texts(2).count("Driver"), 1);  // the second page: headings and an empty table
    QVERIFY(at("4", 8800, 2600));
    QCOMPARE(messages_->boxes.size(), 0);
}

void OnlineStandingsTest::printerFailureIsReported()
{
    Entrants(2);
    // Makes the recorder refuse to start the job, standing in for a printer that is missing.
    printer_->failBegin = true;
    Sort w;
    w.Printcom->click();
    QCOMPARE(messages_->boxes.size(), 1);
    QCOMPARE(messages_->boxes[0].text, QString("Printer Not Available"));
    QCOMPARE(messages_->boxes[0].title, QString("Error Detected"));
}

void OnlineStandingsTest::finalFilesByteForByte()
{
    Entrants(3);
    // Ranks the entrants D1, D2, D0. The first two take the two tracks, which leaves D0 as the
    // only possible marshal.
    EntrantTotalLaps = {10, 12, 11};
    SequenceType = 0;
    SequenceClass = "GT";
    SequenceScheme = 2;
    SequenceFileName = "Seq1.txt";
    SequenceHoldoff = "";
    ScreenAtLeast1024 = kTrue;
    ManualTrackCount = 2;
    ManualMarshalCount = 5;
    FinalSequence = kFalse;
    Sort w;
    w.Seq_Box->click();
    QCOMPARE(messages_->boxes.size(), 1);
    QCOMPARE(messages_->boxes[0].text, QString("Final Sequence Created"));
    QCOMPARE(messages_->boxes[0].title, QString("Generation Successfull"));
    QCOMPARE(FinalSequence, kFalse);
    // Cut from 5 to the one entrant left over, and stored back in the shared setting.
    QCOMPARE(ManualMarshalCount, int16_t(1));

    const QByteArray rec = ("REC " + SequenceRecordDate(WallClockNow()) + "\r\nTYPE  0 \r\nCLAS GT\r\n").toUtf8();
    // Entrants are numbered from 1 here: D1 on track 1 is "TRK1 2", D2 on track 2 is "TRK2 3", and
    // the marshal D0 is "MAR1 1".
    QByteArray automatic = rec + "SCH  2 \r\nTKC  2 \r\nSIZE 1\r\nFIN 1\r\nHLD  \r\nNAM Seq1.txt\r\n"
                                 "TRK1 2 \r\nTRK2 3 \r\n";
    // Five marshals were asked for but the third entrant is the only one left.
    for (int m = 1; m <= 44; ++m)
        automatic += "MAR" + QByteArray::number(m) + (m == 1 ? " 1 " : " 0 ") + "\r\n";
    // All 99 driver and car slots are written. Beyond the third the name is empty, but the blank
    // after the number stays.
    for (int k = 1; k <= 99; ++k)
        automatic += "DRV" + QByteArray::number(k) + " " + (k <= 3 ? "D" + QByteArray::number(k - 1) : "")
                     + "\r\nCAR" + QByteArray::number(k) + " " + (k <= 3 ? "C" + QByteArray::number(k - 1) : "")
                     + "\r\n";
    QCOMPARE(folder_->read("seqfinal.txt"), automatic);

    // The manual file shares the REC, TYPE and CLAS lines but has a fixed scheme of 7 in place of
    // SequenceScheme's 2, no SIZE line and 118 name slots instead of 99.
    QByteArray manual = rec + "SCH 7\r\nTKC  2 \r\nFIN 1\r\nHLD  \r\nNAM Seq1.txt\r\n";
    for (int k = 1; k <= 118; ++k)
        manual += "DRV" + QByteArray::number(k) + " " + (k <= 3 ? "D" + QByteArray::number(k - 1) : "")
                  + "\r\nCAR" + QByteArray::number(k) + " " + (k <= 3 ? "C" + QByteArray::number(k - 1) : "")
                  + "\r\n";
    // TQ and MQ carry the 2 tracks and the reduced count of 1 marshal. The three numbers before
    // END count entrants from 0, unlike the TRK lines: 1 and 2 are D1 and D2 on the tracks, 0 is
    // D0 as marshal.
    manual += "MANUAL \r\nTQ  2 \r\nMQ  1 \r\nHQ  1 \r\nHT  1 \r\n 1 \r\n 2 \r\n 0 \r\nEND\r\n";
    QCOMPARE(folder_->read("mseqfinal.txt"), manual);
}

void OnlineStandingsTest::finalThatCannotBeWrittenIsReported()
{
    Entrants(2);
    ManualTrackCount = 2;
    // A directory with the file's own name stands in the way, so the file cannot be opened for
    // writing.
    QDir().mkpath(AutoFinalPath);
    FinalSequence = kFalse;
    Sort w;
    w.Seq_Box->click();
    // The single box is the failure message, so no success is announced after it.
    QCOMPARE(messages_->boxes.size(), 1);
    QCOMPARE(messages_->boxes[0].text, QString("Unable to Create File"));
    QCOMPARE(FinalSequence, kFalse);
}

KESTRUN_UI_TEST(OnlineStandingsTest)
#include "online_standings_test.moc"
