// The lap history window "View All Lap Timing": imports a lap-times file written by
// the race and shows it lane by lane, lap by lap; prints it.
#pragma once

#include "viewer/laps/lap_history.h"

#include <QDialog>

class Grid;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The path the last import opened.
extern QString ImportFilePath;

// Shows the window modally; it imports the race's newest lap-times file at once when
// LapTimesFileWritten is -1 (the race window's "View All Lap Data"; the main menu
// sets the flag to 0 first).
void OpenLapHistory(QWidget* parent);

class all_laps : public QDialog {
    Q_OBJECT
public:
    explicit all_laps(QWidget* parent = nullptr);

    Grid* disp_box = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* filebox = nullptr;
    QPushButton* browse1 = nullptr;
    QPushButton* Exportcom = nullptr;
    QPushButton* printbox = nullptr;
    QPushButton* Exitbox = nullptr;
    QLabel* Date_Label = nullptr;
    QLabel* Session_Label = nullptr;
    QLabel* Class_Label = nullptr;
    QLabel* Heat_Label = nullptr;
    QLabel* Track_Label = nullptr;
    QLabel* Lap_Label = nullptr;

    LapHistory history;
    int GridRowHeight = 270;
    int GridVisibleRows = 14;

    void browse1_Click();
    void Exportcom_Click();
    void printbox_Click();
    void Exitbox_Click();

private:
    void all_laps_Load();
    void ShowHistory();
};
