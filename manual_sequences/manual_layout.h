// The four screen layouts of the manual sequence editor: the normal layout (the
// designed window, centred) and the large layouts 1024, 1152 and 1280, which fill
// the screen and give the entry table a fifth group of 20 rows.
#pragma once

#include <QString>
#include <array>

enum class ManualLayoutKind { Normal, L1024, L1152, L1280 };

struct ManualLayout {
    ManualLayoutKind kind = ManualLayoutKind::Normal;
    bool large = false;
    int groups = 4;            // entry groups of three columns
    int rowsPerGroup = 14;
    int tableHeight = 4080;    // entry table, twips
    int tableWidth = 9150;
    int rowHeight = 0;         // entry and number-grid rows, twips; 0 as designed
    int numberTop = 270;       // number grids below the entry table's top
    std::array<int, 4> numberLefts{2350, 4660, 6910, 0};  // dummy2 .. Dummy5
    int driverPixels = 3;      // extra pixels on the driver / car-team columns
    int carPixels = 2;
    QString headingPrefix;     // blanks before "   Driver" and "Car/Team"
    double typePoints = 0;     // entry table and cell editor type size; 0 none
    int editorWidth = 900;
    // Added to the row (1 upwards) to give the name slot of each group's cells.
    std::array<int, 5> groupOffsets{-1, 13, 27, 41, 0};
    int entryCapacity = 55;    // entrant slots; the next slot is the no-driver slot
    int entryClearCount = 61;  // slots cleared on opening, "Ne&w" and "Clear All"
    int rowLimit = 13;         // heat grid rows shown before it scrolls
    int colLimit = 8;          // heat columns shown before it scrolls
    int laneBoxLeft = 150;
};

// The layout for a screen of this height in twips and the start-up width flags.
ManualLayoutKind ChooseManualLayout(int screenHeightTwips);
ManualLayout ManualLayoutFor(ManualLayoutKind kind);
