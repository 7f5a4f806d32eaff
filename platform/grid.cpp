/*
 * Shows and edits a table of text cells in a scroll area, with fixed header rows and columns, a
 * current cell, a dragged selection and one line edit that serves whichever cell is edited. The
 * cells lie row by row in one vector; row and column sizes are kept in twips and measured in
 * pixels through Px. Painting, hit testing and the edit box place cells from topRow_ and leftCol_,
 * which the scroll bars set as offsets from the fixed counts. A changed row or column size
 * therefore drops the cached edges behind it, then renews the scroll ranges and moves the edit
 * box.
 */
#include "platform/grid.h"

#include "platform/twips.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace {
constexpr int kDefaultColTwips = 960;
constexpr int kDefaultRowTwips = 240;
constexpr int kTextPadding = 2;  // pixels between a cell's edge and its text

// The text as it takes room in its cell: blanks on the side its alignment leaves open
// fall outside.
QString InkText(QString text, Qt::Alignment alignment)
{
    // Right-aligned text ends at the cell's edge, so only its leading blanks fall outside: "  12 "
    // becomes "12 ". Text with neither the right nor the centre flag counts as left-aligned and
    // loses its trailing blanks; centred text keeps both sides.
    if (alignment & Qt::AlignRight) {
        while (text.startsWith(QLatin1Char(' ')))
            text.remove(0, 1);
    } else if (!(alignment & Qt::AlignHCenter)) {
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
    }
    return text;
}
// The pixels a text takes as the screen draws it: on a scaled screen the glyphs are
// laid out at the screen's own pixels, where their widths round differently and
// may together come out wider than the unscaled measure.
int TextPixels(const QFont& font, const QString& text, qreal scale)
{
    const int plain = QFontMetrics(font).horizontalAdvance(text);
    // pixelSize() is -1 for a font whose size was set in points; such a font is measured unscaled.
    if (scale == 1.0 || font.pixelSize() <= 0)
        return plain;
    // A 13-pixel font at scale 1.25 is measured at 16 pixels; an advance of 101 there is 80.8
    // unscaled and counts as 81. The larger of the two measures is returned, so scaling never
    // makes a text count as narrower.
    QFont scaled = font;
    scaled.setPixelSize(int(std::lround(font.pixelSize() * scale)));
    return std::max(plain, int(std::ceil(QFontMetricsF(scaled).horizontalAdvance(text) / scale)));
}
}  // namespace

Grid::Grid(QWidget* parent)
    : QAbstractScrollArea(parent),
      back_(Qt::white),
      fore_(Qt::black),
      backFixed_(QColor(0xF0, 0xF0, 0xF0)),
      foreFixed_(Qt::black),
      backBkg_(QColor(0x80, 0x80, 0x80)),
      gridColor_(QColor(0xC0, 0xC0, 0xC0))
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::Box);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Reshape(2, 2);
    fixedRows_ = 1;
    fixedCols_ = 1;
    row_ = 1;
    col_ = 1;
    rowSel_ = 1;
    colSel_ = 1;
    topRow_ = 1;
    leftCol_ = 1;

    // Without tracking, Qt sends move events only while a button is held, and MouseMove would stay
    // silent during plain hovering.
    viewport()->setMouseTracking(true);

    // A child of the viewport, so the rectangles from CellRect serve as its geometry unchanged.
    edit_ = new QLineEdit(viewport());
    edit_->setFrame(false);
    edit_->hide();
    // eventFilter sees the box's events first: Enter and a loss of focus commit, Escape drops the
    // edit.
    edit_->installEventFilter(this);
}

// ---- Shape ----

