// The manual sequence editor "Manual Sequence Editor": the entry table of entrants,
// the heat grid (one row per position, one column per heat) and the operations that
// size, fill, check, store, load, generate and hand over a heat plan.
//
// Opened from the main menu (SequencePending -1: all 8 lanes, "&Exit") or from the
// race window (SequencePending 0: lanes limited to LanesFound, "Ca&ncel" and
// "&Accept", which makes the plan the race window's sequence).
#pragma once

#include "core/shared.h"
#include "manual_sequences/manual_layout.h"
#include "sequences/auto_editor_logic.h"

#include <QDialog>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

class Grid;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class Manualseq : public QDialog {
    Q_OBJECT
public:
    explicit Manualseq(QWidget* parent = nullptr);
    ~Manualseq() override;

    // ---- Controls ----
    Grid* Gridseq1 = nullptr;   // entry table
    Grid* mangrid = nullptr;    // heat grid
    std::array<Grid*, 5> dummy{};  // number grids dummy1 .. dummy4, Dummy5
    QLineEdit* editbox = nullptr;
    std::array<QLineEdit*, 8> Boxcolors{};
    QLabel* Start_label = nullptr;

    QGroupBox* Frame1 = nullptr;  // "Sequence / Import File"
    QGroupBox* Frame2 = nullptr;  // "Session Type"
    QGroupBox* Frame3 = nullptr;  // "Handicap Control"
    QGroupBox* Frame4 = nullptr;  // "Display Sequence"
    QComboBox* Seq1name = nullptr;
    QPushButton* Store1 = nullptr;
    QPushButton* load1 = nullptr;
    QPushButton* importbox = nullptr;
    QPushButton* Newcom = nullptr;
    QPushButton* Sortcom = nullptr;
    QPushButton* browse1 = nullptr;
    QPushButton* clrbox = nullptr;
    QPushButton* Clrsel = nullptr;
    QComboBox* Class1text = nullptr;
    QLineEdit* holdbox = nullptr;
    QCheckBox* Finalcheck = nullptr;
    QComboBox* heatbox = nullptr;
    QComboBox* Trackbox = nullptr;
    QComboBox* Marshbox = nullptr;
    QPushButton* Elimbox = nullptr;
    QPushButton* Setgrid = nullptr;
    QPushButton* Resizecom = nullptr;
    QPushButton* Shiftcom = nullptr;
    QPushButton* sp_com = nullptr;
    QPushButton* Convert_drv = nullptr;
    QPushButton* Convert_tk = nullptr;
    QRadioButton* Raceopt = nullptr;
    QRadioButton* Timeopt = nullptr;
    QRadioButton* Freeopt = nullptr;
    QCheckBox* Checkcap = nullptr;
    QPushButton* capbox = nullptr;
    QCheckBox* trkcheck = nullptr;
    QPushButton* trkbox = nullptr;
    QPushButton* Dispbox = nullptr;   // "Disp+Prnt1": by driver
    QPushButton* dispbox2 = nullptr;  // "Disp+Prnt2": by lane
    QPushButton* Exitcom = nullptr;
    QPushButton* Cancelcom = nullptr;
    QPushButton* acceptbox = nullptr;

    // ---- Window variables ----
    int16_t GridPositions = 0;
    int16_t VisibleRows = 0;
    int16_t VisibleHeats = 0;
    int16_t RowScrollMargin = 0;
    int16_t HeatScrollMargin = 0;
    Flag LaneNotation = kFalse;
    Flag EditorHoldsCar = kFalse;
    int16_t ResizeLanes = 0, ResizeHeats = 0, ResizeMarshals = 0;
    int16_t EntryGroup2Offset = 0, EntryGroup3Offset = 0, EntryGroup4Offset = 0,
            EntryGroup5Offset = 0;
    int16_t EntryCapacity = 55;
    int16_t EntryClearCount = 61;
    int16_t Max_size = 99;
    Flag DriverHandicapChoice = kFalse;
    Flag LaneHandicapChoice = kFalse;
    Flag LanesCapped = kFalse;
    bool FourByFourEnabled = false;  // the "Four by Four" entry of the Auto menu
    // Generators
    int16_t GroupLanes = 0, GroupCount = 0;
    Flag TwoLaneRotation = kFalse;
    int16_t StayingDrivers = 0;
    QStringList EliminationStartList;
    // Sequence merge
    MergeList MergeNames;  // MergeDrivers and MergeCars, with their count
    int16_t MergeCount = 0;
    int16_t FirstFreeSlot = 0;

