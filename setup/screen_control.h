// The screen control window "Screen Control": the big-screen lane display fields,
// colour mapping, bold text, the large elapsed time, the trigger watch, the best
// driver of a sequence and the laps-and-position display.
#pragma once

#include "core/shared.h"

#include <QDialog>
#include <QList>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class Screen_control : public QDialog {
    Q_OBJECT
public:
    explicit Screen_control(QWidget* parent = nullptr);

    // The option groups, in the order primary, primary multiplexed, secondary,
    // secondary multiplexed, best driver, laps and position display; each option's
    // stored value is its index, except the last group (0 and -1).
    QGroupBox* Frame[6] = {};
    QList<QRadioButton*> Options[6];
    QCheckBox* colourswitch = nullptr;  // "Enable Colour Switch"
    QCheckBox* normalcolour = nullptr;  // "Enable Normal Screen "
    QCheckBox* bigcolour = nullptr;     // "Enable Big Screen "
    QCheckBox* bigfont = nullptr;       // "Enable Big Font"
    QCheckBox* greyback = nullptr;      // "Grey Background"
    QCheckBox* boldtext = nullptr;      // "Enable Bold Text"
    QCheckBox* bigelap = nullptr;       // "Enable Big Elap Time"
    QLineEdit* mpxbox = nullptr;        // "MPX Time in Seconds"
    QLineEdit* switchbox = nullptr;     // "Switch Time in Seconds"
    QPushButton* Exitbox = nullptr;
    QPushButton* Cancelbox = nullptr;

    // Working values: the six groups, then the seven check boxes.
    int16_t GroupValue[6] = {};
    Flag SwitchCopy = 0, NormalCopy = 0, BigCopy = 0, BigFontCopy = 0, GreyCopy = 0, BoldCopy = 0,
         ElapCopy = 0;

    void Exitbox_Click();
    void Cancelbox_Click();
    void bigcolour_Click();

private:
    void Screen_control_Load();
    void BuildControls();
    Flag normalOnOpen_ = 0;
};
