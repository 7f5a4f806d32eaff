// The found dialog "Online Monitor": names the interface that detection found, tests
// its optional functions, counts its lanes and lets the operator continue (or abort
// when no lane answered), retry the lane count, rescan everything or open the track
// diagnostics. The caller reads LanesFound and the capability flags when it closes.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class HWFound : public QDialog {
    Q_OBJECT
public:
    explicit HWFound(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* bass_address;
    QLabel* PCI_Label1;
    QLabel* PCI_label2;
    QLabel* pcb_label;
    QLabel* Label2;
    QLabel* Falsebox;
    QLabel* Label3;
    QLabel* Cntbox;
    QLabel* Label4;
    QLabel* fuelbox;
    QLabel* RlyLabel;
    QLabel* Rlyvolt;
    QLabel* TrackNumber;
    QLabel* trackbox;
    QLabel* Trackerror;
    QPushButton* Retest;
    QPushButton* Rescan;
    QPushButton* Command1;
    QPushButton* diagbox;

    // Set by the capability test: the ISA board reported itself as an issue 2 module.
    bool Issue2Module = false;
    // True once the capability test has run for this showing.
    bool CapabilitiesTested() const { return tested_; }

public slots:
    // Tests the interface and counts its lanes, setting the texts. Runs once the
    // dialog is on the screen, so the operator sees it while the module answers.
    void ShowInterfaceCapabilities();
    void Retest_Click();
    void Rescan_Click();
    void Command1_Click();
    void diagbox_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetBusy(bool busy);
    void ShowLaneCount();

    bool tested_ = false;
    bool testScheduled_ = false;
    bool busy_ = false;
};
