/*
 * Gives the result displays their filter captions, aligned point figures, file export and grid
 * layout. Column widths, row heights and design positions are in twips while Qt's geometry is in
 * pixels, so the layout code converts at each crossing. FitGridToTexts first widens the grid and
 * calls NarrowColumnsToTexts only when the parent has too little room. RunExport shares its file
 * name and the cancel flag with the export window through globals.
 */
#include "displays/display_common.h"

#include "core/alert.h"
#include "core/lists.h"
#include "core/result_rows.h"
#include "core/rounding.h"
#include "core/shared.h"
#include "displays/export_window.h"
#include "files/text_writer.h"
#include "platform/window_support.h"
#include "platform/grid.h"
#include "platform/messagebox.h"
#include "platform/screen.h"
#include "platform/twips.h"
#include "platform/wall_clock.h"
#include "track/window_place.h"

#include <QFont>
#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

#include <algorithm>

QString PrintDateNow()
{
    return WallClockNow().toString(DateOrder == 1 ? QStringLiteral("MM/dd/yyyy hh:mm")
                                                  : QStringLiteral("dd/MM/yyyy hh:mm"));
}

QString LaneFilterText(int16_t laneCode, bool onPaper)
{
    // Codes 1 to 8 count lanes from one but LaneName counts from zero, so code 3 asks for
    // LaneName(2).
    if (laneCode >= 1 && laneCode <= 8)
        return LaneName(laneCode - 1);
    switch (laneCode) {
    case 9:
        return onPaper ? QStringLiteral("Even Lanes") : QStringLiteral("Even Tracks");
    case 10:
        return onPaper ? QStringLiteral("Odd Lanes") : QStringLiteral("Odd Tracks");
    case 11:
        return QStringLiteral("1 and 2");
    case 12:
        return QStringLiteral("3 and 4");
    case 13:
        return QStringLiteral("5 and 6");
    case 14:
        return QStringLiteral("7 and 8");
    default:
        return QString();
    }
}

QString HeatSelectText(int16_t heatSelect, bool finalsOnly)
{
    switch (heatSelect) {
    case 0:
        return QStringLiteral("All");
    case 1:
        return finalsOnly ? QStringLiteral("Finals Only") : QStringLiteral("Finals");
    case 2:
        return QStringLiteral("No Finals");
    default:
        return QString();
    }
}

QString NumberOrAll(int32_t number)
{
    return number > 0 ? QString::number(number) : QStringLiteral("All");
}

QString PaddedPoints(int32_t points)
{
    // Two blanks stand for each digit short of four: 7 gets six, 42 four and 1000 none. A negative
    // number meets the first test and gets six as well.
    const int blanks = points < 10 ? 6 : points < 100 ? 4 : points < 1000 ? 2 : 0;
    return QString(blanks, QLatin1Char(' ')) + QString::number(points);
}

int PointsX(int32_t points)
{
    // Each further digit, up to four, starts the text 100 further left, which keeps the right ends
    // roughly in line.
    return points < 10 ? 6200 : points < 100 ? 6100 : points < 1000 ? 6000 : 5900;
}

int TemplateWidth(const QFont& font, const QString& text)
{
    return PixelsToTwips(QFontMetrics(font).horizontalAdvance(text) + 2);
}

QString CsvText(const QString& text)
{
    return QuotedItem(text);
}

void ReportFileNotCreated(QWidget* parent)
{
    PlayAlertSound();
    ShowMessage(QStringLiteral("Unable to Create File"), QStringLiteral("Error Detected"),
                MsgButtons::Ok, MsgIcon::Information, parent);
}

bool RunExport(const QString& fileName, const std::function<QByteArray()>& contents, QWidget* parent)
{
    // Both globals are read again after ShowExport returns, so a name changed during that call is
    // the one written.
    ExportFileName = AppFolder + fileName;
    ShowExport(parent);
    if (ExportCancelled == kTrue)
        return false;
    // contents is called only here, so a cancelled export never builds its data.
    if (!ReplaceFile(ExportFileName, contents())) {
        ReportFileNotCreated(parent);
        return false;
    }
    return true;
}

void SetGridBorder(Grid* grid)
{
    grid->setFrameStyle(QFrame::Box | QFrame::Plain);
    grid->setLineWidth(1);
}