void Grid::Reshape(int rows, int cols)
{
    rows = std::max(0, rows);
    cols = std::max(0, cols);
    if (cols == cols_) {
        // Rows added or dropped at the end: the cells above stay where they are.
        cells_.resize(size_t(rows) * size_t(cols));
    } else {
        // With another column count each cell's index changes: in a grid going from 2 to 3
        // columns, cell (1, 1) moves from index 3 to index 4. Cells outside the smaller of both
        // shapes are dropped, new ones start empty.
        std::vector<Cell> cells(size_t(rows) * size_t(cols));
        for (int r = 0; r < std::min(rows, rows_); ++r)
            for (int c = 0; c < std::min(cols, cols_); ++c)
                cells[size_t(r) * cols + c] = std::move(cells_[size_t(r) * cols_ + c]);
        cells_ = std::move(cells);
    }
    // A row's start depends only on the rows above it, so the edges up to the smaller count stay
    // true. This needs the old counts and so comes before rows_ and cols_ are overwritten.
    KeepEdgesUpTo(rowEdges_, std::min(rows, rows_));
    KeepEdgesUpTo(colEdges_, std::min(cols, cols_));
    rowTwips_.resize(rows, kDefaultRowTwips);
    colTwips_.resize(cols, kDefaultColTwips);
    colAlign_.resize(cols);
    rows_ = rows;
    cols_ = cols;
    // The fixed counts are cut down first because the limits of topRow_ and leftCol_ below build
    // on them. Where every row is fixed, topRow_ equals rows_, one past the last row, and loops
    // starting there find nothing to show.
    fixedRows_ = std::min(fixedRows_, rows_);
    fixedCols_ = std::min(fixedCols_, cols_);
    row_ = std::clamp(row_, 0, std::max(0, rows_ - 1));
    col_ = std::clamp(col_, 0, std::max(0, cols_ - 1));
    rowSel_ = std::clamp(rowSel_, 0, std::max(0, rows_ - 1));
    colSel_ = std::clamp(colSel_, 0, std::max(0, cols_ - 1));
    topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, rows_ - 1));
    leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, cols_ - 1));
    // The edited cell is gone, so the box closes without a commit and its text is dropped.
    if (editRow_ >= rows_ || editCol_ >= cols_)
        HideEditBox();
    UpdateScrollBars();
    viewport()->update();
}

void Grid::SetRows(int rows)
{
    Reshape(rows, cols_);
}

void Grid::SetCols(int cols)
{
    Reshape(rows_, cols);
}

void Grid::SetFixedRows(int n)
{
    // A grid not scrolled down shows its first movable row again, whatever the new count.
    const int old = fixedRows_;
    fixedRows_ = std::clamp(n, 0, rows_);
    // With one fixed row and topRow_ 1, a change to two fixed rows gives topRow_ 2; a grid
    // scrolled to row 5 stays at row 5.
    topRow_ = topRow_ <= old ? fixedRows_ : std::max(topRow_, fixedRows_);
    UpdateScrollBars();
    viewport()->update();
}

void Grid::SetFixedCols(int n)
{
    const int old = fixedCols_;
    fixedCols_ = std::clamp(n, 0, cols_);
    leftCol_ = leftCol_ <= old ? fixedCols_ : std::max(leftCol_, fixedCols_);
    UpdateScrollBars();
    viewport()->update();
}

bool Grid::Valid(int row, int col) const
{
    return row >= 0 && row < rows_ && col >= 0 && col < cols_;
}

// Null outside the grid, which lets the getters fall back to defaults and the setters do nothing.
// The pointer goes into cells_ and must not be kept across a Reshape.
Grid::Cell* Grid::CellAt(int row, int col)
{
    return Valid(row, col) ? &cells_[size_t(row) * cols_ + col] : nullptr;
}

const Grid::Cell* Grid::CellAt(int row, int col) const
{
    return Valid(row, col) ? &cells_[size_t(row) * cols_ + col] : nullptr;
}

// ---- Text ----

QString Grid::TextMatrix(int row, int col) const
{
    const Cell* cell = CellAt(row, col);
    return cell ? cell->text : QString();
}

void Grid::SetTextMatrix(int row, int col, const QString& text)
{
    Cell* cell = CellAt(row, col);
    if (!cell)
        return;
    // A tip belongs to the text it was set for, so it goes even when the same text is written
    // again. Set a cell's tip after its text, not before.
    cell->tip.clear();
    if (cell->text == text)
        return;
    cell->text = text;
    // Empty for a cell scrolled out of view, which needs no repaint.
    const QRect rect = CellRect(row, col);
    if (!rect.isEmpty())
        viewport()->update(rect);
}

// Empties texts and tips only: shape, sizes, colours, fonts, alignments and the current cell stay,
// and no signal is sent.
void Grid::Clear()
{
    for (Cell& cell : cells_) {
        cell.text.clear();
        cell.tip.clear();
    }
    viewport()->update();
}

void Grid::SetCellToolTip(int row, int col, const QString& text)
{
    if (Cell* cell = CellAt(row, col))
        cell->tip = text;
}

QString Grid::CellToolTip(int row, int col) const
{
    const Cell* cell = CellAt(row, col);
    return cell ? cell->tip : QString();
}

// ---- Current cell ----

void Grid::SetRow(int row)
{
    if (row >= 0 && row < rows_)
        MoveCurrent(row, col_);
}

