// The track diagnostics window: ten times a second it shows which lane sensors see a
// car, the false-start inputs or lane voltages and the remote pause switches, and it
// lets the race director switch lane power, leader lamps and the start lights by hand.
// Opened modally from the interface-found dialog; X opens the low-level window.
#pragma once

#include "core/shared.h"
#include "track/diag_texts.h"

#include <QDialog>
#include <array>
#include <cstdint>

class Grid;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The port whose bit 4 is the game-port remote switch.
extern int16_t ExternalSwitchPort;

// The board the diagnostics work on, from the flags detection left.
DiagBoard CurrentDiagBoard();

class Diag : public QDialog {
    Q_OBJECT
public:
    explicit Diag(QWidget* parent = nullptr);

    // Closing by any way (Exit, the close box, Escape, a lost link) powers every lane
    // and switches every light off on the PCI card and the ISA board.
    void done(int result) override;

    // ---- Controls ----
    QGroupBox* triggerframe;
    Grid* trkgrid;
    QGroupBox* Falseframe;
    Grid* falsegrid;
    QGroupBox* Pwrframe;
    std::array<QCheckBox*, 8> pbox;   // pbox1 .. pbox8
    QGroupBox* Frame2;
    std::array<QCheckBox*, 8> DLbox;  // DLbox1 .. DLbox3, DLBox4 .. DLBox8
    QGroupBox* Frame1;
    QCheckBox* Redbox;
    QCheckBox* Greenbox;
    QGroupBox* Etern_frame;
    QLineEdit* Switch;
    QGroupBox* Etern_frame2;
    QLineEdit* Switch2;
    QPushButton* Exitbox;
    QLabel* PriorityLine;  // the priority the lap timing gets
    QTimer* Timer1;

    // ---- Window variables ----
    bool RedOn = false;
    bool GreenOn = false;
    std::array<bool, 8> LeaderOn{};  // lane n at n-1
    std::array<bool, 8> LaneCut{};
    int16_t LeaderByte = 0;  // leader lamps; on the ISA map also red and green
    int16_t LightByte = 0;   // red and green on the PCI map
    int16_t PowerByte = 0;   // bit n-1 set: lane n cut
    int16_t ScanByte = 0;

    // One refresh, as the timer runs it (tests call it directly).
    void Timer1_Timer();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void Diag_Load();
    void SetupGrid(Grid* grid, const QString& heading);
    void RefreshRegisters();
    void RefreshUsb();
    // The lap timing's line, also on standard error.
    void ShowPriorityLine(const QString& line);
    bool USB_Exit();
    void LinkLost(const QString& text);
    void OpenLowLevelDiagnostics();
    void pbox_Click(int lane);
    void DLbox_Click(int lane);
    void Redbox_Click();
    void Greenbox_Click();
    void LightBox_Click(bool* on, int bit);
    void Exitbox_Click();

    DiagBoard board_;
    bool refreshing_ = false;
    bool closing_ = false;
};
