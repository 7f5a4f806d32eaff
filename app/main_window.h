// The start-up window and main menu: prepares the program in its load step, offers
// the menu buttons, and ends the program. It stays loaded for the whole run; its
// Timer1 is the timer of the shared Pause.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

// Ends the program at once: no window runs its closing handling. Tests install a
// handler in its place.
void EndProgram();
bool ProgramEnded();
void SetEndProgramHandler(std::function<void()> handler);

class Main : public QWidget {
    Q_OBJECT
public:
    explicit Main(const QString& programFolder, QWidget* parent = nullptr);
    ~Main() override;

    // The load step: runs once, before the window is first shown.
    void Main_Load();
    // The screen refusal: acts only on a refused screen.
    void Main_Activate();

    QTimer* Timer1 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* helpbox = nullptr;
    QGroupBox* Frame1 = nullptr;  // "View and Setup"
    QGroupBox* Frame2 = nullptr;  // "Sort Engines"
    QPushButton* online = nullptr;
    QPushButton* Exitbox = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label13 = nullptr;

    QPushButton* Timesort = nullptr;
    QPushButton* racesort = nullptr;
    QPushButton* points = nullptr;
    QPushButton* League = nullptr;
    QPushButton* Carbox = nullptr;
    QPushButton* Lapbox = nullptr;
    QPushButton* total_com = nullptr;
    QPushButton* view = nullptr;
    QPushButton* setup = nullptr;
    QPushButton* Perfbox = nullptr;
    QPushButton* Alllaps = nullptr;
    QPushButton* Enhseq = nullptr;
    QPushButton* Manseq = nullptr;
    QPushButton* Drvbox = nullptr;

    // The sixteen buttons whose captions turn bold under the pointer.
    QList<QPushButton*> HoverButtons() const;

    void Timer1_Timer();
    void helpbox_Click();
    void online_Click();
    void Exitbox_Click();
    void Timesort_Click();
    void racesort_Click();
    void points_Click();
    void League_Click();
    void Carbox_Click();
    void Lapbox_Click();
    void total_com_Click();
    void view_Click();
    void setup_Click();
    void Perfbox_Click();
    void Alllaps_Click();
    void Enhseq_Click();
    void Manseq_Click();
    void Drvbox_Click();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildControls();
    void ClearHoverBold();
    void LoadClassNames();
    void FitToScreen();
    void DisableTaskSwitching();
    void EnableTaskSwitching();
    void StopAndCloseSound();
    void StartFarewellClip();

    QString programFolder_;
    bool loaded_ = false;
    bool refusing_ = false;
    bool firstShowChecked_ = false;
};
