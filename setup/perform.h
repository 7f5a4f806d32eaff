// Two small windows of the online setup: "Performance Parameters" (lap-time storage
// and throttle capture) and "Race Sequence Automatic Timer" (the three waits of the
// race window's automatic steps).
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

class Perform : public QDialog {
    Q_OBJECT
public:
    explicit Perform(QWidget* parent = nullptr);

    QGroupBox* Frame2 = nullptr;  // "Throttle Information"
    QCheckBox* performbox = nullptr;
    QRadioButton* performtime = nullptr;
    QRadioButton* performspeed = nullptr;
    QCheckBox* Throttlebox = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* Lapbox = nullptr;
    QPushButton* Exitbox = nullptr;
    QPushButton* cancelbox = nullptr;

    Flag StorageCopy = kFalse;
    Flag SpeedCopy = kFalse;
    Flag CaptureCopy = kFalse;

    void Exitbox_Click();
    void cancelbox_Click();

private:
    void Perform_Load();
};

// OK of the performance window: CT from its text (a number in the regional format,
// rounded; 1 to 20, else "<label> out of Range"); false when refused.
bool CommitPerformance(Flag storage, Flag speed, Flag capture, const QString& maxLapText,
                       QWidget* parent = nullptr);

class Autotimer : public QDialog {
    Q_OBJECT
public:
    explicit Autotimer(QWidget* parent = nullptr);

    QLineEdit* NextBox = nullptr;
    QLineEdit* IdleBox = nullptr;
    QLineEdit* Compbox = nullptr;
    QPushButton* Exitbox = nullptr;
    QPushButton* cancelbox = nullptr;

    void Exitbox_Click();
    void cancelbox_Click();
};

// OK of the automatic timer: each text's leading number, rounded, into WN, WI and WC;
// a value beyond 16 bits is refused (false).
bool CommitAutoTimer(const QString& next, const QString& idle, const QString& completion,
                     QWidget* parent = nullptr);
