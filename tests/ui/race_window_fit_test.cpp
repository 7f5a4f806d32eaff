// The race window on the screens a race PC has, from 800 x 600 to wide screens and a
// desktop scaled to 150 %: every lane's column and every row of the results grid
// shows whole, inside the window, beside its heading and clear of the panels below,
// for one to eight lanes in every session, with and without power control and fuel;
// and in a race on eight lanes with ten-character names in wide letters, every name
// and every text the race draws lies inside its cell, measured in the font it is
// drawn in, on the normal and on the big screen.
#include "core/menu_state.h"
#include "core/shared.h"
#include "platform/grid.h"
#include "platform/picture_panel.h"
#include "race/engine/race_engine_state.h"
#include "race/race.h"
#include "support/caption_fit.h"
#include "support/race_harness.h"
#include "support/race_screen_size.h"
#include "support/race_window_fixture.h"
#include "ui/ui_test.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct ScreenSize {
    const char* name;
    QSize size;  // what the program sees
};
const ScreenSize kScreens[] = {
    {"800x600", {800, 600}},
    {"1024x768", {1024, 768}},
    {"1280x1024", {1280, 1024}},
    {"1280x720", {1280, 720}},
    {"1366x768", {1366, 768}},
    {"1920x1080", {1920, 1080}},
    // A desktop scaled to 150 % shows the program a screen of two thirds the size.
    {"1920x1080 at 150 %", QSize(1920, 1080) * 2 / 3},
};

// Ten characters in wide letters, as long as a name may be.
const char* const kDrivers[] = {"Mwangi-Wum", "Washington", "Mortimerwm", "Mwangi-Wum",
                                "Washington", "Mortimerwm", "Mwangi-Wum", "Washington"};
const char* const kCar = "Team MWMWM";

QString RectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QRect InWindow(const QWidget* from, const QRect& r, const QWidget* window)
{
    return QRect(from->mapTo(window, r.topLeft()), r.size());
}

// The lane columns and rows of the results grid that do not show whole: a cell
// outside the grid's view, its lane panel or the window; a row that another control
// of the window lies over; a row heading beside another row or over a control.
QStringList HiddenLanesAndRows(Race& race)
{
    QStringList found;
    Grid* grid = race.disp_box;
    const QWidget* view = grid->viewport();
    const QRect panel = race.Picture1->geometry();
    const QList<QLabel*> headings = race.RowHeadings();
    QList<QWidget*> others;
    for (QWidget* w : race.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(&race) && w != race.Picture1 && w != race.Label15 &&
            !headings.contains(qobject_cast<QLabel*>(w)))
            others << w;
    std::vector<QRect> bands;
    for (int r = 0; r <= race.st.LaneGridLastRow; ++r) {
        QRect band;
        for (int c = 0; c < LanesFound; ++c) {
            const QRect cell = grid->CellRect(r, c);
            const QRect shown = InWindow(view, cell, &race);
            if (cell.isEmpty() || !view->rect().contains(cell) || !panel.contains(shown) ||
                !race.rect().contains(shown))
                found << QStringList{QStringLiteral("row %1 lane %2 at %3 is cut: view %4, panel %5, window %6")
                                         .arg(r)
                                         .arg(c + 1)
                                         .arg(RectText(shown), RectText(InWindow(view, view->rect(), &race)),
                                              RectText(panel), RectText(race.rect()))};
            band |= shown;
        }
        bands.push_back(band);
        for (const QWidget* w : others)
            if (w->geometry().intersects(band))
                found << QStringLiteral("row %1 at %2 lies under %3 at %4")
                             .arg(r)
                             .arg(RectText(band), w->objectName(), RectText(w->geometry()));
    }
    for (int k = 0; k < headings.size(); ++k) {
        const QLabel* heading = headings[k];
        if (!heading->isVisibleTo(&race))
            continue;
        const QRect at = heading->geometry();
        const int row = k + 1;
        if (row >= int(bands.size()) || at.center().y() < bands[size_t(row)].top() ||
            at.center().y() > bands[size_t(row)].bottom())
            found << QStringLiteral("heading \"%1\" at %2 is not beside row %3 (%4)")
                         .arg(heading->text(), RectText(at))
                         .arg(row)
                         .arg(row < int(bands.size()) ? RectText(bands[size_t(row)]) : QStringLiteral("none"));
        for (const QWidget* w : others)
            if (w->geometry().intersects(at))
                found << QStringLiteral("heading \"%1\" at %2 lies under %3 at %4")
                             .arg(heading->text(), RectText(at), w->objectName(), RectText(w->geometry()));
    }
    return found;
}

// Texts drawn on the lane panel that run out of their cell of the grid below (the
// blanks that follow a text to cover a longer one count as background).
class DrawnTexts {
public:
    explicit DrawnTexts(PicturePanel* panel)
    {
        panel->SetTextRecorder([this](const PanelText& t) { texts_.push_back(t); });
    }

