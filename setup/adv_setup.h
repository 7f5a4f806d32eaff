// The advanced setup window "Offline Advanced Setups": the master and temporary
// results files and which one the sorts read, the alert sound, the introduction and
// the start date of the results date range; and three immediate actions: append the
// temporary results to the master, swap day and month in a results file, and the
// interface base address window.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class OneRowList;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class adv_setup : public QDialog {
    Q_OBJECT
public:
    explicit adv_setup(QWidget* parent = nullptr);

    QLineEdit* textname = nullptr;             // master results file
    QLineEdit* tempbox = nullptr;              // temporary results file
    QPushButton* selectresultsFile = nullptr;  // " &Browse"
    QPushButton* selecttempresults = nullptr;  // " Bro&wse"
    QRadioButton* masterbox = nullptr;         // "&Use Master File"
    QRadioButton* tempresbox = nullptr;        // " Use Temp &File"
    QPushButton* appendbox = nullptr;          // "&Append"
    QRadioButton* nosound = nullptr;           // " &No Sound" 0
    QRadioButton* pcspeaker = nullptr;         // "PC Spea&ker" 3
    QRadioButton* soundon = nullptr;           // " Soun&d On" 1
    QRadioButton* commentary = nullptr;        // " &Tobrenvik" 2
    QPushButton* testbox = nullptr;            // "Te&st"
    QLabel* Picture1 = nullptr;                // shown with the commentary option
    QLabel* convlabel = nullptr;
    QPushButton* swapbox = nullptr;  // "Swap dd/mm"
    QLabel* datelabel = nullptr;
    QLabel* declabel = nullptr;
    OneRowList* StartDay = nullptr;
    OneRowList* StartMonth = nullptr;
    OneRowList* StartYear = nullptr;
    QCheckBox* introbox = nullptr;  // "&Play Introduction"
    QPushButton* hwbox = nullptr;   // "&H/W Base Add"
    QPushButton* Cancelbox = nullptr;
    QPushButton* Exitbox = nullptr;  // "&OK"

    // Working values.
    bool WorkingUseMaster = true;
    QString WorkingMasterPath;
    QString WorkingTempPath;
    int16_t SoundChoice = 0;
    int16_t IntroChoice = 0;

    void selectresultsFile_Click();
    void selecttempresults_Click();
    void masterbox_Click();
    void tempresbox_Click();
    void appendbox_Click();
    void SoundOption_Click(int16_t choice);
    void testbox_Click();
    void swapbox_Click();
    void introbox_Click();
    void hwbox_Click();
    void Cancelbox_Click();
    void Exitbox_Click();

    // Any close but an accepted "&OK" gives back the settings the window opened with,
    // also those a refused "&OK" had already set.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Opened {
        int16_t useMaster = 0;
        QString master, temp, startDate;
        int16_t sound = 0;
        int16_t intro = 0;
    } opened_;
    void adv_setup_Load();
    void BuildControls();
    bool loading_ = true;
};
