// The records viewer "Display Records": one stored record of the open results file at
// a time, stepping through the records that pass the viewer sort's filters; the
// record can be edited, rewritten or deleted, and printed.
#pragma once

#include "viewer/view_display.h"
#include "viewer/view_edit.h"
#include "viewer/view_record.h"

#include <QDialog>
#include <array>

class Grid;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// -1 while the record shown is being edited.
extern Flag ViewEditActive;

// Shows the records viewer over the results file the viewer sort holds open, from
// RecordPosition; when no record passes the filters it reports "No Record's Found"
// and is never shown.
void OpenRecordsViewer(QWidget* parent);

class disp_view : public QDialog {
    Q_OBJECT
public:
    explicit disp_view(QWidget* parent = nullptr);

    // True when the load found a record (the window may be shown).
    bool RecordFound() const { return ViewRecordFound == kTrue; }

    Grid* disp_box = nullptr;
    std::array<QLabel*, 8> Trackboxes{};
    std::array<QLabel*, 18> rowLabels{};   // row captions by grid row (0 unused)
    QLabel* speedav = nullptr;
    QLabel* timebest = nullptr;
    QLabel* distlable = nullptr;
    QLabel* Laglable = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Editframe = nullptr;
    QLabel* racedate = nullptr;
    QLabel* session = nullptr;
    QLabel* cname = nullptr;
    QLabel* tlength = nullptr;
    QLabel* m_lable = nullptr;
    QLabel* length_name = nullptr;
    QLabel* r_length = nullptr;
    QLabel* rl_units = nullptr;
    QLabel* fst_time = nullptr;
    QLabel* fst_speed = nullptr;
    QLabel* fst_units = nullptr;
    QLabel* fst_secs = nullptr;   // "Secs" after the fastest lap, blank without one
    QLabel* elapsed = nullptr;
    QLabel* heatlable = nullptr;
    QLabel* heatbox = nullptr;
    QLabel* nameclass = nullptr;
    QLabel* startname = nullptr;
    QLabel* stopname = nullptr;
    QLabel* heatname = nullptr;
    QLabel* filelabel = nullptr;
    QLabel* editlable = nullptr;
    QLabel* edit_box = nullptr;
    QCheckBox* racebox = nullptr;
    QCheckBox* Timedbox = nullptr;
    QCheckBox* freebox = nullptr;
    std::array<QLabel*, 4> lap_rec{};
    // Under the grid: the lanes that drove laps with blank times, and why; hidden when
    // every lane with laps has its times.
    QLabel* untimedNote = nullptr;
    QPushButton* Next_rec = nullptr;
    QPushButton* Print_league = nullptr;
    QPushButton* Exitbox = nullptr;
    QPushButton* updatebox = nullptr;
    QPushButton* del_com = nullptr;
    QPushButton* Cancelbox = nullptr;
    QPushButton* edit_com = nullptr;
    QLineEdit* editbox = nullptr;

    // The record shown and what its display worked out.
    ViewRecord record;
    ViewDisplay shown;
    LapRecordEntry lapRecord;
    ViewEditCopies copies;
    Flag EditChanged = kFalse;
    Flag ViewRecordFound = kFalse;
    int boxRow = 1;   // the cell the edit box stands on
    int boxCol = 0;

    void Next_rec_Click();
    void Exitbox_Click();
    void edit_com_Click();
    void Cancelbox_Click();
    void updatebox_Click();
    void del_com_Click();
    void disp_box_Click();
    void editbox_Change(const QString& text);
    void Print_league_Click();

    // The record display of the record held.
    void ShowViewRecord();
    // Sets SessionType; on a large screen lays the grid and its row captions out for
    // the session.
    void LayoutGridForSession(int sessionType);
    // Clears the bold captions of the buttons and the row captions.
    void UnboldViewButtons();

    int GridLastRow = 14;   // the grid's last row

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void disp_view_Load();
    void LayoutLargeScreen();
    void PlaceLaneNameBoxes();
    // Fits the lane columns to the lane names and the record's texts (see the code).
    void FitLaneColumns();
    // Lays the lap record's caption, holder, time and unit side by side (see the code).
    void PlaceLapRecordLine();
    // The untimed note just under the grid, in the first stretch of its row free of
    // other controls that holds it (else the widest).
    void PlaceUntimedNote();
    // Stands each row caption level with its grid row, as the grid draws it.
    void StandCaptionsOnRows();
    void SetGridHeight(int twips);
    bool ReadNext();
    void ClearLapRecordMark();
    void SetEditing(bool editing);
    void OpenBoxAt(int row, int col);
    RewriteResult Rewrite(const QByteArray* replacement);
    bool filling_ = false;  // the box is being filled, not typed in
    // Where the lap record's labels were laid out.
    std::array<int, 4> lapRecordLefts_{};
    int lapRecordTop_ = 0;
};
