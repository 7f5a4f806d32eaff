// The lap history window: a lap-times file laid out as the race writes it, refusals,
// a failed import after a good one, and the portrait printout's pages.
#include "app/main_layout.h"
#include "core/menu_state.h"
#include "core/shared.h"
#include "platform/grid.h"
#include "platform/screen.h"
#include "platform/twips.h"
#include "support/caption_fit.h"
#include "support/message_recorder.h"
#include "support/recording_print_surface.h"
#include "support/recording_wave_player.h"
#include "support/temp_program_folder.h"
#include "support/wide_names.h"
#include "race/session/lap_times_file.h"
#include "viewer/laps/all_laps.h"
#include "ui/ui_test.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>
#include <QtTest>

namespace {

QByteArray LapFile(int lanes, int laps, const char* first = "ALLTIMES", const QStringList& laneNames = {},
                   const QStringList& drivers = {})
{
    QByteArray b = QByteArray("\"") + first + "\"\r\n\"Record Date\",\"05/03/2024 14:30\"\r\n\"Lanes Enabled\"," +
                   QByteArray::number(lanes) + "\r\n\"Heat Number\",\"N/A\"\r\n\"Session\",\"Race\"\r\n"
                   "\"Class \",\"Production Saloons\"\r\n\"Lap Total \"," + QByteArray::number(laps) + "\r\n";
    const char* labels[7] = {"Lane Name", "Driver Name", "Reaction Times", "Best Times", "Best Lap", "Worst Times",
                             "Average Times"};
    for (int r = 0; r < 7; ++r) {
        b += QByteArray("\"") + labels[r] + "\"";
        for (int n = 1; n <= lanes; ++n)
            b += r == 0 ? ",\"" + laneNames.value(n - 1, QStringLiteral("Red Lane Long")).toLatin1() + "\""
                 : r == 1 ? ",\"" + drivers.value(n - 1, QStringLiteral("Christopher")).toLatin1() + "\""
                          : ",\"4.50" + QByteArray::number(n) + "\"";
        b += "\r\n";
    }
    b += "\"Lap Number\",\"Lap Times\"\r\n";
    for (int k = 1; k <= laps; ++k) {
        b += QByteArray::number(k);
        for (int n = 1; n <= lanes; ++n)
            b += ",\"5." + QByteArray::number(100 + k) + "\"";
        b += "\r\n";
    }
    return b;
}

}  // namespace

class AllLapsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void importsAFileAsTheRaceWritesIt();
    void refusesDamagedFilesAndKeepsTheGoodImport();
    void storageOffIsReported();
    void namesTheFileItCannotImport_data();
    void namesTheFileItCannotImport();
    void namesTheLastLapTimesFileItCannotOpen();
    void aShortHistoryIsCentredWithItsHalfRow();
    void printsPagesOfTwentyFiveThenFortyFive();
    void importedLapsStayClearOfTheOtherControls_data();
    void importedLapsStayClearOfTheOtherControls();
    void headingsAndNamesShowWhole_data();
    void headingsAndNamesShowWhole();
    void printedNamesStayInTheirColumns();
    void lapsInDoubtAreMarkedOnScreenAndOnPaper_data();
    void lapsInDoubtAreMarkedOnScreenAndOnPaper();

private:
    std::unique_ptr<TempProgramFolder> folder_;
    std::unique_ptr<MessageRecorder> messages_;
    std::unique_ptr<RecordingWavePlayer> sound_;
};

void AllLapsTest::init()
{
    folder_ = std::make_unique<TempProgramFolder>();
    messages_ = std::make_unique<MessageRecorder>();
    sound_ = std::make_unique<RecordingWavePlayer>();
    LapTimeStorage = kTrue;
    LapTimesFileWritten = kFalse;
    FullScreenLayout = kFalse;
    ScreenAtLeast1024 = kFalse;
}

void AllLapsTest::cleanup()
{
    sound_.reset();
    messages_.reset();
    folder_.reset();
}

