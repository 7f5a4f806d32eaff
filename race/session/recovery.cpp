// Recovery of an interrupted sequence: the definition reloaded from the copy of the
// last sequence of its kind, the stored heats checked against it, the heat rotation
// replayed up to the heat after the last stored one, and the totals, the elimination
// order and the sequence's best driver read back. A sequence whose every heat is
// stored (a Store All cut short) comes back complete, for Store All to finish.
#include "core/alert.h"
#include "core/names_numbers.h"
#include "core/shared.h"
#include "platform/grid.h"
#include "platform/messagebox.h"
#include "race/engine/race_engine_state.h"
#include "race/engine/race_rules.h"
#include "race/race.h"
#include "race/session/heat_setup_rules.h"
#include "race/session/recovery_files.h"
#include "core/ranking.h"
#include "core/result_rows.h"
#include "files/file_access.h"
#include "files/text_items.h"
#include "files/text_writer.h"
#include "results/results_scan.h"
#include "sequences/heat_generation.h"
#include "sequences/sequence_checks.h"
#include "sequences/sequence_file.h"
#include "sequences/sequence_model.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace {

void ReportRecoveryError(QWidget* parent, const QString& text)
{
    PlayAlertSound();
    ShowMessage(text, "Error Detected", MsgButtons::Ok, MsgIcon::Information, parent);
}

// A recovery that cannot be made, its message naming the file it is about. After the
// operator accepted it, the accepted sequence stays ready to run from heat 1. The
// stored heats left in the file are no results of the run that goes on: neither its
// Abort nor its Exit deletes them, and the store of its first heat keeps them in the
// set-aside copy before it starts the file afresh: the message says so when
// `storedHeats`, the sequence results file, holds heats.
void RefuseRecoveryWith(Race& race, int silent, const QString& message)
{
    race.st.RecoveryPossible = kFalse;
    race.st.UnstoredResults = kFalse;
    if (silent == 0)
        race.runbox->setText("Run");
    ReportRecoveryError(&race, message);
}

void RefuseRecovery(Race& race, int silent, const QString& text, const QString& path,
                    const QString& storedHeats = QString())
{
    QString message = NamingFile(text, path);
    if (!storedHeats.isEmpty())
        message += "\nWhen a new sequence is stored, these stored heats are kept in " +
                   QFileInfo(SetAsideRecordsPath(storedHeats)).absoluteFilePath();
    RefuseRecoveryWith(race, silent, message);
}

// The line that tells the director that stored records were set aside: after which
// heat the stored heats stop fitting (none: `believed` 0), which heats are raced
// again (up to the highest heat of the sequence a record set aside carries) and the
// copy's full path.
QString SetAsideLine(int believed, const QByteArray& aside, const QString& copyPath)
{
    int last = 0;
    for (const StoredRecord& r : SplitStoredRecords(aside))
        if (r.heatFound && r.heat <= HeatCount)
            last = std::max(last, r.heat);
    const int first = believed + 1;
    QString next;
    if (believed == 0)
        next = "the sequence is raced again from heat 1";
    else if (last > first)
        next = QString("heats %1 to %2 will be raced again").arg(first).arg(last);
    else if (last == first)
        next = QString("heat %1 will be raced again").arg(first);
    else if (first <= HeatCount)
        next = QString("the sequence goes on with heat %1").arg(first);
    else
        next = "every heat of the sequence is stored";
    const QString fit = believed == 0 ? QString("Stored heats do not fit the sequence")
                                      : QString("Stored heats after heat %1 do not fit the sequence").arg(believed);
    return fit + ": " + next + "; the stored heats are kept in " + QFileInfo(copyPath).absoluteFilePath();
}

// The entrants' totals and positions, kept while other totals are worked out.
struct TotalsSnapshot {
    std::array<double, kEntrantSlots> laps{};
    std::array<double, kEntrantSlots> fractional{};
    std::array<int16_t, kEntrantSlots> points{};
    std::array<double, kEntrantSlots> times{};
    std::array<int16_t, kEntrantSlots> overall{};
    std::array<int16_t, kEntrantSlots> positions{};