    const ManualLayout& Layout() const { return layout_; }
    // The name slot of an entry-table cell, or -1 for a heading or "No." cell.
    int EntrySlot(int row, int col) const;

public slots:
    // 8.101
    void Setgrid_Click();
    void Resizecom_Click();
    void Dispbox_Click();
    void dispbox2_Click();
    void Exitcom_Click();
    void Cancelcom_Click();
    void Finalcheck_Click();
    void Raceopt_Click();
    void Timeopt_Click();
    void Freeopt_Click();
    void Checkcap_Click();
    void trkcheck_Click();
    // 8.102
    void Gridseq1_Click();
    void editbox_Change();
    void mangrid_Click();
    // 8.103
    void acceptbox_Click();
    void capbox_Click();
    void transferall_Click();
    void transferused_Click();
    void trkbox_Click();
    // 8.104
    void browse1_Click();
    void load1_Click();
    void Last_seq_Click();
    void Spec_seq_Click();
    void Final_seq_Click();
    void Store1_Click();
    void importbox_Click();
    void MergeText_Click();
    void MergeSeq_Click();
    // 8.105, 8.106
    void sp_com_Click();
    void Group_2_Click();
    void Group_Trk_Click();
    void Fourbyfour_Click();
    void Group_4_Click();
    void Group_6_Click();
    void Group_8_Click();
    void Elimbox_Click();
    void Move_Click(int moveUp);
    // 8.107
    void Shiftcom_Click();
    void Sortcom_Click();
    void Newcom_Click();
    void clrbox_Click();
    void Clear_all_Click();
    void Clear_heat_Click();
    void Clrsel_Click();
    void Convert_tk_Click();
    void Convert_drv_Click();

    // Operations the other parts of the editor share.
    void LayoutHeatGrid();
    void ApplyResize();
    void ClearHeatGrid();
    void ClearSelectedCells();
    void ResetSequenceHeader();
    void ShowSequenceHeader();
    void ShowEntryTable();
    void ShowLaneColourBoxes();
    void ConvertToLaneNames();
    void ConvertToDriverNames();
    void SortEntryTable();
    void ShiftHeats(int d);
    bool GenerateGroupSequence(int g);
    void GenerateFourByFour();
    void GenerateElimination();
    void TransferHandicapDrivers(bool usedOnly);
    void LoadFrom(const QString& path, bool final);
    void FillSequenceFileList();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void BuildControls();
    void LayoutWindow();
    void LayoutEntryTable();
    void FitEntryTable();
    void PlaceEditor();
    void Manualseq_Load();
    void DisableEditor();
    // Reads the three boxes (with their limits) and builds an empty heat grid for them.
    bool NewGridFromBoxes();
    // Empties name slots 0 to EntryClearCount - 1 of both name tables.
    void ClearNameSlots();
    // The model part of ResetSequenceHeader.
    void ResetHeaderModel();
    // The check and store that both lane-notation conversions start with.
    bool CheckAndStoreForConversion();
    // The check of Store and the displays: in driver names (a grid in lane notation is
    // converted back first, *wasLaneNotation tells), then the grid into the heat table.
    bool CheckInDriverNamesAndStore(bool* wasLaneNotation);
    // After a check that passed: the editor off, the grid into the heat table, the
    // selection no longer highlighted. False when the check failed.
    bool StoreCheckedGrid();
    // Position k's lane name, or "Marshall " and its number.
    QString PositionLabel(int k) const;
    // Gives each cell of heats 2 onwards text(k) for the last heat-1 position k that
    // matches it; a cell that matches none keeps its text.
    void RewriteLaterHeats(const std::function<bool(const QString&, int)>& matches,
                           const std::function<QString(int)>& text);
    void RunCheck();
    bool ReadBoxes(double* lanes, double* heats, double* marshals);
    void ShowNoDriverInEntryTable();
    void HideGridButtons(bool hide);
    void Display(bool byDriver);
    void LoadManualSequence(const QString& path);
    void SetQuantityBox(QComboBox* box, int value);
    int TextWidthTwips(const QString& text) const;
    // A text's width in the entry table's own font, in which its headings are drawn.
    int ShownWidthTwips(const QString& text) const;
    // Generator helpers on the grid cells.
    QString Cell(int row, int heat) const;
    void SetCell(int row, int heat, const QString& text);
    void RotateLaneDrivers(int a, int b, int d);
    void MoveFirstMarshalGroupToLanes(int a, int b);
    void CopyPositionRows(int a, int b, int u, int s, int e);
    void FourByFourStep(int a, int b);

    ManualLayout layout_;
    int editRow_ = -1, editCol_ = -1;  // the entry cell the editor is over
};