void Grid::SetCol(int col)
{
    if (col >= 0 && col < cols_)
        MoveCurrent(row_, col);
}

// Makes the cell current and shrinks the selection to it, also when it was current already. It
// neither scrolls nor checks the range, so callers pass a cell inside the grid; RowColChange comes
// only when the current cell really changes.
void Grid::MoveCurrent(int row, int col)
{
    const bool selectionChanged = rowSel_ != row || colSel_ != col;
    rowSel_ = row;
    colSel_ = col;
    if (selectionChanged && highlightSel_)
        viewport()->update();
    if (row == row_ && col == col_)
        return;
    const QRect old = CellRect(row_, col_);
    row_ = row;
    col_ = col;
    if (highlight_) {
        viewport()->update(old);
        viewport()->update(CellRect(row_, col_));
    }
    emit RowColChange();
}

void Grid::SetHighlightCurrent(bool on)
{
    highlight_ = on;
    viewport()->update();
}

// ---- Selection ----

void Grid::SetRowSel(int row)
{
    if (row < 0 || row >= rows_)
        return;
    rowSel_ = row;
    viewport()->update();
}

void Grid::SetColSel(int col)
{
    if (col < 0 || col >= cols_)
        return;
    colSel_ = col;
    viewport()->update();
}

bool Grid::CellSelected(int row, int col) const
{
    if (!Valid(row, col) || IsFixed(row, col))
        return false;
    // The current cell is one corner and (rowSel_, colSel_) the opposite one, in either direction:
    // current (3, 2) with selection end (1, 4) covers rows 1 to 3 and columns 2 to 4.
    return row >= std::min(row_, rowSel_) && row <= std::max(row_, rowSel_) &&
           col >= std::min(col_, colSel_) && col <= std::max(col_, colSel_);
}

void Grid::SetHighlightSelection(bool on)
{
    highlightSel_ = on;
    viewport()->update();
}

void Grid::SetScrollBars(ScrollBars bars)
{
    scrollBars_ = bars;
    const bool h = bars == ScrollBars::Horizontal || bars == ScrollBars::Both;
    const bool v = bars == ScrollBars::Vertical || bars == ScrollBars::Both;
    setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Ranges are kept up for a hidden bar too, since its value still carries the scroll position.
    UpdateScrollBars();
}

// ---- Geometry ----

int Grid::ColWidth(int col) const
{
    return (col >= 0 && col < cols_) ? colTwips_[col] : 0;
}

QString Grid::ShownText(int row, int col) const
{
    const QString text = TextMatrix(row, col);
    // Blank text has nothing to shorten and goes back as it is.
    if (!Valid(row, col) || text.trimmed().isEmpty())
        return text;
    const QFontMetrics metrics(CellFont(row, col));
    const QString ink = InkText(text, CellAlignment(row, col));
    // The same room as the text rectangle in paintEvent: padding on both sides and one pixel for
    // the grid line, so a column of 64 pixels leaves 59.
    const int room = Px(colTwips_[col]) - 2 * kTextPadding - 1;
    // Measured as the column widths and the tooltip measure it, on this screen's scale.
    if (TextPixels(CellFont(row, col), ink, devicePixelRatioF()) <= room)
        return text;
    // Only the shortened form loses its outer blanks; a text that fits is returned with them, so
    // they still take part in its alignment.
    return metrics.elidedText(ink, Qt::ElideRight, std::max(room, 0));
}

// The width in twips that the widest text from firstRow down needs, with the same 5 pixels added
// that ShownText takes off. Blank cells do not count, and a column outside the grid gives 0.
int Grid::ColTextWidth(int col, int firstRow) const
{
    int pixels = 0;
    for (int r = std::max(firstRow, 0); r < rows_ && col >= 0 && col < cols_; ++r) {
        const QString text = InkText(TextMatrix(r, col), CellAlignment(r, col));
        if (!text.trimmed().isEmpty())
            pixels = std::max(pixels, TextPixels(CellFont(r, col), text, devicePixelRatioF()) + 2 * kTextPadding + 1);
    }
    return pixels * kTwipsPerPixel;
}

void Grid::FitColWidth(int col, int firstRow)
{
    const int need = ColTextWidth(col, firstRow);
    // Compared in whole pixels, so a difference too small to show changes nothing. The column is
    // only ever widened.
    if (TwipsToPixels(ColWidth(col)) < TwipsToPixels(need))
        SetColWidth(col, need);
}

