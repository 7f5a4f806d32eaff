/*
 * Turns the top of a shown result list into a final. The menu sets FinalFromManual and calls
 * GenerateFinalFromList, which reads the two boxes, loads the last sequence, checks the number of
 * finalists and then branches: two or more heats write both the automatic and the manual final
 * file, fewer write a single final. The steps talk through shared globals, chiefly
 * SequenceCheckFailed, which is read right after the checks, so their order matters. A guard puts
 * the pending and final flags back unless a final was written.
 */
#include "displays/final_generation.h"

#include "core/alert.h"
#include "core/menu_state.h"
#include "core/names_numbers.h"
#include "core/shared.h"
#include "core/typed_number.h"
#include "displays/display_common.h"
#include "platform/messagebox.h"
#include "platform/popup_menu.h"
#include "sequences/finalists.h"
#include "sequences/sequence_checks.h"
#include "sequences/sequence_file.h"
#include "sequences/sequence_lookups.h"
#include "sequences/sequence_model.h"

#include <algorithm>

namespace {

void Refuse(const QString& text, QWidget* parent)
{
    PlayAlertSound();
    ShowMessage(text, QStringLiteral("Error Detected"), MsgButtons::Ok, MsgIcon::Information, parent);
}

void Success(const char* text, QWidget* parent)
{
    ShowMessage(QString::fromLatin1(text), QStringLiteral("Generation Successfull"), MsgButtons::Ok,
                MsgIcon::Information, parent);
}

// Puts the pending and final flags back when a check stops the generation.
class FlagsGuard {
public:
    // Takes the flags' values at construction, so it must exist before anything that may change
    // them. Only these two are restored; counts such as HeatCount or ManualTrackCount keep what
    // the attempt gave them.
    FlagsGuard() : pending_(SequencePending), final_(FinalSequence) {}
    ~FlagsGuard()
    {
        if (!kept_) {
            SequencePending = pending_;
            FinalSequence = final_;
        }
    }
    void Keep() { kept_ = true; }

private:
    Flag pending_;
    Flag final_;
    bool kept_ = false;
};

// Checks come first, then the finalists enter the sequence model, then the two files are written,
// automatic before manual. Returns true only when both writes succeeded.
bool GenerateFinalSequence(int rows, int heats, int offset, const FinalListMembers& members,
                           QWidget* parent)
{
    CheckDriverCount(rows, offset, heats);
    if (SequenceCheckFailed == kTrue)
        return false;
    const bool manual = FinalFromManual == kTrue;
    const int finalists = manual ? SequenceFileLanes : heats;
    // Both final files are written, whichever kind the last sequence was: a final
    // reaching beyond the places the manual final file can name is refused before the
    // model is touched. From the last manual sequence the finalists go on its lanes,
    // and the manual final's first heat lists as many places as it has heats.
    const int reached = offset + std::max(finalists, heats);
    // With offset 4, 6 lanes of a manual sequence and 8 heats, the larger of 6 and 8 counts, so
    // places up to 12 are needed.
    if (reached > kFinalNames) {
        Refuse(QStringLiteral("Offset + Finalists > %1").arg(kFinalNames), parent);
        return false;
    }
    int placed = finalists;
    LoadFinalistsIntoSequence(placed, members.startRow, offset);
    ValidateSequenceDefinition(SequenceClass, QString::number(SequenceScheme), SequenceHoldoff);
    if (SequenceCheckFailed == kTrue)
        return false;
    const Flag keptFinal = FinalSequence;
    // Set before the definition is written, and put back before the message if the write fails.
    FinalSequence = kTrue;
    if (!WriteSequenceDefinition(AutoFinalPath)) {
        FinalSequence = keptFinal;
        ReportFileNotCreated(parent);
        return false;
    }
    ManualHeatCount = int16_t(heats);
    // Drivers left after the offset fill the lanes first and the rest become marshals. With 10
    // rows, offset 2 and 6 lanes, 8 are available: 6 tracks and 2 marshals. With offset 6 only 4
    // are left: 4 tracks and no marshals.
    const int available = rows - offset;
    if (SequenceFileLanes < available) {
        ManualTrackCount = SequenceFileLanes;
        ManualMarshalCount = int16_t(available - SequenceFileLanes);
    } else {
        ManualMarshalCount = 0;
        ManualTrackCount = int16_t(available);
    }
    if (!WriteManualSequenceFile(rows, offset, ManualFinalPath)) {
        FinalSequence = keptFinal;
        ReportFileNotCreated(parent);
        return false;
    }
    Success("Final Sequence Created", parent);
    return true;
}

bool GenerateSingleFinal(int rows, int offset, const FinalListMembers& members, QWidget* parent)
{
    // An empty class name leaves SequenceClass as it was.
    if (!CurrentClassName.isEmpty())
        SequenceClass = CurrentClassName;
    // Only the drivers below the offset can race, so the lanes are limited by that number and not
    // by the whole list.
    LimitLanesToDrivers(rows - offset);
    if (SequenceCheckFailed == kTrue)
        return false;
    // The first finalist's row is the list's first row plus the offset: offset 4 gives row 4 for
    // kPointsFinals and row 5 for kTimeFinals.
    if (!WriteFinalistsFile(members.startRow + offset))
        return false;
    Success("Single Final Created", parent);
    return true;
}

}  // namespace