void NarrowColumnsToTexts(Grid* grid, int shortfall)
{
    std::vector<int> spare(size_t(grid->Cols()));
    int total = 0;
    for (int c = 0; c < grid->Cols(); ++c) {
        // Spare is what a column has beyond its text width, never below zero, so narrowing cannot
        // cut into the texts.
        spare[size_t(c)] = std::max(0, TwipsToPixels(grid->ColWidth(c)) - TwipsToPixels(grid->ColTextWidth(c)));
        total += spare[size_t(c)];
    }
    // Past this test total is at least shortfall, and the loop below runs only for a positive
    // shortfall, so total is never zero in the division.
    if (total < shortfall)
        return;
    // Shares follow the spare widths: with spares of 10, 0 and 5 and a shortfall of 6, the columns
    // give up 4, 0 and 2.
    int left = shortfall;
    for (int c = 0; c < grid->Cols() && left > 0; ++c) {
        // Rounded up, so the shares cover the shortfall before the last column.
        const int take = std::min({left, spare[size_t(c)], (spare[size_t(c)] * shortfall + total - 1) / total});
        grid->SetColWidth(c, PixelsToTwips(TwipsToPixels(grid->ColWidth(c)) - take));
        left -= take;
    }
}

void FitGridToTexts(Grid* grid, int marginTwips, bool keepRightEdge)
{
    for (int c = 0; c < grid->Cols(); ++c)
        grid->FitColWidth(c);
    // The width that shows every column in full: the columns, the frame on both sides, a scroll
    // bar's thickness and 2 pixels over.
    const int want = grid->ColsWidthPixels() + 2 * grid->frameWidth()
                     + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid) + 2;
    if (want <= grid->width())
        return;
    const int margin = TwipsToPixels(marginTwips);
    const int room = grid->parentWidget()->width() - margin;
    // Leaves a margin on both sides: in a parent 800 wide with a margin of 20, room is 780 and the
    // grid gets at most 760.
    const int wide = std::min(want, room - margin);
    if (want > wide)
        NarrowColumnsToTexts(grid, want - wide);
    // With keepRightEdge the grid grows leftwards from its right edge; otherwise x stays unless
    // the grid would pass room, and then it moves left just enough.
    const int left = keepRightEdge ? grid->x() + grid->width() - wide : std::min(grid->x(), room - wide);
    grid->setGeometry(std::max(margin, left), grid->y(), wide, grid->height());
}

void KeepRowsAboveScrollBar(Grid* grid)
{
    const int frame = 2 * grid->frameWidth();
    if (grid->ColsWidthPixels() + frame <= grid->width())
        return;
    int rows = 0;
    for (int r = 0; r < grid->Rows(); ++r)
        rows += TwipsToPixels(grid->RowHeight(r));
    // Rows beyond the grid's height scroll into view below the bar.
    if (rows + frame > grid->height())
        return;
    // The rows fit, but the bar takes height from them: with rows and frame at 290, a bar of 17
    // and a height of 300, the grid grows by 7 and moves up 3.
    const int grow = rows + frame + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid) - grid->height();
    if (grow > 0)
        grid->setGeometry(grid->x(), std::max(0, grid->y() - grow / 2), grid->width(), grid->height() + grow);
}

void ShiftTwips(QWidget* widget, int dx, int dy)
{
    // Only the offset is converted, so the widget's own pixel position is not rounded.
    widget->move(widget->x() + TwipsToPixels(dx), widget->y() + TwipsToPixels(dy));
}

int LayoutLeagueDisplay(QWidget* window, int designWidth, int designHeight,
                        const std::vector<QWidget*>& movedRight,
                        const std::vector<QWidget*>& movedDown, int exitHeight, Grid* grid)
{
    if (FullScreenLayout != kTrue) {
        CentreOnScreen(window);
        return 14;
    }
    const QSize screen = FillScreenWithFrame(window);
    const int dw = screen.width() - designWidth;
    // half is doubled again below, so widgets moved down shift by the whole height difference,
    // give or take rounding, less exitHeight.
    const int half = int(RoundToInt((screen.height() - designHeight) / 2.0));
    for (QWidget* w : movedRight)
        ShiftTwips(w, dw, 0);
    for (QWidget* w : movedDown)
        ShiftTwips(w, 0, 2 * half - exitHeight);
    const bool wide = ScreenAtLeast1024 == kTrue;
    grid->move(TwipsToPixels(wide ? 5000 : 4000), TwipsToPixels(100));
    return wide ? 30 : 24;
}

void FitLeagueGrid(Grid* grid, int rows, int shown)
{
    const int left = PixelsToTwips(grid->x());
    int top = PixelsToTwips(grid->y());
    const int width = PixelsToTwips(grid->width());
    int height = shown * 330 + 360;
    if (rows < shown) {
        // Centres a short grid in the space of a full one: with 10 rows of 14 it moves down 660
        // and is 3660 high, leaving 660 of the full 4980 below.
        top += int(RoundToInt((shown - rows) / 2.0 * 330));
        height = rows * 330 + 360;
    }
    PlaceTwips(grid, left, top, width, height);
}
