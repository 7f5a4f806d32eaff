// The sort windows offscreen: their load, their "&Sort" filling the shared filter and
// opening the display (recorded), and their messages.
#include "core/open_results_file.h"
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/setup_shared.h"
#include "core/shared.h"
#include "files/text_items.h"
#include "platform/one_row_list.h"
#include "platform/window_support.h"
#include "results/display_openers.h"
#include "sorts/sort_windows.h"
#include "support/message_recorder.h"
#include "support/results_records.h"
#include "support/temp_program_folder.h"
#include "ui/ui_test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <functional>
#include <memory>

// Builds sort windows on the stack or through factories, types into their boxes, clicks their
// buttons and reads the outcome from the shared globals, the recorded message boxes and the list
// of displays asked for. The windows are not run modally, so a test goes on as soon as a click
// returns. init() gives each test a new temporary folder, message recorder and recording opener; a
// results or sequence file a test needs has to be written before the constructor or click that
// reads it. Loading a window can itself record a message, so several tests clear the recorder
// before the click they judge.
class SortWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void leagueWindowLoads();
    void leagueSortFillsTheFilterAndOpensTheDisplay();
    void everyWindowReportsMissingAndEmptyFiles_data();
    void everyWindowReportsMissingAndEmptyFiles();
    void timeSortNeedsAViewCount();
    void currentSequenceChosenWhenItsFileExists();
    void viewerFilterHoldsTheFileOpenForTheViewer();
    void handicapSortClosesAndWritesTheList();
    void f1OpensHelpAtEachWindowsContext();
    void bestOrWorstTakesTheClassAsTyped();

private:
    void WriteResults();
    std::unique_ptr<TempProgramFolder> folder_;
    std::unique_ptr<MessageRecorder> messages_;
    // Displays the windows asked for, in the order asked; init() empties it so that a test sees
    // its own openings alone.
    QList<SortDisplay> opened_;
};

void SortWindowsTest::init()
{
    folder_ = std::make_unique<TempProgramFolder>();
    messages_ = std::make_unique<MessageRecorder>();
    opened_.clear();
    SetSortDisplayOpener([this](SortDisplay d, QWidget*) { opened_.append(d); });
    // The filter settings are globals that outlive a window, so a test that changed them would
    // otherwise leak into the next. The range runs day first, as 31/12/2024 shows.
    DateOrder = 0;
    RangeStartDate = "01/01/2024";
    RangeEndDate = "31/12/2024";
    UseMasterResults = kFalse;
    TempRaceFileExists = kFalse;
}

void SortWindowsTest::cleanup()
{
    // The recording opener captures this fixture, so it is replaced before the recorder and the
    // folder go, in the reverse of the order init() made them.
    SetSortDisplayOpener({});
    messages_.reset();
    folder_.reset();
}

// Writes one session, heat 3 of 4, with two lanes. The second lane is a copy of the first with
// only driver and place changed, so both share the car and everything else; the handicap test
// relies on their equal times.
void SortWindowsTest::WriteResults()
{
    ResultsSession s;
    s.stamp = "05/03/2024 10:00";
    s.heat = 3;
    s.heats = 4;
    s.raceLength = 8;
    s.raceKind = "MIN";
    ResultsLane a;
    a.driver = "Ann Lee";
    a.car = "Red";
    a.place = 1;
    ResultsLane b = a;
    b.driver = "Bob";
    b.place = 2;
    s.lanes = {a, b};
    folder_->write("results.txt", ResultsFileBytes({s}));
}

