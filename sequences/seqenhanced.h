// The automatic sequence editor "Automatic Sequence Editor": the entrant list in a
// grid, the first heat's lane and marshal slots, the sequence's class, scheme, type,
// holdoff, final flag and handicap switches, sequence files, merges and the mix.
// Opened from the main menu (SequencePending -1) it offers all eight lanes and Exit;
// from the race window it offers the lanes found, Cancel and Accept. It works on the
// shared sequence model directly; the logic behind its commands is in
// auto_editor_logic.h.
#pragma once

#include "sequences/auto_editor_logic.h"

#include <QDialog>
#include <QStringList>
#include <array>

class Grid;
class OneRowList;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class Seqenhanced : public QDialog {
    Q_OBJECT
public:
    explicit Seqenhanced(QWidget* parent = nullptr);

    // ---- Controls ----
    QGroupBox* Frame1;
    std::array<OneRowList*, kEditorMarshals> NameMarsh{};
    std::array<QLabel*, kEditorMarshals> Mlabel{};
    QGroupBox* Driverset;
    std::array<OneRowList*, kEditorLanes> Namedrv{};
    std::array<QLabel*, kEditorLanes> Namelabel{};
    QGroupBox* capframe;
    QPushButton* trkbox;
    QCheckBox* trkcheck;
    QPushButton* capbox;
    QCheckBox* Checkcap;
    QGroupBox* dispframe;
    QPushButton* Dispbox;
    QPushButton* dispbox2;
    QPushButton* acceptbox;
    QPushButton* cancelbox;
    QPushButton* exitcom;
    QLineEdit* editbox;
    QGroupBox* typeframe1;
    QRadioButton* racebox1;
    QRadioButton* timebox1;
    QRadioButton* freebox1;
    QGroupBox* seq1frame;
    QComboBox* Seq1name;
    QPushButton* browse1;
    QPushButton* load1;
    QPushButton* Store1;
    QPushButton* importbox;
    QPushButton* Newcom;
    QPushButton* clrbox;
    QPushButton* Sortcom;
    QPushButton* Tidy;
    QPushButton* Fillbox;
    QPushButton* Updatebox;
    QPushButton* Mixbox;
    QComboBox* Class1text;
    QLabel* Class1;
    OneRowList* Scheme1text;
    QLabel* Label2;
    QLineEdit* holdbox;
    QLabel* Label1;
    QCheckBox* Finalcheck;
    Grid* Gridseq1;
    Grid* dummy1;
    Grid* dummy2;
    Grid* dummy3;

    // ---- Window members ----
    EditorLayout Layout;
    int16_t EntrantCapacity = 55;
    int16_t GroupRows = 28;
    int16_t SecondGroupFirstNumber = 29;
    int16_t SecondGroupOffset = 27;
    Flag LanesDiscarded = kFalse;
    Flag EditingCarName = kFalse;
    int16_t MixMode = 0;
    int16_t ShiftPlaces = 1;
    Flag UseDriverHandicaps = kFalse;
    Flag UseLaneHandicaps = kFalse;
    MergeList Merge;
    // The grid cell the edit box was opened on (-1 while it is closed): what is typed
    // goes to that cell's entry, whichever cell the grid has moved to since.
    int EditRow = -1;
    int EditCol = -1;

    // The class box's text without the quotes, commas and line breaks a file cannot hold.
    QString ClassText() const;
    // The scheme in force: the scheme list's top item.
    int SchemeInView() const;
    // The slot lists' items in view (a hidden lane list reads "Empty").
    QStringList LaneSlotTexts() const;
    QStringList MarshalSlotTexts() const;

    // ---- Procedures shared by the editor's commands ----
    void ResetSequenceFields();
    void ShowEntrantList();
    void ShowSequenceHeader();
    void SetEntrantGridHeadings();
    void PlaceNumberGrids();
    void FitEntrantColumns();
    void LayoutSlotFrames();
    void CommitSlotLists();
    void ClearSlotLists();
    void FillSlotLists();
    void ShowSlots();
    void SortEntrants();
    void FillSequenceFileList();
    bool LoadSequenceIntoEditor(const QString& path);
    void MergeFromSequenceFile();
    void MergeFromTextFile();
    void MixPositions();

public slots:
    void Gridseq1_Click();
    void editbox_Change();
    void Gridseq1_Scroll();
    void Fillbox_Click();
    void clrbox_Click();
    void Newcom_Click();
    void Sortcom_Click();
    void Namedrv_Click(int index);
    void NameMarsh_Click(int index);
    void Updatebox_Click();
    void Tidy_Click();
    void acceptbox_Click();
    void Dispbox_Click();
    void dispbox2_Click();
    void capbox_Click();
    void Transferall_Click();
    void Transferused_Click();
    void trkbox_Click();
    void Checkcap_Click();
    void trkcheck_Click();
    void racebox1_Click();
    void timebox1_Click();
    void freebox1_Click();
    void Finalcheck_Click();
    void Mixbox_Click();
    void browse1_Click();
    void Store1_Click();
    void load1_Click();
    void importbox_Click();
    void cancelbox_Click();
    void exitcom_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Esc asks before it closes the window on entrants typed since the last new,
    // load or store ("Are you sure you wish to lose the changes ?").
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The entrants as last loaded, stored or cleared, to tell typed work from them.
    void KeepEntrants();
    bool EntrantsChanged() const;
    QStringList keptEntrants_;
    void BuildControls();
    void ApplyLargeLayout(const QSize& screenTwips);
    void WidenForNames();
    // The pixels the entrant grid needs for every name column to hold the widest name.
    int EntrantGridWidthForNames() const;
    // What a marshal list lacks to hold the widest name, and the step that widens both
    // columns of lists and their frame by gain pixels each.
    int MarshalListsShortfall() const;
    void WidenMarshalLists(int gain);
    void WidenMarshalsBesideGrid();
    int LaneLabelWidth() const;
    int SideFramesShortfall() const;
    // The marshal labels and the final check box hold their captions in their fonts.
    void FitCaptions();
    void HideEditBox();
    void PlaceName(OneRowList* list);
    void ShowSlot(OneRowList* list, int slot);
    void ShowNameInList(OneRowList* list, const QString& name, bool addWhenMissing);
    void ColourSlotList(OneRowList* list);
    bool CheckWithCommit(bool commit);
    void TransferDrivers(bool usedOnly);
    void ShowDisplay(bool byDriver);
    void LoadFrom(const QString& path, const char* missingMessage);
};
