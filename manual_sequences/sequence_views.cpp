/*
 * Two dialogs show the heat table on screen and print it: one lists positions with the name each
 * holds in every heat, the other turns this round and lists heat 1's entrants with their place in
 * every heat. The base class builds the parameter box, the grid, a separate heading strip and a
 * heat scroll bar; the derived constructors add buttons and fill the cells. Column widths come
 * from the cell texts, so each constructor runs layout, fill, then layout again. Grid, strip and
 * scroll bar share one horizontal position, kept equal by the two scroll handlers. Counts, class
 * and the team switch are read from program-wide variables.
 */
#include "manual_sequences/sequence_views.h"

#include "core/lists.h"
#include "core/shared.h"
#include "core/result_rows.h"
#include "manual_sequences/sequence_sheets.h"
#include "platform/controls.h"
#include "platform/grid.h"
#include "platform/print_surface.h"
#include "platform/screen.h"
#include "platform/twips.h"
#include "platform/window_support.h"
#include "sequences/sequence_model.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>

namespace {

constexpr int kHelpContext = 25;
// The window's designed size in twips; at 96 dpi, 15 twips to a pixel, it is 632 by 453 pixels.
// Control positions are given for this width, and a full screen window measures its extra width
// against it.
constexpr int kDesignWidth = 9480;
constexpr int kDesignHeight = 6795;
// Serves the grid's designed outline. The columns themselves are sized from their texts in
// LayoutGrid, so changing this doesn't change a column's width.
constexpr int kColumnTwips = 1110;
constexpr int kRowTwips = 270;
constexpr int kRightMargin = 240;  // the grid's least distance to the window's right edge

// These three hold the program-wide counts to fixed bounds, so loops from 1 to the result stay
// inside them whatever the variables contain. A negative count becomes 0 and such loops don't run.
int Heats() { return std::clamp<int>(HeatCount, 0, kHeatTableHeats); }
int Positions() { return std::clamp<int>(PositionsPerHeat, 0, kHeatTablePlaces); }
int Lanes() { return std::clamp<int>(ManualTrackCount, 0, 8); }

QLabel* ParameterLabel(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    return MakeNamedLabel(parent, name, text, x, y, 1750, 240);
}

}  // namespace

SequenceView::SequenceView(QWidget* parent, const QString& caption, const QString& cornerText)
    : QDialog(parent)
{
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // LayoutGrid measures its minimum column widths with this window font, so a change of face or
    // size here also changes the grid's width.
    QFont f("Times New Roman");
    SetFontPoints(f, 12);
    setFont(f);

    if (FullScreenLayout == kTrue) {
        // The whole screen, title bar and frame included.
        const QSize inside = FillScreenWithFrame(this);
        // Twips the screen offers beyond the designed width, 0 on a narrower one. MoveRight shifts
        // the buttons by it so that they keep their distance from the right edge.
        gain_ = std::max(0, inside.width() - kDesignWidth);
        rowLimit_ = ScreenAtLeast1024 ? 30 : 21;
        colLimit_ = ScreenAtLeast1024 ? 12 : 9;
    } else {
        resize(TwipsToPixels(kDesignWidth), TwipsToPixels(kDesignHeight));
        const QSize px = ScreenSizePixels();
        // Centres the window; on a screen smaller than the window the offset stops at 0, which
        // keeps the title bar and the left edge reachable.
        move(std::max(0, (px.width() - width()) / 2), std::max(0, (px.height() - height()) / 2));
    }

    Frame1 = new QGroupBox("Race Parameter's", this);
    Frame1->setObjectName("Frame1");
    // Its four lines stand 240 twips apart, the first below the frame's caption: a face
    // that fits them.
    QFont frameFont("Times New Roman");
    SetFontPoints(frameFont, 9.75);
    Frame1->setFont(frameFont);
    PlaceTwips(Frame1, 240, FullScreenLayout == kTrue ? 200 : 0, 3650, 1360);
    ParameterLabel(Frame1, "Label1", "Time and Date", 240, 300);
    ParameterLabel(Frame1, "Label2", "Session", 240, 540);
    ParameterLabel(Frame1, "Label3", "Race Class", 240, 780);
    ParameterLabel(Frame1, "Label4", "Scheme No.", 240, 1020);
    Datelable = ParameterLabel(Frame1, "Datelable", SheetStamp(), 1800, 300);
    Sessionlable = ParameterLabel(Frame1, "Sessionlable", SessionName(SequenceType), 1800, 540);
    Classlable = ParameterLabel(Frame1, "Classlable", SequenceClass, 1800, 780);
    Schemelable = ParameterLabel(Frame1, "Schemelable", QString::number(SequenceScheme), 1800, 1020);

    Label7 = MakeNamedLabel(this, "Label7", "Lane Sequence", 3840, 1800, 2000, 285);
    QFont bold = Label7->font();
    bold.setBold(true);
    Label7->setFont(bold);

    dispbox = new Grid(this);
    dispbox->setObjectName("dispbox");
    topbox = new Grid(this);
    topbox->setObjectName("topbox");
    // The strip is a single row without fixed cells, so its column h - 1 heads the grid's column
    // h. It has no scroll bars of its own and moves only when the scroll handlers set its left
    // column.
    topbox->SetRows(1);
    topbox->SetFixedRows(0);
    topbox->SetFixedCols(0);
    topbox->SetTopRow(0);
    topbox->SetLeftCol(0);
    topbox->SetScrollBars(Grid::ScrollBars::None);
    Text1 = new QLineEdit(cornerText, this);
    Text1->setObjectName("Text1");
    Text1->setFrame(false);
    Text1->setReadOnly(true);
    QPalette pal = Text1->palette();
    pal.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xC0));
    Text1->setPalette(pal);
    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName("HScroll1");
    // The handler gives the focus to exitcom, which the derived constructors create. They must do
    // so before LayoutGrid, the first place where the bar's range and value can change.
    connect(HScroll1, &QScrollBar::valueChanged, this, &SequenceView::HScroll1_Change);
    connect(dispbox, &Grid::Scroll, this, &SequenceView::dispbox_Scroll);
}

