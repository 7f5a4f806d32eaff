/*
 * Picks one of four screen layouts from the screen height and the start-up width flags, and gives
 * its measurements. ManualLayoutFor starts from the struct's defaults, which serve the normal
 * layout unchanged. The large layouts first overwrite a shared set, then their own sizes.
 */
#include "manual_sequences/manual_layout.h"

#include "core/shared.h"

ManualLayoutKind ChooseManualLayout(int screenHeightTwips)
{
    // Tested from the widest down, so a wide but low screen falls through: 12000 twips gives L1024
    // when ScreenAtLeast1024 is set, whatever the wider flags say.
    if (screenHeightTwips > 13400 && ScreenAtLeast1280)
        return ManualLayoutKind::L1280;
    if (screenHeightTwips > 13400 && ScreenAtLeast1152)
        return ManualLayoutKind::L1152;
    if (screenHeightTwips > 11500 && ScreenAtLeast1024)
        return ManualLayoutKind::L1024;
    return ManualLayoutKind::Normal;
}

ManualLayout ManualLayoutFor(ManualLayoutKind kind)
{
    ManualLayout l;
    l.kind = kind;
    if (kind == ManualLayoutKind::Normal)
        return l;
    l.large = true;
    l.groups = 5;
    l.rowsPerGroup = 20;
    l.headingPrefix = QStringLiteral("   ");
    l.editorWidth = 1200;
    // Row 1 of the fifth group is slot 80, its row 20 slot 99.
    l.groupOffsets = {-1, 19, 39, 59, 79};
    l.entryCapacity = 99;
    l.entryClearCount = 100;
    l.rowLimit = 17;
    l.laneBoxLeft = 250;
    switch (kind) {
    case ManualLayoutKind::L1024:
        l.tableHeight = 5700;
        l.tableWidth = 11460;
        l.numberLefts = {2350, 4660, 6910, 9230};
        l.colLimit = 11;
        break;
    case ManualLayoutKind::L1152:
        l.tableHeight = 6650;
        l.tableWidth = 13480;
        l.rowHeight = 300;
        l.numberTop = 310;
        l.numberLefts = {2760, 5470, 8130, 10850};
        l.driverPixels = 18;
        l.carPixels = 14;
        l.typePoints = 12;
        l.colLimit = 13;
        break;
    default:
        l.tableHeight = 8850;
        l.tableWidth = 15740;
        l.rowHeight = 400;
        l.numberTop = 420;
        l.numberLefts = {3210, 6380, 9480, 12650};
        l.driverPixels = 34;
        l.carPixels = 28;
        l.typePoints = 14;
        l.colLimit = 18;
        break;
    }
    return l;
}
