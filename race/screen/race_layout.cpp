// Layouts of the race window: the results grid and its rows for the session type,
// the big-screen lane panel, the coloured lane name boxes, the unit captions and the
// marshals grids. They run between sessions only.
#include "core/lists.h"
#include "core/menu_state.h"
#include "core/rounding.h"
#include "core/shared.h"
#include "platform/grid.h"
#include "platform/name_room.h"
#include "platform/picture_panel.h"
#include "platform/screen.h"
#include "platform/twips.h"
#include "platform/twips_rect.h"
#include "platform/win_colour.h"
#include "race/engine/race_engine_state.h"
#include "race/race.h"
#include "race/screen/race_screen_shared.h"
#include "race/screen/screen_rules.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <algorithm>
#include <cmath>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
int Round(double v) { return int(RoundToInt(v)); }

void SetFontSize(QWidget* w, double points)
{
    QFont f = w->font();
    SetFontPoints(f, points);
    w->setFont(f);
}

void SetTextColour(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Text, colour);
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::ButtonText, colour);
    w->setPalette(p);
}

// The height of a line of text as the system's text output measures it: ascent and
// descent each rounded up to whole pixels (19 for the window's 12-point font).
double TextLineHeight(const QFont& font)
{
    const QFontMetricsF m(font);
    return std::ceil(m.ascent()) + std::ceil(m.descent());
}

double ClassFontPoints(ScreenClass c)
{
    switch (c) {
    case ScreenClass::C1024: return 12;
    case ScreenClass::C1152: return 14;
    case ScreenClass::C1280: return 16;
    default: return 9;
    }
}

// The overlay grid covers column 0 below the results grid's header row.
void CoverBelowHeader(Grid* overlay, Grid* grid)
{
    const int rowHeight = overlay->RowHeight(0);
    const TwipsRect g = GetTwipsRect(grid);
    const TwipsRect o = GetTwipsRect(overlay);
    SetTwipsRect(overlay, {o.left, g.top + rowHeight + 15, o.width, g.height - rowHeight - 15});
}
// The room the race window's panels are sized to: on the larger screens the window
// fills the screen with its frame, so its own inside; else the screen, as designed.
QSize RaceAreaTwips(const QWidget* window)
{
    if (ScreenAtLeast1024)
        return {PixelsToTwips(window->width()), PixelsToTwips(window->height())};
    return ScreenSizeTwips();
}

// The fewer-lanes marshals' list stands right of the narrower lane panel, its right
// edge under the Edit button's: where its column cannot hold the widest name, it widens
// to the left into the empty window beside it, up to a gap before the nearest control
// on its left.
void WidenListLeftForNames(QWidget* window, Grid* g)
{
    constexpr int kGapTwips = 105;
    const int shortfall = TwipsToPixels(WidestNameColumnTwips(g->font()) - g->ColWidth(0));
    if (shortfall <= 0)
        return;
    const QRect r = g->geometry();
    int left = 0;
    for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != g && !w->isHidden() && w->geometry().right() < r.x() && w->y() <= r.bottom()
            && w->geometry().bottom() >= r.top())
            left = std::max(left, w->geometry().right() + 1 + TwipsToPixels(kGapTwips));
    const int grow = PixelsToTwips(std::clamp(r.x() - left, 0, shortfall));
    SetTwipsRect(g, {TwipsLeft(g) - grow, TwipsTop(g), TwipsWidth(g) + grow, TwipsHeight(g)});
    g->SetColWidth(0, g->ColWidth(0) + grow);
}

}  // namespace

void Race::ChooseResultsRows()
{
    // The lower panels begin at the race information caption, the race controls and
    // the track power frame, as the window placed them for the screen.
    const int room =
        std::min({TwipsTop(Label18), TwipsTop(racecontrol), TwipsTop(Power_display)});
    const QFont laneFont = Picture1->font();
    const int headingPixels = TwipsToPixels(TwipsHeight(Label5));
    const auto leastPitch = [&](ScreenClass c) {
        QFont f = laneFont;
        SetFontPoints(f, ClassFontPoints(c));
        // A text drawn a pixel below its row's top, the grid line under it; the lane
        // name box over row 0 is 25 twips lower than its row. The headings beside the
        // rows must not overlap.
        return std::max(QFontMetrics(f).height() + 5, headingPixels + 1);
    };
    st.Rows = FitResultsRows(RaceScreenClass(), room, leastPitch);
    const int step = HeadingStep(st.Rows);
    MoveTwips(Label5, TwipsLeft(Label5), FirstHeadingTop(st.Rows));
    const QList<QLabel*> headings = RowHeadings();
    for (int i = 1; i < headings.size(); ++i)
        MoveTwips(headings[i], TwipsLeft(headings[i]), TwipsTop(headings[i - 1]) + step);
}