// gain_ is in twips while a widget's x() is in pixels, hence the conversion before adding.
void SequenceView::MoveRight(QWidget* control)
{
    control->move(control->x() + TwipsToPixels(gain_), control->y());
}

// Sizes the grid, strip, corner box and scroll bar. visibleRows sets the grid's height, while
// widthRows decides whether a vertical bar is needed; the driver view passes different numbers.
// The first call creates the rows and columns the fill writes to, the second measures the filled
// texts. The steps build on each other: column widths, then the grid's width, then the heats in
// view, then the height, and last the headings.
void SequenceView::LayoutGrid(int visibleRows, int widthRows)
{
    const int heats = Heats();
    const int positions = Positions();
    const int c = std::min(heats, colLimit_);
    dispbox->SetRows(positions + 1);
    dispbox->SetCols(heats + 1);
    dispbox->SetFixedRows(std::min(1, dispbox->Rows()));
    dispbox->SetFixedCols(std::min(1, dispbox->Cols()));
    // Rows as high as their letters need, descenders included, the designed height at least.
    const int rowTwips = std::max(kRowTwips, PixelsToTwips(TwipsToPixels(dispbox->RowTextHeight(0))));
    // With no heats the strip keeps one column but is hidden.
    topbox->SetCols(std::max(heats, 1));
    topbox->setVisible(heats > 0);
    // Also tells ViewportWidth whether to deduct the vertical bar, so it must be set before any
    // width is worked out below.
    rowsFit_ = widthRows <= rowLimit_;
    dispbox->SetScrollBars(rowsFit_ ? Grid::ScrollBars::None : Grid::ScrollBars::Vertical);
    // The designed width: with 9 heat columns 10 * 1110 = 11100 twips, or 9 * 1110 + 1330 = 11320
    // with a vertical bar, the extra 220 making room for it.
    const int width = rowsFit_ ? (c + 1) * kColumnTwips : c * kColumnTwips + 1330;
    const QFontMetrics m(font());
    const int pixel = PixelsToTwips(1);
    dispbox->SetColWidth(0, std::max(PixelsToTwips(m.horizontalAdvance("  Positions  ")) + 2 * pixel,
                                     dispbox->ColTextWidth(0, 1)));
    // All heat columns take the width of the widest one, with a sample text as the minimum. The
    // strip gets the same widths; if they differed, its headings would drift away from their
    // columns when scrolled.
    int heatWidth = PixelsToTwips(m.horizontalAdvance("T.Brenolix  ")) + 2 * pixel;
    for (int h = 1; h <= heats; ++h)
        heatWidth = std::max(heatWidth, dispbox->ColTextWidth(h, 1));
    for (int h = 1; h <= heats; ++h) {
        dispbox->SetColWidth(h, heatWidth);
        topbox->SetColWidth(h - 1, heatWidth);
        dispbox->SetTextMatrix(0, h, QStringLiteral("Heat %1").arg(h));
        topbox->SetTextMatrix(0, h - 1, QStringLiteral("Heat %1").arg(h));
    }
    // Moves a narrow grid towards the middle, by about half a column for each heat short of the
    // limit: 8 heats against a limit of 12 give 4 * 500 = 2000, so the left edge is 2260.
    const int shift = heats < colLimit_ ? (colLimit_ - heats) * 500 : 0;
    const int left = 260 + shift;
    const int top = 2040 + (FullScreenLayout == kTrue ? 200 : 0);
    PlaceTwips(dispbox, left, top, width, rowTwips);
    // The columns are as wide as their texts in this font: the grid widens to show the
    // c heat columns whole, as far as the window leaves it room.
    const int bar = rowsFit_ ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, dispbox);
    const int room = this->width() - dispbox->x() - TwipsToPixels(kRightMargin);
    // Must come before the sum below, which adds up the column widths this call may have reduced.
    FitColumnsInto(c, room - 2 * dispbox->frameWidth() - bar);
    int needed = 2 * dispbox->frameWidth() + bar + TwipsToPixels(dispbox->ColWidth(0));
    for (int h = 1; h <= c; ++h)
        needed += TwipsToPixels(dispbox->ColWidth(h));
    // The grid keeps at least its designed width and grows to what the columns need, but growth
    // stops at the room the window leaves.
    dispbox->resize(std::max(dispbox->width(), std::min(needed, room)), dispbox->height());
    // The heat scroll bar shows whenever a heat lies beyond the grid's width: beyond
    // the column limit, or beyond the room the window has for the columns.
    const int inView = HeatColumnsInView();
    const bool scrolls = heats > inView;
    // The rows in view and, when the heats scroll, a row's height for the heat scroll
    // bar, inside the grid's frame.
    const int height = (visibleRows + 1) * rowTwips + (scrolls ? rowTwips : 0);
    const int frame = dispbox->frameWidth();
    // The row height is turned into pixels before multiplying, so rounding can't add up over the
    // rows. At 15 twips to a pixel, 21 visible rows of 270 twips with a heat scroll bar give (21 +
    // 1 + 1) * 18 = 414 pixels.
    const int rowsHigh = (visibleRows + 1 + (scrolls ? 1 : 0)) * TwipsToPixels(rowTwips);
    dispbox->resize(dispbox->width(), rowsHigh + 2 * frame);
    for (int r = 0; r < dispbox->Rows(); ++r)
        dispbox->SetRowHeight(r, rowTwips);
    topbox->SetRowHeight(0, std::max(280, rowTwips));
    dispbox->SetTextMatrix(0, 0, " Positions");
    PlaceTwips(Text1, left + 15, top + 15, dispbox->ColWidth(0) - 30, rowTwips - 30);
    if (FullScreenLayout == kTrue)
        Label7->move(dispbox->x() + dispbox->width() / 2 - TwipsToPixels(1000),
                     dispbox->y() - TwipsToPixels(300));
    // This placement supplies the bar's height; the next statement keeps that height and sets the
    // bar along the inside of the grid's bottom edge, in pixels.
    PlaceTwips(HScroll1, left, top + height - 255, (c + 1) * kColumnTwips, 255);
    HScroll1->setGeometry(dispbox->x() + frame, dispbox->y() + frame + rowsHigh - HScroll1->height(),
                          dispbox->width() - 2 * frame, HScroll1->height());
    if (scrolls) {
        // The value is the number of heats scrolled off to the left. With 20 heats and 12 in view
        // it runs from 0 to 8, and at 8 the grid starts at heat 9 and ends at heat 20.
        HScroll1->setRange(0, heats - inView);
        HScroll1->show();
    } else {
        HScroll1->hide();
    }
    // Needs the grid's final position, size and column widths. The raises that follow put the
    // corner box above the strip, and the scroll bar above both.
    PlaceHeadings();
    topbox->raise();
    Text1->raise();
    HScroll1->raise();
}

