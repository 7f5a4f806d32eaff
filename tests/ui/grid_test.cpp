// The grid control: shape changes keep cells, twip geometry, the current cell
// under the mouse and the keys, fixed cells staying put while the rest scrolls,
// the edit box laid over a cell, every cell's place after sizes and counts change, and
// rows raised to the letters of their cells' fonts.
#include "platform/grid.h"
#include "support/caption_fit.h"
#include "ui/ui_test.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>
#include <functional>
#include <utility>
#include <vector>

class GridTest : public QObject {
    Q_OBJECT
private slots:
    void ShapeChangesKeepTextAndClampOutsideAccess();
    void GeometryInTwipsAndClicksMoveTheCurrentCell();
    void FixedRowsStayWhileTheRestScrolls();
    void GridLinesOutsideTheCellsSpaceRowsAndColumns();
    void CellPlacesFollowSizeAndCountChanges();
    void RowsRiseToTheTallestFontAmongTheirCells();
    void FewerFixedRowsAndColumnsShowTheFirstCellsUnlessScrolled();
    void FormatsFallBackFromCellToColumnToGrid();
    void UnderThePointerACellsOwnTipOrItsCutText();
    void EditBoxCommitsOnReturnAndCancelsOnEscape();
    void DragSelectsARangeThatMovingTheCurrentCellCollapses();
    void ScrollBarSettingAndMouseAndKeySignals();
    void AWindowsCellEditorIsLaidInsideItsCell_data();
    void AWindowsCellEditorIsLaidInsideItsCell();
};

void GridTest::ShapeChangesKeepTextAndClampOutsideAccess()
{
    Grid g;
    QCOMPARE(g.Rows(), 2);
    QCOMPARE(g.Cols(), 2);
    QCOMPARE(g.FixedRows(), 1);
    QCOMPARE(g.FixedCols(), 1);
    g.SetRows(9);
    g.SetCols(3);
    g.SetTextMatrix(0, 1, " Lane Name");
    g.SetTextMatrix(8, 2, "last");
    g.SetRow(4);
    g.SetCol(2);
    g.SetText("current");
    QCOMPARE(g.TextMatrix(4, 2), QString("current"));

    g.SetCols(4);  // growing keeps every cell where it was
    QCOMPARE(g.TextMatrix(0, 1), QString(" Lane Name"));
    QCOMPARE(g.TextMatrix(8, 2), QString("last"));
    QCOMPARE(g.TextMatrix(4, 2), QString("current"));
    QCOMPARE(g.TextMatrix(8, 3), QString());

    g.SetRows(5);  // shrinking drops the rows beyond, clamps the current row
    QCOMPARE(g.TextMatrix(4, 2), QString("current"));
    QCOMPARE(g.TextMatrix(8, 2), QString());
    g.SetTextMatrix(7, 0, "ignored");
    g.SetTextMatrix(-1, 0, "ignored");
    QCOMPARE(g.TextMatrix(-1, 0), QString());
    g.SetRows(9);
    QCOMPARE(g.TextMatrix(7, 0), QString());  // nothing was kept for the dropped rows

    g.SetFixedRows(20);
    QCOMPARE(g.FixedRows(), 9);
    g.Clear();
    QCOMPARE(g.TextMatrix(4, 2), QString());
}

