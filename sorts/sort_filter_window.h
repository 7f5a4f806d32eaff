// The filter window that every sort window is: which results file, dates, driver,
// car, class, lane, sequence and heat numbers, last heats, view count, best or worst
// N, heats or finals, handicap kind and track length. The controls are built once
// here and switched on by the window's row of the members table; each sort window
// sets its own captions and tool tips, adds its own frames and runs its own sort.
#pragma once

#include "results/display_openers.h"
#include "sorts/sort_runs.h"

#include "core/names_numbers.h"  // BoxNumber
#include "core/shared.h"

#include <QDialog>

class OneRowList;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// Which filter controls a window has.
struct FilterMembers {
    bool resultsFile = true;    // Master / Temporary file options
    bool currentSeq = true;     // the "Current Seq" option
    bool heatSelect = true;
    bool handicap = true;       // the seven handicap options
    bool trackLength = true;
    bool bestWorst = true;
    bool laneList = true;
    bool driver = true;
    bool car = false;
    bool raceClass = true;
    bool dates = true;
    bool seqNo = true;
    bool heatNo = true;
    bool lastHeats = false;
    bool viewCount = false;
};

// The members table.
FilterMembers MembersOf(const char* window);

// Restores the pointer, plays the alert sound and shows the outcome's message.
void ReportSortOutcome(const SortOutcome& outcome, QWidget* parent);

// The hourglass for as long as it lives; the pointer comes back whatever happens.
class HourglassPointer {
public:
    HourglassPointer();
    ~HourglassPointer();
    HourglassPointer(const HourglassPointer&) = delete;
    HourglassPointer& operator=(const HourglassPointer&) = delete;
};

class SortFilterWindow : public QDialog {
    Q_OBJECT
public:
    SortFilterWindow(const char* name, const QString& caption, int widthTwips, int heightTwips,
                     int helpContext, QWidget* parent = nullptr);

    // A field's label is one line of the window's font tall (Times New Roman 12); its
    // box, as tall as an editable combo box needs, starts where the label ends.
    static constexpr int kFieldLabelHeight = 270;
    static constexpr int kFieldBoxHeight = 360;

    // Enter Sort Fields
    QGroupBox* Frame1 = nullptr;
    QLabel* StartLabel = nullptr;
    QLabel* StopLabel = nullptr;
    OneRowList* StartDay = nullptr;
    OneRowList* StartMonth = nullptr;
    OneRowList* StartYear = nullptr;
    OneRowList* StopDay = nullptr;
    OneRowList* StopMonth = nullptr;
    OneRowList* StopYear = nullptr;
    QLabel* DriveLabel = nullptr;
    QComboBox* Drivebox = nullptr;
    QLabel* CarLabel = nullptr;
    QComboBox* Carbox = nullptr;
    QLabel* ClassLabel = nullptr;
    QComboBox* Race_Class = nullptr;
    QLabel* LaneLabel = nullptr;
    OneRowList* Track_List = nullptr;
    QLabel* SeqLabel = nullptr;
    QComboBox* seqbox = nullptr;
    QLabel* HeatLabel = nullptr;
    QComboBox* Heatbox = nullptr;
    QLabel* LastLabel = nullptr;
    QComboBox* Lastbox = nullptr;
    QLabel* ViewLabel = nullptr;
    QComboBox* Viewbox = nullptr;
    QLabel* ExcLabel = nullptr;
    QComboBox* Excbox = nullptr;
    QRadioButton* Bestsel = nullptr;
    QRadioButton* worstsel = nullptr;
    // Heat Select
    QGroupBox* Heat_Cap = nullptr;
    QRadioButton* sel_all = nullptr;
    QRadioButton* Finals = nullptr;
    QRadioButton* Heatsonly = nullptr;
    // Results File Select
    QGroupBox* Frame3 = nullptr;
    QRadioButton* moption = nullptr;
    QRadioButton* toption = nullptr;
    QRadioButton* Soption = nullptr;
    // Track Length
    QGroupBox* Track_length = nullptr;
    QRadioButton* Current_tk = nullptr;
    QRadioButton* All_trks = nullptr;
    // Handicap Selection
    QGroupBox* HFrame = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QRadioButton* Option5 = nullptr;
    QRadioButton* Option6 = nullptr;
    QRadioButton* Option7 = nullptr;
    QRadioButton* Option8 = nullptr;
    QPushButton* Sort = nullptr;
    QPushButton* Exitbox = nullptr;

