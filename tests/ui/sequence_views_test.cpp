// The lane and driver sequence views: layout by screen class, the grids they fill
// from the sequence model, the team switch, scrolling, and a printout that goes to a
// PDF file in the program folder when no printer is set up.
#include "core/names_numbers.h"
#include "core/shared.h"
#include "core/result_rows.h"
#include "manual_sequences/sequence_views.h"
#include "platform/grid.h"
#include "platform/screen.h"
#include "platform/twips.h"
#include "sequences/sequence_model.h"
#include "support/fixed_wall_clock.h"
#include "support/message_recorder.h"
#include "support/recording_print_surface.h"
#include "support/recording_wave_player.h"
#include "support/caption_fit.h"
#include "support/sequence_plan.h"
#include "support/temp_program_folder.h"
#include "support/wide_names.h"
#include "ui/ui_test.h"

#include <QDir>
#include <QFontMetrics>
#include <QLineEdit>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QtTest>

namespace {

struct Setting {
    Setting(QSize screen, bool fullScreen)
    {
        SetScreenSizeForTest(screen);
        FullScreenLayout = fullScreen ? kTrue : kFalse;
        ScreenAtLeast1024 = screen.width() >= 1024 ? kTrue : kFalse;
        ResetSequenceModel();
        SetTestLaneNames();
    }
    ~Setting() { SetScreenSizeForTest({}); }
    TempProgramFolder folder;
    RecordingWavePlayer sound;
    FixedWallClock clock{2026, 3, 14, 9, 30};
};

void Plan(int lanes, int positions, int heats)
{
    PlanRotatingHeats(lanes, positions, heats, 1);
}

// 8 lanes, as many entrants, with 10-character names in wide letters, and the lane
// names as the settings file gives them.
void PlanWideNames(int heats)
{
    Plan(8, 8, heats);
    for (int p = 0; p < 8; ++p) {
        SequenceDriverNames[p] = kWideDrivers[p];
        SequenceCarNames[p] = kWideCars[p % kWideCars.size()];
        QString lane = kWideLaneNames[p];
        LaneNames[p] = ProperName(lane);
    }
}

// A row of the view's grid: 270 twips, or as high as the grid's letters need.
int RowPixels(const SequenceView& v)
{
    return TwipsToPixels(std::max(270, v.dispbox->RowTextHeight(0)));
}

// The screens race PCs have; 1920x1080 with the desktop at 150 % shows the program
// 1280x720 in device-independent pixels.
const QSize kRaceScreens[] = {{800, 600}, {1024, 768}, {1280, 720}, {1920, 1080}};

// Heading cells that do not lie edge on edge with their heat column: for each heat
// column in view, the part of it the grid shows against the part of its heading the
// strip shows, in the window's pixels.
QStringList HeadingsOffTheirColumns(const SequenceView& v)
{
    QStringList faults;
    const QRect gridView = v.dispbox->viewport()->rect();
    const QRect stripView = v.topbox->viewport()->rect();
    for (int h = v.dispbox->LeftCol(); h < v.dispbox->Cols(); ++h) {
        const QRect cell = v.dispbox->CellRect(0, h) & gridView;
        if (cell.isEmpty())
            break;
        const QRect column(v.dispbox->viewport()->mapTo(&v, cell.topLeft()), cell.size());
        const QRect shown = v.topbox->CellRect(0, h - 1) & stripView;
        const QRect heading = shown.isEmpty()
                                  ? QRect()
                                  : QRect(v.topbox->viewport()->mapTo(&v, shown.topLeft()), shown.size());
        if (heading != column || v.topbox->TextMatrix(0, h - 1) != QStringLiteral("Heat %1").arg(h))
            faults << QStringLiteral("%1 at %2: heading \"%3\" x %4..%5 y %6..%7, column x %8..%9 y %10..%11")
                          .arg(v.windowTitle()).arg(h).arg(v.topbox->TextMatrix(0, h - 1))
                          .arg(heading.left()).arg(heading.right()).arg(heading.top()).arg(heading.bottom())
                          .arg(column.left()).arg(column.right()).arg(column.top()).arg(column.bottom());
    }
    return faults;
}

}  // namespace

