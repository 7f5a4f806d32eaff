// The base-address window "Base Address": shows the interface choice in force and lets
// the operator choose the PCI card or the USB module. Accept stores the choice in
// PortAddress and UsePci and asks the caller to detect again; it does not write the
// settings file.
#pragma once

#include <QDialog>
#include <cstdint>

class QLabel;
class QPushButton;
class QRadioButton;

class Change_add : public QDialog {
    Q_OBJECT
public:
    explicit Change_add(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* addbox;
    QRadioButton* Option10;  // " PCI Module"
    QRadioButton* Option9;   // "Use USB Port"
    QPushButton* Cancelbox;
    QPushButton* accept;

    // Working copies that Accept stores.
    int16_t NewAddress = 0;
    bool NewUsePci = false;

public slots:
    void Option10_Click();
    void Option9_Click();
    void accept_Click();
    void Cancelbox_Click();

private:
    void Change_add_Load();
};
