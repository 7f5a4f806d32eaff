/*
 * Gathers known driver and car names from the last stored sequence, and finds the handicaps of the
 * lane drivers by name. The newer of the automatic and manual files supplies the names when both
 * open, otherwise the one that did. Outcomes are also left in shared flags, such as which files
 * opened and whether the last handicap search failed.
 */
#include "sequences/known_names.h"

#include "core/alert.h"
#include "core/names_numbers.h"
#include "core/race_shared.h"
#include "core/setup_shared.h"
#include "files/text_items.h"
#include "platform/messagebox.h"
#include "sequences/sequence_lookups.h"
#include "sequences/sequence_model.h"

#include <algorithm>

Flag LastAutoOpened = kFalse;
Flag LastManualOpened = kFalse;
Flag ManualCopyNewer = kFalse;
EntryNames LookupNames;

namespace {

void Report(const QString& text, const char* title)
{
    PlayAlertSound();
    ShowMessage(text, QString::fromLatin1(title), MsgButtons::Ok, MsgIcon::Information);
}

// The name starts one column later for each extra digit of its number. The line being read is
// number namesRead + 1, so 8 still means one digit (the 9th) and 9 means two (the 10th).
int NameColumn(int namesRead)
{
    if (namesRead < 9)
        return 6;
    if (namesRead < 99)
        return 7;
    return 8;
}

}  // namespace

KnownNames ReadKnownNames(ItemReader& file)
{
    KnownNames names;
    NamesRead = 0;
    file.Seek(0);
    bool taken = false;
    TextItem item;
    while (file.Read(item)) {
        if (item.text.startsWith(QLatin1String("DRV"))) {
            const QString name = FromColumn(item.text, NameColumn(NamesRead));
            taken = !name.isEmpty();
            if (taken)
                names.drivers << name;
        } else if (item.text.startsWith(QLatin1String("CAR"))) {
            // A car is kept only after a named driver, which keeps both lists in step. The pair
            // still counts when skipped, because the column depends on its number in the file.
            if (taken)
                names.cars << FromColumn(item.text, NameColumn(NamesRead));
            taken = false;
            if (NamesRead < 32767)
                ++NamesRead;
        }
    }
    file.Seek(0);
    return names;
}

bool ReadLastSequenceNames(KnownNames& names)
{
    ItemReader automatic;
    ItemReader manual;
    LastAutoOpened = OpenLastAutomaticSequence(automatic) ? kTrue : kFalse;
    LastManualOpened = OpenLastManualSequence(manual) ? kTrue : kFalse;
    if (!LastAutoOpened && !LastManualOpened) {
        Report(QStringLiteral("No Last Sequence File Found"), "Retrive Error");
        return false;
    }
    bool useManual = LastManualOpened && !LastAutoOpened;
    if (LastAutoOpened && LastManualOpened) {
        // The comparison needs both files open, so ManualCopyNewer keeps its earlier value when
        // only one is.
        ManualCopyNewer = CompareLastSequenceDates(automatic, manual) ? kTrue : kFalse;
        useManual = ManualCopyNewer != 0;
    }
    names = ReadKnownNames(useManual ? manual : automatic);
    return true;
}

void FindLaneDriverHandicaps(const EntryNames& driverTexts)
{
    for (int i = 0; i < kEntryLanes; ++i) {
        QString t = driverTexts[i];
        LookupNames[i] = ProperName(t);
    }
    if (!CountHandicapList())
        return;
    const int lanes = std::clamp<int>(LanesInUse, 0, kEntryLanes);
    for (int lane = 0; lane < lanes; ++lane) {
        // Failure is assumed until a match clears it. The search runs on after a match, so the
        // last of several equal names sets the handicap.
        HandicapCheckFailed = kTrue;
        const QString key = LookupNames[lane].toUpper();
        for (int i = 0; i < HandicapCount; ++i) {
            if (HandicapNames[i].toUpper() == key) {
                HandicapCheckFailed = kFalse;
                LaneDriverHandicaps[lane] = HandicapValues[i];
                LaneTotalHandicaps[lane] = HandicapValues[i];
            }
        }
        // The first unknown name ends the search: earlier lanes have their new handicaps, later
        // ones keep their old values.
        if (HandicapCheckFailed) {
            Report(LookupNames[lane] + QStringLiteral(" not found in Handicap List"),
                   "Error Detected");
            return;
        }
    }
}
