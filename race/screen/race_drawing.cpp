// Drawing primitives of the race screen: texts drawn straight onto the lane,
// information and clock panels (shown at once, no event processing), the
// fixed-width number formatters and the large clock. Each lane text, and each
// information line while the clock runs, is followed by one read of the lane sensors
// so a car crossing during a long redraw is stamped at its first detection.
#include "core/names_numbers.h"
#include "core/no_time.h"
#include "core/shared.h"
#include "platform/grid.h"
#include "platform/picture_panel.h"
#include "platform/twips.h"
#include "race/engine/race_engine_state.h"
#include "race/race.h"
#include "race/screen/screen_rules.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <algorithm>

namespace {
// The gap between the end of a lane field and the next column's field.
constexpr int kLaneFieldGap = 4;
}  // namespace

void Race::ShowFirstCells(Grid* grid)
{
    grid->SetTopRow(grid->FixedRows());
    grid->SetLeftCol(grid->FixedCols());
}

void Race::WriteGridCell(Grid* grid, int row, int column, const QString& text)
{
    grid->SetTextMatrix(row, column, text);
    // A text drawn over the cell lasted until the cell below repainted: forget it.
    auto* panel = qobject_cast<PicturePanel*>(grid->parentWidget());
    if (panel == nullptr)
        return;
    const QRect cell = grid->CellRect(row, column);
    if (cell.isEmpty())
        return;
    panel->Forget(QRect(grid->viewport()->mapTo(panel, cell.topLeft()), cell.size()));
}

int Race::LaneFieldWidth(int column, int x) const
{
    if (st.SmallFieldWidth > 0)
        return st.SmallFieldWidth;
    // To the end of the lane's cell: the next column's field starts a cell further on,
    // and the field stops at the grid line of the cell below it.
    int end = x - st.SmallFieldOffsetX + st.LaneCellWidth - kLaneFieldGap;
    const QRect cell = disp_box->CellRect(0, column);
    if (!cell.isEmpty())
        end = std::min(end, disp_box->viewport()->mapTo(Picture1, cell.topRight()).x());
    return end - x;
}

void Race::DrawLaneText(const QString& text, int column, int row)
{
    const int16_t x = int16_t(st.LaneCellWidth * column + st.LaneOriginX);
    const int16_t y = int16_t(st.LaneCellHeight * row + st.LaneOriginY);
    // A big-screen cell's large field is as high as the lane font, whatever size its
    // text is drawn in.
    const bool largeField = BigScreen != 0 && st.SmallFieldWidth == 0 &&
                            st.SmallFieldOffsetX == 0 && st.LaneOriginY == st.PrimaryFieldLineY;
    Picture1->DrawText(x, y, text,
                       QSize(LaneFieldWidth(column, x), largeField ? st.PrimaryFieldHeight : 0));
    ReadLaneSensors();
}

void Race::DrawInfoLine(const QString& text, int row, int fieldCharacters)
{
    // The field reaches the end of the value column, or holds fieldCharacters when the
    // grid shows more of the row right of it (the class record beside the fastest lap).
    int width = 0;
    if (fieldCharacters > 0) {
        width = QFontMetrics(Picture2->font()).horizontalAdvance(QString(fieldCharacters, u'0'));
    } else {
        const QRect cell = Racegrid->CellRect(row, 1);
        if (!cell.isEmpty())
            width = Racegrid->viewport()->mapTo(Picture2, cell.topRight()).x() - st.InfoValueX;
    }
    Picture2->DrawText(st.InfoValueX, InfoLineY(row), text, QSize(width, 0));
    if (ClockRunning == -1)
        ReadLaneSensors();
}

void Race::DrawInfoCaption(const QString& text, int row)
{
    // Over the caption column of the row, to that column's end.
    constexpr int kCaptionX = 3;
    const QRect cell = Racegrid->CellRect(row, 0);
    const int width =
        cell.isEmpty() ? 0 : Racegrid->viewport()->mapTo(Picture2, cell.topRight()).x() - kCaptionX;
    Picture2->DrawText(kCaptionX, InfoLineY(row), text, QSize(width, 0));
}

void Race::DrawLaneNumber(double value, int column, int row, int /*width*/, int decimals)
{
    DrawLaneText(PadBlanks(FormatDecimals(value, decimals), BigScreen == -1 ? 7 : 8), column,
                 row);
}

QString Race::LastLapMark(int lane) const
{
    return lane >= 0 && lane < 8 && st.LastLapUnsure[lane] ? QString("?") : QString();
}