// Qt holds back a hidden widget's resize events until it is shown, so positions measured in the
// constructor may be out of date; the strip is therefore placed again here.
void SequenceView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    PlaceHeadings();
}

// Tries to make the first column and the given number of heat columns fit into room, in pixels. It
// closes the whole gap or leaves the widths alone, and then the heats have to scroll.
void SequenceView::FitColumnsInto(int columns, int room)
{
    int shortfall = TwipsToPixels(dispbox->ColWidth(0)) - room;
    for (int h = 1; h <= columns; ++h)
        shortfall += TwipsToPixels(dispbox->ColWidth(h));
    // With no heat column there is nothing to shrink, and the code below reads the width of column
    // 1.
    if (shortfall <= 0 || columns <= 0)
        return;
    // What each column's texts need whole in their fonts: the heat columns, all alike,
    // their names and headings; the first its names and the corner text laid over it
    // (an edit box two pixels narrower than the column, with its own two pixels either
    // side of the text).
    int heatNeed = 0;
    // Covers every heat, not just those first in view, because all share one width and the later
    // ones must still show their texts after scrolling.
    for (int h = 1; h < dispbox->Cols(); ++h)
        heatNeed = std::max({heatNeed, TwipsToPixels(dispbox->ColTextWidth(h, 0)),
                             TwipsToPixels(topbox->ColTextWidth(h - 1))});
    const int cornerNeed = QFontMetrics(Text1->font()).horizontalAdvance(Text1->text()) + 2 * 2 + 2;
    const int firstNeed = std::max(TwipsToPixels(dispbox->ColTextWidth(0, 1)), cornerNeed);
    const int heatWidth = TwipsToPixels(dispbox->ColWidth(1));
    const int firstWidth = TwipsToPixels(dispbox->ColWidth(0));
    const int heatSpare = std::max(0, heatWidth - heatNeed);
    const int firstSpare = std::max(0, firstWidth - firstNeed);
    // Where even the texts' own widths miss the room, the heats scroll at their full width.
    if (shortfall > columns * heatSpare + firstSpare)
        return;
    // The columns give up the blank beside their texts a pixel at a time, in turn, until
    // the shortfall is made up.
    int heatCut = 0;
    int firstCut = 0;
    // Ends because the blanks were found sufficient above. A heat cut narrows all columns at once:
    // with 9 columns, a shortfall of 20 and spares of 5 and 4, it runs 20, 19, 10, 9, 0, so the
    // first column and each heat lose 2 pixels. The last cut may take shortfall below 0, leaving a
    // few pixels unused.
    while (shortfall > 0) {
        if (firstCut < firstSpare) {
            ++firstCut;
            --shortfall;
        }
        if (shortfall > 0 && heatCut < heatSpare) {
            ++heatCut;
            shortfall -= columns;
        }
    }
    dispbox->SetColWidth(0, PixelsToTwips(firstWidth - firstCut));
    for (int h = 1; h < dispbox->Cols(); ++h) {
        dispbox->SetColWidth(h, PixelsToTwips(heatWidth - heatCut));
        topbox->SetColWidth(h - 1, PixelsToTwips(heatWidth - heatCut));
    }
}