    static TotalsSnapshot Take()
    {
        return {EntrantTotalLaps, FractionalLapTotals, EntrantTotalPoints,
                EntrantTotalTimes, EntrantOverallPositions, EntrantPositions};
    }
    void Restore() const
    {
        EntrantTotalLaps = laps;
        FractionalLapTotals = fractional;
        EntrantTotalPoints = points;
        EntrantTotalTimes = times;
        EntrantOverallPositions = overall;
        EntrantPositions = positions;
    }
    // True when these totals, read from the totals file, are what `records`, the
    // totals rebuilt from the stored records, give for each of the first `entrants`
    // entrants: the same laps, fractional laps and points, and times within the
    // rounding of the records' average laps (three decimals, times the laps). The
    // relative places, which no record holds, need only be places.
    bool AgreesWithRecords(const TotalsSnapshot& records, int entrants) const
    {
        const auto same = [](double a, double b, double allowed) {
            return std::fabs(a - b) <= allowed + 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
        };
        for (int e = 0; e < entrants; ++e) {
            if (!same(laps[e], records.laps[e], 0) || !same(fractional[e], records.fractional[e], 0) ||
                points[e] != records.points[e] ||
                !same(times[e], records.times[e], 0.0005 * std::fabs(records.laps[e])) ||
                overall[e] < 0 || overall[e] > 9)
                return false;
        }
        return true;
    }
};

// The same elimination step marks, whatever non-zero value marks a step.
bool SameFlags(const std::array<Flag, kHeatTableHeats>& a, const std::array<Flag, kHeatTableHeats>& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if ((a[i] == kTrue) != (b[i] == kTrue))
            return false;
    return true;
}

// The entrant of the sequence whose name the record stores, or -1.
int StoredEntrant(const QString& stored)
{
    const int entrants = std::clamp<int>(PositionsPerHeat, 0, kEntrantSlots);
    const QString name = stored.trimmed();
    for (int j = 0; j < entrants; ++j)
        if (SafeFileText(EntrantName(j)).trimmed() == name)
            return j;
    return -1;
}

// True when the end of `heat` is an elimination step: the heat after it begins a new
// stage (after the last heat, the last heat's own mark), as the back-up's writer
// judges it when the heat ends.
bool EndsEliminationStep(int heat)
{
    const int index = heat < HeatCount ? heat : heat - 1;
    return EliminationSequence == kTrue && index >= 0 && index < kHeatTableHeats &&
           EliminationHeats[index] == kTrue;
}

// The lanes of the stored heats 1 to `last` in the heat table as their records store
// them: a saved sequence that names another driver for a stored heat's lane gives way
// to the record.
void HoldStoredLanesInHeatTable(Race& race, int last)
{
    const TotalsSnapshot kept = TotalsSnapshot::Take();
    const int lanes = std::clamp<int>(ManualTrackCount, 0, 8);
    race.AddStoredHeatsToTotals(1, last, [&](int heat, const QString&, const QStringList& drivers) {
        const int h = heat - 1;
        if (h < 0 || h >= kHeatTableHeats)
            return;
        for (int i = 0; i < lanes && i < drivers.size(); ++i) {
            const QString stored = drivers[i].trimmed();
            const auto named = [&](int entry) {
                return entry >= 0 && entry < kNameEntries &&
                       SafeFileText(SequenceDriverNames[entry]).trimmed() == stored;
            };
            if (stored.isEmpty() || named(HeatTable[i][h]))
                continue;
            // The name-table entry of the stored driver (the highest one, as a move-up
            // takes it), an entrant or a move-up place.
            for (int e = kNameEntries - 1; e >= 0; --e) {
                if (named(e)) {
                    HeatTable[i][h] = static_cast<int16_t>(e);
                    break;
                }
            }
        }
    });
    kept.Restore();
}

// A name as a file stores it.
QString StoredName(const QString& name)
{
    return SafeFileText(name).trimmed();
}