void GridTest::GeometryInTwipsAndClicksMoveTheCurrentCell()
{
    Grid g;
    g.SetRows(9);
    g.SetCols(2);
    g.SetRowHeight(0, 300);
    for (int r = 1; r < 9; ++r)
        g.SetRowHeight(r, 250);  // 16 pixels (twips are cut to whole pixels)
    g.SetColWidth(0, 1500);
    g.SetColWidth(1, 1800);
    QCOMPARE(g.RowHeight(3), 250);
    QCOMPARE(g.ColWidth(1), 1800);
    QCOMPARE(g.CellRect(0, 0), QRect(0, 0, 100, 20));
    QCOMPARE(g.CellRect(2, 1), QRect(100, 20 + 16, 120, 16));
    g.resize(260, 200);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));

    QSignalSpy clicks(&g, &Grid::Click);
    QSignalSpy moves(&g, &Grid::RowColChange);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.CellRect(3, 1).center());
    QCOMPARE(g.Row(), 3);
    QCOMPARE(g.Col(), 1);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(moves.count(), 1);

    // A click on a heading reports where it was but leaves the current cell.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.CellRect(0, 1).center());
    QCOMPARE(g.MouseRow(), 0);
    QCOMPARE(g.Row(), 3);
    QCOMPARE(clicks.count(), 2);

    // Beyond the last column: no cell.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, QPoint(240, 5));
    QCOMPARE(g.MouseRow(), -1);
    QCOMPARE(clicks.count(), 2);

    g.setFocus();
    QTest::keyClick(&g, Qt::Key_Up);
    QTest::keyClick(&g, Qt::Key_Up);
    QTest::keyClick(&g, Qt::Key_Up);  // stops at the first row below the headings
    QCOMPARE(g.Row(), 1);
    QTest::keyClick(&g, Qt::Key_Left);
    QCOMPARE(g.Col(), 1);
}

void GridTest::FixedRowsStayWhileTheRestScrolls()
{
    Grid g;
    g.SetRows(30);
    g.SetCols(2);
    for (int r = 0; r < 30; ++r)
        g.SetTextMatrix(r, 1, QString::number(r));
    g.resize(200, 150);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    const QRect heading = g.CellRect(0, 1);
    g.SetTopRow(10);
    QCOMPARE(g.TopRow(), 10);
    QCOMPARE(g.CellRect(0, 1), heading);
    QVERIFY(g.CellRect(5, 1).isEmpty());  // scrolled out of view
    QCOMPARE(g.CellRect(10, 1).top(), heading.bottom() + 1);

    // Moving down past the bottom edge scrolls the current cell into view.
    g.SetTopRow(1);
    g.SetRow(1);
    g.setFocus();
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(&g, Qt::Key_Down);
    QCOMPARE(g.Row(), 21);
    const QRect cur = g.CellRect(21, 1);
    QVERIFY(!cur.isEmpty());
    QVERIFY(cur.bottom() < g.viewport()->height());
}