void SequenceView::PlaceHeadings()
{
    // The heading strip's cells lie on the grid's heading row, edge on edge with the heat
    // columns in view (heat 1 may be scrolled out of view): its frame lies round them,
    // over the grid's frame and the positions column's last pixel, and its view ends
    // where the grid's view does.
    const int frame = topbox->frameWidth();
    const QRect first = dispbox->CellRect(0, dispbox->LeftCol());
    const QPoint at = dispbox->viewport()->mapTo(this, first.topLeft());
    // Subtracts the offset of the strip's own leftmost cell, so that the two cells coincide rather
    // than the two widgets' edges.
    const int headingLeft = at.x() - topbox->CellRect(0, topbox->LeftCol()).x();
    const int viewRight = dispbox->viewport()->mapTo(this, QPoint(ViewportWidth(), 0)).x();
    topbox->setGeometry(headingLeft - frame, at.y() - frame, std::max(0, viewRight - headingLeft) + 2 * frame,
                        first.height() + 2 * frame);
}

// Worked out from the grid's outer width, so it is right immediately after a resize, before the
// viewport itself has been laid out.
int SequenceView::ViewportWidth() const
{
    const int bar = rowsFit_ ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, dispbox);
    return dispbox->width() - 2 * dispbox->frameWidth() - bar;
}

// Counts the heat columns that fit whole beside the first column, at most colLimit_. An exact fit
// counts: 900 pixels of room hold 12 columns of 75. As the heats are equally wide, the count holds
// at any scroll position.
int SequenceView::HeatColumnsInView() const
{
    int room = ViewportWidth() - TwipsToPixels(dispbox->ColWidth(0));
    int n = 0;
    for (int h = 1; h < dispbox->Cols(); ++h) {
        room -= TwipsToPixels(dispbox->ColWidth(h));
        if (room < 0)
            break;
        ++n;
    }
    return std::min(n, colLimit_);
}