// The entrants' totals at the end of a stored heat, as its records give them.
struct StageTotals {
    std::array<double, kEntrantSlots> rank{};  // the ranking's laps (fractional when scored so)
    std::array<double, kEntrantSlots> laps{};
    std::array<double, kEntrantSlots> times{};
    int entrants = 0;
    // True when the two named entrants have the same laps and times within the
    // records' rounding (three decimals of an average lap, times the laps).
    bool Level(const QString& a, const QString& b) const
    {
        const int ea = StoredEntrant(a);
        const int eb = StoredEntrant(b);
        if (ea < 0 || eb < 0 || rank[ea] != rank[eb] || rank[ea] == 0)
            return false;
        return std::fabs(times[ea] - times[eb]) <= 0.0005 * (std::fabs(laps[ea]) + std::fabs(laps[eb])) + 1e-9;
    }
};
StageTotals StageTotalsAfter(Race& race, int last, const QByteArray* records = nullptr)
{
    const TotalsSnapshot kept = TotalsSnapshot::Take();
    EntrantTotalLaps.fill(0.0);
    FractionalLapTotals.fill(0.0);
    EntrantTotalTimes.fill(0.0);
    EntrantTotalPoints.fill(0);
    race.AddStoredHeatsToTotals(1, last, {}, records);
    StageTotals t;
    t.entrants = std::clamp<int>(PositionsPerHeat, 0, kEntrantSlots);
    for (int e = 0; e < t.entrants; ++e) {
        t.rank[e] = FractionalLapScoring == kTrue ? FractionalLapTotals[e] : EntrantTotalLaps[e];
        t.laps[e] = EntrantTotalLaps[e];
        t.times[e] = EntrantTotalTimes[e];
    }
    kept.Restore();
    return t;
}

// The name-table entry of a heat-table cell, bounded to the tables.
int HeatEntry(int place, int heatIndex)
{
    if (place < 0 || place >= kHeatTablePlaces || heatIndex < 0 || heatIndex >= kHeatTableHeats)
        return kNameEntries - 1;
    return std::clamp<int>(HeatTable[place][heatIndex], 0, kNameEntries - 1);
}

bool IsMoveupPlace(const QString& name)
{
    return name.left(6) == "Moveup";
}

// True when the saved heat table names one entrant in two places (lanes or marshal
// places) of the heat: no heat the run raced, so the saved heat, not the stored
// record of it, was damaged. Move-up places and the filler entrants may repeat.
bool SavedHeatNamesAnEntrantTwice(int heat)
{
    const int places = std::clamp<int>(PositionsPerHeat, 0, kHeatTablePlaces);
    QStringList seen;
    for (int p = 0; p < places; ++p) {
        const QString name = StoredName(SequenceDriverNames[HeatEntry(p, heat - 1)]);
        if (name.isEmpty() || IsMoveupPlace(name) || name == kFillerDriverName || name == kNoDriverName)
            continue;
        if (seen.contains(name))
            return true;
        seen << name;
    }
    return false;
}

// True when no driver stands on two of the lanes.
bool NoDriverTwice(const QStringList& drivers)
{
    QStringList named;
    for (const QString& d : drivers)
        if (!StoredName(d).isEmpty())
            named << StoredName(d);
    return named.removeDuplicates() == 0;
}

}  // namespace

int Race::BelievedStoredHeats(const QByteArray& whole, const std::vector<StoredRecord>& records)
{
    const int lanes = std::clamp<int>(ManualTrackCount, 0, 8);
    const bool eliminating = EliminationSequence == kTrue;
    int believed = 0;
    for (const StoredRecord& record : records) {
        const int heat = believed + 1;
        if (!record.heatFound || record.heat != heat || heat > HeatCount || heat > kHeatTableHeats ||
            record.drivers.size() != lanes)
            break;
        // The lanes the sequence gives the heat: its move-up places filled, as the heat's
        // set-up fills them, from the order of the last elimination step before it.
        const QByteArray before = whole.left(record.start);
        EliminationStep step;
        if (eliminating && heat > LanesInUse)
            step = RebuildEliminationOrder(heat - 1, &before);
        const HeatGrid saved = HeatTable;
        QStringList placeholders;
        for (int i = 0; i < lanes; ++i)
            placeholders << SequenceDriverNames[HeatEntry(i, heat - 1)];
        if (eliminating && heat > LanesInUse)
            ReplaceMoveUps(heat, step.order);
        QStringList expected;
        for (int i = 0; i < lanes; ++i)
            expected << StoredName(SequenceDriverNames[HeatEntry(i, heat - 1)]);
        HeatTable = saved;
        QStringList stored;
        for (const QString& d : record.drivers)
            stored << StoredName(d);
        // Two drivers level on the stage's laps, whose times the records' rounding
        // cannot tell apart, may stand in each other's move-up places: the heat's own
        // set-up ranked them by their exact times.
        std::optional<StageTotals> stage;
        const auto sameLane = [&](int i) {
            if (stored[i] == expected[i])
                return true;
            if (!IsMoveupPlace(placeholders[i]) || step.heat == 0)
                return false;
            if (!stage)
                stage = StageTotalsAfter(*this, step.heat, &before);
            return stage->Level(stored[i], expected[i]);
        };
        QStringList a = stored;
        QStringList b = expected;
        a.sort();
        b.sort();
        bool fits = a == b;
        for (int i = 0; fits && i < lanes; ++i)
            fits = sameLane(i);
        // A saved manual heat that names an entrant twice is the damaged one: the record
        // of who raced it holds.
        if (!fits && SequenceScheme == 7 && SavedHeatNamesAnEntrantTwice(heat) && NoDriverTwice(stored))
            fits = true;
        if (!fits)
            break;
        ++believed;
    }
    return believed;
}

