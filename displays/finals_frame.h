// The "Finals Setup" frame of the race position, total race time and driver laps
// displays: the heats box, the offset box and "&Generate", which pops up the
// "Generate Menu" (displays/final_generation.h) with the window's own captions.
#pragma once

#include <QString>

class QComboBox;
class QGroupBox;
class QPushButton;
class QWidget;

struct FinalsSetup {
    QGroupBox* frame = nullptr;
    QComboBox* ht_box = nullptr;
    QComboBox* OF_box = nullptr;
    QPushButton* Seq_Box = nullptr;
    QString automaticCaption;
    QString manualCaption;

    // Builds the frame at its place in the window (twips); the heats box is labelled
    // heatsLabel. Both boxes take free text; leaving one lets go of its selection.
    void Build(QWidget* window, const QString& heatsLabel, int left, int top, int width, int height);
    // Fills the boxes: an empty item, then 1 to 20 and 1 to 10.
    void FillBoxes();
    // "&Generate": the menu, then the generation from the shown rows.
    void Generate(QWidget* parent) const;
};
