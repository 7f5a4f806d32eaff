// The fuel management window "Fuel Management Setup": tank, burn, warning levels,
// pit stop, throttle scan rate and the unit of fuel, checked in a fixed order on OK.
#pragma once

#include "core/shared.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The texts of the number boxes, as OK reads them.
struct FuelEntries {
    QString tankSize, startLoad, burnRate, burnAddition, exponent, yellow, red, fillRate,
        sampleTime, pitHoldoff, flashRate;
};

// OK after the fuel flag and the scan rate are set: the ten checks in order, each on
// the value as read (before rounding); the first failing one gives its message. Then
// every value is committed. False when refused.
bool CommitFuelValues(const FuelEntries& e, bool gallons, QWidget* parent = nullptr);

// A unit switch of one converted box: its number (regional format) divided by (to
// gallons) or multiplied by (to litres) the litres per gallon, rounded half to even. A
// box holding no number is left as it is.
QString ConvertFuelBox(const QString& text, bool toGallons);

class FUEL_SET : public QDialog {
    Q_OBJECT
public:
    explicit FUEL_SET(QWidget* parent = nullptr);

    QLabel* fuel_label = nullptr;
    QCheckBox* fuelbox = nullptr;  // "    &Enable Fuel Management"
    QCheckBox* yellowflash = nullptr;
    QCheckBox* redflash = nullptr;
    QLineEdit* tankbox = nullptr;
    QLineEdit* startbox = nullptr;
    QLineEdit* burnbox = nullptr;
    QLineEdit* addbox = nullptr;
    QLineEdit* expbox = nullptr;
    QLineEdit* yellowbox = nullptr;
    QLineEdit* redbox = nullptr;
    QLineEdit* fillbox = nullptr;
    QLineEdit* samplebox = nullptr;
    QLineEdit* holdbox = nullptr;
    QLineEdit* flashbox = nullptr;
    QLabel* tankunit = nullptr;
    QLabel* startunit = nullptr;
    QLabel* burnunit = nullptr;
    QLabel* fillunit = nullptr;
    QRadioButton* fastscan = nullptr;
    QRadioButton* mediumscan = nullptr;
    QRadioButton* slowscan = nullptr;
    QRadioButton* litrebox = nullptr;
    QRadioButton* gallonbox = nullptr;
    QPushButton* Exitbox = nullptr;
    QPushButton* Cancelbox = nullptr;

    Flag FuelCopy = 0, YellowCopy = 0, RedCopy = 0;
    int16_t ScanCopy = 0;
    bool GallonsCopy = false;

    FuelEntries Entries() const;
    void Exitbox_Click();
    void Cancelbox_Click();
    void SwitchUnit(bool toGallons);
    // Any close but an accepted "&OK" gives back the switches the window opened with,
    // also those a refused "&OK" had already set.
    void reject() override;

private:
    Flag openedFuel_ = 0, openedYellow_ = 0, openedRed_ = 0;
    int16_t openedScan_ = 0;
    void FUEL_SET_Load();
    void ShowUnitLabels(bool gallons);
};
