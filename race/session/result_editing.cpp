// Result editing: the director corrects a finished session in the results grid on a
// copy of each lane's results; Update writes the copy back and recomputes what
// depends on it, Cancel drops it.
#include "core/alert.h"
#include "core/lists.h"
#include "core/menu_state.h"
#include "core/names_numbers.h"
#include "core/no_time.h"
#include "core/ranking.h"
#include "core/rounding.h"
#include "core/shared.h"
#include "core/stamped_time.h"
#include "core/typed_number.h"
#include "files/text_writer.h"
#include "platform/grid.h"
#include "platform/messagebox.h"
#include "platform/picture_panel.h"
#include "platform/twips.h"
#include "platform/wave_player.h"
#include "platform/win_colour.h"
#include "race/engine/race_engine_state.h"
#include "race/engine/race_rules.h"
#include "race/race.h"
#include "race/session/results_record.h"
#include "race/session/results_rules.h"
#include "sequences/sequence_model.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Bounds the lane loops and column tests of the editing code to eight lanes, whatever LanesInUse
// holds; a negative count gives no lanes at all.
int LanesShown()
{
    return std::clamp<int>(LanesInUse, 0, 8);
}

// Goes through the text with three decimals and back, so the edit copy holds the same figure as a
// cell with that pattern: 7.1234 becomes 7.123. Update writes the copy back, so a lane's average
// and best lap end up rounded this way even when the director never touched them.
double Rounded3(double value)
{
    return ParseNumber(FormatPattern(value, u"0.000"));
}

// A time as the director left it: a time given is sure; one left none stays as the race
// took it where that was set aside (shown "?", and still able to be less than a best).
StampedTime EditedFigure(double stored, const StampedTime& taken)
{
    // Any stored value that is a time becomes a sure stamp, whether or not the director changed
    // it. Only a value that is still none looks at what the race had taken.
    if (const std::optional<double> seconds = MaybeTime::FromStored(stored).Seconds())
        return StampedTime::Stamp(*seconds);
    return taken.IsSetAside() ? taken : StampedTime();
}

// A typed name as the file will hold it: proper case, no quote, comma or line break.
QString EditedName(const QString& text)
{
    QString name = text;
    name = SafeFileText(ProperName(name));
    // A name that comes out empty is held as one blank, so the edit copy never has an empty name.
    return name.isEmpty() ? QString(" ") : name;
}

// The parsed text rounded to a whole number (halves to even), or nothing when it does
// not fit the range.
std::optional<int64_t> WholeInRange(const QString& text, int64_t fallback, int64_t low,
                                    int64_t high)
{
    // An empty box gives the fallback as it stands, without the range check, so callers must pass
    // one that fits their type.
    if (text.isEmpty())
        return fallback;
    // A text that is no number becomes NaN. NaN fails both comparisons, so the negated test below
    // refuses it; testing for "below low or above high" instead would let it through to the cast.
    // Rounding comes before the check: with a high of 32767, 32767.4 gives 32767 and passes, while
    // 32767.5 gives 32768 and is refused.
    const double value = RoundHalfEven(TypedText(text).value_or(std::nan("")));
    if (!(value >= static_cast<double>(low) && value <= static_cast<double>(high)))
        return std::nullopt;
    return static_cast<int64_t>(value);
}

// Indexed by position less one, so position 3 reads "Third" and position 9 reads "Timeout". Other
// positions have no word, and the caller must check for 1 to 9 first.
const char* const kEditWords[] = {"First", "Second", "Third", "Fourth", "Fifth",
                                  "Sixth", "Seventh", "Eighth", "Timeout"};

}  // namespace

void Race::Edit_record_Click()
{
    EnterEditMode();
}