void SortWindowsTest::leagueWindowLoads()
{
    p_sort w;
    QCOMPARE(w.windowTitle(), QString("League Points"));
    // The temporary folder holds no last sequence, so the constructor alone records exactly one
    // message, before anything is clicked.
    QCOMPARE(messages_->boxes.size(), 1);
    QCOMPARE(messages_->boxes[0].text, QString("No Last Sequence File Found"));
    QCOMPARE(messages_->boxes[0].title, QString("Retrive Error"));
    QCOMPARE(w.Track_List->ListCount(), 15);
    QCOMPARE(w.Track_List->List(14), QString("Lanes 7 & 8"));
    QCOMPARE(w.seqbox->count(), 11);
    QCOMPARE(w.Heatbox->count(), 21);
    QVERIFY(!w.Soption->isEnabled());
    QVERIFY(w.toption->isChecked());
    QCOMPARE(ActiveResultsPath, TempResultsPath);
    // The year list starts at 2019, but the year shown comes from the range dates set in init(),
    // both in 2024.
    QCOMPARE(w.StartYear->List(0), QString("2019"));
    QCOMPARE(w.StartYear->Text(), QString("2024"));
    QCOMPARE(w.StopYear->Text(), QString("2024"));
    QCOMPARE(w.Option8->toolTip(), QString("Only Handicap Races"));
    QCOMPARE(HandicapSelection, int16_t(0));
    QCOMPARE(SelectBestMode, kTrue);
}