int Grid::RowTextHeight(int row) const
{
    int pixels = 0;
    // Every cell's font counts, also that of an empty cell, so the height does not depend on which
    // cells hold text.
    for (int c = 0; row >= 0 && row < rows_ && c < cols_; ++c)
        pixels = std::max(pixels, QFontMetrics(CellFont(row, c)).height() + 2);
    return pixels * kTwipsPerPixel;
}

void Grid::FitRowHeight(int row)
{
    const int need = RowTextHeight(row);
    if (TwipsToPixels(RowHeight(row)) < TwipsToPixels(need))
        SetRowHeight(row, need);
}

// The width of all columns together, fixed ones and those scrolled out of view included.
int Grid::ColsWidthPixels() const
{
    int pixels = 0;
    for (int c = 0; c < cols_; ++c)
        pixels += Px(colTwips_[c]);
    return pixels;
}

bool Grid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const QPoint pos = static_cast<QHelpEvent*>(event)->pos();
        int row = -1, col = -1;
        HitTest(pos, &row, &col);
        const QString text = row >= 0 && col >= 0 ? TextMatrix(row, col) : QString();
        const QRect cell = row >= 0 && col >= 0 ? CellRect(row, col) : QRect();
        const QString tip = CellToolTip(row, col);
        // A tip set for the cell wins over the cell's own text. The cell's rectangle goes along so
        // that Qt takes the tip away when the mouse leaves it.
        if (!tip.isEmpty()) {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, viewport(), cell);
            return true;
        }
        // The same measure as in ShownText, so the whole text is offered just where it does not
        // fit its cell. Outside the cells the text is empty and a tip still showing is hidden.
        const int need = TextPixels(CellFont(row, col), InkText(text, CellAlignment(row, col)), devicePixelRatioF())
                         + 2 * kTextPadding + 1;
        if (!text.trimmed().isEmpty() && need > cell.width())
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text.trimmed(), viewport(), cell);
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

int Grid::RowHeight(int row) const
{
    return (row >= 0 && row < rows_) ? rowTwips_[row] : 0;
}

void Grid::SetColWidth(int col, int twips)
{
    if (col < 0 || col >= cols_)
        return;
    colTwips_[col] = std::max(0, twips);
    // A column's own start does not depend on its width: a change of column 3 keeps edges 0 to 3
    // and drops those after it. PlaceEditBox below reads the edges, so the stale ones must be gone
    // by then.
    KeepEdgesUpTo(colEdges_, col);
    UpdateScrollBars();
    PlaceEditBox();
    viewport()->update();
}

void Grid::SetRowHeight(int row, int twips)
{
    if (row < 0 || row >= rows_)
        return;
    rowTwips_[row] = std::max(0, twips);
    KeepEdgesUpTo(rowEdges_, row);
    UpdateScrollBars();
    PlaceEditBox();
    viewport()->update();
}

void Grid::SetTopRow(int row)
{
    row = std::clamp(row, fixedRows_, std::max(fixedRows_, rows_ - 1));
    if (row == topRow_)
        return;
    // Setting the value runs scrollContentsBy at once, which takes topRow_ from the bar, so the
    // row asked for is written after it.
    verticalScrollBar()->setValue(row - fixedRows_);
    topRow_ = row;  // also when the scroll bar's range stops short of it
    PlaceEditBox();
    viewport()->update();
    emit Scroll();
}

void Grid::SetLeftCol(int col)
{
    col = std::clamp(col, fixedCols_, std::max(fixedCols_, cols_ - 1));
    if (col == leftCol_)
        return;
    horizontalScrollBar()->setValue(col - fixedCols_);
    leftCol_ = col;
    PlaceEditBox();
    viewport()->update();
    emit Scroll();
}

// Entry i is the pixel distance from the first row or column to the start of i, and the entry at
// the count is the total: sizes 64, 64 and 32 give 0, 64, 128, 160. Entries are added only as far
// as asked for, each from the one before, so a size change must cut the list through KeepEdgesUpTo
// first.
int64_t Grid::EdgeAt(std::vector<int64_t>& edges, const std::vector<int>& twips, int i) const
{
    i = std::clamp(i, 0, int(twips.size()));
    if (edges.empty())
        edges.push_back(0);
    while (int(edges.size()) <= i) {
        const size_t before = edges.size() - 1;
        edges.push_back(edges[before] + Px(twips[before]));
    }
    return edges[size_t(i)];
}