    QStringList OutOfTheirCells(Race& race) const
    {
        QStringList found;
        Grid* grid = race.disp_box;
        const QWidget* view = grid->viewport();
        for (const PanelText& t : texts_) {
            QString shown = t.text;
            while (shown.endsWith(QLatin1Char(' ')))
                shown.chop(1);
            if (shown.isEmpty())
                continue;
            const QFontMetrics metrics(t.font);
            const QRect rect(view->mapFrom(race.Picture1, QPoint(t.x, t.y)),
                             QSize(metrics.horizontalAdvance(shown), metrics.height()));
            QRect cell;
            for (int r = 0; r < grid->Rows() && cell.isEmpty(); ++r)
                for (int c = 0; c < grid->Cols() && cell.isEmpty(); ++c)
                    if (grid->CellRect(r, c).contains(rect.topLeft()))
                        cell = grid->CellRect(r, c);
            if (cell.isEmpty() || !cell.contains(rect) || !view->rect().contains(rect)) {
                found << QStringLiteral("\"%1\" at %2 (%3 px) is outside its cell %4")
                             .arg(t.text, RectText(rect))
                             .arg(t.font.pixelSize())
                             .arg(RectText(cell));
                continue;
            }
            // The background the text is drawn on covers its field: it may not reach the
            // grid lines at the cell's right and foot.
            const QRect field(rect.topLeft(), QSize(std::max(t.field.width(), rect.width()),
                                                    std::max(t.field.height(), rect.height())));
            if (!cell.adjusted(0, 0, -1, -1).contains(field))
                found << QStringLiteral("\"%1\"'s field %2 covers the lines of its cell %3")
                             .arg(t.text, RectText(field), RectText(cell));
        }
        found.removeDuplicates();
        return found;
    }

private:
    std::vector<PanelText> texts_;
};

// Cells of the results overlay that do not lie exactly over the leader's cells of the
// grid below it (a line of the grid covered, or a line of the overlay beside it), and
// an overlay reaching past the grid's last row over the grid's own edge below it.
QStringList OverlayOffItsColumn(Race& race)
{
    QStringList found;
    Grid* grid = race.disp_box;
    Grid* overlay = race.dummy;
    if (!overlay->isVisible())
        return found;
    const int leader = race.st.LeaderLane;
    for (int r = 0; r < overlay->Rows() && r + 1 < grid->Rows(); ++r) {
        const QRect o = overlay->CellRect(r, 0);
        const QRect g = grid->CellRect(r + 1, leader);
        if (o.isEmpty() || g.isEmpty())
            continue;
        const QRect on(overlay->viewport()->mapTo(race.Picture1, o.topLeft()), o.size());
        const QRect under(grid->viewport()->mapTo(race.Picture1, g.topLeft()), g.size());
        if (on != under)
            found << QStringLiteral("overlay row %1 at %2 over grid cell %3").arg(r).arg(RectText(on), RectText(under));
    }
    const QRect last = grid->CellRect(grid->Rows() - 1, leader);
    if (!last.isEmpty()) {
        const int gridBottom = std::min(grid->viewport()->mapTo(race.Picture1, last.bottomLeft()).y(),
                                        grid->mapTo(race.Picture1, QPoint(0, grid->height() - 1)).y());
        const int overlayBottom = overlay->mapTo(race.Picture1, QPoint(0, overlay->height() - 1)).y();
        if (overlayBottom > gridBottom)
            found << QStringLiteral("overlay down to y %1, past the grid's last row at y %2")
                         .arg(overlayBottom).arg(gridBottom);
    }
    return found;
}

// Names in the results edit that the edit box cannot show whole: each lane's driver
// and car taken into the box in turn, measured in the room the box gives its text.
QStringList NamesCutInTheEditBox(Race& race)
{
    QStringList found;
    race.EnterEditMode();
    QLineEdit* box = race.editbox;
    for (const int row : {1, 3}) {
        for (int lane = 0; lane < race.disp_box->Cols(); ++lane) {
            race.disp_box->SetRow(row);
            race.disp_box->SetCol(lane);
            race.disp_box_Click();
            QStyleOptionFrame option;
            option.initFrom(box);
            option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
            // The line edit keeps two pixels each side of its text inside its frame.
            const int room = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box).width() - 4;
            const int needs = QFontMetrics(box->font()).horizontalAdvance(box->text());
            if (needs > room)
                found << QStringLiteral("\"%1\" needs %2 px in the edit box's %3").arg(box->text()).arg(needs).arg(room);
        }
    }
    race.st.EditChanged = kFalse;  // only looked at: nothing to keep
    race.Cancelbox_Click();
    return found;
}

}  // namespace

class RaceWindowFitTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { SetScreenSizeForTest({}); }

    void everyLaneAndRowShowsWhole_data();
    void everyLaneAndRowShowsWhole();
    void aRaceOnEightLanesShowsEveryTextWhole_data();
    void aRaceOnEightLanesShowsEveryTextWhole();
};

