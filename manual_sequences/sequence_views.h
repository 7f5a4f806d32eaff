// The two sequence views both sequence editors open: "Display Lane Sequence"
// (disp2_seq: who holds each position in each heat) and "Display Driver Sequence"
// (disp3_seq: where each entrant stands in each heat), each with its printouts.
// They read the sequence model as the editor left it and never change it.
#pragma once

#include <QDialog>

class Grid;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

// What the two views share: the parameter frame, the grid with its heading strip,
// the corner text and the heat scroll bar.
class SequenceView : public QDialog {
    Q_OBJECT
public:
    QGroupBox* Frame1 = nullptr;
    QLabel* Datelable = nullptr;
    QLabel* Sessionlable = nullptr;
    QLabel* Classlable = nullptr;
    QLabel* Schemelable = nullptr;
    QLabel* Label7 = nullptr;
    Grid* dispbox = nullptr;
    Grid* topbox = nullptr;
    QLineEdit* Text1 = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QPushButton* printcom = nullptr;
    QPushButton* exitcom = nullptr;

    int RowLimit() const { return rowLimit_; }
    int ColLimit() const { return colLimit_; }

public slots:
    void HScroll1_Change(int value);
    void dispbox_Scroll();
    void exitcom_Click();

protected:
    SequenceView(QWidget* parent, const QString& caption, const QString& cornerText);
    // Lays the grid out for `visibleRows` rows in view; `widthRows` decides the room
    // for the grid's own vertical scroll bar. The heat columns, all alike, and the
    // first column are as wide as the texts the grid holds need, the templates' at
    // least: lay it out again once it is filled.
    void LayoutGrid(int visibleRows, int widthRows);
    // Moves the controls right by the window's gain in width on a full screen.
    void MoveRight(QWidget* control);
    // The grids lay out their views when they first show: the headings follow.
    void showEvent(QShowEvent* event) override;
    int gain_ = 0;  // twips the window grew on a full screen

private:
    // The grid's room for cells in pixels (without its frame and vertical scroll bar),
    // and the heat columns wholly inside it beside the position column.
    int ViewportWidth() const;
    int HeatColumnsInView() const;
    // Where the first column and `columns` heat columns miss `room` pixels by no more
    // than the blanks beside their texts, narrows them to fit, every text still whole.
    void FitColumnsInto(int columns, int room);
    // Lays the heading strip's cells over the grid's heading row, edge on edge with the
    // heat columns in view.
    void PlaceHeadings();

    int rowLimit_ = 15;
    int colLimit_ = 7;
    bool rowsFit_ = true;  // every row in view: the grid has no vertical scroll bar
};

class disp2_seq : public SequenceView {
    Q_OBJECT
public:
    explicit disp2_seq(QWidget* parent = nullptr);

    QPushButton* printdrv = nullptr;
    QPushButton* prnt_att = nullptr;
    QPushButton* teamcom = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;

    void FillLaneGrid();

public slots:
    void teamcom_Click();
    void printcom_Click();
    void printdrv_Click();
    void prnt_att_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class disp3_seq : public SequenceView {
    Q_OBJECT
public:
    explicit disp3_seq(QWidget* parent = nullptr);

    void FillDriverGrid();

public slots:
    void printcom_Click();
};