void AllLapsTest::importsAFileAsTheRaceWritesIt()
{
    QDir().mkpath(folder_->file("Lap_Times"));
    folder_->write("Lap_Times/heat.txt", LapFile(8, 6));
    LastLapTimesPath = folder_->file("Lap_Times/heat.txt");
    LapTimesFileWritten = kTrue;
    all_laps w;
    QCOMPARE(w.windowTitle(), QString("View All Lap Timing"));
    QVERIFY(messages_->boxes.isEmpty());
    QVERIFY(!w.disp_box->isHidden());
    QVERIFY(!w.printbox->isHidden());
    QCOMPARE(w.disp_box->Rows(), 14);
    QCOMPARE(w.disp_box->Cols(), 9);
    QCOMPARE(w.disp_box->TextMatrix(0, 0), QString("   Lane Names"));
    QCOMPARE(w.disp_box->TextMatrix(0, 8), QString("   Red La"));      // six characters with eight lanes
    QCOMPARE(w.disp_box->TextMatrix(1, 1), QString("  Christ"));
    QCOMPARE(w.disp_box->TextMatrix(3, 2), QString(" 4.502"));
    QCOMPARE(w.disp_box->TextMatrix(7, 3), QString(" Lane  3"));
    QCOMPARE(w.disp_box->TextMatrix(13, 0), QString("       6"));
    QCOMPARE(w.disp_box->TextMatrix(13, 1), QString(" 5.106"));
    QCOMPARE(w.Class_Label->text(), QString("Production Saloons"));
    QCOMPARE(w.Heat_Label->text(), QString("N/A"));
    // A short history is centred: 13 rows of 270 twips in the space of 14.
    QCOMPARE(w.disp_box->height() * 15, 14 * 270 + 35 - (14 * 270 + 35) % 15);
}

void AllLapsTest::refusesDamagedFilesAndKeepsTheGoodImport()
{
    folder_->write("good.txt", LapFile(2, 30));
    all_laps w;
    w.filebox->setText(folder_->file("good.txt"));
    w.Exportcom->click();
    QCOMPARE(w.disp_box->Rows(), 38);
    const QByteArray damaged[] = {LapFile(2, 3, "alltimes"), LapFile(0, 3), LapFile(9, 3), LapFile(2, 5001),
                                  LapFile(2, 10).left(300)};
    for (const QByteArray& bytes : damaged) {
        folder_->write("bad.txt", bytes);
        w.filebox->setText(folder_->file("bad.txt"));
        w.Exportcom->click();
        QCOMPARE(messages_->boxes.last().text, "Report File not found\n" + folder_->file("bad.txt"));
        QCOMPARE(messages_->boxes.last().title, QString("Error Detected"));
        QCOMPARE(w.disp_box->Rows(), 38);  // the good import stays whole
        QCOMPARE(w.history.LapFileLapTotal, 30);
        QVERIFY(!w.printbox->isHidden());
    }
    w.filebox->setText(folder_->path());  // a folder is no file
    w.Exportcom->click();
    QCOMPARE(messages_->boxes.size(), 6);
    QCOMPARE(sound_->beeps, 6);
}

void AllLapsTest::storageOffIsReported()
{
    LapTimeStorage = kFalse;
    LapTimesFileWritten = kTrue;
    all_laps w;
    QCOMPARE(messages_->boxes.size(), 1);
    QCOMPARE(messages_->boxes[0].text, QString("Report File not found"));
    QCOMPARE(messages_->boxes[0].title, QString("Facility not enabled"));
    QVERIFY(w.disp_box->isHidden());
}

// A file the window cannot import is named in the message by its full path, a name
// without a folder as the program folder's file.
void AllLapsTest::namesTheFileItCannotImport_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("named");
    QTest::newRow("a missing file") << "Lap_Times/gone.txt" << "Lap_Times/gone.txt";
    QTest::newRow("a name without a folder") << "gone.txt" << "gone.txt";
    QTest::newRow("a folder") << "Lap_Times" << "Lap_Times";
    QTest::newRow("a file of another kind") << "other.txt" << "other.txt";
}

void AllLapsTest::namesTheFileItCannotImport()
{
    QFETCH(QString, typed);
    QFETCH(QString, named);
    QDir().mkpath(folder_->file("Lap_Times"));
    folder_->write("other.txt", "\"performancereport\"\r\n");
    all_laps w;
    w.filebox->setText(typed.contains('/') ? folder_->file(typed) : typed);
    w.Exportcom->click();
    QCOMPARE(messages_->boxes.size(), 1);
    QCOMPARE(messages_->boxes[0].text, "Report File not found\n" + folder_->file(named));
    QCOMPARE(messages_->boxes[0].title, QString("Error Detected"));
    QVERIFY(w.disp_box->isHidden());
}

