// The online standings "Online Sort": the running sequence's totals ranked by league
// points or laps, shown in a grid, printed on a landscape page and written as a final
// in both sequence file layouts.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>

class Grid;
class QLabel;
class QPushButton;

inline constexpr int kFinalEntrantSlots = 121;
// For each ranked row, the slot of SequenceDriverNames holding its name.
extern std::array<int16_t, kFinalEntrantSlots> FinalEntrantIndexes;

// Fills the ranking table from the sequence totals (entrants 0 to PositionsPerHeat - 1,
// named by heat 1's places) and ranks it: by points, or by laps with ties decided by
// the smaller total time. FractionalTotalsShown is -1 when a lap total has a fraction.
void RankStandings();
// Selection sort by RankPoints, largest first (the first of equal values wins).
void SortStandingsByPoints();
// FinalEntrantIndexes of every ranked row: the last of slots 0 to 119 holding its name.
void MatchFinalEntrants();
// The final in the automatic layout: the standings on the lanes, then the marshals.
bool WriteStandingsAutoFinal(const QString& path);
// The final in the manual layout: one heat of every entrant in standings order;
// ManualTrackCount and ManualMarshalCount are recounted to PositionsPerHeat first.
bool WriteStandingsManualFinal(const QString& path);
// The landscape printout of every entrant; false when it could not be printed.
bool PrintStandings();

class Sort : public QDialog {
    Q_OBJECT
public:
    explicit Sort(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* HeatBox = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* HeatsBox = nullptr;
    Grid* disp_box = nullptr;
    QPushButton* Seq_Box = nullptr;
    QPushButton* Printcom = nullptr;
    QPushButton* exitbox = nullptr;

    int16_t StandingsRowCount = 0;

    void Sort_Load();
    void FillStandingsGrid();
    void Seq_Box_Click();
    void Printcom_Click();
    void exitbox_Click();

private:
    int TemplateWidth(const QString& text) const;
    // The grid's columns and width fitted to the standings shown (see the code).
    void FitGridToStandings(int designWidth, int gridHeight);
};
