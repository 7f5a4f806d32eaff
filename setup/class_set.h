// The class names window "Class Name Setup": edits the 46 race class names, collects
// them from the results file, and reloads and stores the class names file.
#pragma once

#include <QDialog>

class Grid;
class QLineEdit;
class QPushButton;

class Class_set : public QDialog {
    Q_OBJECT
public:
    explicit Class_set(QWidget* parent = nullptr);

    Grid* Gridseq1 = nullptr;
    Grid* dummy1 = nullptr;
    Grid* dummy2 = nullptr;
    QLineEdit* editbox = nullptr;
    QPushButton* Extractbox = nullptr;
    QPushButton* Loadbox = nullptr;
    QPushButton* Clearbox = nullptr;
    QPushButton* Store_box = nullptr;
    QPushButton* exitbox = nullptr;

    // The class slot of a class cell; -1 for a heading or number cell.
    static int SlotOfCell(int row, int col);

    void Gridseq1_Click();
    void editbox_Change(const QString& text);
    void Extractbox_Click();
    void Loadbox_Click();
    void Clearbox_Click();
    void Store_box_Click();
    void exitbox_Click();
    void ShowClassNames();

protected:
    // Enter in the class being typed ends the typing: it never presses Exit.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int editSlot_ = -1;
};