bool GenerateFinalFromList(const QString& heatsText, const QString& offsetText,
                           const FinalListMembers& members, QWidget* parent)
{
    // Whole numbers; an empty box is 0. The finalist checks below say what a count
    // asked for cannot be.
    const auto heatsTyped = TakeTypedNumber(
        heatsText, {QStringLiteral("No. of Heats"), kTypedInt16Min, kTypedInt16Max, TypedForm::Whole, 0.0},
        parent);
    // Without a usable number it ends here, before any shared value has been touched.
    if (!heatsTyped)
        return false;
    const auto offsetTyped = TakeTypedNumber(
        offsetText, {QStringLiteral("Offset"), 0, kTypedInt16Max, TypedForm::Whole, 0.0}, parent);
    if (!offsetTyped)
        return false;
    const int heats = static_cast<int>(*heatsTyped);
    const int offset = static_cast<int>(*offsetTyped);
    const int rows = RowCount;
    // Stands ahead of the loading and the checks, so each return below passes through its
    // destructor.
    FlagsGuard flags;
    // Both typed numbers were asked for within the 16-bit limits, which lets the count fit
    // HeatCount.
    if (members.heatCountFromBox)
        HeatCount = int16_t(heats);
    if (!LoadLastSequence())
        return false;
    if (!CheckFinalistCount(rows, heats))
        return false;
    const bool written = heats >= 2 ? GenerateFinalSequence(rows, heats, offset, members, parent)
                                    : GenerateSingleFinal(rows, offset, members, parent);
    // Reached with true only after the files are written; from here on the flags keep their new
    // values.
    if (written)
        flags.Keep();
    return written;
}

void ShowGenerateMenu(const QString& automaticCaption, const QString& manualCaption,
                      const QString& heatsText, const QString& offsetText,
                      const FinalListMembers& members, QWidget* parent)
{
    PopupMenuRequest menu;
    menu.menuName = QStringLiteral("G_menu");
    menu.entries = {PopupEntry{automaticCaption}, PopupEntry{manualCaption}};
    const int chosen = ShowPopupMenu(menu, parent);
    if (chosen == 0) {
        FinalFromManual = kFalse;
        GenerateFinalFromList(heatsText, offsetText, members, parent);
    } else if (chosen == 1) {
        // GenerateFinalSequence reads this global instead of taking a parameter, so it is set
        // before the call. It is reset whether or not a final was written, so that a later direct
        // call of GenerateFinalFromList does not take the manual path.
        FinalFromManual = kTrue;
        GenerateFinalFromList(heatsText, offsetText, members, parent);
        FinalFromManual = kFalse;
    }
}