// The lap-times file of the session just run, imported at the window's opening, is
// named the same way when it has gone since.
void AllLapsTest::namesTheLastLapTimesFileItCannotOpen()
{
    LastLapTimesPath = folder_->file("Lap_Times/ltimes_gone.txt");
    LapTimesFileWritten = kTrue;
    all_laps w;
    QCOMPARE(messages_->boxes.size(), 1);
    QCOMPARE(messages_->boxes[0].text, "Report File not found\n" + LastLapTimesPath);
    QCOMPARE(sound_->beeps, 1);
}

void AllLapsTest::aShortHistoryIsCentredWithItsHalfRow()
{
    // Fourteen rows of 270 twips: the grid of laps + 8 rows moves down by half of the
    // spare rows from its top of 100, a half row included.
    const struct {
        int laps, top;
    } cases[] = {{6, 100 + 135}, {5, 100 + 270}, {4, 100 + 405}, {0, 100 + 945}, {7, 100}, {30, 100}};
    for (const auto& c : cases) {
        folder_->write("h.txt", LapFile(2, c.laps));
        all_laps w;
        w.filebox->setText(folder_->file("h.txt"));
        w.Exportcom->click();
        QVERIFY2(w.disp_box->y() == TwipsToPixels(c.top), qPrintable(QString("%1 laps").arg(c.laps)));
    }
}

// After an Import, the lap grid covers none of the window's other controls (the
// Settings frame's caption above a short history's rows, the file box and buttons
// below a long one) at each screen size.
void AllLapsTest::importedLapsStayClearOfTheOtherControls_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("laps");
    QTest::addColumn<bool>("fromRace");
    for (const QSize screen : {QSize(800, 600), QSize(1024, 768), QSize(1280, 1024)})
        for (const int laps : {6, 12, 40})
            for (const bool fromRace : {false, true})
                QTest::addRow("%d laps at %dx%d%s", laps, screen.width(), screen.height(),
                              fromRace ? " from the race" : "")
                    << screen << laps << fromRace;
}

void AllLapsTest::importedLapsStayClearOfTheOtherControls()
{
    QFETCH(QSize, screen);
    QFETCH(int, laps);
    QFETCH(bool, fromRace);
    SetScreenSizeForTest(screen);
    ApplyScreenFlags(ScreenFlagsFor(screen * kTwipsPerPixel));
    folder_->write("h.txt", LapFile(8, laps));
    // From the race window the file the race wrote opens at once; else by Import.
    LastLapTimesPath = folder_->file("h.txt");
    LapTimesFileWritten = fromRace ? kTrue : kFalse;
    all_laps w;
    w.show();
    if (!fromRace) {
        w.filebox->setText(folder_->file("h.txt"));
        w.Exportcom->click();
    }
    QVERIFY(w.disp_box->isVisible());
    QVERIFY(w.rect().contains(w.disp_box->geometry()));
    for (QWidget* other : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other == w.disp_box || !other->isVisible())
            continue;
        QVERIFY2(!other->geometry().intersects(w.disp_box->geometry()),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 under the grid at %6,%7 %8x%9")
                                .arg(other->objectName())
                                .arg(other->x()).arg(other->y()).arg(other->width()).arg(other->height())
                                .arg(w.disp_box->x()).arg(w.disp_box->y())
                                .arg(w.disp_box->width()).arg(w.disp_box->height())));
    }
    SetScreenSizeForTest({});
}

// Eight lanes of wide names: every row heading, lane name and driver shows whole in
// its cell at each screen, a grid too wide for the screen scrolling sideways, or, cut
// to the lane count's length, whole under the pointer.
void AllLapsTest::headingsAndNamesShowWhole_data()
{
    QTest::addColumn<QSize>("screen");
    for (const QSize screen : {QSize(800, 600), QSize(1024, 768), QSize(1280, 1024), QSize(1280, 720),
                               QSize(1366, 768), QSize(1920, 1080)})
        QTest::addRow("%dx%d", screen.width(), screen.height()) << screen;
}