class SequenceViewsTest : public QObject {
    Q_OBJECT
private slots:
    void LaneViewOnAFullScreenScrollsItsHeats();
    void EveryHeatCanBeScrolledIntoViewUnderItsHeading_data();
    void EveryHeatCanBeScrolledIntoViewUnderItsHeading();
    void NarrowSequenceOnACentredWindowMovesRight();
    void TeamsSwitchCaptionsAndNames();
    void TeamsSwitchedWhileScrolledKeepTheHeadingsOverTheirHeats();
    void TheLastPositionShowsWhole_data();
    void TheLastPositionShowsWhole();
    void HeadingsLieEdgeOnEdgeWithTheirColumns_data();
    void HeadingsLieEdgeOnEdgeWithTheirColumns();
    void TheTeamSwitchKeepsTheWindowsMargin();
    void HeatsAFewPixelsShortFitWithEveryNameWhole_data();
    void HeatsAFewPixelsShortFitWithEveryNameWhole();
    void DriverViewPlacesEveryEntrant();
    void DriverViewShowsTheLeadingEntrants();
    void PrintAllWithoutPrinterWritesAPdf();
    void APrintThatCannotStartIsReported();
};

void SequenceViewsTest::LaneViewOnAFullScreenScrollsItsHeats()
{
    Setting s({800, 600}, true);
    Plan(8, 12, 20);
    SequenceClass = "Open";
    SequenceType = 1;
    disp2_seq v;
    QCOMPARE(v.windowTitle(), QString("Display Lane Sequence"));
    QCOMPARE(v.RowLimit(), 21);
    QCOMPARE(v.ColLimit(), 9);
    QCOMPARE(v.dispbox->Rows(), 13);
    QCOMPARE(v.dispbox->Cols(), 21);
    // The rows in view and a row for the heat scroll bar, inside the grid's frame.
    QCOMPARE(v.dispbox->height(), (12 + 1 + 1) * RowPixels(v) + 2 * v.dispbox->frameWidth());
    // At least the designed width, and wider where the heat columns' texts need it,
    // inside the window.
    QVERIFY(v.dispbox->width() >= TwipsToPixels(10 * 1110));
    QVERIFY(v.dispbox->geometry().right() < v.width());
    QVERIFY(!v.HScroll1->isHidden());
    QVERIFY(v.HScroll1->maximum() >= 11);
    QCOMPARE(v.Sessionlable->text(), QString("Timed Practice"));
    QCOMPARE(v.Classlable->text(), QString("Open"));
    QCOMPARE(v.Datelable->text(), QString("14/03/2026 09:30"));
    QCOMPARE(v.dispbox->TextMatrix(9, 0), QString(" Marshall 1"));
    QCOMPARE(v.dispbox->TextMatrix(1, 0), QString("Red"));
    QCOMPARE(v.dispbox->TextMatrix(2, 2), QString("P1"));
    v.HScroll1->setValue(11);
    QCOMPARE(v.dispbox->LeftCol(), 12);
    QCOMPARE(v.topbox->LeftCol(), 11);
    QCOMPARE(v.topbox->TextMatrix(0, 11), QString("Heat 12"));
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    v.HScroll1->setValue(v.HScroll1->maximum());
    QVERIFY(v.dispbox->CellRect(0, 20).right() < v.dispbox->viewport()->width());
    // The window with its title bar and frame takes the screen, no more, and the
    // buttons keep their distance to its right edge.
    const int frame = v.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &v);
    const int title = v.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &v);
    QCOMPARE(v.size() + QSize(2 * frame, title + 2 * frame), QSize(800, 600));
    QCOMPARE(v.printcom->x(), TwipsToPixels(6120) + TwipsToPixels(PixelsToTwips(v.width()) - 9480));
}

namespace {

// The heading drawn over heat column h of the grid: the text of the heading strip's
// cell that stands over the column's middle, "" where none does.
QString HeadingOver(const SequenceView& v, int h)
{
    const QRect cell = v.dispbox->CellRect(0, h);
    const QPoint middle = v.dispbox->viewport()->mapTo(&v, cell.center());
    for (int c = 0; c < v.topbox->Cols(); ++c) {
        const QRect heading = v.topbox->CellRect(0, c);
        if (heading.isEmpty())
            continue;
        const QRect at(v.topbox->viewport()->mapTo(&v, heading.topLeft()), heading.size());
        if (at.left() <= middle.x() && middle.x() <= at.right())
            return v.topbox->TextMatrix(0, c);
    }
    return {};
}

// Every heat column wholly in view carries its own heading; the last heat can be
// brought into view.
void CheckHeadingsOverTheHeatsInView(const SequenceView& v, const char* how)
{
    const int viewWidth = v.dispbox->viewport()->width();
    int whole = 0;
    for (int h = v.dispbox->LeftCol(); h < v.dispbox->Cols(); ++h) {
        const QRect cell = v.dispbox->CellRect(0, h);
        if (cell.isEmpty() || cell.right() >= viewWidth)
            break;
        ++whole;
        QCOMPARE(HeadingOver(v, h), QStringLiteral("Heat %1").arg(h));
    }
    QVERIFY2(whole > 0, how);
}

}  // namespace