void Race::ReloadSequenceForRecovery()
{
    // 1, 2, 3
    st.RecoveryPossible = kTrue;
    const std::optional<int16_t> scheme = FirstStoredScheme(TempRacePath);
    if (!scheme) {
        RefuseRecovery(*this, 1, "Stored File Not Found", TempRacePath);
        return;
    }
    st.RecoveredScheme = *scheme;
    ReloadSequence(*scheme, TempRacePath);
}

void Race::ReloadSequence(int16_t scheme, const QString& storedHeats)
{
    LanesAvailable = LanesFound;
    // 4, 5, 6
    const QString path = scheme > 6 ? LastManualSequencePath : LastAutoSequencePath;
    CurrentSequencePath = path;
    if (ReadSequenceFile(path) != SequenceReadResult::Read) {
        RefuseRecovery(*this, 1, "Sequence Not Found", path, storedHeats);
        return;
    }
    PositionsPerHeat = static_cast<int16_t>(ManualTrackCount + ManualMarshalCount);
    SequenceCheckFailed = kFalse;
    StartDriverCount = 0;
    // 7: a definition that fails its check is not replayed; the stored heats' files,
    // where there are any, stay for a later attempt.
    if (SequenceScheme == 7)
        CheckClassAndHandicap(SequenceClass, SequenceHoldoff);
    else
        ValidateSequenceDefinition(SequenceClass, QString::number(SequenceScheme), SequenceHoldoff);
    if (SequenceCheckFailed == kTrue) {
        TempRaceFileExists = storedHeats.isEmpty() ? kFalse : kTrue;
        st.RecoveryPossible = kFalse;
        return;
    }
    // An automatic sequence's copy holds its definition only: its heats are made
    // now, so heat 1 can be shown.
    if (SequenceScheme < 7) {
        BuildSequencePositions();
        GenerateHeats();
    }
    // 8, 9
    TempRaceFileExists = kFalse;
    SequencePending = kTrue;
    CurrentClassName = SequenceClass;
    SessionType = SequenceType;
    LanesInUse = SequenceLanes;
    ManualTrackCount = SequenceLanes;
    const int lanes = std::clamp<int>(ManualTrackCount, 0, 8);
    for (int i = 0; i < lanes; ++i) {
        const int e = std::clamp<int>(HeatTable[i][0], 0, kNameEntries - 1);
        RowDrivers[i] = SequenceDriverNames[e];
        RowCars[i] = SequenceCarNames[e];
    }
    // 10
    HeatNumber = 1;
    SequenceComplete = kFalse;
    DriverHandicapRace = kFalse;
    LaneHandicapsEnabled = kFalse;
    runbox->setEnabled(true);
    ShowHeatSetup();
    Label25->setText("Run Sequence");
}