void Grid::KeepEdgesUpTo(std::vector<int64_t>& edges, int i)
{
    // Entries 0 to i stay, which makes i + 1 of them; a list that is already shorter is left
    // alone.
    if (int64_t(edges.size()) > int64_t(i) + 1)
        edges.resize(size_t(std::max(i, 0)) + 1);
}

// The pixel where a row or column starts in the viewport, or -1 when it is scrolled away under the
// fixed ones. With sizes of 20, one fixed row and row 5 on top, row 7 starts at 20 + 140 - 100 =
// 60. One beyond the far edge still gets its position.
int Grid::StartInView(int i, int fixed, int first, std::vector<int64_t>& edges, const std::vector<int>& twips) const
{
    if (i < 0)
        return -1;
    if (i < fixed)
        return int(EdgeAt(edges, twips, i));
    if (i < first)
        return -1;
    return int(EdgeAt(edges, twips, fixed) + EdgeAt(edges, twips, i) - EdgeAt(edges, twips, first));
}

int Grid::RowTop(int row) const
{
    return StartInView(row, fixedRows_, topRow_, rowEdges_, rowTwips_);
}

int Grid::ColLeft(int col) const
{
    return StartInView(col, fixedCols_, leftCol_, colEdges_, colTwips_);
}

QRect Grid::CellRect(int row, int col) const
{
    if (!Valid(row, col))
        return {};
    const int top = RowTop(row);
    const int left = ColLeft(col);
    // Callers take an empty rectangle to mean that the cell cannot be seen, and skip it.
    if (top < 0 || left < 0)
        return {};
    return QRect(left, top, Px(colTwips_[col]), Px(rowTwips_[row]));
}

void Grid::HitTest(const QPoint& pos, int* row, int* col) const
{
    *row = -1;
    *col = -1;
    // Walks the fixed items, then those from the first one shown, adding up sizes. A pixel on a
    // boundary belongs to the next item, and one of size 0 is never hit. With sizes of 20, one
    // fixed row and row 5 on top, y = 25 finds row 5.
    auto find = [this](int p, int fixed, int first, int count, const std::vector<int>& twips) {
        int edge = 0;
        for (int i = 0; i < fixed; ++i) {
            edge += Px(twips[i]);
            if (p < edge)
                return i;
        }
        for (int i = first; i < count; ++i) {
            edge += Px(twips[i]);
            if (p < edge)
                return i;
        }
        return -1;
    };
    if (pos.x() < 0 || pos.y() < 0)
        return;
    *row = find(pos.y(), fixedRows_, topRow_, rows_, rowTwips_);
    *col = find(pos.x(), fixedCols_, leftCol_, cols_, colTwips_);
    // A point beside the last column or below the last row hits no cell, so both results become
    // -1; testing one of them is enough for a caller.
    if (*row < 0 || *col < 0) {
        *row = -1;
        *col = -1;
    }
}

void Grid::UpdateScrollBars()
{
    // The last top row that still fills the viewport below the fixed rows.
    auto lastFirst = [this](int fixed, int count, const std::vector<int>& twips, int room) {
        int fixedSize = 0;
        for (int i = 0; i < fixed; ++i)
            fixedSize += Px(twips[i]);
        int left = room - fixedSize;
        // Steps back from the end while whole rows fit. Ten rows of 20 with one fixed, in 100
        // pixels, leave 80 for the others: first stops at 6, and the bar runs from 0 to 5.
        int first = count;
        while (first > fixed && left >= Px(twips[first - 1])) {
            left -= Px(twips[first - 1]);
            --first;
        }
        // When not even the last row fits, first is still the count, and the last row becomes the
        // limit. With only fixed rows the result is the fixed count and the range is empty.
        return std::max(fixed, std::min(first, count - 1));
    };
    const int maxTop = lastFirst(fixedRows_, rows_, rowTwips_, viewport()->height());
    const int maxLeft = lastFirst(fixedCols_, cols_, colTwips_, viewport()->width());
    // A shorter range can pull the bar's value back, which runs scrollContentsBy, so topRow_ may
    // change and Scroll be sent from within this call.
    verticalScrollBar()->setRange(0, std::max(0, maxTop - fixedRows_));
    verticalScrollBar()->setPageStep(1);
    horizontalScrollBar()->setRange(0, std::max(0, maxLeft - fixedCols_));
    horizontalScrollBar()->setPageStep(1);
}