void SequenceViewsTest::EveryHeatCanBeScrolledIntoViewUnderItsHeading_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<int>("heats");
    QTest::newRow("800x600 centred, 7 heats") << QSize(800, 600) << false << 7;
    QTest::newRow("800x600 centred, 12 heats") << QSize(800, 600) << false << 12;
    QTest::newRow("800x600 full screen, 20 heats") << QSize(800, 600) << true << 20;
    QTest::newRow("1280x1024 centred, 7 heats") << QSize(1280, 1024) << false << 7;
    QTest::newRow("1280x1024 full screen, 20 heats") << QSize(1280, 1024) << true << 20;
}

void SequenceViewsTest::EveryHeatCanBeScrolledIntoViewUnderItsHeading()
{
    QFETCH(QSize, screen);
    QFETCH(bool, fullScreen);
    QFETCH(int, heats);
    Setting s(screen, fullScreen);
    Plan(8, 12, heats);
    disp2_seq v;
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QVERIFY(v.dispbox->geometry().right() < v.width());
    QVERIFY(v.dispbox->geometry().bottom() < v.height());

    // The bar, when a heat lies beyond the grid's right edge.
    const bool allInView = v.dispbox->CellRect(0, heats).right() < v.dispbox->viewport()->width();
    QCOMPARE(v.HScroll1->isHidden(), allInView);
    QVERIFY(allInView || v.HScroll1->geometry().bottom() <= v.dispbox->geometry().bottom());
    CheckHeadingsOverTheHeatsInView(v, "at the start");
    for (int value = 1; value <= v.HScroll1->maximum(); ++value) {
        v.HScroll1->setValue(value);
        CheckHeadingsOverTheHeatsInView(v, "scrolled by the bar");
    }
    QVERIFY(v.dispbox->CellRect(0, heats).right() < v.dispbox->viewport()->width());

    // The arrow keys from heat 1 to the last heat and back.
    v.HScroll1->setValue(0);
    v.dispbox->setFocus();
    v.dispbox->SetRow(1);
    v.dispbox->SetCol(1);
    for (int h = 2; h <= heats; ++h) {
        QTest::keyClick(v.dispbox, Qt::Key_Right);
        QCOMPARE(v.dispbox->Col(), h);
        CheckHeadingsOverTheHeatsInView(v, "scrolled by the arrow keys");
        QCOMPARE(v.HScroll1->value(), v.dispbox->LeftCol() - 1);
    }
    QVERIFY(v.dispbox->CellRect(0, heats).right() < v.dispbox->viewport()->width());
    for (int h = heats - 1; h >= 1; --h) {
        QTest::keyClick(v.dispbox, Qt::Key_Left);
        CheckHeadingsOverTheHeatsInView(v, "scrolled back by the arrow keys");
    }
    QCOMPARE(v.dispbox->LeftCol(), 1);
    QCOMPARE(v.HScroll1->value(), 0);
}

void SequenceViewsTest::NarrowSequenceOnACentredWindowMovesRight()
{
    Setting s({640, 480}, false);
    Plan(4, 6, 5);
    disp2_seq v;
    QCOMPARE(v.RowLimit(), 15);
    QCOMPARE(v.ColLimit(), 7);
    QCOMPARE(v.dispbox->x(), TwipsToPixels(260 + 1000));
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    // The heading strip's cells lie over the heat columns.
    const QStringList off = HeadingsOffTheirColumns(v);
    QVERIFY2(off.isEmpty(), qPrintable(off.join("\n")));
    QVERIFY(v.HScroll1->isHidden());
    QCOMPARE(v.dispbox->TextMatrix(0, 0), QString(" Positions"));
}

