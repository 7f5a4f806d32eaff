// The driver statistics display: the figures the statistics sort gathered for one
// driver, a performance figure against the field and a rating, on screen and on one
// printed page.
#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class Grid;
class PrintSurface;
class QGroupBox;
class QLabel;
class QPushButton;

// The window's figures, worked out from the shared statistics when it loads.
struct DriverStatsFigures {
    double BestSpeed = 0;
    QString BestSpeedCaption;
    QString MaxLapsCaption;
    QString LeadLapsCaption;
    QString FastestLaneName;
    // None where the driver or the field has no average time: never worked out from
    // the no-time value.
    std::optional<double> TenLapHandicap;
    double PerformanceValue = 0;
    QString PerformanceText;
    QString RatingText;
    bool speedShown = false;   // the speed row: a best time above 0.1
};

// The figures from the shared statistics (speed, captions, lane, handicap, rating).
DriverStatsFigures WorkOutStatistics();
// PerformanceValue and RatingText from the driver's best average against the field's
// fastest and slowest (MinimumFound, MaximumFound); "Undefined" and 0 when the field
// has no spread. Thresholds are strict: exactly 80 rates "Very Good". Without an
// average time of the driver's or of the field's there is no figure and no rating:
// both texts are "-" (StatisticsNotes says why).
void RateDriver(DriverStatsFigures& figures);
// What the window and the printout leave blank or "-" for want of a time, and why: one
// line each, none when every figure is there.
std::vector<QString> StatisticsNotes();
// A count as the grid shows it: three blanks, then its digits.
QString PaddedCount(int32_t n);

// The parameter grid's 17 rows (column 0, column 1) and the placings grid's 9.
std::vector<std::pair<QString, QString>> StatisticsGridRows(const DriverStatsFigures& figures);
std::vector<std::pair<QString, QString>> PlacingsGridRows();
// The printed statistics list: label and value of each row, in order.
std::vector<std::pair<QString, QString>> StatisticsPrintRows(const DriverStatsFigures& figures);

// The one-page printout on a begun surface, and as its own print job.
void DrawStatistics(PrintSurface& p, const DriverStatsFigures& figures);
bool PrintStatistics(const DriverStatsFigures& figures, QWidget* parent);

class disp_Stats : public QDialog {
    Q_OBJECT
public:
    explicit disp_Stats(QWidget* parent = nullptr);

    QLabel* Label2 = nullptr;
    Grid* Disp_box = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* class_name = nullptr;
    QLabel* startname = nullptr;
    QLabel* stopname = nullptr;
    QLabel* heatname = nullptr;
    QLabel* Exclude_lable = nullptr;
    QLabel* Exclude_value = nullptr;
    QLabel* Hand_label = nullptr;
    Grid* Pos_box = nullptr;
    // StatisticsNotes under the grids; hidden when there are none.
    QLabel* notesLabel = nullptr;
    QPushButton* Print_league = nullptr;
    QPushButton* Exitbox = nullptr;

    DriverStatsFigures figures;

    void disp_Stats_Load();
    void Print_league_Click();
    void Exitbox_Click();

private:
    // The grids fitted to their texts within the room beside them.
    void FitGrids();
    // The x up to which a grid may grow: a margin short of the window's edge or of the
    // first control beside it.
    int RoomRightOf(const QWidget* grid) const;
    // The class in its frame: a name longer than its label widens the frame into the
    // room on its right first, so the name shows whole wherever the window has room.
    void ShowClassName();
    // The notes under the lower of the grids, as wide as the room beside them allows.
    void ShowNotes();
};