void Grid::scrollContentsBy(int, int)
{
    // The bars' values count from the first movable row and column. The distances Qt passes are
    // not used, since positions go by whole rows and columns and everything is repainted.
    const int top = fixedRows_ + verticalScrollBar()->value();
    const int left = fixedCols_ + horizontalScrollBar()->value();
    const bool moved = top != topRow_ || left != leftCol_;
    topRow_ = top;
    leftCol_ = left;
    PlaceEditBox();
    viewport()->update();
    if (moved)
        emit Scroll();
}

void Grid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

// ---- Alignment, colours and fonts ----

void Grid::SetColAlignment(int col, Qt::Alignment alignment)
{
    if (col < 0 || col >= cols_)
        return;
    colAlign_[col] = alignment;
    viewport()->update();
}

void Grid::SetCellAlignment(int row, int col, Qt::Alignment alignment)
{
    if (Cell* cell = CellAt(row, col)) {
        cell->alignment = alignment;
        viewport()->update(CellRect(row, col));
    }
}

// The cell's own alignment comes first, then its column's, then left and vertically centred. Fixed
// cells follow their column too.
Qt::Alignment Grid::CellAlignment(int row, int col) const
{
    const Cell* cell = CellAt(row, col);
    if (cell && cell->alignment)
        return *cell->alignment;
    if (col >= 0 && col < cols_ && colAlign_[col])
        return *colAlign_[col];
    return Qt::AlignLeft | Qt::AlignVCenter;
}

void Grid::SetBackColor(const QColor& c) { back_ = c; viewport()->update(); }
void Grid::SetForeColor(const QColor& c) { fore_ = c; viewport()->update(); }
void Grid::SetBackColorFixed(const QColor& c) { backFixed_ = c; viewport()->update(); }
void Grid::SetForeColorFixed(const QColor& c) { foreFixed_ = c; viewport()->update(); }
void Grid::SetBackColorBkg(const QColor& c) { backBkg_ = c; viewport()->update(); }
void Grid::SetGridColor(const QColor& c) { gridColor_ = c; viewport()->update(); }

void Grid::SetGridLineWidth(int pixels)
{
    lineWidth_ = std::max(0, pixels);
    // Leaves only the leading 0, so every edge is measured afresh through Px.
    KeepEdgesUpTo(rowEdges_, 0);
    KeepEdgesUpTo(colEdges_, 0);
    UpdateScrollBars();
    PlaceEditBox();
    viewport()->update();
}

void Grid::SetCellBackColor(int row, int col, const QColor& c)
{
    if (Cell* cell = CellAt(row, col)) {
        cell->back = c;
        viewport()->update(CellRect(row, col));
    }
}

void Grid::SetCellForeColor(int row, int col, const QColor& c)
{
    if (Cell* cell = CellAt(row, col)) {
        cell->fore = c;
        viewport()->update(CellRect(row, col));
    }
}

// Row and column sizes stay as they are; a larger font needs FitRowHeight or FitColWidth
// afterwards.
void Grid::SetCellFont(int row, int col, const QFont& font)
{
    if (Cell* cell = CellAt(row, col)) {
        cell->font = font;
        viewport()->update(CellRect(row, col));
    }
}

QColor Grid::CellBackColor(int row, int col) const
{
    const Cell* cell = CellAt(row, col);
    if (cell && cell->back)
        return *cell->back;
    return IsFixed(row, col) ? backFixed_ : back_;
}

QColor Grid::CellForeColor(int row, int col) const
{
    const Cell* cell = CellAt(row, col);
    if (cell && cell->fore)
        return *cell->fore;
    return IsFixed(row, col) ? foreFixed_ : fore_;
}

QFont Grid::CellFont(int row, int col) const
{
    const Cell* cell = CellAt(row, col);
    return (cell && cell->font) ? *cell->font : font();
}

// ---- Painting ----

