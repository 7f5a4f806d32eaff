// The driver handicap editor "Driver's Handicap Editor": the driver handicap list in
// five blocks of 22 entries, edited cell by cell, filled from the results file or a
// names import file, set automatically from stored results, stored, loaded and
// retrieved as a driver handicap file, and printed.
#pragma once

#include <QDialog>

class Grid;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class Handcap : public QDialog {
    Q_OBJECT
public:
    explicit Handcap(QWidget* parent = nullptr);

    Grid* drvgrid = nullptr;
    QLineEdit* editbox = nullptr;
    QRadioButton* setime = nullptr;
    QRadioButton* setlaps = nullptr;
    QPushButton* GetBox = nullptr;    // "E&xtract"
    QGroupBox* classframe = nullptr;  // "Specify Class"
    QComboBox* Classbox = nullptr;
    QPushButton* continuebox = nullptr;  // " Continue"
    QPushButton* autobox = nullptr;      // "A&uto-set"
    QPushButton* printbox = nullptr;
    QPushButton* Newcom = nullptr;   // "&Clear"
    QPushButton* Exitbox = nullptr;  // "&Accept"
    QLineEdit* handname = nullptr;
    QPushButton* Store = nullptr;
    QPushButton* load = nullptr;
    QPushButton* Ret_Val = nullptr;
    QPushButton* browse = nullptr;
    QLineEdit* Importname = nullptr;
    QPushButton* nameload = nullptr;    // " Loa&d"
    QPushButton* namebrowse = nullptr;  // "Bro&wse"
    // Under the grid: the drivers the automatic handicaps gave 0 for want of a sure
    // time; hidden when there is none.
    QLabel* noTimeNote = nullptr;

    // The list slot of a grid cell (rows 1 to 22); -1 for the heading row.
    static int SlotOfCell(int row, int col);

    void ShowHandicapList(int n);
    void ClearGrid();

    void drvgrid_Click();
    void editbox_Change(const QString& text);
    void setime_Click();
    void setlaps_Click();
    void GetBox_Click();
    void continuebox_Click();
    void autobox_Click();
    void printbox_Click();
    void Newcom_Click();
    void Exitbox_Click();
    void browse_Click();
    void load_Click();
    void Ret_Val_Click();
    void Store_Click();
    void namebrowse_Click();
    void nameload_Click();

private:
    void Handcap_Load();
    void BuildControls();
    void RedrawAll();
    // Shows HandicapsWithoutTimeNote under the grid, wrapped to the grid's width; the
    // window grows down to hold it.
    void ShowNoTimeNote();
    int editSlot_ = -1;
    bool editName_ = true;
};