int Race::LaneColumnsRoom() const
{
    return PixelsToTwips(width()) - TwipsLeft(Picture1) - 120;
}

void Race::SetPicture1FontSize(double points)
{
    Picture1->SetFontSizePoints(points);
}

void Race::LayoutResultsGrid()
{
    const ScreenClass cls = st.Rows.cls;
    // 1
    if (GreyBackground == -1) {
        Picture1->SetBackColor(Qt::white);
        disp_box->SetBackColorBkg(Qt::white);
        Picture1->repaint();
    }
    // 2-3
    BigScreenLayoutActive = kFalse;
    setWindowTitle("Online Control");
    Picture1->ForgetAll();
    Picture1->hide();
    Picture3->hide();
    // 4-5
    disp_box->SetCols(8);
    disp_box->SetRows(12);
    disp_box->SetFixedRows(1);
    dummy->SetCols(1);
    dummy->SetRows(12);
    MoveTwips(Picture1, 1800, TwipsTop(Picture1));
    for (int row = 0; row <= 11; ++row) {
        disp_box->SetRowHeight(row, 294);
        dummy->SetRowHeight(row, 294);
    }
    // 6
    st.LaneOriginX = int16_t(Round(TwipsLeft(disp_box) / 15.0 + 4));
    Picture1->SetForeColor(Qt::black);
    // 7
    const QSize screen = RaceAreaTwips(this);
    ResizeTwips(Picture1, 7410, 3630);
    ResizeTwips(Picture1, screen.width() - 120, Round(screen.height() / 1.7));
    SetTwipsRect(disp_box, {0, 0, TwipsWidth(Picture1), TwipsHeight(Picture1)});
    ResizeTwips(dummy, TwipsWidth(dummy), 3315);
    // 8
    for (QWidget* w : {static_cast<QWidget*>(Picture1), static_cast<QWidget*>(disp_box),
                       static_cast<QWidget*>(dummy)})
        SetFontSize(w, 9);
    // 9
    const int width = LanesFound * 1230 + 30;
    ResizeTwips(disp_box, width, TwipsHeight(disp_box));
    ResizeTwips(Picture1, width, TwipsHeight(Picture1));
    // 10
    st.LaneCellWidth = int16_t(Round(disp_box->ColWidth(0) / 15.0 + 1));
    st.LaneCellHeight = int16_t(Round(TextLineHeight(font()) + 2.0));
    st.LaneOriginY = int16_t(Round(TwipsTop(disp_box) / 15.0 + 1));
    // 11
    const double points = ClassFontPoints(cls);
    for (QWidget* w : {static_cast<QWidget*>(Picture1), static_cast<QWidget*>(disp_box),
                       static_cast<QWidget*>(editbox), static_cast<QWidget*>(dummy)})
        SetFontSize(w, points);
    // 12
    Picture1->show();
    ShowFirstCells(disp_box);
    disp_box->SetRow(0);
    // 13: columns as wide as a ten-character name and four blanks in the window's font,
    // narrowed in proportion where the lanes found would run past the window's edge;
    // the panel as wide as its columns.
    const int ownPitch = 3 + QFontMetrics(font()).horizontalAdvance("T.Brenolix    ");
    const int pitch = LaneColumnPitch(ownPitch, LaneColumnsRoom(), LanesFound);
    const int columnWidth = PixelsToTwips(pitch - 1);
    for (int col = 0; col <= 7; ++col)
        disp_box->SetColWidth(col, columnWidth);
    dummy->SetColWidth(0, columnWidth);
    disp_box->SetCols(LanesFound);
    const int panelWidth = PixelsToTwips(pitch) * LanesFound + 30;
    ResizeTwips(disp_box, panelWidth, TwipsHeight(disp_box));
    ResizeTwips(Picture1, panelWidth, TwipsHeight(Picture1));
    // 14
    int16_t type = SessionType;
    LayoutLaneGrid(type);
    // 15
    const int overlayWidth = disp_box->ColWidth(0) + 25;
    ResizeTwips(dummy, overlayWidth, TwipsHeight(dummy));
    dummy->SetColWidth(0, overlayWidth);
    st.LaneCellWidth = int16_t(Round(disp_box->ColWidth(0) / 15.0 + 1));
    // 16
    CoverBelowHeader(dummy, disp_box);
    // 17: lane names in coloured boxes, or as the header row's text.
    if (LaneColoursNormalScreen) {
        for (int lane = 1; lane <= 8; ++lane)
            TrackboxOf(lane)->setVisible(lane <= LanesFound);
    } else {
        for (int lane = 0; lane < LanesFound; ++lane)
            WriteGridCell(disp_box, 0, lane, LaneNames[lane]);
        for (int lane = 1; lane <= 8; ++lane)
            TrackboxOf(lane)->hide();
    }
}