void Race::RecoverSequence(int silent)
{
    // 1, 2
    const std::optional<StoredHeats> stored = ReadStoredHeats(TempRacePath);
    if (!stored) {
        TempRaceFileExists = kFalse;
        st.RecoveryPossible = kFalse;
        return;
    }
    st.RecoveredScheme = stored->scheme;
    st.RecoveredClass = stored->className;
    st.RecoveredHeat = SequenceHeatOf(*stored);
    // 3
    if (silent == 0) {
        PlayAlertSound();
        if (ShowMessage("Do you want to continue from the point of interruption",
                        "Uncompleted Sequence Results Found", MsgButtons::YesNo,
                        MsgIcon::Information, this) != MsgResult::Yes) {
            // The interrupted heats are ignored from now on: no results of the run to
            // come, which neither deletes them nor starts the file afresh before the
            // set-aside copy holds them.
            TempRaceFileExists = kFalse;
            st.UnstoredResults = kFalse;
            return;
        }
        runbox->setText("Continue");
    }
    // 4, 5: the class is compared as the records store it.
    if (SequenceScheme != st.RecoveredScheme) {
        RefuseRecovery(*this, silent, "Scheme Number recovered does not much current sequence loaded", TempRacePath,
                       TempRacePath);
        return;
    }
    if (st.RecoveredClass != ComparableClassName(CurrentClassName)) {
        RefuseRecovery(*this, silent, "Class name recovered does not much current sequence loaded", TempRacePath,
                       TempRacePath);
        return;
    }
    // 6, 7: a record without a heat number leaves nothing to continue from.
    if (!stored->heatFound || st.RecoveredHeat < 1) {
        RefuseRecovery(*this, silent, "Stored File Not Found", TempRacePath, TempRacePath);
        return;
    }
    if (st.RecoveredHeat > HeatCount) {
        RefuseRecovery(*this, silent, "Number of heats recovered greater than current sequence loaded", TempRacePath,
                       TempRacePath);
        return;
    }
    // 8: the heat table as the sequence gives it.
    // An eliminating manual sequence gets its stage marks as its editor sets them.
    if (EliminationSequence == kTrue && SequenceScheme == 7 && ManualTrackCount > 0)
        MarkEliminationStages(ManualTrackCount, HeatCount);
    if (SequenceScheme < 7) {
        BuildSequencePositions();
        GenerateHeats();
    }
    // The stored records are believed only as far as they are the sequence's heats 1,
    // 2, 3, ... each once, in order and on its lanes. From the first that is not (a
    // record repeated, dropped, out of order, renumbered or naming other drivers: a
    // damaged file or a hand edit) the heats are raced again; the records set aside
    // are kept in a copy beside the file, so no raced heat is lost, and the director
    // is told. A record cut inside is no stored heat either: it is kept in the copy
    // too, and the file goes back to the believed records, so the next heat's record
    // starts on a line of its own. The file is cut back only once the copy holds
    // what it loses.
    QByteArray file;
    if (ReadRegularFile(TempRacePath, file) != FileRead::Read) {
        RefuseRecovery(*this, silent, "Stored File Not Found", TempRacePath);
        return;
    }
    const QByteArray whole = file.left(WholeRecordsLength(file));
    const std::vector<StoredRecord> records = SplitStoredRecords(whole);
    const int believed = BelievedStoredHeats(whole, records);
    const qsizetype keptEnd =
        believed < static_cast<int>(records.size()) ? records[size_t(believed)].start : whole.size();
    const QByteArray aside = file.mid(keptEnd);
    if (!aside.trimmed().isEmpty()) {
        // A copy that already holds them (a recovery stopped after it set them aside)
        // is not added to again.
        if (const QString refused = KeepInSetAsideCopy(TempRacePath, aside); !refused.isEmpty()) {
            RefuseRecoveryWith(*this, silent, refused);
            return;
        }
        ReportRecoveryError(this, SetAsideLine(believed, aside, SetAsideRecordsPath(TempRacePath)));
        if (believed == 0) {
            RefuseRecovery(*this, silent, "Stored File Not Found", TempRacePath);
            return;
        }
    }
    if (keptEnd < file.size() && !ReplaceFile(TempRacePath, file.left(keptEnd))) {
        RefuseRecovery(*this, silent, "Unable to Create File", TempRacePath);
        return;
    }
    st.RecoveredHeat = static_cast<int16_t>(believed);
    std::map<int, QString> stamps;
    for (int k = 0; k < believed; ++k)
        stamps[k + 1] = records[size_t(k)].stamp;
    // Every heat stored: only Store All writes the last heat's record, so it was cut
    // short after that. The sequence comes back complete, for Store All to finish.
    const bool complete = st.RecoveredHeat == HeatCount;
    // 9: the heats already run, as the saved heat table holds them (the move-ups
    // already made stand in it; none is made from an order of another run), with the
    // stored heats' lanes as their records hold them.
    st.EliminationOrder.fill(QString());
    HeatNumber = 2;
    HoldStoredLanesInHeatTable(*this, st.RecoveredHeat);
    for (int h = 1; h < st.RecoveredHeat; ++h) {
        LoadNextHeat();
        HeatNumber = static_cast<int16_t>(HeatNumber + 1);
    }
    if (complete)
        HeatNumber = HeatCount;  // the last heat, on the lanes
    // 10, 11
    WriteGridCell(Racegrid, 7, 1, HeatCaptionText(HeatNumber, HeatCount, FinalSequence == kTrue));
    st.RecoveredSequence = kTrue;
    st.SequenceMode = kTrue;
    st.UnstoredResults = kTrue;
    if (complete)
        ShowRecoveredCompletion();
    // The best driver of the sequence so far, from every stored heat: the values kept
    // in memory died with the interrupted run.
    if (const std::optional<StoredBest> best = ReadStoredBest(TempRacePath, BestDriverBasis)) {
        SequenceBestTime = best->value;
        st.SequenceBestLap = best->value;
        if (!best->driver.isEmpty())
            SequenceBestDriver = best->driver;
    }
    // 12: the totals of the stored heats, whatever moment the run was stopped at.
    if (SessionType == 0)
        RecoverSequenceTotals();
    ShowSequenceSummary(1);
    // 13, 14: no elimination step among the stored heats needs no back-up.
    if (EliminationSequence != kTrue)
        return;
    RecoverEliminationOrder(stamps);
    // 15
    const int next = HeatNumber - 1;
    if (!complete && next >= 0 && next < kHeatTableHeats && EliminationHeats[next] == kTrue) {
        ClearSequenceTotals();
        const int positions = std::clamp<int>(PositionsPerHeat, 0, kEntrantSlots);
        for (int e = 0; e < positions; ++e)
            st.DriverOverallPositions[e] = 0;
    }
}

