// The grid control every window uses: a table of text cells with fixed (heading)
// rows and columns that stay in place while the rest scrolls, a current cell
// (Row/Col) that the cell functions without coordinates act on, column widths and
// row heights in twips, per-column and per-cell alignment, colours and fonts, and an
// edit box that can be laid over one cell.
#pragma once

#include "platform/twips.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QString>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

class QLineEdit;

class Grid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit Grid(QWidget* parent = nullptr);

    // ---- Shape. Cells keep their contents when the grid grows or shrinks. ----
    int Rows() const { return rows_; }
    int Cols() const { return cols_; }
    void SetRows(int rows);
    void SetCols(int cols);
    int FixedRows() const { return fixedRows_; }
    int FixedCols() const { return fixedCols_; }
    void SetFixedRows(int n);  // clamped to 0..Rows
    void SetFixedCols(int n);  // clamped to 0..Cols

    // ---- Text. Reads outside the grid give "", writes outside are ignored. ----
    QString TextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, const QString& text);
    // The current cell's text.
    QString Text() const { return TextMatrix(row_, col_); }
    void SetText(const QString& text) { SetTextMatrix(row_, col_, text); }
    // Empties every cell's text (formats stay).
    void Clear();
    // The text the cell shows under the pointer in place of its own, such as the whole
    // of a name the cell shows cut; a new text for the cell drops it. Without one, a
    // cell too narrow for its text shows that text whole under the pointer.
    void SetCellToolTip(int row, int col, const QString& text);
    QString CellToolTip(int row, int col) const;
    // The text as the cell draws it: whole where its column holds it at the cell's
    // font, else its start cut short with an ellipsis at the end (the whole text shows
    // under the pointer).
    QString ShownText(int row, int col) const;

    // ---- Current cell. Clicking a scrolling cell or the arrow keys move it. ----
    int Row() const { return row_; }
    int Col() const { return col_; }
    void SetRow(int row);
    void SetCol(int col);
    // The cell last pressed with the mouse (fixed cells included); -1 outside cells.
    int MouseRow() const { return mouseRow_; }
    int MouseCol() const { return mouseCol_; }
    // Draws the current cell in the highlight colours (off by default).
    void SetHighlightCurrent(bool on);

    // ---- Selection: the range from the current cell (Row, Col) to (RowSel, ColSel).
    // Moving the current cell collapses it to that cell; a drag with the left button
    // over scrolling cells stretches it. ----
    int RowSel() const { return rowSel_; }
    int ColSel() const { return colSel_; }
    void SetRowSel(int row);
    void SetColSel(int col);
    // True when the cell lies inside the selection range (fixed cells never do).
    bool CellSelected(int row, int col) const;
    // Draws the selected cells in the highlight colours (off by default).
    void SetHighlightSelection(bool on);
    bool HighlightSelection() const { return highlightSel_; }

    // ---- Scroll bars the grid may show when its cells outgrow it. ----
    enum class ScrollBars { None, Horizontal, Vertical, Both };
    void SetScrollBars(ScrollBars bars);
    ScrollBars ScrollBarSetting() const { return scrollBars_; }

    // ---- Geometry in twips (15 to a pixel). ----
    int ColWidth(int col) const;
    int RowHeight(int row) const;
    void SetColWidth(int col, int twips);
    void SetRowHeight(int row, int twips);
    // First scrolling row / column shown at the top / left.
    int TopRow() const { return topRow_; }
    int LeftCol() const { return leftCol_; }
    void SetTopRow(int row);
    void SetLeftCol(int col);
    // The twips column col needs to show the text of every cell from row firstRow on
    // whole, each in its cell's font with the cell's padding; blanks on the side the
    // cell's alignment leaves open do not count.
    int ColTextWidth(int col, int firstRow = 0) const;
    // Widens column col to ColTextWidth when it is narrower; never narrows it.
    void FitColWidth(int col, int firstRow = 0);
    // The twips row needs to show its letters whole, descenders and accents included:
    // the tallest font among its cells, with a pixel clear above the text and its grid
    // line below it.
    int RowTextHeight(int row) const;
    // Raises row's height to RowTextHeight when it is lower; never lowers it.
    void FitRowHeight(int row);
    // The pixels all columns take side by side.
    int ColsWidthPixels() const;
    // The cell's rectangle in viewport pixels (empty when scrolled out of view).
    QRect CellRect(int row, int col) const;
    // Trims a control laid over this grid (a sibling) to lie inside the grid's frame,
    // so the frame's line stays whole around it.
    void KeepInsideFrame(QWidget* overlay) const;

    // ---- Alignment: a cell's own, else its column's, else left and centred. ----
    void SetColAlignment(int col, Qt::Alignment alignment);
    void SetCellAlignment(int row, int col, Qt::Alignment alignment);
    Qt::Alignment CellAlignment(int row, int col) const;

    // ---- Colours and fonts: a cell's own, else the grid's for its kind of cell. ----
    void SetBackColor(const QColor& c);
    void SetForeColor(const QColor& c);
    void SetBackColorFixed(const QColor& c);
    void SetForeColorFixed(const QColor& c);
    void SetBackColorBkg(const QColor& c);  // the area beyond the last cells
    void SetGridColor(const QColor& c);
    // Pixels of grid line between two rows or columns beyond their own heights and
    // widths (0, the default: the line is drawn inside the cell and sizes are cut to
    // whole pixels). Above 0, rows and columns lie as far apart as in the grid control
    // whose sizes round to the nearest pixel and exclude the line, which texts drawn
    // over the grid at a fixed pitch rely on.
    void SetGridLineWidth(int pixels);
    void SetCellBackColor(int row, int col, const QColor& c);
    void SetCellForeColor(int row, int col, const QColor& c);
    void SetCellFont(int row, int col, const QFont& font);
    QColor CellBackColor(int row, int col) const;
    QColor CellForeColor(int row, int col) const;
    QFont CellFont(int row, int col) const;

    // Lays a cell editor that another widget owns over the cell: the cell's rectangle
    // inside its grid lines and the grid's view, in the editor's parent's coordinates.
    // The editor never reaches beyond the cell, so a click on a neighbouring cell
    // lands on the grid. A cell out of view hides the editor.
    void PlaceOverCell(QWidget& editor, int row, int col) const;

    // ---- The edit box laid over a cell. ----
    // Shows the box over the cell with the cell's text, selected, and gives it focus.
    // Return or leaving the box writes its text into the cell and emits EditCommitted;
    // Escape hides it and leaves the cell as it was.
    void ShowEditBox(int row, int col);
    void HideEditBox();
    bool EditBoxVisible() const;
    QLineEdit* EditBox() const { return edit_; }
    int EditRow() const { return editRow_; }
    int EditCol() const { return editCol_; }

