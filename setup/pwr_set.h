// The power control setup window "Power Control Setup": lane power and lights around
// the start, a pause and the finish, false-start and stop-go penalties, remote stop
// and continue, partial laps and the penalty flashing. Which controls can be used
// follows the interface's capabilities and the race mode chosen in the online setup.
#pragma once

#include "core/shared.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class Pwr_set : public QDialog {
    Q_OBJECT
public:
    explicit Pwr_set(QWidget* parent = nullptr);

    QGroupBox* powerframe = nullptr;  // "&Power Control Parameters"
    QLabel* Falselabel = nullptr;
    QComboBox* Falsetime = nullptr;
    QCheckBox* poweronbox = nullptr;
    QCheckBox* TLstartlights = nullptr;
    QCheckBox* powerbox = nullptr;
    QLabel* over1label = nullptr;
    QComboBox* overunbox1 = nullptr;
    QCheckBox* pausebox = nullptr;
    QLabel* over2label = nullptr;
    QComboBox* overunbox2 = nullptr;
    QCheckBox* restartbox = nullptr;
    QCheckBox* TLpauselights = nullptr;
    QCheckBox* leavebox = nullptr;
    QGroupBox* leaderframe = nullptr;  // "&Driver's Leader Board Display"
    QCheckBox* flashonbox = nullptr;
    QLabel* flashlabel = nullptr;
    QLineEdit* flashbox = nullptr;
    QLabel* Warnlabel = nullptr;
    QComboBox* Warntime = nullptr;
    QGroupBox* stopframe = nullptr;  // "&Stop Go Power Control"
    QRadioButton* stopnow = nullptr;
    QRadioButton* stoplater = nullptr;
    QLabel* stoplabel = nullptr;
    QComboBox* stopgobox = nullptr;
    QGroupBox* extframe = nullptr;  // "E&xternal Control"
    QCheckBox* ExternalBox = nullptr;
    QCheckBox* ExternalCont = nullptr;
    QRadioButton* GameO = nullptr;
    QRadioButton* PCIO = nullptr;
    QGroupBox* partframe = nullptr;  // "Partial &Lap Control"
    QCheckBox* estbox = nullptr;
    QCheckBox* Segbox = nullptr;
    QLabel* skidlabel = nullptr;
    QComboBox* Skidbox = nullptr;
    QLabel* normflabel = nullptr;
    QLineEdit* Norm_F = nullptr;
    QLabel* normplabel = nullptr;
    QLineEdit* Norm_P = nullptr;
    QCheckBox* Over_runcheck = nullptr;
    QPushButton* Exitbox = nullptr;
    QPushButton* cancelbox = nullptr;

    // Working copies (-1/0).
    Flag LS = 0, TP = 0, PS = 0, RP = 0, PP = 0, LP = 0, OF = 0, PC = 0, ES = 0, GT = 0, EG = 0,
         EC = 0, SO = 0, GP = 0, EP = 0;

    void Exitbox_Click();
    void cancelbox_Click();
    void poweronbox_Click();
    void restartbox_Click();
    void powerbox_Click();
    void pausebox_Click();
    void overunbox1_Change();
    void overunbox2_Change();

private:
    void Pwr_set_Load();
    void BuildControls();
};

// The text a nominal skid box shows for an over-run list's text: its value negated
// as a whole number, then one blank ("-3 ", "0 ").
QString NominalSkidText(const QString& overrunText);