void Grid::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    p.fillRect(event->rect(), backBkg_);

    std::vector<int> rowsShown, colsShown;
    for (int r = 0; r < fixedRows_; ++r)
        rowsShown.push_back(r);
    for (int c = 0; c < fixedCols_; ++c)
        colsShown.push_back(c);
    const int h = viewport()->height(), w = viewport()->width();
    // Stops at the viewport's bottom, so the work depends on what is in view and not on the size
    // of the grid.
    for (int r = topRow_, y = RowTop(topRow_); r < rows_ && y >= 0 && y < h; y += Px(rowTwips_[r]), ++r)
        rowsShown.push_back(r);
    for (int c = leftCol_, x = ColLeft(leftCol_); c < cols_ && x >= 0 && x < w; x += Px(colTwips_[c]), ++c)
        colsShown.push_back(c);

    const QPalette pal = palette();
    for (int r : rowsShown) {
        for (int c : colsShown) {
            const QRect rect = CellRect(r, c);
            // Cells outside the area to repaint are skipped, which keeps an update of a single
            // cell cheap.
            if (rect.isEmpty() || !rect.intersects(event->rect()))
                continue;
            const Cell& cell = cells_[size_t(r) * cols_ + c];
            const bool fixed = IsFixed(r, c);
            // Fixed cells are never highlighted. The highlight replaces the cell's own colours as
            // well as the grid's.
            const bool current = !fixed && ((highlight_ && r == row_ && c == col_) ||
                                            (highlightSel_ && CellSelected(r, c)));
            QColor back = CellBackColor(r, c);
            QColor fore = CellForeColor(r, c);
            if (current) {
                back = pal.color(QPalette::Highlight);
                fore = pal.color(QPalette::HighlightedText);
            }
            p.fillRect(rect, back);
            p.setPen(fixed ? Qt::black : gridColor_);
            // The lines lie inside the cell's rectangle, on its last pixel column and row, which
            // is why the text and its clip stop short of them.
            p.drawLine(rect.topRight(), rect.bottomRight());
            p.drawLine(rect.bottomLeft(), rect.bottomRight());
            if (cell.text.isEmpty())
                continue;
            const QRect textRect = rect.adjusted(kTextPadding, 0, -kTextPadding - 1, -1);
            // The clip and the font must not carry over to the next cell, whose background would
            // otherwise be cut off.
            p.save();
            p.setClipRect(rect.adjusted(0, 0, -1, -1));
            p.setFont(cell.font ? *cell.font : font());
            p.setPen(fore);
            p.drawText(textRect, int(CellAlignment(r, c)) | Qt::TextSingleLine, ShownText(r, c));
            p.restore();
        }
    }
}

// ---- Mouse and keys ----

void Grid::mousePressEvent(QMouseEvent* event)
{
    int row, col;
    HitTest(event->position().toPoint(), &row, &col);
    // Noted for every button, and as -1 outside the cells.
    mouseRow_ = row;
    mouseCol_ = col;
    if (event->button() != Qt::LeftButton)
        return;
    // A press on a fixed cell is remembered too, so headers give a Click, but only a movable cell
    // becomes current and starts a drag.
    pressRow_ = row;
    pressCol_ = col;
    if (row >= 0 && !IsFixed(row, col)) {
        MoveCurrent(row, col);
        dragging_ = true;
    }
}

void Grid::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        int row, col;
        HitTest(event->position().toPoint(), &row, &col);
        if (row >= 0 && !IsFixed(row, col) && (row != rowSel_ || col != colSel_)) {
            // Only the selection's end follows the mouse; the current cell stays as its anchor.
            // Over fixed cells or outside the grid the selection keeps its last extent.
            rowSel_ = row;
            colSel_ = col;
            viewport()->update();
        }
    }
    emit MouseMove(event->buttons(), event->position().toPoint());
}

void Grid::mouseReleaseEvent(QMouseEvent* event)
{
    emit MouseUp(event->button(), event->position().toPoint());
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = false;
    int row, col;
    HitTest(event->position().toPoint(), &row, &col);
    const bool onPressedCell = row >= 0 && row == pressRow_ && col == pressCol_;
    // Qt reports a double click as press, release, double click, release. The press cell is
    // cleared here and a double click does not set it, so the second release sends no further
    // Click.
    pressRow_ = pressCol_ = -1;
    if (onPressedCell)
        emit Click();
}

void Grid::mouseDoubleClickEvent(QMouseEvent* event)
{
    int row, col;
    HitTest(event->position().toPoint(), &row, &col);
    mouseRow_ = row;
    mouseCol_ = col;
    if (event->button() == Qt::LeftButton && row >= 0)
        emit DblClick();
}