signals:
    void Click();          // a mouse press released on a cell; Row/Col already moved
    void DblClick();
    void RowColChange();   // the current cell moved
    void Scroll();         // the first row or column in view changed (TopRow, LeftCol)
    void EditCommitted(int row, int col, const QString& text);
    // The pointer moved over the grid (buttons held, position in viewport pixels).
    void MouseMove(Qt::MouseButtons buttons, const QPoint& pos);
    // A key pressed while the grid has the focus (after it moved the current cell).
    void KeyPress(int key);
    // A mouse button released over the grid, whichever button it was.
    void MouseUp(Qt::MouseButton button, const QPoint& pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A cell shows its own tip under the pointer, else, too narrow for its text, the
    // whole text.
    bool viewportEvent(QEvent* event) override;

private:
    struct Cell {
        QString text;
        QString tip;
        std::optional<Qt::Alignment> alignment;
        std::optional<QColor> back;
        std::optional<QColor> fore;
        std::optional<QFont> font;
    };

    bool Valid(int row, int col) const;
    // A row's height or a column's width in pixels, with its grid line when the line
    // lies outside the cell (then rounded to the nearest pixel as that control does).
    int Px(int twips) const
    {
        return lineWidth_ == 0 ? TwipsToPixels(twips)
                               : int(std::nearbyint(twips / double(kTwipsPerPixel))) + lineWidth_;
    }
    bool IsFixed(int row, int col) const { return row < fixedRows_ || col < fixedCols_; }
    Cell* CellAt(int row, int col);
    const Cell* CellAt(int row, int col) const;
    void Reshape(int rows, int cols);
    int RowTop(int row) const;   // viewport pixels; -1 when scrolled out
    int ColLeft(int col) const;
    // Pixels from the first row's top (first column's left) to row (column) i: the sum
    // of the sizes before it. The sums are kept in edges (edges[i] for i below its size)
    // and cut back from a size that changes, so placing a cell costs no walk over the
    // rows above it and filling a grid row by row stays linear.
    int64_t EdgeAt(std::vector<int64_t>& edges, const std::vector<int>& twips, int i) const;
    static void KeepEdgesUpTo(std::vector<int64_t>& edges, int i);
    // Viewport pixels of row or column i with fixed ones before it and first the first
    // scrolling one in view; -1 when scrolled out.
    int StartInView(int i, int fixed, int first, std::vector<int64_t>& edges, const std::vector<int>& twips) const;
    void HitTest(const QPoint& pos, int* row, int* col) const;
    void UpdateScrollBars();
    void MoveCurrent(int row, int col);
    void CommitEdit();
    void PlaceEditBox();

    int rows_ = 0, cols_ = 0;
    int fixedRows_ = 0, fixedCols_ = 0;
    int row_ = 0, col_ = 0;
    int mouseRow_ = -1, mouseCol_ = -1;
    int pressRow_ = -1, pressCol_ = -1;
    int topRow_ = 0, leftCol_ = 0;
    bool highlight_ = false;
    int rowSel_ = 0, colSel_ = 0;
    bool highlightSel_ = false;
    bool dragging_ = false;
    ScrollBars scrollBars_ = ScrollBars::Both;
    std::vector<Cell> cells_;
    std::vector<int> colTwips_;
    std::vector<int> rowTwips_;
    mutable std::vector<int64_t> colEdges_, rowEdges_;
    std::vector<std::optional<Qt::Alignment>> colAlign_;
    QColor back_, fore_, backFixed_, foreFixed_, backBkg_, gridColor_;
    QLineEdit* edit_ = nullptr;
    int editRow_ = -1, editCol_ = -1;
    bool committing_ = false;
    int lineWidth_ = 0;
};