// Swaps the normal controls for the editing ones, copies each lane's results into the Edit fields
// and opens the first cell. AccumulateSequenceTotals is called with 1 here and with 0 by both ways
// out, Cancelbox_Click and Updatebox_Click; a new way out needs that call too.
void Race::EnterEditMode()
{
    // 1
    AccumulateSequenceTotals(1);
    // 2
    Marsh_box1->hide();
    // Used only for the speed beside an edited best lap in editbox_Change, so the units and the
    // scale are settled once, on entry.
    st.EditLapLength = TrackLength * (MetricUnits == kTrue ? 1.6087 : 1.0);
    if (ScaleDistances == 0)
        st.EditLapLength /= ScaleFactor;
    // 3
    seqcontrols->hide();
    racecontrol->hide();
    dummy->hide();
    Editcontrol->show();
    // The value -1 is what lets disp_box_Click and editbox_Change act, so it must be set before
    // the first cell is opened at the end of this method.
    st.EditMode = -1;
    Printbox->setEnabled(false);
    if (HeatNumber == 100)
        Exitbox->setEnabled(true);
    // 4
    for (int i = 0; i < LanesShown(); ++i) {
        // Rows 11 and 14 cannot be edited and are not recomputed while typing, so they are blanked
        // rather than left showing figures that no longer match.
        SetResultCell(11, i, " ");
        if (SessionType == 0)
            SetResultCell(14, i, " ");
        // From here on typing changes these copies; the lane results themselves stay as they are
        // until Updatebox_Click, so Cancel has nothing to put back in them.
        st.EditDrivers[i] = RowDrivers[i];
        st.EditCars[i] = RowCars[i];
        // Session type 2 has no positions to edit: they are not copied here, disp_box_Click
        // refuses their row and Updatebox_Click does not write them back.
        if (SessionType != 2)
            st.EditPositions[i] = RacePositions[i];
        st.EditLaps[i] = LapCounts[i];
        st.EditElapsedTimes[i] = LastCrossingTimes[i];
        st.EditAverageTimes[i] = Rounded3(RowAverageTimes[i]);
        st.EditBestTimes[i] = Rounded3(BestLapTimes[i]);
        st.EditDistances[i] = RowDistances[i];
        st.EditLaneDistances[i] = st.LaneDistances[i];
        st.EditLeadLaps[i] = st.LeadLaps[i];
        if (SessionType == 0)
            st.EditReactionTimes[i] = Rounded3(st.SessionReactionTimes[i]);
        st.EditFuelUsed[i] = st.FuelUsed[i];
        st.EditFuelLeft[i] = LaneFuelLevels[i];
        st.EditPitStops[i] = LanePitStops[i];
        if (SessionType != 2)
            st.ShownPositions[i] = RelativePositions[i];
    }
    // 5
    Editcom->setEnabled(false);
    st.EditChanged = kFalse;
    disp_box->SetRow(1);
    disp_box->SetCol(0);
    disp_box_Click();
    editbox->selectAll();
    disp_box->setEnabled(true);
}