void SequenceView::dispbox_Scroll()
{
    // The arrow keys and the grid's own scrolling move the heat columns: the headings
    // and the heat scroll bar follow them.
    const int first = dispbox->LeftCol();
    // Grid column 0 is the fixed one, so heats start at 1 there but at 0 in the strip and the
    // scroll bar: left column 4 becomes 3 in both.
    topbox->SetLeftCol(first - 1);
    // Without the blocker, setting the value would run HScroll1_Change, which sets the grid's
    // column again and takes the focus from the grid while the user moves through it with the
    // arrow keys.
    const QSignalBlocker quiet(HScroll1);
    HScroll1->setValue(first - 1);
}

void SequenceView::HScroll1_Change(int value)
{
    dispbox->SetLeftCol(value + 1);
    topbox->SetLeftCol(value);
    // Hands the focus to Exit after each move of the bar.
    exitcom->setFocus();
}

void SequenceView::exitcom_Click()
{
    accept();
}

// ---- Lane view ----

disp2_seq::disp2_seq(QWidget* parent)
    : SequenceView(parent, QStringLiteral("Display Lane Sequence"), QStringLiteral("   Positions"))
{
    setObjectName("disp2_seq");
    printcom = MakeCommandButton(this, "printcom", "&Print All", "Print the complete Sequence",
                                 6120, 240, 1395, 375);
    printdrv = MakeCommandButton(this, "printdrv", "Print &Drivers",
                                 "Exclude the Marshalls from the Printout", 6120, 840, 1395, 375);
    prnt_att = MakeCommandButton(this, "prnt_att", "Print &Att", "Print a Driver's Attendance List",
                                 6120, 1440, 1395, 375);
    teamcom = MakeCommandButton(this, "teamcom", "&Show Teams", "Switch between Drivers and Teams",
                                8040, 480, 1425, 375);
    exitcom = MakeCommandButton(this, "exitcom", "&Exit", "Exit back to Sequence editor", 8160,
                                1440, 1095, 375);
    Label9 = MakeNamedLabel(this, "Label9", "Drivers and Marsalls", 3960, 240, 2100, 285);
    Label10 = MakeNamedLabel(this, "Label10", "Drivers Only", 3960, 840, 2100, 285);
    Label11 = MakeNamedLabel(this, "Label11", "Attendance List", 3960, 1440, 2100, 285);
    printcom->setDefault(true);
    if (FullScreenLayout == kTrue)
        for (QWidget* w : std::initializer_list<QWidget*>{printcom, printdrv, prnt_att, teamcom,
                                                          exitcom, Label9, Label10, Label11})
            MoveRight(w);
    // The team switch stands out to the window's right edge as designed: it keeps the
    // margin Exit below it keeps, their right edges in line.
    const int overhang = teamcom->geometry().right() - exitcom->geometry().right();
    // As designed the right edges are 8040 + 1425 = 9465 and 8160 + 1095 = 9255, so the button
    // moves left by 210 twips. MoveRight shifts both alike, so the same holds on a full screen.
    if (overhang > 0)
        teamcom->move(teamcom->x() - overhang, teamcom->y());

    connect(printcom, &QPushButton::clicked, this, &disp2_seq::printcom_Click);
    connect(printdrv, &QPushButton::clicked, this, &disp2_seq::printdrv_Click);
    connect(prnt_att, &QPushButton::clicked, this, &disp2_seq::prnt_att_Click);
    connect(teamcom, &QPushButton::clicked, this, &disp2_seq::teamcom_Click);
    connect(exitcom, &QPushButton::clicked, this, &disp2_seq::exitcom_Click);

    // The switch is program-wide and outlasts the window, so it is reset before the first fill to
    // agree with the button captions set above.
    ShowTeams = kFalse;
    const int visible = std::min(Positions(), RowLimit());
    LayoutGrid(visible, Positions());
    FillLaneGrid();
    LayoutGrid(visible, Positions());
    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContext);
}

void disp2_seq::FillLaneGrid()
{
    const int lanes = Lanes();
    const int positions = Positions();
    // Lane names are indexed from 0, and marshal numbers start again at 1 after the lanes: with 8
    // lanes, position 10 reads " Marshall 2".
    for (int p = 1; p <= positions; ++p)
        dispbox->SetTextMatrix(p, 0, p <= lanes ? LaneName(p - 1)
                                                : QStringLiteral(" Marshall %1").arg(p - lanes));
    const bool teams = ShowTeams == kTrue;
    for (int h = 1; h <= Heats(); ++h)
        for (int p = 1; p <= positions; ++p)
            dispbox->SetTextMatrix(p, h, HeatCellName(p, h, teams));
}