void AllLapsTest::headingsAndNamesShowWhole()
{
    QFETCH(QSize, screen);
    SetScreenSizeForTest(screen);
    ApplyScreenFlags(ScreenFlagsFor(screen * kTwipsPerPixel));
    folder_->write("h.txt", LapFile(8, 30, "ALLTIMES", kWideLaneNames, kWideDrivers));
    all_laps w;
    w.show();
    w.filebox->setText(folder_->file("h.txt"));
    w.Exportcom->click();
    QVERIFY(w.disp_box->isVisible());
    QStringList found;
    // Every column in turn scrolled into view.
    for (int c = 1; c < w.disp_box->Cols(); ++c) {
        w.disp_box->SetLeftCol(c);
        found += ClippedGridCells(&w, true);
    }
    w.disp_box->SetLeftCol(1);
    found += ClippedGridCells(&w, true);
    found.removeDuplicates();
    // Eight lanes keep names to six characters: each name cut shows whole under the
    // pointer; a name shown whole has no tip of its own.
    Grid* grid = w.disp_box;
    int cut = 0;
    for (int row : {0, 1}) {
        const QStringList& names = row == 0 ? kWideLaneNames : kWideDrivers;
        for (int lane = 1; lane <= 8; ++lane) {
            const QString name = names[lane - 1];
            const QString cell = QStringLiteral("row %1 lane %2 \"%3\"").arg(row).arg(lane).arg(grid->TextMatrix(row, lane));
            if (grid->TextMatrix(row, lane).trimmed() == name) {
                if (!grid->CellToolTip(row, lane).isEmpty())
                    found << cell + " has a tip: " + grid->CellToolTip(row, lane);
                continue;
            }
            ++cut;
            grid->SetLeftCol(lane);
            const QRect rect = grid->CellRect(row, lane);
            QHelpEvent help(QEvent::ToolTip, rect.center(), grid->viewport()->mapToGlobal(rect.center()));
            QApplication::sendEvent(grid->viewport(), &help);
            if (rect.isEmpty() || QToolTip::text() != name)
                found << cell + " shows \"" + QToolTip::text() + "\" under the pointer";
        }
    }
    QVERIFY2(w.rect().contains(w.disp_box->geometry()), "the grid lies outside the window");
    SetScreenSizeForTest({});
    QCOMPARE(cut, 9);  // every driver and "MAGENTA"
    QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
}

// The printout keeps names to seven characters, fewer where wide letters would reach
// the next lane's rule: no name runs over a rule or into its neighbour, on any paper.
void AllLapsTest::printedNamesStayInTheirColumns()
{
    folder_->write("h.txt", LapFile(8, 30, "ALLTIMES", kWideLaneNames, kWideDrivers));
    all_laps w;
    w.filebox->setText(folder_->file("h.txt"));
    w.Exportcom->click();
    for (const QSize page : {QSize(11180, 16120), QSize(10466, 15398), QSize(11520, 15120), QSize(10800, 14400)}) {
        PrintRecorder printer;
        printer.portraitPage = page;
        w.printbox->click();
        const RecordedPrintJob& job = printer.Last();
        QStringList found;
        for (const PrintCall& c : job.TextsOffThePage() + job.TextsOverRules() + job.TextsOverTexts())
            found << QStringLiteral("\"%1\" at %2, %3").arg(c.text).arg(c.x).arg(c.y);
        for (int lane = 0; lane < 8; ++lane)
            for (const QString& name : {kWideLaneNames[lane], kWideDrivers[lane]}) {
                bool printed = false;
                for (const PrintCall& c : job.Calls(PrintCallKind::Text))
                    printed = printed || (c.text.size() >= 4 && name.left(7).startsWith(c.text));
                if (!printed)
                    found << name + " not printed";
            }
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1x%2: ").arg(page.width()).arg(page.height())
                                             + found.join("\n")));
    }
}

void AllLapsTest::printsPagesOfTwentyFiveThenFortyFive()
{
    PrintRecorder printer;
    const struct {
        int laps, pages;
    } cases[] = {{0, 1}, {24, 1}, {25, 2}, {26, 2}, {70, 3}};
    for (const auto& c : cases) {
        folder_->write("h.txt", LapFile(8, c.laps));
        all_laps w;
        w.filebox->setText(folder_->file("h.txt"));
        w.Exportcom->click();
        w.printbox->click();
        const RecordedPrintJob& job = printer.Last();
        QCOMPARE(job.pages, c.pages);
        QCOMPARE(job.Orientations().first(), PageOrientation::Portrait);
        QVERIFY(job.FindText("Lane  8"));
        QVERIFY(job.FindText("Lane 1"));
        QVERIFY(job.FindText("Red Lan"));
        if (c.laps >= 26) {
            const PrintCall* lap26 = job.FindText("Lap No.  26");
            QVERIFY(lap26);
            QCOMPARE(lap26->y, 2700);
            QCOMPARE(lap26->page, 2);
        }
    }
}