void RaceWindowFitTest::everyLaneAndRowShowsWhole_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("lanes");
    QTest::addColumn<int>("session");
    QTest::addColumn<bool>("fuel");
    QTest::addColumn<bool>("power");
    const struct {
        const char* name;
        int session;
        bool fuel;
    } sessions[] = {{"race with fuel", 0, true}, {"race", 0, false}, {"timed", 1, false}, {"free", 2, false}};
    for (const ScreenSize& s : kScreens)
        for (int lanes = 1; lanes <= 8; ++lanes)
            for (const auto& session : sessions)
                for (const bool power : {true, false})
                    QTest::addRow("%s, %d lanes, %s%s", s.name, lanes, session.name,
                                  power ? "" : ", no power control")
                        << s.size << lanes << session.session << session.fuel << power;
}

void RaceWindowFitTest::everyLaneAndRowShowsWhole()
{
    QFETCH(QSize, screen);
    QFETCH(int, lanes);
    QFETCH(int, session);
    QFETCH(bool, fuel);
    QFETCH(bool, power);
    RaceWindowFixture fixture;
    UseScreen(screen.width(), screen.height());
    LanesFound = int16_t(lanes);
    PowerControlAvailable = power ? kTrue : kFalse;
    VoltageSensingAvailable = kTrue;
    FuelManagementEnabled = fuel ? kTrue : kFalse;
    SequencePending = kFalse;
    for (int i = 0; i < 8; ++i) {
        RowDrivers[size_t(i)] = kDrivers[i];
        RowCars[size_t(i)] = kCar;
    }
    for (const bool laneBoxes : {false, true}) {
        LaneColoursNormalScreen = laneBoxes ? kTrue : kFalse;
        Race race;
        race.show();
        SessionType = int16_t(session);
        race.ShowHeatSetup();
        QCOMPARE(int(race.st.LaneGridLastRow), session != 0 ? 11 : fuel ? 17 : 14);
        QStringList found = HiddenLanesAndRows(race);
        // Names, cars and lane names in the grid and in the boxes over its first row.
        found << ClippedGridCells(&race, true).filter(QRegularExpression("disp_box|dummy"));
        found << CrowdedControls(race.Picture1).filter(QRegularExpression("Trackbox. shows"));
        QVERIFY2(found.isEmpty(), qPrintable((laneBoxes ? "lane boxes:\n" : "") + found.join("\n")));
    }
}

void RaceWindowFitTest::aRaceOnEightLanesShowsEveryTextWhole_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("big");
    QTest::addColumn<bool>("fuel");
    for (const ScreenSize& s : kScreens)
        for (const bool big : {false, true})
            for (const bool fuel : {false, true})
                QTest::addRow("%s, %s%s", s.name, big ? "big screen" : "results grid", fuel ? ", fuel" : "")
                    << s.size << big << fuel;
}

void RaceWindowFitTest::aRaceOnEightLanesShowsEveryTextWhole()
{
    QFETCH(QSize, screen);
    QFETCH(bool, big);
    QFETCH(bool, fuel);
    UseScreen(screen.width(), screen.height());
    RaceHarnessOptions options;
    options.lanes = 8;
    options.voltageSensing = true;
    RaceHarness h(options);
    Race& race = h.race();
    BigScreen = big ? kTrue : kFalse;
    FuelManagementEnabled = fuel ? kTrue : kFalse;
    SequencePending = kFalse;
    RaceLengthLaps = 2;
    // The grid takes the race's rows (and the fuel rows) as a race follows a practice.
    SessionType = 2;
    for (int i = 0; i < 8; ++i) {
        RowDrivers[size_t(i)] = kDrivers[i];
        RowCars[size_t(i)] = kCar;
    }
    // Laps of 10 to 18 seconds, each lane a little slower than the one before: every
    // place from first to eighth, two-digit lap times.
    for (int lane = 0; lane < 8; ++lane)
        for (int k = 0; k < 3; ++k)
            h.CarPasses(lane, 1000 + lane * 100 + int64_t(k) * (10'113 + lane * 1'100));
    h.SetSafetyLimitMs(120'000);
    race.show();
    QVERIFY(QTest::qWaitForWindowExposed(&race));
    DrawnTexts drawn(race.Picture1);
    race.racebox_Click();

    QVERIFY(!h.SafetyLimitHit());
    QStringList found = drawn.OutOfTheirCells(race);
    if (!big)
        found << HiddenLanesAndRows(race) << OverlayOffItsColumn(race) << NamesCutInTheEditBox(race);
    found << ClippedGridCells(&race, true).filter(QRegularExpression("disp_box|dummy"));
    QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
}

KESTRUN_UI_TEST(RaceWindowFitTest)
#include "race_window_fit_test.moc"