void Race::ShowRecoveredCompletion()
{
    // The Complete state after the last heat, except that the last heat's record is
    // already stored: Store All stores nothing more of it, and Rerun, which would
    // store the heat a second time, is not offered.
    SequenceComplete = kTrue;
    st.HeatResultsStored = kTrue;
    SessionStored = kFalse;  // Abort and Leave ask before the sequence is given up
    seqcontrols->show();
    runbox->setText("Complete");
    runbox->setEnabled(false);
    storeallbox->setEnabled(true);
    abortbox->setEnabled(true);
    rerunbox->setEnabled(false);
    Scores->setEnabled(SessionType == 0);
    Enhseq->setEnabled(false);
    Mseq->setEnabled(false);
}

void Race::RecoverSequenceTotals()
{
    // The totals start cleared, so no totals of another sequence remain.
    ClearSequenceTotals();
    EntrantOverallPositions.fill(0);
    EntrantPositions.fill(0);
    const TotalsSnapshot cleared = TotalsSnapshot::Take();
    const Flag eliminating = EliminationSequence;
    const auto marks = EliminationHeats;
    const int stored = st.RecoveredHeat;
    const int entrants = std::clamp<int>(PositionsPerHeat, 0, kEntrantSlots);
    const QString& path = st.TotalsFilePath;
    // A file not believed leaves nothing of its own: neither totals nor the elimination
    // flags it carries.
    const auto disbelieve = [&] {
        cleared.Restore();
        EliminationSequence = eliminating;
        EliminationHeats = marks;
    };
    // A section of the file is believed for the stored heats 1 to `heats` only when it
    // is whole (every entrant's group, each value written as the race writes it),
    // carries the elimination flags the sequence has, and agrees with what the records
    // of those heats give. The records are the truth; the file adds only what they
    // round (the times) and what they do not hold (the relative places).
    const auto believe = [&](TotalsSection section, int heats) {
        TotalsSectionShape shape;
        const bool whole = ReadSequenceTotalsFile(path, section, &shape) &&
                           shape.Whole(entrants, eliminating == kTrue) &&
                           (EliminationSequence == kTrue) == (eliminating == kTrue) &&
                           SameFlags(EliminationHeats, marks);
        const TotalsSnapshot read = TotalsSnapshot::Take();
        disbelieve();
        if (!whole)
            return false;
        AddStoredHeatsToTotals(1, heats);
        const bool agrees = read.AgreesWithRecords(TotalsSnapshot::Take(), entrants);
        cleared.Restore();
        if (agrees)
            read.Restore();
        return agrees;
    };
    int covered = 0;  // the stored heats the totals read cover
    const std::optional<TotalsFileCover> cover = ReadTotalsFileCover(path);
    if (cover && cover->heats) {
        // The file names the heats it covers: exactly the stored heats, or one more
        // with the totals before it (stopped between the totals and the record).
        const int heats = *cover->heats;
        if (heats == stored && believe(TotalsSection::Latest, stored))
            covered = stored;
        else if (heats == stored + 1 && cover->before && believe(TotalsSection::BeforeLast, stored))
            covered = stored;
    } else if (cover && !cover->heatsLine) {
        // A file written before it carried its heat count covers every stored heat,
        // or all but the last when the run was stopped before it was rewritten: the
        // heats' records tell which.
        for (const int heats : {stored, stored - 1}) {
            if (believe(TotalsSection::Latest, heats)) {
                covered = heats;
                break;
            }
        }
    }
    // A file that names other heats, or none readable, is not believed: every stored
    // heat from its record.
    if (covered == 0)
        disbelieve();
    AddStoredHeatsToTotals(covered + 1, stored);
    st.StoredTotalsHeats = static_cast<int16_t>(stored);
    st.StoredTotals = SequenceTotalsSection();
}

