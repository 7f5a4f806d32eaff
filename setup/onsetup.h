// The online setup window "Online Setup", opened from the race window: race length,
// times, holdoff, race and finish modes, leader board, start, big screen, crash and
// burn, marshals, start lights and the store warning; it writes the settings file and
// opens the performance, fuel, power control, automatic timer and screen windows.
#pragma once

#include "setup/setup_settings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class ONSETUP : public QDialog {
    Q_OBJECT
public:
    explicit ONSETUP(QWidget* parent = nullptr);

    QComboBox* Lapbox = nullptr;
    QComboBox* rtimebox = nullptr;
    QComboBox* ptimebox = nullptr;
    QComboBox* ttimebox = nullptr;
    QLineEdit* htimebox = nullptr;
    QRadioButton* racelaps = nullptr;
    QRadioButton* racetime = nullptr;
    QRadioButton* precbox = nullptr;
    QRadioButton* realbox = nullptr;
    QRadioButton* leadnone = nullptr;
    QRadioButton* leadtl = nullptr;
    QRadioButton* leadboth = nullptr;
    QRadioButton* leadnormal = nullptr;  // "Inhibit Inversion"
    QRadioButton* leadinvert = nullptr;
    QRadioButton* Start1 = nullptr;
    QRadioButton* Start2 = nullptr;
    QCheckBox* hold1 = nullptr;
    QCheckBox* Resynchbox = nullptr;
    QCheckBox* Bigon = nullptr;
    QPushButton* scrnbox = nullptr;
    QComboBox* cbox = nullptr;
    QCheckBox* pendcrash = nullptr;
    QCheckBox* Marshcheck = nullptr;
    QComboBox* Marshbox = nullptr;
    QRadioButton* TLRandom = nullptr;
    QRadioButton* TLSequence = nullptr;
    QCheckBox* warnbox = nullptr;
    QPushButton* storebox = nullptr;
    QPushButton* perfombox = nullptr;
    QPushButton* fuelbox = nullptr;
    QPushButton* pwrbox = nullptr;
    QPushButton* Timerbox = nullptr;
    QPushButton* Exitbox = nullptr;
    QPushButton* cancelbox = nullptr;

    // The window's entries: the lists and the holdoff box with the working copies.
    OnlineSetupEntries Entries() const;
    const OnlineSetupEntries& Copies() const { return copies_; }

    void Exitbox_Click();
    void cancelbox_Click();
    void storebox_Click();
    void perfombox_Click();
    void fuelbox_Click();
    void pwrbox_Click();
    void Timerbox_Click();
    void scrnbox_Click();
    void racelaps_Click();
    void racetime_Click();
    void Start1_Click();
    void Start2_Click();
    void leadinvert_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ONSETUP_Load();
    void BuildControls();

    OnlineSetupEntries copies_;
    bool loaded_ = false;
};