void Race::LayoutLaneGrid(int16_t& sessionType)
{
    const ScreenClass cls = st.Rows.cls;
    // 1-2
    SessionType = sessionType;
    Label14->setVisible(sessionType != 2);
    const bool practice = sessionType == 1 || sessionType == 2;
    const bool fuel = !practice && FuelManagementEnabled != 0;
    st.LaneGridLastRow = int16_t(LastResultsRow(sessionType, FuelManagementEnabled != 0));
    for (QLabel* l : {Label21, Label22, Label24})
        l->setVisible(!practice);
    for (QLabel* l : {Label27, Label28, Label29})
        l->setVisible(fuel);
    // 3-4
    ResizeTwips(Picture1, TwipsWidth(Picture1), LanePanelHeight(sessionType, fuel, st.Rows));
    const int rows = st.LaneGridLastRow + 1;
    disp_box->SetRows(rows);
    dummy->SetRows(rows);
    ResizeTwips(disp_box, TwipsWidth(disp_box), TwipsHeight(Picture1));
    CoverBelowHeader(dummy, disp_box);
    // 5-6
    const LargeGrid large = LargeGridFor(st.Rows);
    for (int row = 0; row < rows; ++row) {
        disp_box->SetRowHeight(row, large.rowHeight);
        dummy->SetRowHeight(row, large.rowHeight);
    }
    if (cls == ScreenClass::Normal)
        return;
    // The class's columns, narrowed in proportion where the lanes found would run past
    // the window's edge.
    int columnWidth = large.pitch - 13;
    int width = large.pitch * LanesFound + 30;
    const int ownPitch = Round(columnWidth / 15.0) + 1;
    const int pitch = LaneColumnPitch(ownPitch, LaneColumnsRoom(), LanesFound);
    if (pitch < ownPitch) {
        columnWidth = PixelsToTwips(pitch - 1);
        width = PixelsToTwips(pitch) * LanesFound + 30;
    }
    for (int col = 0; col < LanesFound; ++col)
        disp_box->SetColWidth(col, columnWidth);
    ResizeTwips(disp_box, width, TwipsHeight(disp_box));
    ResizeTwips(Picture1, width, TwipsHeight(Picture1));
    st.LaneCellHeight = int16_t(large.textPitch);
}

void Race::LayoutLanePanel()
{
    // 1-2
    if (GreyBackground == -1) {
        Picture1->SetBackColor(QColor(128, 128, 128));
        disp_box->SetBackColorBkg(QColor(128, 128, 128));
        Picture1->repaint();
    }
    BigScreenLayoutActive = kTrue;
    Picture1->ForgetAll();
    Picture1->hide();
    Marsh_box1->hide();
    Marsh_box2->hide();
    for (int lane = 1; lane <= 8; ++lane)
        TrackboxOf(lane)->hide();
    for (QLabel* l : {Label27, Label28, Label29})
        l->hide();
    // 3
    setWindowTitle(BigScreenCaption(PrimaryViewField, PrimaryMultiplexField, SecondaryViewField,
                                    SecondaryMultiplexField, LanesInUse,
                                    SessionType == 0 && FuelManagementEnabled == -1));
    // 4
    disp_box->SetRows(3);
    disp_box->SetCols(3);
    MoveTwips(Picture1, 0, TwipsTop(Picture1));
    // The wide panel lies over the row headings at the window's left (and under the
    // start lights).
    for (QLabel* heading : RowHeadings())
        heading->lower();
    Label15->lower();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            disp_box->SetTextMatrix(row, col, QString());
    // 5
    const QSize screen = RaceAreaTwips(this);
    if (ScreenAtLeast1024)
        ResizeTwips(Picture1, screen.width() - 120, Round(screen.height() / 1.7));
    else
        ResizeTwips(Picture1, 11930, Round(9000 / 1.7));
    SetTwipsRect(disp_box, {0, 0, TwipsWidth(Picture1), TwipsHeight(Picture1)});
    disp_box->SetFixedRows(0);
    ShowFirstCells(disp_box);
    // 6-7
    for (int i = 0; i < 3; ++i) {
        disp_box->SetColWidth(i, Round(TwipsWidth(disp_box) / 3.0));
        disp_box->SetRowHeight(i, Round(TwipsHeight(disp_box) / 3.0 - 25));
    }
    st.LaneCellWidth = int16_t(Round(disp_box->ColWidth(0) / 15.0 + 1));
    st.LaneCellHeight = int16_t(Round(disp_box->RowHeight(0) / 14.8));
    st.LaneOriginX = int16_t(Round(TwipsLeft(disp_box) / 15.0 + 4));
    // 8
    PrepareClockPanel();
}