void Race::AddStoredHeatsToTotals(
    int first, int last,
    const std::function<void(int heat, const QString& stamp, const QStringList& drivers)>& onHeatEnd,
    const QByteArray* records)
{
    if (first > last)
        return;
    ItemReader reader;
    if (records)
        reader = ItemReader(*records);
    else if (!reader.Open(TempRacePath))
        return;
    // The scan leaves what the last record said in these shared values: they stay as
    // the recovery set them.
    const int16_t finalOffset = FinalHeatOffset;
    const Flag inSequence = RecordInSequence;
    const Flag sequenceFound = SequenceFound;
    int heatInHand = 0;
    QStringList drivers;  // the lanes of the record being read
    ScanHooks hooks;
    hooks.onEntry = [&](const ScanRecord& rec, const ScanEntry& lane) {
        if (!rec.hasHeat || rec.heat < first || rec.heat > last)
            return;
        // An elimination step started its heat from cleared totals.
        if (rec.heat != heatInHand) {
            heatInHand = rec.heat;
            if (EliminationSequence == kTrue && rec.heat <= kHeatTableHeats &&
                EliminationHeats[rec.heat - 1] == kTrue)
                ClearSequenceTotals();
        }
        drivers << lane.driver;
        const int j = StoredEntrant(lane.driver);
        if (j < 0)
            return;
        HeatPointInputs in;
        in.laps = lane.laps;
        in.position = lane.place;
        in.fastestLap = lane.bestIsFastest;
        in.bestReaction = StartAfterSensors == 0 && lane.reactionIsBest;
        in.leadLaps = lane.leadLaps;
        in.mostLeadLaps = rec.maxLeadLaps >= 0 && lane.leadLaps == rec.maxLeadLaps;
        EntrantOverallPositions[j] = static_cast<int16_t>(lane.place);
        EntrantPositions[j] = static_cast<int16_t>(lane.place);
        AddHeatToTotals(j, lane.laps, HeatPointsFor(in), lane.hasAverage ? lane.average : 0.0,
                        false);
    };
    hooks.onRecordEnd = [&](const ScanRecord& rec) {
        if (onHeatEnd && rec.hasHeat && rec.heat >= first && rec.heat <= last)
            onHeatEnd(rec.heat, rec.stamp.trimmed(), drivers);
        drivers.clear();
    };
    RunResultsScan(reader, ScanFilter(), ScanRules(), hooks);
    FinalHeatOffset = finalOffset;
    RecordInSequence = inSequence;
    SequenceFound = sequenceFound;
}