void SequenceViewsTest::TeamsSwitchCaptionsAndNames()
{
    Setting s({800, 600}, true);
    Plan(2, 3, 2);
    ShowTeams = kTrue;
    disp2_seq v;
    QCOMPARE(ShowTeams, kFalse);  // the view starts with drivers
    QCOMPARE(v.Label9->text(), QString("Drivers and Marsalls"));
    QTest::keyClick(&v, Qt::Key_Escape);
    QCOMPARE(ShowTeams, kTrue);
    QCOMPARE(v.teamcom->text(), QString("&Show Drivers"));
    QCOMPARE(v.printdrv->text(), QString("Print &Teams"));
    QCOMPARE(v.Label10->text(), QString("Teams Only"));
    QCOMPARE(v.Label9->text(), QString("Teams and Marshalls"));
    QCOMPARE(v.dispbox->TextMatrix(1, 1), QString("T1"));
    v.teamcom->click();
    QCOMPARE(v.Label9->text(), QString("Drivers and Marshalls"));
    QCOMPARE(v.dispbox->TextMatrix(1, 1), QString("P1"));
}

void SequenceViewsTest::TeamsSwitchedWhileScrolledKeepTheHeadingsOverTheirHeats()
{
    Setting s({800, 600}, true);
    Plan(8, 12, 20);
    disp2_seq v;
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    v.HScroll1->setValue(3);
    // Both ways, with the heats scrolled: the heading strip stays beside the
    // positions column, its headings over their heats, the bar where the grid is.
    for (int i = 0; i < 2; ++i) {
        v.teamcom->click();
        const QStringList off = HeadingsOffTheirColumns(v);
        QVERIFY2(off.isEmpty(), qPrintable(off.join("\n")));
        CheckHeadingsOverTheHeatsInView(v, "after the team switch");
        QCOMPARE(v.HScroll1->value(), v.dispbox->LeftCol() - 1);
    }
}

void SequenceViewsTest::TheLastPositionShowsWhole_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("heats");
    QTest::newRow("1280x720, every heat in view") << QSize(1280, 720) << 8;
    QTest::newRow("800x600, heats scrolled") << QSize(800, 600) << 12;
    QTest::newRow("1920x1080, every heat in view") << QSize(1920, 1080) << 8;
}

// The grid's last row lies whole inside it, its letters clear of the grid's frame
// and of the heat scroll bar, in both views.
void SequenceViewsTest::TheLastPositionShowsWhole()
{
    QFETCH(QSize, screen);
    QFETCH(int, heats);
    Setting s(screen, true);
    Plan(8, 8, heats);
    disp2_seq lanes;
    disp3_seq drivers;
    for (SequenceView* v : {static_cast<SequenceView*>(&lanes), static_cast<SequenceView*>(&drivers)}) {
        v->show();
        QVERIFY(QTest::qWaitForWindowExposed(v));
        const int last = v->dispbox->Rows() - 1;
        const QRect cell = v->dispbox->CellRect(last, 0);
        QVERIFY2(!cell.isEmpty() && cell.bottom() < v->dispbox->viewport()->height(),
                 qPrintable(QStringLiteral("%1: row %2 ends at %3, the grid shows %4")
                                .arg(v->windowTitle()).arg(last).arg(cell.bottom()).arg(v->dispbox->viewport()->height())));
        if (!v->HScroll1->isHidden())
            QVERIFY(v->dispbox->viewport()->mapTo(v, cell.bottomLeft()).y() < v->HScroll1->y());
        QVERIFY(v->dispbox->geometry().bottom() < v->height());
    }
}

namespace {

// Every name, heading and the corner text whole in the view, the heats scrolled
// through from the first to the last.
QStringList NamesCutThroughTheHeats(SequenceView& v)
{
    QStringList cut = ClippedGridCells(&v, true);
    for (int value = 1; value <= v.HScroll1->maximum(); ++value) {
        v.HScroll1->setValue(value);
        cut += ClippedGridCells(&v, true);
    }
    v.HScroll1->setValue(0);
    const QFontMetrics m(v.Text1->font());
    if (m.horizontalAdvance(v.Text1->text()) + 2 * 2 >
        v.Text1->contentsRect().marginsRemoved(v.Text1->textMargins()).width())
        cut << QStringLiteral("%1: corner text \"%2\"").arg(v.windowTitle(), v.Text1->text());
    return cut;
}

}  // namespace

