// The league family of result displays: league points per driver (disp_points),
// one driver's points per class (disp_league) and points per car or team (disp_cars).
// Each orders its rows by points, lists them beside a summary of the filter, prints
// them on the result-list page frame and exports them; the drivers' and teams' lists
// also print a certificate for their leader, and the drivers' list generates finals.
#pragma once

#include "displays/list_printout.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class Grid;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

// ---- Orderings: points descending, the first of equal points found wins each place
// (a selection sort, at n log n); names move with their points. ----
void OrderRowsByPoints();   // RowPoints, RowDrivers, RowCars; RowCount rows
void OrderClassRows();      // RowPoints, RowClasses; ClassRowCount rows
void OrderTeamRows();       // RowPoints, RowCars; TeamRowCount rows

// ---- Printouts on the page frame, from the rows in their shown order. ----
ListPrintout PointsPrintout();
ListPrintout ClassesPrintout();
ListPrintout TeamsPrintout();

// ---- Export files. ----
QByteArray PointsCsv();    // "Drivers","Points", then the driver rows
QByteArray ClassesCsv();   // the class rows, no heading line
QByteArray TeamsCsv();     // "Cars/Teams","Points", then the team rows

// What the three windows share: the grid, the "Input Sort Settings" frame with the
// labels all three show, the export and print buttons, and the layout.
class LeagueDisplay : public QDialog {
    Q_OBJECT
public:
    Grid* disp_box = nullptr;
    QPushButton* Exportbox = nullptr;
    QPushButton* Print_league = nullptr;
    QGroupBox* Frame1 = nullptr;           // "Input Sort Settings"
    QLabel* startname = nullptr;
    QLabel* stopname = nullptr;
    QLabel* heatname = nullptr;
    QLabel* Exclude_lable = nullptr;
    QLabel* Exclude_value = nullptr;
    QLabel* seqbox = nullptr;
    QLabel* Heatbox = nullptr;
    QLabel* Labeltrk = nullptr;
    QLabel* Hand_label = nullptr;

protected:
    LeagueDisplay(const char* name, const QString& caption, int designWidth, int designHeight,
                  QWidget* parent);

    // A caption and its value label on row `row` of the settings frame.
    QLabel* AddPair(int row, const QString& caption, const char* valueName, const QString& text,
                    QLabel** captionLabel = nullptr);
    // The summary labels all three show, from row `row` on: start and stop date, heats,
    // exclude, sequence and heat numbers, lane and the handicap pair. Their captions and
    // design texts differ a little between the windows.
    struct SummaryTexts {
        QString seqCaption;
        QString seqText;
        QString dateText;
        QString heatText;
    };
    void AddSummaryPairs(int row, const SummaryTexts& texts);
    // "Handicap Settings" with Hand_label below it, from row `row`.
    void AddHandicapPair(int row);
    // The layout, then the grid's font, heading and column widths for n rows.
    void LayoutAndGrid(const std::vector<QWidget*>& movedRight, const std::vector<QWidget*>& movedDown,
                       QPushButton* exitButton, int rows, const QString& heading0);
    // Sequence and heat numbers, handicap, select/exclude, lane, date range and heats labels.
    void ShowFilterLabels();
    // The "Print Menu": "All Results", then the certificate entry.
    void PopUpPrintMenu(const QString& certificateCaption, const std::function<void()>& all,
                        const std::function<void()>& certificate);
    // A certificate for the first name of the list (dated now, the current class).
    void PrintLeaderCertificate(const std::vector<QString>& names, const QString& achievement);
    // Row r (1 to names.size()) of the grid: the name after two blanks, the points padded.
    void FillNameRows(const std::vector<QString>& names, int rows);

    int designWidth_;
    int designHeight_;
};

class disp_points : public LeagueDisplay {
    Q_OBJECT
public:
    explicit disp_points(QWidget* parent = nullptr);

    QPushButton* teamcom = nullptr;
    QPushButton* exitbox = nullptr;
    QLabel* Drivername = nullptr;
    QLabel* class_name = nullptr;
    QGroupBox* FinalsFrame = nullptr;      // "Finals Setup"
    QComboBox* ht_box = nullptr;
    QComboBox* OF_box = nullptr;
    QPushButton* Seq_Box = nullptr;

    void disp_points_Load();
    void ShowDriverRows();
    void ShowTeamRows();
    void teamcom_Click();
    void Print_league_Click();
    void Print_all_Click();
    void Print_Driver_Click();
    void Exportbox_Click();
    void Seq_Box_Click();
    void exitbox_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;  // Escape presses teamcom
};

class disp_league : public LeagueDisplay {
    Q_OBJECT
public:
    explicit disp_league(QWidget* parent = nullptr);

    QPushButton* Exitbox = nullptr;
    QLabel* Drivername = nullptr;

    void disp_league_Load();
    void Print_league_Click();
    void Exportbox_Click();
    void Exitbox_Click();
};

class disp_cars : public LeagueDisplay {
    Q_OBJECT
public:
    explicit disp_cars(QWidget* parent = nullptr);

    QPushButton* Exitbox = nullptr;
    QLabel* carname = nullptr;
    QLabel* class_name = nullptr;

    void disp_cars_Load();
    void Print_league_Click();
    void Print_all_Click();
    void Print_team_Click();
    void Exportbox_Click();
    void Exitbox_Click();
};