// Opens the edit box over the chosen cell with the value from the edit copy. Every cell that may
// not be edited is refused with a beep before the box is touched, so the order of the tests
// matters only where one also moves the row.
void Race::disp_box_Click()
{
    if (st.EditMode != -1)
        return;
    const int row = disp_box->Row();
    const int c = disp_box->Col();
    const bool practice = SessionType != 0;
    const auto refuse = [] { SystemBeep(); };
    if (row == 0)
        return refuse();
    // These rows are worked out from others or blanked during editing. A click on the speed in row
    // 6 moves the selection to the average in row 5 it comes from, as row 8 below moves to the
    // best lap in row 7, but the click itself is still refused.
    if (row == 6 || row == 9 || row == 10 || row == 11 || row == 14) {
        if (row == 6)
            disp_box->SetRow(5);
        return refuse();
    }
    // Row 11 is already refused above, so this closes rows 12 and up to everything but session
    // type 0.
    if (row > 10 && practice)
        return refuse();
    if (row == 13 && st.ReactionRowShown == 0)
        return refuse();
    if (row == 8) {
        disp_box->SetRow(7);
        return refuse();
    }
    // With partial laps applied the average is not typed: editbox_Change derives it from the
    // elapsed time and the laps.
    if (row == 5 && st.PartialLapsApplied == kTrue)
        return refuse();
    if (row == 2 && SessionType == 2)
        return refuse();
    // Must stand before the switch, which indexes the per-lane copies with this column.
    if (c < 0 || c >= LanesShown())
        return refuse();
    // Later heats, totals and move-ups find a sequence entrant by this name.
    if (row == 1 && HeatNumber != 100)
        return refuse();

    QString start;
    switch (row) {
    case 1: start = st.EditDrivers[c]; break;
    case 2: start = NumberWithSignBlank(st.EditPositions[c]); break;
    case 3: start = st.EditCars[c]; break;
    case 4:
        start = st.PartialLapsApplied == kTrue ? FormatPattern(st.EditLaps[c], u"0.00")
                                               : NumberWithSignBlank(st.EditLaps[c]);
        break;
    // A time that is none starts blank, never as the no-time value.
    case 5: start = MaybeTime::FromStored(st.EditAverageTimes[c]).Map(NumberWithSignBlank).value_or(QString()); break;
    case 7: start = TimeText(MaybeTime::FromStored(st.EditBestTimes[c]), u"0.000"); break;
    case 12: start = NumberWithSignBlank(st.EditLeadLaps[c]); break;
    case 13: start = TimeText(MaybeTime::FromStored(st.EditReactionTimes[c]), u"0.000"); break;
    case 15: start = FormatPattern(st.EditFuelUsed[c], u"0"); break;
    case 16: start = FormatPattern(st.EditFuelLeft[c], u"0"); break;
    case 17: start = NumberWithSignBlank(st.EditPitStops[c]); break;
    default: break;
    }
    editbox->setEnabled(true);
    // Over the cell inside its lines: a name as long as the cell holds shows whole while
    // it is typed, whatever the layout's column width.
    disp_box->PlaceOverCell(*editbox, row, c);
    editbox->show();
    editbox->raise();
    editbox->setText(start);  // a different text is a change: the cell takes its edit form
    editbox->selectAll();
    editbox->setFocus();
}

