// The low-level diagnostics window: reads and writes single registers of the PCI
// card or the ISA board by name or typed hexadecimal address, sends and receives raw
// reports of the USB module, and repeats a read or write slowly on a timer or as
// fast as the interface allows, for following the lines with a meter or a scope.
// Opened modally by the X key of the track diagnostics window.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// Addresses of the registers named in RegisterNames, by the same index 0 to 31.
// Indexes 0 to 15 are the board's registers (on the ISA board its ports, PortAddress
// + index; on the PCI card the offsets 0 to 15), 16 to 31 the voltage converter
// block and the spare offsets after it (the index itself).
extern std::array<int32_t, 32> RegisterAddresses;

// Fills RegisterNames and RegisterAddresses for the board in use.
void InitRegisterNames();

class Diagnostic : public QDialog {
    Q_OBJECT
public:
    explicit Diagnostic(QWidget* parent = nullptr);

    // Closing by any way first ends a running fast loop.
    void done(int result) override;
    bool FastLoopRunning() const { return fastLoopRunning_; }

    // ---- Controls ----
    QGroupBox* PCI_Frame;
    QLabel* Label7;
    QLabel* pciaddlabel;
    QLabel* Label8;
    QLabel* IOlabel;
    QGroupBox* ISA_Frame;
    QLabel* Label10;
    QLabel* ISA_BASE;
    QGroupBox* USB_Frame;
    QLabel* Label11;
    QLabel* Label12;
    QLineEdit* TimerBox;
    QPushButton* Settimer;
    QLabel* Label9;
    QGroupBox* Frame1;
    QLabel* Label1;
    QComboBox* Rdaddbox;
    QLabel* Label2;
    QLineEdit* Readbox;
    QLabel* Label13;
    QLineEdit* Readbox2;
    QLabel* Label14;
    QLineEdit* Readbox3;
    QPushButton* Rdcom;
    QPushButton* RDContinue;
    QPushButton* Fastcom;
    QCheckBox* Check1;
    QLabel* Looplabel;
    QGroupBox* Frame2;
    QLabel* Label5;
    QComboBox* wrtaddbox1;
    QLabel* Label3;
    QLineEdit* Wrtbox1;
    QLabel* Label6;
    QComboBox* wrtaddbox2;
    QLabel* Label4;
    QLineEdit* wrtbox2;
    QPushButton* wrtcom1;
    QPushButton* wrtcom2;
    QPushButton* Wrtcont;
    QPushButton* Dblwrtcom;
    QPushButton* Fastwrt;
    QPushButton* Dblfast;
    QLabel* Writelooplabel;
    QPushButton* Read_Write;
    QPushButton* Command4;
    QTimer* Timer1;

    // ---- Window variables ----
    int32_t ReadAddress = 0;
    int32_t WriteAddress1 = 0;
    int32_t WriteAddress2 = 0;
    int16_t WriteData1 = 0;
    int16_t WriteData2 = 0;
    int16_t ChannelCode = 0;
    bool WithDisplay = false;
    bool SlowReadLoop = false;
    bool SlowDoubleWrite = false;

    // The I/O address the PCI card's configuration names (shown in IOlabel).
    std::optional<int32_t> PciIoAddress;

    // One slow-loop tick, as the timer runs it (tests call it directly).
    void Timer1_Timer();

    // Called after every fast-loop pass, before the window's events are pumped
    // (tests hold the right mouse button from here after some passes).
    void SetPassHook(std::function<void()> hook) { passHook_ = std::move(hook); }

private:
    void BuildControls();
    void Diagnostic_Load();
    void ReadPciConfiguration();

    // Addresses and data from the controls; false (after a message) when refused.
    bool GetReadAddress();
    bool GetWriteAddress1();
    bool GetWriteAddress2();
    bool GetWriteAddress(QComboBox* list, QLineEdit* dataBox, int32_t* address, int16_t* data);
    bool TypedAddress(const QString& text, int32_t* address);
    bool CheckAddress(int32_t address);
    bool UsbDataBytes(int* byte1, int* byte2);
    void Refuse(const QString& text);
    // The board register of a window address (validated when it was taken).
    int OffsetOf(int32_t address) const;
    int ReadAt(int32_t address) const;
    void WriteAt(int32_t address, int value);

    void ShowUsbBytes();
    void Rdcom_Click();
    void wrtcom1_Click();
    void wrtcom2_Click();
    void Read_Write_Click();
    void Settimer_Click();
    void Check1_Click();
    void RDContinue_Click();
    void Wrtcont_Click();
    void Dblwrtcom_Click();
    bool ToggleSlowLoop(QPushButton* pressed, const QString& caption);
    void StartSlowLoop(QPushButton* pressed);
    // One pass of a read loop and of a register write loop, slow or fast.
    void ReadPass();
    void WriteRegistersPass(bool twice);
    void Fastcom_Click();
    void Fastwrt_Click();
    void Dblfast_Click();
    void FastWrite(QPushButton* button, bool twice);
    void RunFastLoop(QPushButton* button, QLabel* label, const std::function<bool()>& pass);
    void Command4_Click();

    bool usb_ = false;  // the USB module is the interface
    bool pci_ = false;  // the PCI card is open
    bool fastLoopRunning_ = false;
    bool stopFastLoop_ = false;
    bool closed_ = false;  // closed while one of its handlers pumped events
    std::function<void()> passHook_;
};
