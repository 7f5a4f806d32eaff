// The lane handicap window "Lane Handicap Compensation": loads a class's lane
// handicap file and converts each lane's advantage into whole seconds of start delay
// or whole laps for the coming race, into LaneHandicaps; values can be typed per lane
// and printed.
#pragma once

#include <QDialog>
#include <array>

class Grid;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class Track_Handicap : public QDialog {
    Q_OBJECT
public:
    explicit Track_Handicap(QWidget* parent = nullptr);

    Grid* trkgrid = nullptr;
    std::array<QLineEdit*, 8> Trackbox{};  // Trackbox1 .. Trackbox8
    QLineEdit* editbox1 = nullptr;
    QLabel* Units = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lenbox = nullptr;
    QLabel* typebox = nullptr;
    QLineEdit* handname = nullptr;
    QPushButton* browse = nullptr;
    QPushButton* load = nullptr;
    QRadioButton* setime = nullptr;
    QRadioButton* setlaps = nullptr;
    QPushButton* clearbox = nullptr;
    QPushButton* printbox = nullptr;
    QPushButton* Exitbox = nullptr;

    int LaneCount() const { return laneCount_; }

    void trkgrid_Click();
    void editbox1_Change(const QString& text);
    void browse_Click();
    void load_Click();
    void clearbox_Click();
    void setime_Click();
    void setlaps_Click();
    void printbox_Click();
    void Exitbox_Click();

private:
    void Track_Handicap_Load();
    void PlaceLaneNameBoxes();
    void ShowLaneHandicaps();
    void ClearHandicapColumn();
    int laneCount_ = 8;
    int editRow_ = -1;
};