void SortWindowsTest::leagueSortFillsTheFilterAndOpensTheDisplay()
{
    WriteResults();
    // A last sequence with two named drivers lets the window load without a message and puts both
    // names in the driver box.
    folder_->write("seqback.txt", "REC 01/03/2024 10:00\r\nTKC 2 \r\nDRV1 Ann Lee\r\nCAR1 Red\r\nDRV2 Bob\r\nCAR2 Red\r\n");
    p_sort w;
    QCOMPARE(messages_->boxes.size(), 0);
    QCOMPARE(w.Drivebox->count(), 2);
    // The padding and capitals are deliberate: the filter has to come out as "Ann Lee", the
    // spelling in the results file.
    w.Drivebox->setEditText("  ANN LEE  ");
    w.Heatbox->setEditText("3");
    w.seqbox->setEditText("0.5");
    w.Excbox->setEditText("");
    w.Sort->click();
    QCOMPARE(opened_, QList<SortDisplay>{SortDisplay::disp_points});
    QCOMPARE(DriverFilter, QString("Ann Lee"));
    QCOMPARE(HeatNumber, int16_t(3));
    QCOMPARE(SelectedSequenceNumber, int16_t(0));  // 0.5 goes to the even neighbour
    QCOMPARE(RangeStartDate, QString("01/01/2024"));
    QCOMPARE(StartDateFilterSet, kTrue);
    // Two lanes were written and both are in heat 3, so it is the driver filter that leaves Bob
    // out and one row behind.
    QCOMPARE(RowCount, 1);
    QCOMPARE(RowDrivers[0], QString("Ann Lee"));
    QCOMPARE(RowPoints[0], 8);
    QCOMPARE(messages_->boxes.size(), 0);
    // Qt keeps override cursors on a stack; null means each one set during the sort was also
    // restored.
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

using WindowFactory = std::function<SortFilterWindow*()>;
Q_DECLARE_METATYPE(WindowFactory)

void SortWindowsTest::everyWindowReportsMissingAndEmptyFiles_data()
{
    // Qt Test runs the data function before init(), so the rows carry factories and a window is
    // built only once its folder and recorder exist. The last column is what that window says
    // about an empty results file.
    QTest::addColumn<WindowFactory>("make");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("empty");
    QTest::newRow("p_sort") << WindowFactory([] { return new p_sort; }) << "League Points" << "No Driver's Found";
    QTest::newRow("time_sort") << WindowFactory([] { return new time_sort; }) << "Time Sort" << "No Driver's Found";
    QTest::newRow("pos_sort") << WindowFactory([] { return new pos_sort; }) << "Race Position Sort"
                              << "No Driver's Found";
    QTest::newRow("L_sort") << WindowFactory([] { return new L_sort; }) << "Drivers Class League"
                            << "No Classes Found";
    QTest::newRow("C_sort") << WindowFactory([] { return new C_sort; }) << "Constructors League Table"
                            << "No car's Found";
    QTest::newRow("Lapsort") << WindowFactory([] { return new Lapsort; }) << "Drivers Lap sort"
                             << "No Timed Sequence Race Found";
    QTest::newRow("Time_Total") << WindowFactory([] { return new Time_Total; }) << "Total Race Time Sort"
                                << "No Race for Laps Found";
    QTest::newRow("Stats") << WindowFactory([] { return new Stats; }) << "Drivers Statistics" << "Driver Not Found";
}

void SortWindowsTest::everyWindowReportsMissingAndEmptyFiles()
{
    QFETCH(WindowFactory, make);
    QFETCH(QString, caption);
    QFETCH(QString, empty);
    std::unique_ptr<SortFilterWindow> w(make());
    QCOMPARE(w->windowTitle(), caption);
    // The base class pointer may be null, as not every kind of window need have a driver box.
    if (w->Drivebox)
        w->Drivebox->setEditText("Ann");
    // Drops what loading reported, so the count of one below belongs to the click.
    messages_->boxes.clear();
    w->Sort->click();
    QCOMPARE(messages_->boxes.size(), 1);
    QCOMPARE(messages_->boxes[0].text, QString("Results File not found"));
    QCOMPARE(messages_->boxes[0].title, QString("Error Detected"));
    // The file now exists with no bytes, so the same window gets past the "not found" check and
    // ends in its own "nothing found" message. This also shows that the file is looked for again
    // at each click.
    folder_->write("results.txt", {});
    messages_->boxes.clear();
    w->Sort->click();
    QCOMPARE(messages_->boxes.size(), 1);
    QCOMPARE(messages_->boxes[0].text, empty);
    QCOMPARE(messages_->boxes[0].title, QString("Sort Error"));
    QVERIFY(opened_.isEmpty());
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void SortWindowsTest::timeSortNeedsAViewCount()
{
    time_sort w;
    QCOMPARE(ViewCount, int16_t(14));
    w.Viewbox->setEditText("0");
    messages_->boxes.clear();
    w.Sort->click();
    QCOMPARE(messages_->boxes.size(), 1);
    // No results file exists here either, yet this is the one message: the view count is checked
    // before the file.
    QCOMPARE(messages_->boxes[0].text, QString("View Length not defined"));
    QCOMPARE(messages_->boxes[0].title, QString("Error Detected"));
}

void SortWindowsTest::currentSequenceChosenWhenItsFileExists()
{
    // The flag alone makes the window offer and choose the current sequence; no such file is
    // written here. The master results flag is set as well, to show that the temporary race path
    // wins over it and that the flag is left as it was.
    TempRaceFileExists = kTrue;
    UseMasterResults = kTrue;
    C_sort w;
    QVERIFY(w.Soption->isEnabled());
    QVERIFY(w.Soption->isChecked());
    QCOMPARE(ActiveResultsPath, TempRacePath);
    QCOMPARE(UseMasterResults, kTrue);
}

void SortWindowsTest::viewerFilterHoldsTheFileOpenForTheViewer()
{
    v_sort w;
    QCOMPARE(w.windowTitle(), QString("Offline  Viewer"));
    messages_->boxes.clear();
    w.Sort->click();
    QCOMPARE(messages_->boxes.size(), 1);
    QCOMPARE(messages_->boxes[0].text, QString("Results File not found"));
    WriteResults();
    bool openWhileShown = false;
    // Looks at the file from inside the opener, the only moment it should be open: the sort opens
    // it, calls the display and closes it on return. RecordPosition is set to 40 below, so finding
    // 1 here proves it was reset.
    SetSortDisplayOpener([&](SortDisplay d, QWidget*) {
        opened_.append(d);
        openWhileShown = ResultsFileIsOpen() && RecordPosition == 1;
    });
    RecordPosition = 40;
    w.Finals->click();
    QCOMPARE(HeatSelect, int16_t(1));
    // Choosing sequences only sets the heat choice back to 0, while the Finals button itself stays
    // checked.
    w.seqonly->click();
    QVERIFY(w.Heat_Cap->isHidden());
    QCOMPARE(SequencesOnly, int16_t(-1));
    QCOMPARE(HeatSelect, int16_t(0));
    QVERIFY(w.Finals->isChecked());
    w.Sort->click();
    QVERIFY(openWhileShown);
    QVERIFY(!ResultsFileIsOpen());
    w.Sumbox->click();
    QCOMPARE(opened_, (QList<SortDisplay>{SortDisplay::disp_view, SortDisplay::Summary}));
    QCOMPARE(ClassFilterSet, kFalse);
}

void SortWindowsTest::handicapSortClosesAndWritesTheList()
{
    // Handicap names survive from earlier tests, and the first half needs a list with no drivers
    // at all.
    for (auto& n : HandicapNames)
        n.clear();
    {
        auto_sort w;
        QCOMPARE(w.windowTitle(), QString("Handicap Sort"));
        messages_->boxes.clear();
        w.Sort->click();
        QCOMPARE(messages_->boxes[0].text, QString("No Driver's Specified"));
        QCOMPARE(HandicapCheckFailed, kTrue);
        // Zero is QDialog's rejected result, so the failed check has not accepted the window.
        QCOMPARE(w.result(), 0);
    }
    HandicapNames[0] = "ann lee";
    HandicapNames[1] = "Bob";
    // A marker value: it can only end as 0 if the sort writes the handicap back to the list.
    HandicapValues[0] = 77;
    WriteResults();
    RaceByTime = kFalse;
    RaceLengthLaps = 20;
    auto_sort w;
    w.Sort->click();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(HandicapCheckFailed, kFalse);
    QCOMPARE(HandicapValues[0], 0);  // equal times: nobody loses anything
    // The working rows are blanked afterwards but keep their full number of slots, so code that
    // indexes them stays in range.
    QCOMPARE(RowDrivers[0], QString());
    QCOMPARE(int(RowDrivers.size()), kRowSlots);
}

void SortWindowsTest::f1OpensHelpAtEachWindowsContext()
{
    QList<int> ids;
    SetHelpResponder([&](int id) { ids.append(id); });
    const std::vector<std::pair<WindowFactory, int>> windows = {
        {[] { return new p_sort; }, 5},     {[] { return new time_sort; }, 4},
        {[] { return new pos_sort; }, 3},   {[] { return new L_sort; }, 7},
        {[] { return new C_sort; }, 6},     {[] { return new Lapsort; }, 42},
        {[] { return new Time_Total; }, 50}, {[] { return new Stats; }, 36},
        {[] { return new auto_sort; }, 34}, {[] { return new v_sort; }, 8},
    };
    for (const auto& [make, context] : windows) {
        ids.clear();
        std::unique_ptr<SortFilterWindow> w(make());
        // On the window and on a control its own part added last.
        QTest::keyClick(w.get(), Qt::Key_F1);
        const auto children = w->findChildren<QRadioButton*>();
        QTest::keyClick(children.last(), Qt::Key_F1);
        // One press on the window and one on a radio button inside it must both give the same
        // context, so the key has to work from a child control too.
        QCOMPARE(ids, (QList<int>{context, context}));
    }
    SetHelpResponder({});
}

void SortWindowsTest::bestOrWorstTakesTheClassAsTyped()
{
    WriteResults();
    p_sort w;
    // With no exclude count the class is cut to ten characters and each word capitalised, so "open
    // wheel racing " becomes "Open Wheel".
    w.Race_Class->setEditText("open wheel racing ");
    w.Excbox->setEditText("");
    w.Sort->click();
    QCOMPARE(CurrentClassName, QString("Open Wheel"));
    QCOMPARE(ClassFilterSet, kTrue);
    // With an exclude count of 2 only the outer spaces go; the case and the full length stay as
    // typed.
    w.Race_Class->setEditText("  open wheel racing ");
    w.Excbox->setEditText("2");
    w.Sort->click();
    QCOMPARE(SelectExcludeCount, int16_t(2));
    QCOMPARE(CurrentClassName, QString("open wheel racing"));
    // An empty class switches the class filter off, even with the exclude count still at 2.
    w.Race_Class->setEditText("");
    w.Sort->click();
    QCOMPARE(ClassFilterSet, kFalse);
}

KESTRUN_UI_TEST(SortWindowsTest)
#include "sort_windows_test.moc"