    void moption_Click();
    void toption_Click();
    void Soption_Click();
    void Exitbox_Click();
    virtual void Sort_Click() = 0;

protected:
    // The frames down the right-hand side start here; a window adds its own below them.
    int NextRightFrameTop() const { return rightTop_; }
    // A window's own frame, placed in whichever column ends higher.
    QGroupBox* AddRightFrame(const QString& caption, int heightTwips);
    // Makes the fields frame taller; returns the top, inside the frame, of the room added.
    int GrowFieldsFrame(int twips);
    int RightColumnLeft() const { return rightLeft_; }
    // The top, inside its frame, of a frame's row of options numbered from 0.
    static int OptionTop(int index);
    QRadioButton* AddOption(QGroupBox* frame, const char* name, const QString& caption,
                            const QString& tip, int index);
    // A check box that flips flag between -1 and 0 at each click, ticked as flag says.
    QCheckBox* AddCheck(QGroupBox* frame, const char* name, const QString& caption,
                        const QString& tip, int index, Flag* flag);
    // Leaving the box replaces its highlighted text by nothing.
    void ClearSelectionOnLeave(QComboBox* box);
    // The results-file options' captions with the window's leading blanks.
    void SetResultsFileCaptions(const QString& lead);
    // Grows each frame to hold its rows and the window to hold every frame added.
    void FitWindow();
    // Called once the window's own controls exist: fits the window and installs hover
    // bold and the F1 help on every control.
    void FinishWindow();

    // Load steps shared by the windows, each as the filter window does it.
    void LoadDateLists();
    void LoadClassList();
    void LoadNumberLists();      // sequence 10, heat 20, best/worst 10, last heats 8, view 30
    void LoadLaneList(int lastCode = 14);
    void LoadResultsFileOptions();
    // The driver box (kind -1) or car box (0) from the last sequence; its text then set.
    bool LoadNames(QComboBox* box, int16_t kind, const QString& text);
    // The first box from the last sequence; the second only when that found a file, so
    // a missing file is reported once. Both texts are set either way.
    void LoadNamesInTurn(QComboBox* first, int16_t firstKind, const QString& firstText, QComboBox* second,
                         int16_t secondKind, const QString& secondText);

    // Reading at "&Sort".
    void ReadDates();
    void ReadDriver();           // DriverFilter := ProperName(trimmed box text)
    void ReadCar();              // CarFilter and CarFilterSet from the car box
    void ReadClass(bool proper); // CurrentClassName and ClassFilterSet
    int16_t LaneCode() const;

    // Runs a sort under the hourglass; shows its display or its message.
    void RunAndShow(const std::function<SortOutcome()>& run, SortDisplay display);

    FilterMembers members_;

private:
    void Build(int widthTwips, int heightTwips);
    // A frame whose rows reach its bottom line grows, and what lies below it moves down.
    void GrowFramesToHoldRows();
    QComboBox* MakeBox(const char* name, QWidget* parent, int left, int top, int width);

    int rightLeft_ = 0;
    int rightTop_ = 120;
    int leftTop_ = 0;
    bool built_ = false;
    int rightWidth_ = 3000;
    int helpContext_ = 0;
    bool finished_ = false;
    int minWidth_ = 0;
    int minHeight_ = 0;
};

// The league points window "League Points".
class p_sort : public SortFilterWindow {
    Q_OBJECT
public:
    explicit p_sort(QWidget* parent = nullptr);
    void Sort_Click() override;
};
