/*
 * Prepares a final from rows of a result list, either inside the loaded sequence or as a names
 * file. The steps share StartDriverCount: the count check may lower it, the load uses it to split
 * lanes from marshals and then zeroes it, and the file writer takes its number of lanes from it.
 * The writer therefore needs the count set again if it runs after the load.
 */
#include "sequences/finalists.h"

#include "core/alert.h"
#include "core/shared.h"
#include "files/text_writer.h"
#include "platform/messagebox.h"
#include "sequences/sequence_checks.h"
#include "sequences/sequence_model.h"

#include <algorithm>

namespace {

void Report(const char* text)
{
    PlayAlertSound();
    ShowMessage(QString::fromLatin1(text), QString::fromLatin1(kCheckErrorTitle));
}

// An index outside the list gives an empty text, so callers may run past the last row.
QString RowText(const std::vector<QString>& rows, int index)
{
    return index >= 0 && index < int(rows.size()) ? rows[index] : QString();
}

}  // namespace

bool CheckFinalistCount(int rows, int finalists)
{
    if (finalists < 1) {
        Report("Finalists Specified < 1");
        return false;
    }
    if (rows < finalists) {
        Report("Finalists Specified > Drivers Listed");
        return false;
    }
    if (HeatCount < finalists) {
        Report("Finalists Specified > Number of Heats");
        return false;
    }
    // With 4 lanes, 3 finalists lower the count to 3 and 6 leave it at 4; a single finalist also
    // leaves it unchanged.
    if (finalists < StartDriverCount && finalists > 1)
        StartDriverCount = int16_t(finalists);
    std::fill(LaneStartSlots.begin(), LaneStartSlots.begin() + kLaneSlots, int16_t(0));
    std::fill(MarshalStartSlots.begin(), MarshalStartSlots.begin() + 59, int16_t(0));
    return true;
}

void CheckDriverCount(int rows, int offset, int finalists)
{
    SequenceCheckFailed = kFalse;
    // 10 rows with an offset of 8 leave 2, too few for 3 finalists.
    if (rows - offset < finalists) {
        SequenceCheckFailed = kTrue;
        Report("Insufficient Drivers Specified");
    }
}

void LoadFinalistsIntoSequence(int& finalists, int firstRow, int offset)
{
    if (FinalFromManual == kTrue)
        finalists = SequenceFileLanes;
    const int copied = std::clamp<int>(RowCount, 0, kNameEntries);
    for (int i = 0; i < copied; ++i) {
        SequenceDriverNames[i] = RowText(RowDrivers, firstRow + i);
        SequenceCarNames[i] = RowText(RowCars, firstRow + i);
    }
    for (int i = copied; i <= 99; ++i) {
        SequenceDriverNames[i].clear();
        SequenceCarNames[i].clear();
    }
    const int lanes = std::clamp<int>(StartDriverCount, 0, kLaneSlots);
    // With offset 4, 6 finalists and 4 lanes, the lanes get numbers 5 to 8 and the first two
    // marshal slots get 9 and 10.
    for (int k = 0; k < finalists; ++k) {
        const int16_t number = int16_t(offset + k + 1);
        if (k < lanes)
            LaneStartSlots[k] = number;
        else if (k - lanes < kMarshalSlots)
            MarshalStartSlots[k - lanes] = number;
    }
    SequenceCheckFailed = kFalse;
    // Must follow the loop above, which still needs the old lane count.
    StartDriverCount = 0;
    LanesAvailable = 8;
    SequencePending = kTrue;
}

bool WriteFinalistsFile(int first)
{
    KeyedLineWriter out;
    out.AddNumber(QStringLiteral("TRK"), StartDriverCount);
    out.AddText(QStringLiteral("CLS "), SequenceClass);
    out.AddNumber(QStringLiteral("FIN "), 1);
    out.AddFlag(QStringLiteral("SIZE "), ScreenAtLeast1024 == kTrue);
    for (int i = 0; i < StartDriverCount; ++i) {
        out.AddText(QStringLiteral("DRV "), RowText(RowDrivers, first + i));
        out.AddText(QStringLiteral("CAR "), RowText(RowCars, first + i));
    }
    if (!out.WriteTo(SingleFinalPath)) {
        Report("Cannot Open File");
        return false;
    }
    return true;
}
