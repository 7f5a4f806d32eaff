// The windows a window opens are in place from the program's start, not from the first
// sort window built: in this program no sort window is ever built, and the results
// summary opened on its own still shows the records viewer for the chosen row.
#include "core/open_results_file.h"
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "displays/results_summary.h"
#include "platform/grid.h"
#include "support/display_window_kit.h"
#include "support/modal_script.h"
#include "support/results_records.h"
#include "viewer/disp_view.h"
#include "ui/ui_test.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

class WindowWiringTest : public QObject {
    Q_OBJECT
private slots:
    void aSummaryOpenedAloneOpensTheRecordsViewer();
};

void WindowWiringTest::aSummaryOpenedAloneOpensTheRecordsViewer()
{
    DisplayWindowKit kit;
    RangeStartDate = "01/01/2023";
    ResultsSession a;
    a.stamp = "17/12/2023 10:30";
    a.lanes = {{"Ann", "A", 1, "10", {}, "", "5.000", "4.500"}, {"Bob", "B", 2, "10", {}, "", "5.000", "4.500"}};
    ResultsSession b = a;
    b.stamp = "18/12/2023 11:00";
    kit.folder.write("results.txt", ResultsFileBytes({a, b}));
    ActiveResultsPath = kit.folder.file("results.txt");
    QVERIFY(OpenResultsFile(ActiveResultsPath));

    Summary summary;
    QVERIFY(!summary.Refused());
    QCOMPARE(summary.disp_box->Rows(), 3);
    summary.disp_box->SetRow(2);

    QString shown;
    ModalScript script;
    script.Then<disp_view>([&](disp_view* viewer) {
        shown = viewer->racedate->text();
        viewer->Exitbox_Click();
    });
    script.Start();
    summary.viewbox->click();
    QVERIFY2(script.Done(), "the records viewer did not open");
    QVERIFY2(shown.contains("18/12/2023"), qPrintable("the viewer showed " + shown));
    CloseResultsFile();
}

KESTRUN_UI_TEST(WindowWiringTest)
#include "window_wiring_test.moc"