void GridTest::FormatsFallBackFromCellToColumnToGrid()
{
    Grid g;
    g.SetRows(3);
    g.SetCols(3);
    g.SetBackColorFixed(Qt::gray);
    g.SetBackColor(Qt::white);
    QCOMPARE(g.CellBackColor(0, 2), QColor(Qt::gray));
    QCOMPARE(g.CellBackColor(2, 0), QColor(Qt::gray));
    QCOMPARE(g.CellBackColor(2, 2), QColor(Qt::white));
    g.SetCellBackColor(2, 2, Qt::red);
    g.SetCellForeColor(2, 2, Qt::yellow);
    QCOMPARE(g.CellBackColor(2, 2), QColor(Qt::red));
    QCOMPARE(g.CellForeColor(2, 2), QColor(Qt::yellow));
    QCOMPARE(g.CellForeColor(1, 1), QColor(Qt::black));

    QCOMPARE(g.CellAlignment(1, 1), Qt::AlignLeft | Qt::AlignVCenter);
    g.SetColAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    g.SetCellAlignment(2, 1, Qt::AlignCenter);
    QCOMPARE(g.CellAlignment(1, 1), Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(g.CellAlignment(2, 1), Qt::Alignment(Qt::AlignCenter));

    // The painted cell shows its own colour.
    g.resize(300, 100);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    const QImage image = g.viewport()->grab().toImage();
    QCOMPARE(QColor(image.pixel(g.CellRect(2, 2).topLeft() + QPoint(2, 2))), QColor(Qt::red));
    QCOMPARE(QColor(image.pixel(g.CellRect(0, 1).topLeft() + QPoint(2, 2))), QColor(Qt::gray));
}

// A cell with a tip of its own shows it under the pointer, even where its text fits;
// a cell too narrow for its text shows the text whole. A new text for the cell, the
// same text included, or clearing the grid drops the tip.
void GridTest::UnderThePointerACellsOwnTipOrItsCutText()
{
    Grid g;
    g.SetRows(2);
    g.SetCols(2);
    g.SetColWidth(0, 1500);
    g.SetColWidth(1, 600);
    g.resize(300, 100);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    const auto underThePointer = [&](int row, int col) {
        const QPoint centre = g.CellRect(row, col).center();
        QHelpEvent help(QEvent::ToolTip, centre, g.viewport()->mapToGlobal(centre));
        QApplication::sendEvent(g.viewport(), &help);
        return QToolTip::text();
    };
    g.SetTextMatrix(1, 0, "  Mwangi");
    g.SetCellToolTip(1, 0, "Mwangi-Wum");
    QCOMPARE(underThePointer(1, 0), QString("Mwangi-Wum"));
    g.SetTextMatrix(1, 1, " Wolfhamwmw Mortimerwm");
    QCOMPARE(underThePointer(1, 1), QString("Wolfhamwmw Mortimerwm"));
    // The cut text is drawn shortened with an ellipsis that fits the cell; a text the
    // cell holds, trailing blanks of a left-aligned one included, is drawn as it is.
    const QString shown = g.ShownText(1, 1);
    QVERIFY2(shown.endsWith(QChar(0x2026)) && shown.size() > 1, qPrintable(shown));
    QVERIFY(QString(" Wolfhamwmw Mortimerwm").startsWith(shown.chopped(1)));
    QVERIFY(QFontMetrics(g.CellFont(1, 1)).horizontalAdvance(shown) + 2 * 2 + 1 <= g.CellRect(1, 1).width());
    g.SetTextMatrix(1, 1, "Wm         ");
    QCOMPARE(g.ShownText(1, 1), QString("Wm         "));
    g.SetCellAlignment(1, 1, Qt::AlignRight | Qt::AlignVCenter);
    g.SetTextMatrix(1, 1, "          12");
    QCOMPARE(g.ShownText(1, 1), QString("          12"));
    g.SetTextMatrix(1, 0, "  Mwangi");
    QCOMPARE(g.CellToolTip(1, 0), QString());
    g.SetCellToolTip(1, 0, "Mwangi-Wum");
    g.Clear();
    QCOMPARE(g.CellToolTip(1, 0), QString());
    g.SetCellToolTip(5, 5, "outside");  // ignored
    QCOMPARE(g.CellToolTip(5, 5), QString());
}

void GridTest::EditBoxCommitsOnReturnAndCancelsOnEscape()
{
    Grid g;
    g.SetRows(4);
    g.SetCols(3);
    g.SetTextMatrix(2, 2, "old");
    g.resize(300, 120);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QSignalSpy committed(&g, &Grid::EditCommitted);

    g.ShowEditBox(2, 2);
    QVERIFY(g.EditBoxVisible());
    QCOMPARE(g.EditBox()->geometry().topLeft(), g.CellRect(2, 2).topLeft());
    QCOMPARE(g.EditBox()->text(), QString("old"));
    QTest::keyClicks(g.EditBox(), "new");  // replaces the selected text
    QTest::keyClick(g.EditBox(), Qt::Key_Return);
    QVERIFY(!g.EditBoxVisible());
    QCOMPARE(g.TextMatrix(2, 2), QString("new"));
    QCOMPARE(committed.count(), 1);
    QCOMPARE(committed.at(0).at(0).toInt(), 2);
    QCOMPARE(committed.at(0).at(2).toString(), QString("new"));

    g.ShowEditBox(1, 1);
    QTest::keyClicks(g.EditBox(), "typed");
    QTest::keyClick(g.EditBox(), Qt::Key_Escape);
    QVERIFY(!g.EditBoxVisible());
    QCOMPARE(g.TextMatrix(1, 1), QString());
    QCOMPARE(committed.count(), 1);
}

void GridTest::DragSelectsARangeThatMovingTheCurrentCellCollapses()
{
    Grid g;
    g.SetRows(6);
    g.SetCols(5);
    g.resize(500, 200);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QWidget* vp = g.viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, g.CellRect(2, 3).center());
    QMouseEvent move(QEvent::MouseMove, QPointF(g.CellRect(4, 1).center()),
                     vp->mapToGlobal(QPointF(g.CellRect(4, 1).center())), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, g.CellRect(4, 1).center());
    QCOMPARE(g.Row(), 2);
    QCOMPARE(g.Col(), 3);
    QCOMPARE(g.RowSel(), 4);
    QCOMPARE(g.ColSel(), 1);
    QVERIFY(g.CellSelected(3, 2));
    QVERIFY(g.CellSelected(4, 1));
    QVERIFY(!g.CellSelected(5, 2));
    QVERIFY(!g.CellSelected(0, 2));  // fixed cells never are

    // Selected cells draw in the highlight colours once asked to.
    const QColor plain = QColor(vp->grab().toImage().pixel(g.CellRect(3, 2).topLeft() + QPoint(2, 2)));
    g.SetHighlightSelection(true);
    const QColor lit = QColor(vp->grab().toImage().pixel(g.CellRect(3, 2).topLeft() + QPoint(2, 2)));
    QVERIFY(plain != lit);
    QCOMPARE(lit, g.palette().color(QPalette::Highlight));

    g.SetRow(5);
    QCOMPARE(g.RowSel(), 5);
    QCOMPARE(g.ColSel(), 3);
    QVERIFY(!g.CellSelected(3, 2));
    g.SetRowSel(1);
    QVERIFY(g.CellSelected(3, 3));
}

