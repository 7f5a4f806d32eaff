// The sort windows of the main menu and the handicap editor, each a filter window with
// its own frames and its own sort.
#pragma once

#include "sorts/sort_filter_window.h"

#include <array>

class QCheckBox;

// "Time Sort": best, average or reaction times, every entry or one per driver, lane,
// car or class.
class time_sort : public SortFilterWindow {
    Q_OBJECT
public:
    explicit time_sort(QWidget* parent = nullptr);
    void Sort_Click() override;

    QGroupBox* DisplayFrame = nullptr;   // "Dri&ver Display"
    QRadioButton* Multiple = nullptr;
    QRadioButton* SingleDriver = nullptr;
    QRadioButton* SingleLane = nullptr;
    QRadioButton* SingleCar = nullptr;
    QRadioButton* SingleClass = nullptr;
    QGroupBox* TimeFrame = nullptr;      // "&Time Select"
    QRadioButton* Besttime = nullptr;
    QRadioButton* Avetime = nullptr;
    QRadioButton* Reactime = nullptr;
    QGroupBox* TypeFrame = nullptr;      // "Session T&ype"
    QCheckBox* racebox = nullptr;
    QCheckBox* Timedbox = nullptr;
    QCheckBox* freebox = nullptr;
};

// "Race Position Sort": the race entries of the ticked finishing places.
class pos_sort : public SortFilterWindow {
    Q_OBJECT
public:
    explicit pos_sort(QWidget* parent = nullptr);
    void Sort_Click() override;

    QGroupBox* Primary = nullptr;        // "&Primary Sort"
    std::array<QCheckBox*, 8> Places{};
    QGroupBox* Secondary = nullptr;      // "Se&condary Sort"
    QRadioButton* Avebox = nullptr;
    QRadioButton* Bestbox = nullptr;
    QRadioButton* Lapqty = nullptr;
};

// "Drivers Class League": one driver's league points per class.
class L_sort : public SortFilterWindow {
    Q_OBJECT
public:
    explicit L_sort(QWidget* parent = nullptr);
    void Sort_Click() override;
};

// "Constructors League Table": league points per car or team.
class C_sort : public SortFilterWindow {
    Q_OBJECT
public:
    explicit C_sort(QWidget* parent = nullptr);
    void Sort_Click() override;
};

// "Drivers Statistics": one driver's statistics.
class Stats : public SortFilterWindow {
    Q_OBJECT
public:
    explicit Stats(QWidget* parent = nullptr);
    void Sort_Click() override;

    QGroupBox* TimedFrame = nullptr;     // "&Timed Race Maximum Laps"
    QLabel* Label6 = nullptr;
    QComboBox* Timebox = nullptr;
};

// "Drivers Lap sort": laps per driver or team, overall or best per race.
class Lapsort : public SortFilterWindow {
    Q_OBJECT
public:
    explicit Lapsort(QWidget* parent = nullptr);
    void Sort_Click() override;
    void Overall_Click();
    void Bestrace_Click();

    QGroupBox* ModeFrame = nullptr;      // "Se&lect Sort"
    QRadioButton* Overall = nullptr;
    QRadioButton* Bestrace = nullptr;
    QCheckBox* Timedbox = nullptr;
    QCheckBox* Segbox = nullptr;
    QGroupBox* TeamFrame = nullptr;      // "Select Dri&ver/Team"
    QRadioButton* Drivers = nullptr;
    QRadioButton* Teams = nullptr;

private:
    bool timedOnly_ = true;
};

// "Total Race Time Sort": laps and total race time per driver or team.
class Time_Total : public SortFilterWindow {
    Q_OBJECT
public:
    explicit Time_Total(QWidget* parent = nullptr);
    void Sort_Click() override;

    QGroupBox* KindFrame = nullptr;      // "Select Race T&ype"
    QRadioButton* Timerace = nullptr;
    QRadioButton* Lapsrace = nullptr;
    QCheckBox* Segbox = nullptr;
    QGroupBox* DistanceFrame = nullptr;  // "Race Dis&tance"
    QLabel* lengthlab = nullptr;
    QComboBox* Lapbox = nullptr;
    QLabel* units = nullptr;
    QGroupBox* TeamFrame = nullptr;
    QRadioButton* Drivers = nullptr;
    QRadioButton* Teams = nullptr;

private:
    bool raceForTime_ = true;
};

// "Handicap Sort": driver handicaps from stored lap times into the handicap list.
class auto_sort : public SortFilterWindow {
    Q_OBJECT
public:
    explicit auto_sort(QWidget* parent = nullptr);
    void Sort_Click() override;
    void Exit_Click();

    QLabel* LapLabel = nullptr;
    QComboBox* Lapbox = nullptr;
    QGroupBox* TimeFrame = nullptr;      // "&Time Select"
    QRadioButton* Avetime = nullptr;
    QRadioButton* Besttime = nullptr;
    QGroupBox* HcapFrame = nullptr;      // "Han&dicap Selection"
    QRadioButton* Nonebox = nullptr;
    QRadioButton* Trackonly = nullptr;
    QGroupBox* DriverFrame = nullptr;    // "Dri&ver Select"
    QRadioButton* Alldrivers = nullptr;
    QRadioButton* Named = nullptr;
    QGroupBox* TypeFrame = nullptr;      // "Session T&ype"
    QCheckBox* racebox = nullptr;
    QCheckBox* Timedbox = nullptr;
    QCheckBox* freebox = nullptr;

private:
    bool named_ = false;
};

// "Offline  Viewer": the filter of the records viewer and the results summary.
class v_sort : public SortFilterWindow {
    Q_OBJECT
public:
    explicit v_sort(QWidget* parent = nullptr);
    void Sort_Click() override;          // "&Main View"
    void Sumbox_Click();
    void RefreshViewerFilter();

    QGroupBox* TypeFrame = nullptr;      // "Race T&ype"
    QCheckBox* racebox = nullptr;
    QCheckBox* Timedbox = nullptr;
    QCheckBox* freebox = nullptr;
    QGroupBox* SummaryFrame = nullptr;   // "Summary &View"
    QRadioButton* Allraces = nullptr;
    QRadioButton* seqonly = nullptr;
    QPushButton* Sumbox = nullptr;

private:
    bool OpenFileAndShow(SortDisplay display);
};
