// The performance window "View Performance": the throttle voltage of each lane over
// its last lap, live from the race's capture tables (exported to a report file) or
// imported from a report file.
#pragma once

#include "viewer/performance/performance_report.h"

#include <QDialog>
#include <QImage>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

// Shows the window modally in the mode PerformanceViewLive sets.
void OpenPerformanceGraph(QWidget* parent);

class View_Graph : public QDialog {
    Q_OBJECT
public:
    explicit View_Graph(QWidget* parent = nullptr);

    QLabel* Graph = nullptr;
    std::array<QLabel*, 7> Vlabel{};
    std::array<QLabel*, 7> tlabel{};
    std::array<QLabel*, 8> DRV_Label{};
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Exportfilebox = nullptr;
    QPushButton* browse1 = nullptr;
    QPushButton* Exportcom = nullptr;
    QPushButton* printbox = nullptr;
    QPushButton* Exitbox = nullptr;

    PerformanceTables tables;
    VoltageScale volts;
    TimeScale times;
    int GraphHeight = 5000;
    int GraphWidth = 10000;
    QImage picture;
    // The polylines last drawn, lane by lane, in twips.
    std::vector<std::vector<std::pair<double, double>>> drawn;

    void browse1_Click();
    void Exportcom_Click();
    void Exitbox_Click();
    void printbox_Click();
    bool ConfirmLeaveUnsaved();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    void LayoutLargeScreen();
    void DrawGraph();
    bool liveShown_ = false;
};