void disp2_seq::teamcom_Click()
{
    if (ShowTeams == kTrue) {
        ShowTeams = kFalse;
        teamcom->setText("&Show Teams");
        printdrv->setText("Print &Drivers");
        Label10->setText("Drivers Only");
        Label9->setText("Drivers and Marshalls");
    } else {
        ShowTeams = kTrue;
        teamcom->setText("&Show Drivers");
        printdrv->setText("Print &Teams");
        Label10->setText("Teams Only");
        Label9->setText("Teams and Marshalls");
    }
    // Fill before layout: the columns are measured from the new names, which may be wider or
    // narrower than the old ones.
    FillLaneGrid();
    LayoutGrid(std::min(Positions(), RowLimit()), Positions());
}

void disp2_seq::keyPressEvent(QKeyEvent* event)
{
    // Esc is the team switch here: it never closes the window.
    if (event->key() == Qt::Key_Escape) {
        teamcom->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void disp2_seq::printcom_Click()
{
    // Read at the click and copied into the job, so the sheet shows the same names as the grid.
    const bool teams = ShowTeams == kTrue;
    RunPrintJob("Lane Sequence", PageOrientation::Portrait,
                [teams](PrintSurface& s) { PrintLaneSheetAll(s, teams); }, this);
}

void disp2_seq::printdrv_Click()
{
    const bool teams = ShowTeams == kTrue;
    RunPrintJob("Lane Sequence", PageOrientation::Portrait,
                [teams](PrintSurface& s) { PrintLaneSheetDrivers(s, teams); }, this);
}

void disp2_seq::prnt_att_Click()
{
    RunPrintJob("Attendance List", PageOrientation::Portrait,
                [](PrintSurface& s) { PrintAttendanceList(s); }, this);
}

// ---- Driver view ----

disp3_seq::disp3_seq(QWidget* parent)
    : SequenceView(parent, QStringLiteral("Display Driver Sequence"), QStringLiteral("   Drivers"))
{
    setObjectName("disp3_seq");
    printcom = MakeCommandButton(this, "printcom", "&Print", "Print the Sequence", 8400, 480, 975, 375);
    exitcom = MakeCommandButton(this, "exitcom", "&Exit", "", 8400, 960, 975, 375);
    printcom->setDefault(true);
    if (FullScreenLayout == kTrue) {
        MoveRight(printcom);
        MoveRight(exitcom);
    }
    connect(printcom, &QPushButton::clicked, this, &disp3_seq::printcom_Click);
    connect(exitcom, &QPushButton::clicked, this, &disp3_seq::exitcom_Click);

    // The height covers the entrants ahead of the first filler, but the grid has a row for each
    // position, and the vertical bar depends on them all.
    const int visible = std::min(CountLeadingEntrants(), RowLimit());
    LayoutGrid(visible, Positions());
    FillDriverGrid();
    LayoutGrid(visible, Positions());
    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContext);
}

void disp3_seq::FillDriverGrid()
{
    const int lanes = Lanes();
    const int positions = Positions();
    // Heat 1 supplies the row names, always drivers here, and each name is then looked up in every
    // heat. A place of 0 leaves the cell empty, which also clears any earlier text.
    for (int e = 1; e <= positions; ++e) {
        const QString n = HeatCellName(e, 1, false);
        dispbox->SetTextMatrix(e, 0, n);
        const bool noDriver = n == QLatin1String(kFillerDriverName);
        for (int h = 1; h <= Heats(); ++h) {
            // With 6 lanes, place 3 shows the third lane's name and place 8 shows "Marshall 2".
            // The filler name can stand in several positions of a heat while the lookup returns a
            // single one, so its rows show no lane and no marshal number.
            const int place = EntrantPlace(n, h);
            QString text;
            if (place > 0 && place <= lanes)
                text = noDriver ? QString() : LaneName(place - 1);
            else if (place > lanes)
                text = noDriver ? QStringLiteral("Marshall ") : QStringLiteral("Marshall %1").arg(place - lanes);
            dispbox->SetTextMatrix(e, h, text);
        }
    }
}

void disp3_seq::printcom_Click()
{
    RunPrintJob("Driver Sequence", PageOrientation::Portrait,
                [](PrintSurface& s) { PrintDriverSheet(s); }, this);
}