void GridTest::ScrollBarSettingAndMouseAndKeySignals()
{
    Grid g;
    g.SetRows(40);
    g.SetCols(20);
    g.resize(200, 150);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.SetScrollBars(Grid::ScrollBars::None);
    QCOMPARE(g.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(g.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    g.SetScrollBars(Grid::ScrollBars::Vertical);
    QCOMPARE(g.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(g.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    g.SetScrollBars(Grid::ScrollBars::Horizontal);
    QCOMPARE(g.ScrollBarSetting(), Grid::ScrollBars::Horizontal);
    QCOMPARE(g.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(g.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);

    QSignalSpy moves(&g, &Grid::MouseMove);
    QSignalSpy ups(&g, &Grid::MouseUp);
    QSignalSpy keys(&g, &Grid::KeyPress);
    QSignalSpy clicks(&g, &Grid::Click);
    QTest::mouseMove(g.viewport(), g.CellRect(2, 2).center());
    QVERIFY(moves.count() >= 1);
    QTest::mouseClick(g.viewport(), Qt::RightButton, {}, g.CellRect(2, 2).center());
    QCOMPARE(ups.count(), 1);
    QCOMPARE(ups.at(0).at(0).value<Qt::MouseButton>(), Qt::RightButton);
    QCOMPARE(clicks.count(), 0);  // only the left button clicks
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_Down);
    QTest::keyClick(&g, Qt::Key_A);
    QCOMPARE(keys.count(), 2);
    QCOMPARE(keys.at(1).at(0).toInt(), int(Qt::Key_A));
}

void GridTest::FewerFixedRowsAndColumnsShowTheFirstCellsUnlessScrolled()
{
    Grid grid;
    grid.resize(200, 100);
    grid.SetRows(30);
    grid.SetCols(20);
    // Not scrolled: the first cells come into view when the fixed ones go.
    grid.SetFixedRows(0);
    grid.SetFixedCols(0);
    QCOMPARE(grid.TopRow(), 0);
    QCOMPARE(grid.LeftCol(), 0);
    // Scrolled: the view stays where it is.
    grid.SetFixedRows(1);
    grid.SetFixedCols(1);
    grid.SetTopRow(10);
    grid.SetLeftCol(5);
    const int top = grid.TopRow();
    const int left = grid.LeftCol();
    QVERIFY(top > 1 && left > 1);
    grid.SetFixedRows(0);
    grid.SetFixedCols(0);
    QCOMPARE(grid.TopRow(), top);
    QCOMPARE(grid.LeftCol(), left);
    // More fixed rows than the view's top push it down.
    grid.SetFixedRows(12);
    QCOMPARE(grid.TopRow(), 12);
}

void GridTest::GridLinesOutsideTheCellsSpaceRowsAndColumns()
{
    Grid grid;
    grid.resize(400, 400);
    grid.SetRows(4);
    grid.SetCols(3);
    grid.SetFixedRows(0);
    grid.SetFixedCols(0);
    grid.SetTopRow(0);
    grid.SetLeftCol(0);
    for (int r = 0; r < 4; ++r)
        grid.SetRowHeight(r, 294);  // 19.6 pixels
    for (int c = 0; c < 3; ++c)
        grid.SetColWidth(c, 458);   // 30.5 pixels
    QCOMPARE(grid.CellRect(2, 0).top(), 2 * 19);  // cut to whole pixels, line inside
    QCOMPARE(grid.CellRect(0, 2).left(), 2 * 30);
    grid.SetGridLineWidth(1);
    QCOMPARE(grid.CellRect(2, 0).top(), 2 * 21);  // nearest pixel, plus the line
    QCOMPARE(grid.CellRect(0, 2).left(), 2 * 32);
    QCOMPARE(grid.RowHeight(2), 294);
    grid.show();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(2 * 32 + 3, 2 * 21 + 3));
    QCOMPARE(grid.MouseRow(), 2);
    QCOMPARE(grid.MouseCol(), 2);
}

// Where every row and column should start (sizes in whole pixels of 15 twips, line
// pixels added between them) compared with the grid's cells: the first row or column
// whose place differs, or "".
static QString PlaceMismatch(const Grid& g, int line)
{
    auto check = [line](const char* kind, int count, int fixed, int first, auto size, auto start) {
        auto sum = [&](int from, int to) {
            int s = 0;
            for (int i = from; i < to; ++i)
                s += size(i) / 15 + line;
            return s;
        };
        for (int i = 0; i < count; ++i) {
            const int want = i < fixed ? sum(0, i) : i < first ? -1 : sum(0, fixed) + sum(first, i);
            if (start(i) != want)
                return QStringLiteral("%1 %2 starts at %3, not %4").arg(kind).arg(i).arg(start(i)).arg(want);
        }
        return QString();
    };
    auto at = [](const QRect& r, int p) { return r.isEmpty() ? -1 : p; };
    const QString rows = check("row", g.Rows(), g.FixedRows(), g.TopRow(), [&](int r) { return g.RowHeight(r); },
                               [&](int r) { const QRect c = g.CellRect(r, 0); return at(c, c.top()); });
    if (!rows.isEmpty())
        return rows;
    return check("column", g.Cols(), g.FixedCols(), g.LeftCol(), [&](int c) { return g.ColWidth(c); },
                 [&](int c) { const QRect r = g.CellRect(0, c); return at(r, r.left()); });
}

void GridTest::CellPlacesFollowSizeAndCountChanges()
{
    // Each step follows one in which every cell was placed, so a place worked out
    // before the change must not be taken for the new one.
    Grid g;
    g.resize(600, 2000);
    g.SetRows(40);
    g.SetCols(6);
    int line = 0;
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"as made", [] {}},
        {"a row in the middle grows", [&] { g.SetRowHeight(5, 600); }},
        {"the fixed row grows", [&] { g.SetRowHeight(0, 450); }},
        {"the last row shrinks", [&] { g.SetRowHeight(39, 30); }},
        {"rows dropped and added back", [&] { g.SetRows(20); g.SetRows(60); }},
        {"a row added beyond the ones placed", [&] { g.SetRows(61); g.SetRowHeight(60, 900); }},
        {"a column widens and columns come and go", [&] { g.SetColWidth(1, 1500); g.SetCols(3); g.SetCols(8); }},
        {"a second fixed row and column", [&] { g.SetFixedRows(2); g.SetFixedCols(2); }},
        {"scrolled", [&] { g.SetTopRow(12); g.SetLeftCol(3); }},
        {"a row above the view and one in it change", [&] { g.SetRowHeight(4, 90); g.SetRowHeight(20, 750); }},
        {"grid lines outside the cells", [&] { line = 1; g.SetGridLineWidth(1); }},
        {"back to lines inside", [&] { line = 0; g.SetGridLineWidth(0); }},
    };
    for (const auto& [name, change] : steps) {
        change();
        const QString mismatch = PlaceMismatch(g, line);
        QVERIFY2(mismatch.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(name, mismatch)));
    }
}