// A race's lap-times file with laps in doubt (lane 4's double lap, lane 1's lap after a
// late stamp), of times and of speeds: the grid shows each marked as the file holds it,
// with why under the pointer, the printout prints it so with a line that says why, on
// the page and clear of the table, however many laps the last page holds; a file with
// no lap in doubt has no such line.
void AllLapsTest::lapsInDoubtAreMarkedOnScreenAndOnPaper_data()
{
    QTest::addColumn<int>("laps");
    QTest::addColumn<bool>("speeds");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("pageHeight");
    const int a4 = RecordingPrintSurface::kDefaultPageHeight;
    QTest::newRow("times") << 6 << false << true << a4;
    QTest::newRow("speeds") << 6 << true << true << a4;
    QTest::newRow("a full first page") << 24 << false << true << a4;
    QTest::newRow("a full second page") << 69 << false << true << a4;
    // The line has no room under the last lap: it goes to a page of its own.
    QTest::newRow("a full first page of short paper") << 24 << false << true << 14400;
    QTest::newRow("no lap in doubt") << 6 << false << false << a4;
}

void AllLapsTest::lapsInDoubtAreMarkedOnScreenAndOnPaper()
{
    QFETCH(int, laps);
    QFETCH(bool, speeds);
    QFETCH(bool, marked);
    QFETCH(int, pageHeight);
    std::vector<LaneTable<double>> table(size_t(laps) + 2);
    std::vector<LaneTable<bool>> unsure(size_t(laps) + 2);
    for (int k = 1; k <= laps; ++k)
        table[size_t(k)] = {2.0, 2.1, 2.2, 3.0};
    table[3][3] = 5.999;
    table[5][0] = 0.392;
    unsure[3][3] = marked;
    unsure[5][0] = marked;
    LapTimesInput in;
    in.lanes = 4;
    in.heatNumber = "N/A";
    in.rows = laps;
    in.laneNames = {"Red", "White", "Blue", "Yellow"};
    in.drivers = {"Ann", "Bob", "Cy", "Di"};
    in.lapSpeeds = speeds;
    in.table = &table;
    in.unsure = &unsure;
    folder_->write("h.csv", BuildLapTimesFile(in));
    all_laps w;
    w.filebox->setText(folder_->file("h.csv"));
    w.Exportcom->click();
    QVERIFY(messages_->boxes.isEmpty());

    const QString doubleLap = marked ? (speeds ? "?" : "5.999?") : "5.999";
    const QString shortLap = marked ? (speeds ? "?" : "0.392?") : "0.392";
    QCOMPARE(w.disp_box->TextMatrix(7 + 3, 4), " " + doubleLap);
    QCOMPARE(w.disp_box->TextMatrix(7 + 5, 1), " " + shortLap);
    QCOMPARE(w.disp_box->TextMatrix(7 + 3, 1).contains('?'), false);
    const QString why = w.disp_box->CellToolTip(7 + 3, 4);
    QCOMPARE(why.startsWith("Laps marked ? are in doubt"), marked);
    QCOMPARE(w.disp_box->CellToolTip(7 + 5, 1), why);
    QVERIFY(w.disp_box->CellToolTip(7 + 4, 4).isEmpty());

    PrintRecorder printer;
    printer.portraitPage = QSize(RecordingPrintSurface::kDefaultPageWidth, pageHeight);
    w.printbox->click();
    const RecordedPrintJob& job = printer.Last();
    QVERIFY(job.FindText(doubleLap));
    QVERIFY(job.FindText(shortLap));
    const PrintCall* line = job.FindText(LapInDoubtLines().first());
    QCOMPARE(line != nullptr, marked);
    QStringList found;
    for (const PrintCall& c : job.TextsOffThePage() + job.TextsOverRules() + job.TextsOverTexts())
        found << QStringLiteral("\"%1\" at %2, %3").arg(c.text).arg(c.x).arg(c.y);
    QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
    if (!marked)
        return;
    // Below the last lap row, on its page or the next; every line whole.
    const PrintCall* last = job.FindText("Lap No.  " + QString::number(laps));
    QVERIFY(last);
    QVERIFY(line->page > last->page || line->y > last->y + 250);
    QCOMPARE(line->page > last->page, pageHeight < RecordingPrintSurface::kDefaultPageHeight);
    for (const QString& text : LapInDoubtLines())
        QVERIFY2(job.FindText(text), qPrintable(text));
}

KESTRUN_UI_TEST(AllLapsTest)
#include "all_laps_test.moc"