// Runs on each change of the text, not on leaving the cell: the grid's row and column pick the
// field, the value goes into the edit copy at once, and the cells that depend on it are redrawn.
void Race::editbox_Change()
{
    if (st.EditMode != -1)
        return;
    // Set before any check, so even a text that is then refused makes Cancel and Update ask first.
    st.EditChanged = kTrue;
    const int row = disp_box->Row();
    const int c = disp_box->Col();
    if (c < 0 || c >= LanesShown())
        return;
    const QString text = editbox->text();
    const auto cell = [this, c](int r, const QString& t) { WriteGridCell(disp_box, r, c, t); };
    // A number reads as in every number box. A text that is not one is not taken: one
    // that may still become a number waits for more typing; letters are named in a
    // message and the box goes back to the cell's value.
    const std::optional<double> typed = TypedText(text);
    if (row != 1 && row != 3 && !text.trimmed().isEmpty() && !typed) {
        if (!CouldBecomeNumber(text)) {
            // One heading for each grid row from 1 to 17, in row order; a row added or moved in
            // the grid must be matched here, or the message names the wrong figure.
            const QLabel* const headings[] = {Label5,    Label11,   Label12, Label13, Lap_Lable, speedav,
                                              Label17,   timebest,  distlable, Label19, Label14, Label21,
                                              Label22,   Label24,   Label27, Label28, Label29};
            const QString caption =
                row >= 1 && row <= 17 ? headings[row - 1]->text().trimmed() : QString();
            ReportTypedRefusal(QStringLiteral("%1 is not a number").arg(caption), this);
            disp_box_Click();
        }
        return;
    }
    const auto number = [&text, &typed](double empty) { return text.isEmpty() ? empty : *typed; };
    // A time's box left empty keeps a time that is none as none.
    const auto time = [&text, &number](double empty, double current) {
        // Emptying a best lap of 7.123 stores the 0.1 its caller passes, while one that was none
        // stays none instead of turning into a time.
        return text.isEmpty() && MaybeTime::FromStored(current).IsNone() ? current : number(empty);
    };
    switch (row) {
    case 1:
        st.EditDrivers[c] = EditedName(text);
        // The cell shows the first 11 characters only; the copy keeps the whole name.
        cell(1, st.EditDrivers[c].left(11));
        break;
    case 2: {
        // An empty box falls back to RacePositions, which still holds the position from before the
        // editing because nothing is written back until Update.
        const auto p = WholeInRange(text, RacePositions[c], std::numeric_limits<int16_t>::min(),
                                    std::numeric_limits<int16_t>::max());
        if (!p) {
            SystemBeep();
            break;
        }
        st.EditPositions[c] = static_cast<int16_t>(*p);
        // Session type 0 shows words for 1 to 9 and a blank for anything else, though the number
        // is stored all the same: 12 is kept but its cell looks empty.
        if (SessionType == 0)
            cell(2, *p >= 1 && *p <= 9 ? QString(kEditWords[*p - 1]) : QString(" "));
        else
            cell(2, QString::number(*p));
        break;
    }
    case 3:
        st.EditCars[c] = EditedName(text);
        cell(3, st.EditCars[c].left(11));
        break;
    case 4: {
        // Read before it is overwritten, because the lane total below swaps the old laps for the
        // new. With a total of 120 of which 40 are these laps, typing 42 passes through 4 (120 -
        // 40 + 4 = 84) and ends at 84 - 4 + 42 = 122, so the total stays right after every
        // keystroke.
        const double old = st.EditLaps[c];
        const double laps = number(0);
        st.EditLaps[c] = laps;
        st.EditDistances[c] = laps * st.LapLengthFactor / 1000.0;
        st.EditLaneDistances[c] = st.EditLaneDistances[c] - old + laps;
        cell(4, ShortestNumber(laps));
        if (st.TotalLapsView == -1) {
            const double total = st.EditLaneDistances[c];
            if (PartialLapEstimate == kTrue && RaceByTime == kTrue) {
                cell(9, FormatPattern(total, u"0.00"));
            } else {
                // A total that changes when rounded to a whole number, such as 122.5, is shown
                // with two decimals; 122 is shown without.
                FractionalTotalsShown =
                    ParseNumber(FormatPattern(total, u"0")) != total ? kTrue : kFalse;
                cell(9, FormatPattern(total, FractionalTotalsShown == kTrue ? u"0.00" : u"0"));
            }
        } else {
            cell(9, FormatPattern(st.EditDistances[c], u"0.0"));
        }
        if (st.PartialLapsApplied == kTrue) {
            // With partial laps applied the elapsed time is fixed and the average follows the
            // laps: 300 s over 40 laps gives 7.5. At half a lap or less the average is left alone,
            // which also keeps zero out of the division.
            if (laps > 0.5) {
                st.EditAverageTimes[c] = st.EditElapsedTimes[c] / laps;
                const MaybeTime average = MaybeTime::FromStored(st.EditAverageTimes[c]);
                cell(5, TimeText(average, u"0.000"));
                cell(6, FigureText(LapSpeed(average), u"0.0"));
            }
        } else {
            // Without partial laps it is the other way round: the average stays and the elapsed
            // time in row 10 follows, 7.5 over 42 laps giving 315.000.
            const MaybeTime average = MaybeTime::FromStored(st.EditAverageTimes[c]);
            cell(10, laps != 0 ? FigureText(average.Map([laps](double a) { return a * laps; }), u"0.000")
                               : FormatPattern(0, u"0.000"));
        }
        // The next keystroke finds its field through the grid's row, so the row is set to the
        // edited one after the dependent rows were written.
        disp_box->SetRow(4);
        break;
    }
    case 5: {
        st.EditAverageTimes[c] = time(0.1, st.EditAverageTimes[c]);
        const MaybeTime average = MaybeTime::FromStored(st.EditAverageTimes[c]);
        const double laps = st.EditLaps[c];
        cell(5, TimeShortest(average));
        cell(6, FigureText(LapSpeed(average), u"0.0"));
        cell(10, laps != 0 ? FigureText(average.Map([laps](double a) { return laps * a; }), u"0.000")
                           : FormatPattern(0, u"0.000"));
        disp_box->SetRow(5);
        break;
    }
    case 7: {
        st.EditBestTimes[c] = time(0.1, st.EditBestTimes[c]);
        const MaybeTime best = MaybeTime::FromStored(st.EditBestTimes[c]);
        cell(7, TimeShortest(best));
        if (st.TotalLapsView != -1) {
            const double length = st.EditLapLength;
            // A length of 10 and a time of 5 give 10 / 5 * 3600 / 1000 = 7.2. A time of
            // practically zero gives a fixed 1000 instead of a division by zero.
            const auto speed = [length](double t) { return t > 0.000001 ? length / t * 3600 / 1000 : 1000.0; };
            cell(8, FigureText(best.Map(speed), u"0.0"));
        }
        disp_box->SetRow(7);
        break;
    }
    case 12:
        if (SessionType == 0) {
            const auto laps = WholeInRange(text, 0, std::numeric_limits<int32_t>::min(),
                                           std::numeric_limits<int32_t>::max());
            // A count that does not fit leaves the copy and the cell at their last accepted value.
            if (!laps) {
                SystemBeep();
                break;
            }
            st.EditLeadLaps[c] = static_cast<int32_t>(*laps);
            cell(12, QString::number(*laps));
        }
        break;
    case 13:
        if (st.ReactionRowShown == kTrue) {
            st.EditReactionTimes[c] = time(0.1, st.EditReactionTimes[c]);
            cell(13, TimeShortest(MaybeTime::FromStored(st.EditReactionTimes[c])));
        }
        break;
    case 15:
        if (FuelManagementEnabled == kTrue) {
            st.EditFuelUsed[c] = number(0);
            cell(15, ShortestNumber(st.EditFuelUsed[c]));
        }
        break;
    case 16:
        if (FuelManagementEnabled == kTrue) {
            st.EditFuelLeft[c] = number(0);
            cell(16, ShortestNumber(st.EditFuelLeft[c]));
        }
        break;
    case 17:
        if (st.FuelEnabled == kTrue) {
            const auto stops = WholeInRange(text, 0, std::numeric_limits<int16_t>::min(),
                                            std::numeric_limits<int16_t>::max());
            if (!stops) {
                SystemBeep();
                break;
            }
            st.EditPitStops[c] = static_cast<int16_t>(*stops);
            cell(17, QString::number(*stops));
        }
        break;
    default:
        break;
    }
}

