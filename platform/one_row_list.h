// A list box one row high: it shows one item at a time, and the item in view (the
// top index) is its value. Its scroll arrows, the mouse wheel and the Up/Down,
// PageUp/PageDown, Home/End keys move through the items; a click on the item
// reports Clicked. Used for date lists, scheme and lane-count spinners and every
// other list whose chosen value is the item scrolled to the top. An item wider than
// the list shows its start with "…" and whole under the pointer.
#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

class QLabel;
class QScrollBar;

class OneRowList : public QWidget {
    Q_OBJECT
public:
    explicit OneRowList(QWidget* parent = nullptr);

    void AddItem(const QString& text);
    void Clear();
    int ListCount() const { return items_.size(); }
    // The item at a position; the empty text outside the list.
    QString List(int index) const;
    // The item in view; the empty text when the list is empty.
    QString Text() const { return List(top_); }

    // The item in view: -1 when the list is empty, otherwise 0 .. ListCount() - 1.
    int TopIndex() const { return top_; }
    // Scrolls the given item into view, kept within the list.
    void SetTopIndex(int index);

    QColor ForeColor() const { return foreColor_; }
    void SetForeColor(const QColor& colour);

signals:
    void TopIndexChanged(int index);
    void Clicked();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Refresh();

    QStringList items_;
    int top_ = -1;
    QColor foreColor_{Qt::black};
    QLabel* view_;
    QScrollBar* arrows_;
};