void SequenceViewsTest::HeadingsLieEdgeOnEdgeWithTheirColumns_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("heats");
    for (QSize screen : kRaceScreens)
        for (int heats : {8, 14}) {
            const QByteArray name = QByteArray::number(screen.width()) + "x" +
                                    QByteArray::number(screen.height()) + ", " +
                                    QByteArray::number(heats) + " heats";
            QTest::newRow(name.constData()) << screen << heats;
        }
}

// In both views, with the heats scrolled to every place and the lane view switched
// to teams and back.
void SequenceViewsTest::HeadingsLieEdgeOnEdgeWithTheirColumns()
{
    QFETCH(QSize, screen);
    QFETCH(int, heats);
    Setting s(screen, true);
    PlanWideNames(heats);
    disp2_seq lanes;
    disp3_seq drivers;
    for (SequenceView* v : {static_cast<SequenceView*>(&lanes), static_cast<SequenceView*>(&drivers)}) {
        v->show();
        QVERIFY(QTest::qWaitForWindowExposed(v));
        QStringList faults = HeadingsOffTheirColumns(*v);
        for (int value = 1; value <= v->HScroll1->maximum(); ++value) {
            v->HScroll1->setValue(value);
            faults += HeadingsOffTheirColumns(*v);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    }
    lanes.HScroll1->setValue(lanes.HScroll1->maximum());
    for (int i = 0; i < 2; ++i) {
        lanes.teamcom->click();
        const QStringList faults = HeadingsOffTheirColumns(lanes);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    }
}

void SequenceViewsTest::TheTeamSwitchKeepsTheWindowsMargin()
{
    for (bool fullScreen : {false, true})
        for (QSize screen : kRaceScreens) {
            Setting s(screen, fullScreen);
            PlanWideNames(8);
            disp2_seq v;
            v.show();
            QVERIFY(QTest::qWaitForWindowExposed(&v));
            auto gap = [&](const QWidget* w) { return v.width() - 1 - w->geometry().right(); };
            for (QPushButton* b : v.findChildren<QPushButton*>())
                QVERIFY2(gap(b) >= gap(v.exitcom),
                         qPrintable(QStringLiteral("%1x%2 %3: %4 %5 px from the right edge, Exit %6 px")
                                        .arg(screen.width()).arg(screen.height())
                                        .arg(fullScreen ? "full screen" : "centred", b->objectName())
                                        .arg(gap(b)).arg(gap(v.exitcom))));
            QVERIFY(gap(v.exitcom) >= 10);
        }
}

void SequenceViewsTest::HeatsAFewPixelsShortFitWithEveryNameWhole_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("heats");
    QTest::addColumn<bool>("lanesView");
    QTest::addColumn<int>("scrolls");  // 1 yes, 0 no, -1 as the names allow
    // The lane names miss the room by a few pixels at their templates' width.
    QTest::newRow("driver view, 800x600, 8 heats") << QSize(800, 600) << 8 << false << 0;
    QTest::newRow("driver view, 800x600, 9 heats") << QSize(800, 600) << 9 << false << 0;
    // Ten heats are more than the view shows at 800x600; heats of wide names cannot
    // share 800 pixels.
    QTest::newRow("driver view, 800x600, 10 heats") << QSize(800, 600) << 10 << false << 1;
    QTest::newRow("lane view, 800x600, 8 heats") << QSize(800, 600) << 8 << true << 1;
    for (QSize screen : {QSize(1024, 768), QSize(1280, 720), QSize(1920, 1080)})
        for (bool lanesView : {false, true}) {
            const QByteArray name = QByteArray(lanesView ? "lane view, " : "driver view, ") +
                                    QByteArray::number(screen.width()) + "x" +
                                    QByteArray::number(screen.height()) + ", 8 heats";
            QTest::newRow(name.constData()) << screen << 8 << lanesView << (screen.width() > 1024 ? 0 : -1);
        }
}

