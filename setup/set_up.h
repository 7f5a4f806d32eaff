// The offline parameter setup window "Offline Parameter Setup": league points, lane
// names, track length, model scale, units and relative or actual speeds, edited as
// copies until "&OK"; it also loads and stores the whole settings file and opens the
// advanced setup, the class names and the track length conversions.
#pragma once

#include "core/shared.h"
#include "setup/setup_settings.h"

#include <QDialog>
#include <array>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class Set_up : public QDialog {
    Q_OBJECT
public:
    explicit Set_up(QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;  // "Set Lea&gue Points"
    QComboBox* First = nullptr;
    QComboBox* Second = nullptr;
    QComboBox* Third = nullptr;
    QComboBox* Forth = nullptr;
    QComboBox* Fifth = nullptr;
    QComboBox* Sixth = nullptr;
    QComboBox* Seventh = nullptr;
    QComboBox* Eighth = nullptr;
    QComboBox* Best = nullptr;
    QComboBox* rebox = nullptr;
    QComboBox* lapbox = nullptr;
    QComboBox* Leadbox = nullptr;
    QComboBox* Maxbox = nullptr;
    QComboBox* Numbox = nullptr;
    std::array<QLineEdit*, 8> Name{};  // Name1 .. Name8
    QLineEdit* TrackL = nullptr;
    QPushButton* imperial = nullptr;
    QPushButton* Metricbox = nullptr;
    QPushButton* Pieces = nullptr;
    QRadioButton* scale24 = nullptr;
    QRadioButton* scale32 = nullptr;
    QRadioButton* scale64 = nullptr;
    QRadioButton* Relbox = nullptr;
    QRadioButton* Actbox = nullptr;
    QRadioButton* ibox = nullptr;
    QRadioButton* mbox = nullptr;
    QPushButton* classbox = nullptr;
    QPushButton* advset = nullptr;
    QPushButton* default_ = nullptr;  // "&Defaults" (object name "default")
    QPushButton* Load = nullptr;
    QPushButton* store = nullptr;
    QPushButton* Cancelbox = nullptr;
    QPushButton* Exitbox = nullptr;

    // The window's Relative (-1) or Actual (0) choice.
    Flag SetupScaleDistances = kTrue;

    // The entries as the window holds them now.
    OfflineSetupEntries Entries() const;

    void Exitbox_Click();
    void Cancelbox_Click();
    void default_Click();
    void Load_Click();
    void store_Click();
    void advset_Click();
    void classbox_Click();
    void imperial_Click();
    void Metricbox_Click();
    void Pieces_Click();
    void scale24_Click();
    void scale32_Click();
    void scale64_Click();
    void Relbox_Click();
    void Actbox_Click();
    void ibox_Click();
    void mbox_Click();
    // Leaving a lane name box: its text colour follows the colour its name names.
    void Name_LostFocus(int lane);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Set_up_Load();
    void BuildControls();
    void ShowPointsAndNames();
    void SelectScaleOption(int32_t scale);
    void ShowUnitsAndDistances();
    // Hands the track length box to SetupTrackLength; false (reported) when it cannot.
    bool HandOverTrackLength(bool refuseZero);
    std::array<QComboBox*, 8> PlaceBoxes() const;
};