std::optional<double> Race::LastLapSpeed(int lane, double lapSeconds) const
{
    if (!LastLapMark(lane).isEmpty())
        return std::nullopt;
    return SpeedFromLapTime(lapSeconds);
}

std::optional<double> Race::BestLapGap(int lane, int leader) const
{
    return TimeDifference(MaybeTime::FromStored(BestLapTimes[lane]), MaybeTime::FromStored(BestLapTimes[leader]));
}

void Race::DrawLaneFigure(std::optional<double> value, int column, int row, int decimals)
{
    if (!value) {
        DrawLaneText(PadBlanks(QStringLiteral("-"), BigScreen == -1 ? 7 : 8), column, row);
        return;
    }
    DrawLaneNumber(*value, column, row, 7, decimals);
}

QString Race::LastLapFieldText(int lane, double value, int decimals) const
{
    return PadBlanks(FormatDecimals(value, decimals) + LastLapMark(lane), BigScreen == -1 ? 7 : 8);
}

void Race::DrawLaneInteger(int32_t value, int column, int row)
{
    DrawLaneText(PadBlanks(FormatDecimals(value, 0), 6), column, row);
}

void Race::DrawInfoInteger(int64_t value, int row)
{
    DrawInfoLine(PadBlanks(FormatDecimals(double(value), 0), 6), row);
}

void Race::DrawInfoNumber(double value, int row, int width, int decimals)
{
    DrawInfoLine(PadBlanks(FormatDecimals(value, decimals), 8), row, width);
}

void Race::DrawFastestLapFigures()
{
    // No lap of the session fit to be a figure: no fastest lap, no speed (the timing
    // notice says why).
    const MaybeTime fastest = MaybeTime::FromStored(FastestLapSeconds);
    DrawInfoLine(PadBlanks(TimeText(fastest, u"0.000", QStringLiteral("-")), 8), 4, 8);
    DrawInfoLine(PadBlanks(FigureText(LapSpeed(fastest), u"0.0", QStringLiteral("-")), 8), 5, 8);
}

void Race::DrawClockText(int x, int y, const QString& text)
{
    // A clock text's field reaches the panel's right edge.
    Picture3->DrawText(x, y, text, QSize(Picture3->width() - x, 0));
}

void Race::DrawClockLarge(const QString& text)
{
    const int n = int(text.size());
    int i = 1;
    while (i <= n && i <= st.ShownElapsedText.size() && text[i - 1] == st.ShownElapsedText[i - 1])
        ++i;
    const QString part = text.mid(i - 1);
    if (!part.isEmpty())
        DrawClockText(ClockCharacterX(i, n), 0, part);
    ReadLaneSensors();
    st.ShownElapsedText = text;
}

void Race::DrawClockCaption(const QString& caption)
{
    // The caption in the panel's current font below the digits, which are drawn in 42
    // points.
    DrawClockText(90, 70, caption);
    Picture3->SetFontSizePoints(42);
}

void Race::DrawElapsedTimeCaption()
{
    DrawClockCaption("Elapsed Time ");
}

void Race::DrawCountdown()
{
    DrawClockText(70, 0, CountdownText(st.CountdownSeconds));
}

void Race::PrepareClockPanel()
{
    if (BigElapsedTimeEnabled == 0)
        return;
    Picture3->show();
    Picture3->raise();
    Picture3->SetBackColor(Qt::white);
    Picture3->SetFontSizePoints(12);
}

void Race::PrepareLiveTextGlyphs()
{
    // Every character a live field may show: numbers, times, signs and the words.
    QString characters;
    for (char16_t c = u' '; c <= u'~'; ++c)
        characters += QChar(c);
    QList<QFont> fonts{Picture2->font(), Picture3->font()};
    // The large elapsed time is drawn at 42 points.
    if (BigElapsedTimeEnabled) {
        QFont clock = Picture3->font();
        SetFontPoints(clock, 42);
        fonts << clock;
    }
    // The lane panel's texts change between upright and italic faces and, on the big
    // screen, between three sizes.
    QList<QFont> laneFonts{Picture1->font()};
    if (BigScreen) {
        laneFonts.clear();
        for (int16_t points : {st.LaneFontSize, st.LaneSecondaryFontSize, st.BigHeadingFontSize}) {
            QFont f = Picture1->font();
            SetFontPoints(f, points);
            laneFonts << f;
        }
    }
    for (QFont f : laneFonts) {
        for (bool italic : {false, true}) {
            f.setItalic(italic);
            fonts << f;
        }
    }
    for (const QFont& f : fonts)
        PreparePanelGlyphs(f, characters);
}