// The part both ways out share. It only restores the controls and ends the mode; writing back,
// refilling the grid and restarting the countdown are left to the caller.
void Race::LeaveEditMode()
{
    Editcontrol->hide();
    // Heat number 100 stands for a session outside a sequence, which is why it gets the race
    // controls back and why disp_box_Click lets its drivers be renamed.
    if (HeatNumber == 100)
        racecontrol->show();
    else
        seqcontrols->show();
    Editcom->setEnabled(true);
    Printbox->setEnabled(true);
    if (HeatNumber == 100)
        Exitbox->setEnabled(true);
    editbox->hide();
    // From here disp_box_Click and editbox_Change return at once, so refilling the grid cannot
    // reach the edit copy, and RedrawLapsRow reads LapCounts instead of the copy.
    st.EditMode = 0;
}

void Race::SuspendCountdown()
{
    // Remembers whether a countdown was really held, so that RestartSuspendedCountdown does not
    // resume one that this method did not stop.
    st.CountdownSuspended = HoldCountdown() ? kTrue : kFalse;
}

void Race::RestartSuspendedCountdown()
{
    if (st.CountdownSuspended != kTrue)
        return;
    // Cleared before resuming, so a second call does nothing.
    st.CountdownSuspended = kFalse;
    ResumeHeldCountdown();
}

