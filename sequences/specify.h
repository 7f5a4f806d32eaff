// The driver entry window "Specify Drivers": the driver and car of each lane of a
// single race, the lanes raced, the class, the final flag and the handicap switches.
// The race window applies the entries when SpecifyCancelled is 0 after it closes.
// It stores and loads driver names files, loads the single final and offers the names
// of the newer last-sequence copy in each lane's boxes.
#pragma once

#include "sequences/driver_names_file.h"

#include <QDialog>
#include <array>

class OneRowList;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class SPECIFY : public QDialog {
    Q_OBJECT
public:
    explicit SPECIFY(QWidget* parent = nullptr);

    std::array<QGroupBox*, kEntryLanes> Trkname{};   // Trkname1 ... trkname8
    std::array<QLabel*, kEntryLanes> DriverLabel{};
    std::array<QLabel*, kEntryLanes> TeamLabel{};
    std::array<QComboBox*, kEntryLanes> Drivbox{};
    std::array<QComboBox*, kEntryLanes> Teambox{};
    QGroupBox* capframe;
    QCheckBox* Checkcap;
    QPushButton* capbox;
    QGroupBox* TrkFrame;
    QCheckBox* Trkcheck;
    QPushButton* TrkBox;
    QComboBox* Classbox;
    OneRowList* Numbox;
    QCheckBox* Finalcheck;
    QPushButton* Clearbox;
    QGroupBox* hframe;
    QLineEdit* drvname;
    QPushButton* browse;
    QPushButton* load;
    QPushButton* Store;
    QPushButton* cancelbox;
    QPushButton* exitbox;

    QString ClassAtOpening;
    Flag DriverHandicapsOn = kFalse;
    Flag LaneHandicapsOn = kFalse;

    // The chosen lane count: Numbox's top item.
    int ChosenLaneCount() const;
    EntryNames DriverTexts() const;
    EntryNames CarTexts() const;

    void FillKnownNameLists();
    void AddKnownDriverName(const QString& name);
    void AddKnownCarName(const QString& name);
    void ShowLoadedEntries();
    void ClearEntries();
    void ClearEntryTexts();

public slots:
    void exitbox_Click();
    void cancelbox_Click();
    void browse_Click();
    void load_Click();
    void Load_file_Click();
    void Load_final_Click();
    void Store_Click();
    void Clearbox_Click();
    void capbox_Click();
    void TrkBox_Click();
    void Checkcap_Click();
    void Trkcheck_Click();
    void Finalcheck_Click();
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ColourByRule(QComboBox* box);
    void LoadFrom(const QString& path, bool clearFirst);
    bool cancelling_ = false;
};
