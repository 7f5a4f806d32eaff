// The results summary "Results Summary" (Summary): one row per stored session of the
// results file that passes the viewer filter's filters (date range, class, session
// types, finals, sequences only), with its date, class, sequence number, session type,
// heat and race length. From it the list is printed, exported to "Summary.csv", and a
// record opened in the records viewer. It reads the results file the viewer filter
// holds open and leaves it open.
#pragma once

#include "core/shared.h"
#include "displays/list_printout.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <cstdint>
#include <vector>

class Grid;
class ItemReader;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

// What the scan lists. Rows are 1 to SummaryRowCount of RowDates, RowClasses,
// RowSessionTypes, RowPositions (shared) and of the column texts here; slot 0 is unused.
// The scan keeps its own sequence and heat counts: the shared sequence state stays as
// it was.
struct SummaryList {
    int32_t SummaryRowCount = 0;
    Flag SummaryRecordsFound = 0;
    // -1 when rows were listed while only the current track length counts, and none of
    // them has it.
    Flag SummaryTrackMismatch = 0;
    std::vector<QString> SummarySeqNumbers{QString()};
    std::vector<QString> SummaryHeatTexts{QString()};
    std::vector<QString> SummaryRaceLengths{QString()};
    int32_t SequenceFound = 0;
    int32_t HeatCount = 0;
    int32_t HeatNumber = 0;
    int32_t FinalHeatOffset = 50;
};

// Scans the reader from its start.
SummaryList ReadSummaryRecords(ItemReader& reader);

QByteArray SummaryCsv(const SummaryList& list);
ListPrintout SummaryPrintout(const SummaryList& list);

// The grid's height for n rows: n x 270 + 300 below 23 rows, else the designed 6210.
int SummaryGridHeight(int32_t rows);

class Summary : public QDialog {
    Q_OBJECT
public:
    explicit Summary(QWidget* parent = nullptr);

    Grid* disp_box = nullptr;
    QGroupBox* Frame1 = nullptr;           // "Input Sort Settings"
    QLabel* filelabel = nullptr;
    QLabel* heatname = nullptr;
    QLabel* ht_finals = nullptr;
    QLabel* class_name = nullptr;
    QLabel* startname = nullptr;
    QLabel* stopname = nullptr;
    QCheckBox* racebox = nullptr;
    QCheckBox* Timedbox = nullptr;
    QCheckBox* freebox = nullptr;
    QPushButton* viewbox = nullptr;
    QPushButton* Exportbox = nullptr;
    QPushButton* Print_league = nullptr;
    QPushButton* Exitbox = nullptr;

    SummaryList list;

    // The load refused the list ("No Record's Found", "Track Length Mismatch"): the
    // window closes at once.
    bool Refused() const { return refused_; }
    int exec() override;

    void Summary_Load();
    void FillSummaryGrid();
    void viewbox_Click();
    void Exportbox_Click();
    void Print_league_Click();
    void Exitbox_Click();

private:
    bool refused_ = false;
};
