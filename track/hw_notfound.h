// The not-found dialog "Online Monitor": shows why detection failed and what to check.
// Abort returns to the menu; Change Software Address ("&Retry" for the PCI card and the
// USB module) asks for a retry on the USB module, otherwise opens the base-address window.
// The caller reads RetryDetection when it closes.
#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

class HWnotfound : public QDialog {
    Q_OBJECT
public:
    explicit HWnotfound(QWidget* parent = nullptr);

    QLabel* Label1;
    QGroupBox* Frame1;
    QLabel* Label2;
    QLabel* addbox;
    QLabel* Label3;
    QLabel* Label4;
    QPushButton* Abort;
    QPushButton* Changeadd;
    QPushButton* Budgetbox;

public slots:
    void Abort_Click();
    void Changeadd_Click();

private:
    void HWnotfound_Load();
};