void Race::RecoverEliminationOrder(const std::map<int, QString>& storedStamps)
{
    // The last elimination step among the stored heats; none: the sequence's start,
    // with no order yet and no back-up needed.
    int last = 0;
    for (int h = 1; h <= st.RecoveredHeat; ++h)
        if (EndsEliminationStep(h))
            last = h;
    EliminationStep chosen;
    if (last > 0) {
        const auto stamp = storedStamps.find(last);
        const int lanes = std::clamp<int>(LanesInUse, 0, 8);
        // The order the stored records give, and the stage's totals it was ranked by.
        const EliminationStep rebuilt = RebuildEliminationOrder(last);
        const StageTotals stage = StageTotalsAfter(*this, last);
        // A step of the back-up is believed when it is that heat's, with that heat's
        // stored stamp, a driver line per lane and the drivers the records place, each
        // in its place; only two drivers level on the stage's laps, whose times the
        // records' rounding cannot tell apart, may stand in each other's places (the
        // back-up ranked them by their exact times). Any other order (a driver not in
        // the sequence, an empty or move-up name, another entrant) is not the stage's.
        const auto believed = [&](const EliminationBackupStep& s) {
            if (!s.heatRead || s.step.heat != last || s.names != lanes || stamp == storedStamps.end() ||
                s.step.stamp != stamp->second)
                return false;
            QStringList backupNames;
            QStringList rebuiltNames;
            for (int k = 0; k < lanes; ++k) {
                backupNames << StoredName(s.step.order[size_t(k)]);
                rebuiltNames << StoredName(rebuilt.order[size_t(k)]);
            }
            QStringList named = backupNames;
            named.removeAll(QString());
            if (named.removeDuplicates() != 0)
                return false;  // a driver named twice
            QStringList a = backupNames;
            QStringList b = rebuiltNames;
            a.sort();
            b.sort();
            if (a != b)
                return false;
            for (int k = 0; k < lanes; ++k)
                if (backupNames[k] != rebuiltNames[k] && !stage.Level(backupNames[k], rebuiltNames[k]))
                    return false;
            return true;
        };
        const std::optional<EliminationBackup> backup = ReadEliminationBackup(EliminationStatePath);
        if (backup && believed(backup->latest))
            chosen = backup->latest.step;
        else if (backup && backup->before && believed(*backup->before))
            chosen = backup->before->step;  // stopped before the latest step's heat was stored
        else
            chosen = rebuilt;
    }
    st.EliminationOrder = chosen.order;
    st.EliminationOrderHeat = static_cast<int16_t>(chosen.heat);
    st.EliminationOrderStamp = chosen.stamp;
    st.EliminationBefore = {};
}

EliminationStep Race::RebuildEliminationOrder(int last, const QByteArray* records)
{
    const TotalsSnapshot kept = TotalsSnapshot::Take();
    ClearSequenceTotals();
    EliminationStep step;
    const int entrants = std::clamp<int>(PositionsPerHeat, 0, kEntrantSlots);
    AddStoredHeatsToTotals(1, last, [&](int heat, const QString& stamp, const QStringList& drivers) {
        if (!EndsEliminationStep(heat))
            return;
        // Each lane's overall place in the stage, as the heat's end ranked the
        // entrants; a driver without laps in the stage has none.
        std::array<double, kEntrantSlots> totals{};
        for (int e = 0; e < entrants; ++e)
            totals[e] = FractionalLapScoring == kTrue ? FractionalLapTotals[e] : EntrantTotalLaps[e];
        const int lanes = std::min<int>(drivers.size(), 8);
        std::array<int, 8> place{};
        std::array<QString, 8> name{};
        for (int lane = 0; lane < lanes; ++lane) {
            for (int e = 0; e < entrants; ++e) {
                if (SafeFileText(EntrantName(e)).trimmed() != drivers[lane].trimmed())
                    continue;
                const int p = OverallPlace(e, entrants, totals, EntrantTotalTimes, EntrantTotalLaps[e]);
                if (p != 0) {
                    place[lane] = p;
                    name[lane] = EntrantName(e);
                }
            }
        }
        for (int k = 1; k <= lanes; ++k)
            for (int j = 0; j < lanes; ++j)
                if (place[j] == k)
                    step.order[k - 1] = name[j];  // the later lane wins a tie
        step.heat = heat;
        step.stamp = stamp;
    }, records);
    kept.Restore();
    return step;
}