// Where the heats miss the grid's room by a few pixels, the columns give up the blanks
// beside their names and every heat shows without the heat scroll bar; where the
// names cannot fit whole, the heats scroll and no name is cut.
void SequenceViewsTest::HeatsAFewPixelsShortFitWithEveryNameWhole()
{
    QFETCH(QSize, screen);
    QFETCH(int, heats);
    QFETCH(bool, lanesView);
    QFETCH(int, scrolls);
    Setting s(screen, true);
    PlanWideNames(heats);
    std::unique_ptr<SequenceView> v;
    if (lanesView)
        v = std::make_unique<disp2_seq>();
    else
        v = std::make_unique<disp3_seq>();
    v->show();
    QVERIFY(QTest::qWaitForWindowExposed(v.get()));
    if (scrolls >= 0)
        QCOMPARE(!v->HScroll1->isHidden(), scrolls == 1);
    if (v->HScroll1->isHidden())
        QVERIFY2(v->dispbox->CellRect(0, heats).right() < v->dispbox->viewport()->width(),
                 qPrintable(QStringLiteral("heat %1 ends at %2, the grid shows %3")
                                .arg(heats).arg(v->dispbox->CellRect(0, heats).right())
                                .arg(v->dispbox->viewport()->width())));
    QVERIFY(v->dispbox->geometry().right() < v->width());
    const QStringList cut = NamesCutThroughTheHeats(*v);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join("\n")));
}

void SequenceViewsTest::DriverViewPlacesEveryEntrant()
{
    Setting s({800, 600}, true);
    Plan(8, 10, 10);
    SequenceDriverNames[9] = "No_Driver";
    disp3_seq v;
    QCOMPARE(v.windowTitle(), QString("Display Driver Sequence"));
    QCOMPARE(v.dispbox->TextMatrix(1, 0), QString("P1"));
    QCOMPARE(v.dispbox->TextMatrix(1, 1), QString("Red"));
    QCOMPARE(v.dispbox->TextMatrix(1, 2), QString("White"));
    QCOMPARE(v.dispbox->TextMatrix(1, 9), QString("Marshall 1"));
    QCOMPARE(v.dispbox->TextMatrix(2, 9), QString("Marshall 2"));
    // "No_Driver": no lane name, and "Marshall " alone on a marshal place.
    QCOMPARE(v.dispbox->TextMatrix(10, 1), QString("Marshall "));
    QCOMPARE(v.dispbox->TextMatrix(10, 2), QString());
    QTest::keyClick(&v, Qt::Key_Escape);  // Esc exits here
    QVERIFY(!v.isVisible());
    QCOMPARE(v.result(), int(QDialog::Rejected));
}

void SequenceViewsTest::DriverViewShowsTheLeadingEntrants()
{
    Setting s({800, 600}, true);
    Plan(2, 4, 2);
    SequenceDriverNames[2] = "No_Driver";
    SequenceDriverNames[3] = "Moveup1";
    HeatTable[3][0] = 2;  // two "No_Driver" places after two drivers
    disp3_seq v;
    QCOMPARE(v.dispbox->Rows(), 5);
    QCOMPARE(v.dispbox->height(), (2 + 1) * RowPixels(v) + 2 * v.dispbox->frameWidth());
    // A placeholder gets no marshal place.
    HeatTable[3][1] = 3;
    v.FillDriverGrid();
    QCOMPARE(v.dispbox->TextMatrix(4, 2), QString());
}

void SequenceViewsTest::PrintAllWithoutPrinterWritesAPdf()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) not installed");
    Setting s({800, 600}, true);
    MessageRecorder messages;
    Plan(4, 8, 8);
    disp2_seq v;
    v.printcom->click();
    const QStringList pdfs = QDir(s.folder.path()).entryList({"*.pdf"}, QDir::Files);
    QCOMPARE(pdfs.size(), 1);
    QProcess p;
    p.start("pdftotext", {"-layout", s.folder.file(pdfs[0]), "-"});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY(text.contains("Lapvane Track Sequence Display"));
    for (int h = 1; h <= 8; ++h)
        QVERIFY(text.contains(QStringLiteral("Heat %1").arg(h)));
    for (int e = 1; e <= 8; ++e)
        QCOMPARE(int(text.count(QRegularExpression(QStringLiteral("\\bP%1\\b").arg(e)))), 8);
    QVERIFY(text.contains("Marshall 4"));
}

void SequenceViewsTest::APrintThatCannotStartIsReported()
{
    Setting s({800, 600}, true);
    MessageRecorder messages;
    PrintRecorder printer;
    printer.failBegin = true;
    Plan(4, 8, 8);
    disp2_seq v;
    v.prnt_att->click();
    QCOMPARE(messages.boxes.size(), 1);
    QCOMPARE(messages.boxes[0].text, QString("Printer Not Available"));
    QCOMPARE(messages.boxes[0].title, QString("Error Detected"));
    QCOMPARE(v.dispbox->TextMatrix(1, 1), QString("P1"));
}

KESTRUN_UI_TEST(SequenceViewsTest)
#include "sequence_views_test.moc"