void Race::Cancelbox_Click()
{
    // Any answer but Yes returns before anything is changed, and editing goes on where it was.
    if (st.EditChanged == kTrue) {
        PlayAlertSound();
        if (ShowMessage("Are you sure you wish to lose the changes ?", "", MsgButtons::YesNo,
                        MsgIcon::Question, this) != MsgResult::Yes)
            return;
    }
    LeaveEditMode();
    disp_box->setEnabled(false);
    // The grid is filled again from the lane results, which typing never altered; the edit copy is
    // simply no longer read.
    FillPositionsColumn(LanesInUse, 0);
    FillResultsGrid(1);
    Label17->setText("Best Time");
    QFont font = Label17->font();
    font.setBold(false);
    Label17->setFont(font);
    Homebox->show();
    RestartSuspendedCountdown();
    AccumulateSequenceTotals(0);
}

// Works in a fixed order: leave edit mode, write the copies back, recompute the figures taken over
// all lanes, then the sequence totals and places, and redraw last. A step moved ahead of the
// write-back would still see the results from before the editing.
void Race::Updatebox_Click()
{
    // 1
    if (st.EditChanged == kTrue) {
        PlayAlertSound();
        if (ShowMessage("Are you sure you wish to update the records ?", "", MsgButtons::YesNo,
                        MsgIcon::Question, this) != MsgResult::Yes)
            return;
    }
    // 2
    LeaveEditMode();
    st.LapLimitRowFlag = -1;
    // 3
    for (int i = 0; i < LanesShown(); ++i) {
        st.LaneResultMarked[i] = kFalse;
        RowDrivers[i] = st.EditDrivers[i];
        RowCars[i] = st.EditCars[i];
        LapCounts[i] = st.EditLaps[i];
        st.LeadLaps[i] = st.EditLeadLaps[i];
        RowAverageTimes[i] = st.EditAverageTimes[i];
        // The lane's present figure is passed in while it is being replaced, so a time set aside
        // by the race survives when the average is still none.
        st.AverageFigures[i] = EditedFigure(RowAverageTimes[i], st.AverageFigures[i]);
        BestLapTimes[i] = st.EditBestTimes[i];
        RowDistances[i] = st.EditDistances[i];
        st.LaneDistances[i] = st.EditLaneDistances[i];
        if (SessionType == 0) {
            st.SessionReactionTimes[i] = st.EditReactionTimes[i];
            st.ReactionFigures[i] = EditedFigure(st.SessionReactionTimes[i], st.ReactionFigures[i]);
        }
        // The elapsed time follows an average the director gave; one set aside leaves
        // the elapsed time as the race took it.
        if (st.PartialLapsApplied == 0 && MaybeTime::FromStored(RowAverageTimes[i]).IsTime()) {
            // Needs the laps and the average written back above: 42 laps at 7.5 make 315 s. With
            // partial laps applied the elapsed time was the fixed figure, so it is not touched.
            LastCrossingTimes[i] = LapCounts[i] * RowAverageTimes[i];
            st.ElapsedFigures[i] = StampedTime::Stamp(LastCrossingTimes[i]);
        }
        if (SessionType != 2) {
            RacePositions[i] = st.EditPositions[i];
            // If the director gave position 1 to several lanes the last of them becomes the
            // leader; if to none, the earlier leader stays.
            if (RacePositions[i] == 1)
                st.LeaderLane = static_cast<int16_t>(i);
        }
        if (st.FuelEnabled == kTrue) {
            LanePitStops[i] = st.EditPitStops[i];
            LaneFuelLevels[i] = st.EditFuelLeft[i];
            st.FuelUsed[i] = st.EditFuelUsed[i];
        }
    }
    // 4
    if (SessionType != 2)
        RefreshLagTimes(0);
    // 5
    FastestLapSeconds = kNoTimeSeconds;
    // Only a strictly smaller time replaces the fastest, so the first of equal laps keeps it. When
    // no lane has a time, the no-time value stays and lane 0 supplies the colour below.
    int fastestLane = 0;
    for (int i = 0; i < LanesShown(); ++i) {
        if (BestLapTimes[i] < FastestLapSeconds) {
            FastestLapSeconds = BestLapTimes[i];
            fastestLane = i;
        }
    }
    // 6
    st.ReactionTimesUsed = ReactionTimesUsedFor(StartAfterSensors, SessionType) ? kTrue : kFalse;
    if (st.ReactionTimesUsed == kTrue) {
        // The least figure, none where a time set aside (still none) may be less.
        st.SessionBestReaction = LeastFigure(st.ReactionFigures).Stored();
    }
    // 7
    if (SessionType == 0) {
        // Starting from zero means that a negative count, which the lead laps box accepts, never
        // becomes the most.
        st.MostLeadLaps = 0;
        for (int i = 0; i < LanesShown(); ++i)
            st.MostLeadLaps = std::max(st.MostLeadLaps, st.LeadLaps[i]);
    }
    // 8
    Picture2->SetForeColor(WinColourToQColor(LaneColour(fastestLane, 0)));
    DrawFastestLapFigures();
    // Puts the drawing colour back, so that later drawing in this panel does not take the fastest
    // lane's colour.
    Picture2->SetForeColor(Qt::black);
    // 9, 10
    AccumulateSequenceTotals(0);
    UpdateSequencePlaces();
    // 11
    if (st.ClassRecordKnown == -1)
        ShowFastestLap();
    if (SequencePending == kTrue)
        ShowSequenceSummary(0);
    // 12
    disp_box->setEnabled(false);
    FillResultsGrid(1);
    // Row 14 was blanked on entry. It gets its points back after the totals and places were
    // redone, and only for lanes that have laps.
    if (SessionType == 0)
        for (int i = 0; i < LanesShown(); ++i)
            if (LapCounts[i] != 0)
                SetResultCell(14, i, ShortestNumber(HeatPoints[i]));
    // 13
    Label17->setText("Best Time");
    QFont font = Label17->font();
    font.setBold(false);
    Label17->setFont(font);
    Homebox->show();
    Label13->setText("Laps Completed");
    RedrawLapsRow();
    // 14
    RestartSuspendedCountdown();
}