// Each row rises to hold the letters of its tallest cell font, descenders included,
// and a row already higher keeps its height.
void GridTest::RowsRiseToTheTallestFontAmongTheirCells()
{
    QWidget window;
    auto* g = new Grid(&window);
    g->resize(400, 300);
    g->SetRows(3);
    g->SetCols(2);
    QFont big = g->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    for (int r = 0; r < 3; ++r)
        g->SetTextMatrix(r, 1, QStringLiteral("Typing gj"));
    g->SetCellFont(1, 0, big);  // an empty cell's font counts too: text may come later
    g->SetTextMatrix(1, 0, QStringLiteral(" "));
    g->SetCellFont(2, 1, big);
    g->SetRowHeight(0, 1200);
    window.show();
    QVERIFY(!GridCellsCutBelowOrAbove(&window).isEmpty());
    for (int r = 0; r < 3; ++r)
        g->FitRowHeight(r);
    QCOMPARE(g->RowHeight(0), 1200);
    QCOMPARE(TwipsToPixels(g->RowHeight(1)), QFontMetrics(big).height() + 2);
    g->SetTextMatrix(1, 0, QStringLiteral("Jig"));
    const QStringList cut = GridCellsCutBelowOrAbove(&window);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join("\n")));
}

KESTRUN_UI_TEST(GridTest)
#include "grid_test.moc"