void Race::LayoutLaneBoxes()
{
    static const int kOffsets[] = {20, 40, 50, 60, 70, 90, 100, 120};
    const int columnWidth = disp_box->ColWidth(0);
    for (int lane = 1; lane <= LanesFound && lane <= 8; ++lane) {
        QLineEdit* box = TrackboxOf(lane);
        const int left = lane == 1 ? 20 : (lane - 1) * columnWidth + kOffsets[lane - 1];
        SetTwipsRect(box, {left, TwipsTop(disp_box) + 20,
                           columnWidth - (lane == 1 ? 25 : 50), dummy->RowHeight(0) - 25});
        QFont f = box->font();
        f.setPixelSize(disp_box->font().pixelSize());
        box->setFont(f);
        box->setText(LaneNames[lane - 1]);
        const QColor colour = WinColourToQColor(ColourFromName(LaneNames[lane - 1], 0));
        SetTextColour(box, colour);
        SetTextColour(PowerBoxOf(lane), colour);
    }
}

void Race::SetUnitCaptions()
{
    if (ShowLapsAndPosition == -1 && SessionType == 0 && SequencePending == -1) {
        distlable->setText("Total Laps    ");
        timebest->setText("Relative Position");
        st.TotalLapsView = -1;
        return;
    }
    st.TotalLapsView = 0;
    distlable->setText(DistanceCaption(MetricUnits != 0, ScaleDistances != 0));
    timebest->setText(MetricUnits ? "Best Speed (KPH)" : "Best Speed (MPH)");
}

void Race::LayoutMarshalsGrid()
{
    const ScreenClass cls = st.Rows.cls;
    const bool eightLanes = LanesFound > 7;
    // Every position gets a row; the rows are bounded to the grid's 111 places.
    const int used = std::clamp<int>(MarshalPositionsUsed, 0, 110);
    // 1-3
    Marsh_box1->setEnabled(false);
    Marsh_box2->setEnabled(false);
    int shown = used;
    const int cap = MarshalCap(LanesFound, SessionType);
    Grid* g = eightLanes ? Marsh_box1 : Marsh_box2;
    if (shown > cap) {
        shown = cap;
        g->setEnabled(true);
    }
    // 4-5
    g->SetCols(1);
    g->SetRows(used + 1);
    g->SetFixedRows(1);
    const int rowHeight = cls == ScreenClass::Normal ? 294 : disp_box->RowHeight(1);
    for (int row = 0; row <= used; ++row)
        g->SetRowHeight(row, rowHeight);
    QFont f = g->font();
    f.setPixelSize(disp_box->font().pixelSize());
    g->setFont(f);
    // 6-8
    const int height = (g->RowHeight(0) + MarshalRowExtra(cls, eightLanes)) * (shown + 1) + 20;
    const int columnWidth = disp_box->ColWidth(0);
    if (eightLanes) {
        const int top = TwipsTop(disp_box) + 4 * dummy->RowHeight(0) + MarshalBox1Drop(cls);
        SetTwipsRect(g, {Round(TwipsWidth(Picture1) - 1.5 * columnWidth), top, columnWidth,
                         height});
    } else {
        SetTwipsRect(g, {TwipsLeft(Editcom) + TwipsWidth(Editcom) - columnWidth,
                         TwipsTop(Picture1), columnWidth, height});
    }
    g->SetColWidth(0, columnWidth + 25);
    if (!eightLanes)
        WidenListLeftForNames(this, g);
    // 9
    ShowFirstCells(g);
    g->SetRow(0);
    g->SetTextMatrix(0, 0, "Marshalls");
}