// Redraws the laps of all lanes in one format, from the edit copy while editing and from the
// results otherwise, then closes the edit box.
void Race::RedrawLapsRow()
{
    const int row = disp_box->Row();
    const int col = disp_box->Col();
    const auto count = [this](int i) { return st.EditMode == -1 ? st.EditLaps[i] : LapCounts[i]; };
    bool fractional = false;
    // One lane with part of a lap switches the whole row to two decimals, so 41 and 40.5 appear as
    // 41.00 and 40.50.
    for (int i = 0; i < LanesShown(); ++i)
        fractional = fractional || ParseNumber(FormatPattern(count(i), u"0")) != count(i);
    const auto text = [fractional](double laps) {
        // No laps shows as an empty cell, not as 0 or 0.00.
        if (laps == 0)
            return QString("");
        return fractional ? FormatPattern(laps, u"0.00") : ShortestNumber(laps);
    };
    for (int i = 0; i < LanesShown(); ++i)
        WriteGridCell(disp_box, 4, i, text(count(i)));
    // The bound keeps a leader lane of 8 or more from indexing past the eight lanes; a leader
    // without laps leaves the dummy grid's cell as it was.
    if (st.LeaderLane < 8 && LapCounts[st.LeaderLane] != 0)
        WriteGridCell(dummy, 3, 0, text(count(st.LeaderLane)));
    editbox->setEnabled(false);
    editbox->hide();
    // Puts back the selection read at the start, so the redraw does not move the director's place
    // in the grid.
    disp_box->SetRow(row);
    disp_box->SetCol(col);
}