void GridTest::AWindowsCellEditorIsLaidInsideItsCell_data()
{
    QTest::addColumn<int>("lineWidth");
    QTest::newRow("lines inside the cells") << 0;
    QTest::newRow("lines between the cells") << 1;
}

void GridTest::AWindowsCellEditorIsLaidInsideItsCell()
{
    QFETCH(int, lineWidth);
    QWidget window;
    window.resize(400, 300);
    auto* g = new Grid(&window);
    g->setGeometry(30, 20, 300, 200);
    g->SetRows(20);
    g->SetCols(4);
    g->SetGridLineWidth(lineWidth);
    g->SetColWidth(1, 900);
    g->SetColWidth(2, 1200);
    QLineEdit editor(&window);
    editor.resize(500, 40);  // far wider and taller than any cell
    window.show();

    g->PlaceOverCell(editor, 3, 1);
    const QRect cell = g->CellRect(3, 1);
    const QRect inWindow(g->viewport()->mapTo(&window, cell.topLeft()), cell.size());
    QCOMPARE(editor.geometry().topLeft(), inWindow.topLeft());
    QVERIFY(inWindow.contains(editor.geometry()));
    // Only the cell's own lines are left uncovered: the neighbours stay clickable.
    QCOMPARE(editor.width(), cell.width() - std::max(1, lineWidth));
    QCOMPARE(editor.height(), cell.height() - std::max(1, lineWidth));
    const QPoint nextCell = g->viewport()->mapTo(&window, g->CellRect(3, 2).topLeft());
    QVERIFY(!editor.geometry().contains(nextCell));

    // A cell scrolled out of view hides the editor.
    g->SetTopRow(10);
    g->PlaceOverCell(editor, 3, 1);
    QVERIFY(editor.isHidden());
}