void Grid::keyPressEvent(QKeyEvent* event)
{
    int row = row_, col = col_;
    switch (event->key()) {
    case Qt::Key_Up: --row; break;
    case Qt::Key_Down: ++row; break;
    case Qt::Key_Left: --col; break;
    case Qt::Key_Right: ++col; break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        emit KeyPress(event->key());
        return;
    }
    // An arrow at the edge stays on the last movable cell. Where all rows or columns are fixed the
    // clamped cell lies outside the grid, and the key is dropped without a signal.
    row = std::clamp(row, fixedRows_, std::max(fixedRows_, rows_ - 1));
    col = std::clamp(col, fixedCols_, std::max(fixedCols_, cols_ - 1));
    if (!Valid(row, col))
        return;
    if (row < topRow_)
        SetTopRow(row);
    if (col < leftCol_)
        SetLeftCol(col);
    // Scrolls row by row until the target fits whole; a row taller than the viewport stops the
    // loop once it is on top. With 100 pixels, rows of 20 and one fixed, going from row 4 to row 5
    // ends at 120 and moves topRow_ from 1 to 2.
    while (row > topRow_ && RowTop(row) + Px(rowTwips_[row]) > viewport()->height())
        SetTopRow(topRow_ + 1);
    while (col > leftCol_ && ColLeft(col) + Px(colTwips_[col]) > viewport()->width())
        SetLeftCol(leftCol_ + 1);
    // Comes after the scrolling, so a receiver of RowColChange finds the new cell in view.
    MoveCurrent(row, col);
    emit KeyPress(event->key());
}

// ---- Edit box ----

void Grid::ShowEditBox(int row, int col)
{
    if (!Valid(row, col))
        return;
    // Set before PlaceEditBox, which finds the cell through them.
    editRow_ = row;
    editCol_ = col;
    edit_->setFont(CellFont(row, col));
    edit_->setAlignment(CellAlignment(row, col));
    edit_->setText(TextMatrix(row, col));
    edit_->selectAll();
    PlaceEditBox();
    edit_->show();
    edit_->setFocus();
}

void Grid::PlaceEditBox()
{
    if (editRow_ < 0)
        return;
    const QRect rect = CellRect(editRow_, editCol_);
    if (rect.isEmpty()) {
        // committing_ is not set here, so a loss of focus caused by this hide commits the typed
        // text, unlike the hide in HideEditBox.
        edit_->hide();
        return;
    }
    edit_->setGeometry(rect.adjusted(0, 0, -1, -1));
}

// Lays a caller's own editor over the visible part of a cell. The editor's parent, if it has one,
// must be an ancestor of the viewport for mapTo to work. The editor is never shown from here; that
// is left to the caller.
void Grid::PlaceOverCell(QWidget& editor, int row, int col) const
{
    // paintEvent draws a one-pixel line even for a line width of 0, so at least one pixel stays
    // free.
    const int line = std::max(1, lineWidth_);  // the lines at the cell's right and bottom
    const QRect inside = CellRect(row, col).adjusted(0, 0, -line, -line) & viewport()->rect();
    if (inside.isEmpty()) {
        editor.hide();
        return;
    }
    QWidget* parent = editor.parentWidget();
    const QPoint topLeft = parent ? viewport()->mapTo(parent, inside.topLeft()) : inside.topLeft();
    editor.setGeometry(QRect(topLeft, inside.size()));
}

void Grid::HideEditBox()
{
    // Closes the box without writing its text; Escape relies on this. With the cell cleared first,
    // CommitEdit and PlaceEditBox do nothing from here on.
    editRow_ = editCol_ = -1;
    if (edit_ && edit_->isVisible()) {
        committing_ = true;  // hiding moves the focus; that is no commit
        edit_->hide();
        committing_ = false;
        setFocus();
    }
}

bool Grid::EditBoxVisible() const
{
    return edit_->isVisible() && editRow_ >= 0;
}

void Grid::CommitEdit()
{
    if (committing_ || editRow_ < 0)
        return;
    // Copied first, because HideEditBox forgets the cell. The box is closed and the text stored
    // before the signal goes out, so a receiver reads the new text and may open the box on another
    // cell. The signal comes even when the text did not change.
    const int row = editRow_, col = editCol_;
    const QString text = edit_->text();
    HideEditBox();
    SetTextMatrix(row, col, text);
    emit EditCommitted(row, col, text);
}

bool Grid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                CommitEdit();
                // Keeps the key from the line edit and from whatever would get it next, such as a
                // dialog's default button.
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                HideEditBox();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Not swallowed, since the line edit has to handle the loss of focus itself as well.
            CommitEdit();
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void Grid::KeepInsideFrame(QWidget* overlay) const
{
    const int line = frameWidth();
    // Both geometries are in parent coordinates, so the overlay has to be a sibling of the grid.
    // It is cut to the area within the grid's frame and never enlarged.
    overlay->setGeometry(overlay->geometry().intersected(geometry().adjusted(line, line, -line, -line)));
}
