// The session controls of the race window: the three session buttons, the session
// frame's Abort and Exit, the window's Exit and close, Setup, Driver's, Store, the
// Options menu and the two confirmations every session-changing button asks first.
#include "core/alert.h"
#include "core/menu_state.h"
#include "core/shared.h"
#include "displays/certificate.h"
#include "platform/grid.h"
#include "platform/messagebox.h"
#include "platform/picture_panel.h"
#include "platform/popup_menu.h"
#include "platform/wave_player.h"
#include "race/engine/race_engine_state.h"
#include "race/race.h"
#include "race/screen/race_screen_shared.h"
#include "race/screen/screen_rules.h"
#include "race/session/recovery_files.h"
#include "sequences/driver_names_file.h"
#include "sequences/sequence_model.h"
#include "sequences/specify.h"
#include "setup/onsetup.h"
#include "track/registers.h"
#include "track/usb_module.h"
#include "viewer/laps/all_laps.h"
#include "viewer/performance/view_graph.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

void Race::SetEditCaption(bool offersOptions)
{
    EditOffersOptions = offersOptions;
    const bool sequence = seqcontrols->isVisibleTo(this);
    Editcom->setText(QString::fromLatin1(
        offersOptions ? (sequence ? kSequenceOptionsCaption : kOptionsCaption)
                      : (sequence ? kSequenceEditCaption : kEditCaption)));
}

bool Race::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == seqcontrols
        && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        SetEditCaption(EditOffersOptions);
    return QDialog::eventFilter(watched, event);
}

void Race::ConnectClick(QAbstractButton* button, void (Race::*handler)())
{
    connect(button, &QAbstractButton::clicked, this, [this, handler] {
        if (!MessageBoxOpen())
            (this->*handler)();
    });
}

void Race::ConnectSessionHandlers()
{
    seqcontrols->installEventFilter(this);
    Options_Menu = new QMenu(this);
    Options_Menu->setObjectName("Options_Menu");
    Edit_record = Options_Menu->addAction("Edit Record");
    Edit_record->setObjectName("Edit_record");
    Perform_Export = Options_Menu->addAction("View Performance Data");
    Perform_Export->setObjectName("Perform_Export");
    Show_all_laps = Options_Menu->addAction("View All Lap Data");
    Show_all_laps->setObjectName("Show_all_laps");
    Show_all_laps->setVisible(false);
    ForcePartial = Options_Menu->addAction("Convert to Partial Laps");
    ForcePartial->setObjectName("ForcePartial");
    ForcePartial->setVisible(false);

    ConnectClick(racebox, &Race::racebox_Click);
    ConnectClick(timedbox, &Race::timedbox_Click);
    ConnectClick(freebox, &Race::freebox_Click);
    ConnectClick(Frame_Abort, &Race::Frame_Abort_Click);
    ConnectClick(frame_exit, &Race::frame_exit_Click);
    ConnectClick(Exitbox, &Race::Exitbox_Click);
    ConnectClick(setupbox, &Race::setupbox_Click);
    ConnectClick(specifybox, &Race::specifybox_Click);
    ConnectClick(storebox, &Race::storebox_Click);
    ConnectClick(storeallbox, &Race::storeallbox_Click);
    ConnectClick(Editcom, &Race::Editcom_Click);
    connect(Show_all_laps, &QAction::triggered, this, &Race::Show_all_laps_Click);
    connect(Perform_Export, &QAction::triggered, this, &Race::Perform_Export_Click);
    connect(ForcePartial, &QAction::triggered, this, &Race::ForcePartial_Click);
    ConnectClick(Printbox, &Race::Printbox_Click);
    connect(Edit_record, &QAction::triggered, this, &Race::Edit_record_Click);
    connect(disp_box, &Grid::Click, this, &Race::disp_box_Click);
    connect(editbox, &QLineEdit::textChanged, this, &Race::editbox_Change);
    ConnectClick(Cancelbox, &Race::Cancelbox_Click);
    ConnectClick(Updatebox, &Race::Updatebox_Click);
}

void Race::HideForcePartial()
{
    ForcePartial->setVisible(false);
}

void Race::ShowPerformanceExport(bool shown)
{
    Perform_Export->setVisible(shown);
}

void Race::ConfirmDiscard(bool always, bool storedHeatsGo)
{
    st.StartCancelled = kFalse;
    if ((StoreWarnings == 0 && !always) || SessionStored == kTrue)
        return;
    const bool sequence = SequencePending == kTrue;
    if (AskGivingUpHeats(sequence ? "Do you want to continue without completion ?"
                                  : "Do you want to continue without save ?",
                         sequence ? "Sequence Not Completed" : "Last Session Not Stored", storedHeatsGo)) {
        SessionStored = kTrue;  // given up: not asked again
        st.DiscardConfirmed = true;
    }
    else
        st.StartCancelled = kTrue;
}

bool Race::AskGivingUpHeats(const QString& question, const QString& title, bool storedHeatsGo)
{
    QString text = question;
    if (const int stored = storedHeatsGo ? StoredRecordCount(TempRacePath) : 0; stored > 0)
        text = QString("%1 stored heat%2 will be taken out of the sequence and kept in\n%3\n")
                   .arg(stored)
                   .arg(stored == 1 ? "" : "s")
                   .arg(QFileInfo(SetAsideRecordsPath(TempRacePath)).absoluteFilePath()) +
               question;
    PlayAlertSound();
    return ShowMessage(text, title, MsgButtons::YesNoDefaultNo, MsgIcon::None, this) == MsgResult::Yes;
}

void Race::ConfirmBlankDisplay()
{
    st.StartCancelled = kFalse;
    if (PrimaryViewField < 3 || (PrimaryViewField == 5 && st.FuelEnabled == 0))
        return;
    PlayAlertSound();
    if (ShowMessage("Do you want to continue", "Display will be Blank with Free Practice",
                    MsgButtons::YesNo, MsgIcon::None, this) != MsgResult::Yes)
        st.StartCancelled = kTrue;
}

void Race::ShowRunningState()
{
    PerformanceDataStored = kFalse;  // the new session's data is not exported yet
    Show_all_laps->setVisible(false);
    Homebox->hide();
    RaceFrame->setTitle("Session Running");
    RaceFrame->show();
    Frame_start->show();
    frame_exit->hide();
    racecontrol->hide();
    seqcontrols->hide();
    Exitbox->hide();
    Printbox->hide();
    Editcom->hide();
    Frame_Abort->hide();
    Continue->hide();
    st.KeyPreview = false;
    if (PowerControlAvailable == kTrue)
        DisablePowerControls();
}

namespace {
// The race or practice length at the start of the field where the run then counts it
// down (laps to finish, minutes left), the rest of the field blanked: a value set off
// to the right stayed beside the live one, which covers only the field's start.
QString StartFieldText(int32_t value)
{
    return PadBlanks(QString::number(value), 11);
}
}  // namespace

void Race::racebox_Click()
{
    ConfirmDiscard();
    if (st.StartCancelled == kTrue)
        return;
    if (PowerControlAvailable == 0)
        FalseStartPenaltyLaps = FalseStartPenalty;
    if (SessionType != 0) {
        int16_t type = 0;
        LayoutLaneGrid(type);
    }
    if (BigScreen == kTrue)
        LayoutLanePanel();
    else if (BigElapsedTimeEnabled == kTrue)
        PrepareClockPanel();
    DrawInfoLine("Start Lights    ", 9);
    WriteGridCell(Racegrid, 2, 0, "Laps Completed ");
    WriteGridCell(Racegrid, 2, 1, " 0");
    if (RaceByTime == kTrue) {
        WriteGridCell(Racegrid, 1, 0, "Race Time (Mins)");
        WriteGridCell(Racegrid, 1, 1, QString::number(RaceTimeMinutes) + " ");
        WriteGridCell(Racegrid, 3, 0, "Time Left ");
        DrawInfoLine(StartFieldText(RaceTimeMinutes), 3);
        MinutesLeft = RaceTimeMinutes;
    } else {
        WriteGridCell(Racegrid, 1, 0, "Race Length (Laps)");
        WriteGridCell(Racegrid, 1, 1, QString::number(RaceLengthLaps) + " ");
        WriteGridCell(Racegrid, 3, 0, "Laps To Finish");
        DrawInfoLine(StartFieldText(RaceLengthLaps), 3);
    }
    ShowRunningState();
    repaint();  // the run loop handles no window messages: draw everything first
    RunSession();
}

void Race::timedbox_Click()
{
    ConfirmDiscard();
    if (st.StartCancelled == kTrue)
        return;
    if (SessionType != 1) {
        int16_t type = 1;
        LayoutLaneGrid(type);
    }
    if (BigScreen == kTrue)
        LayoutLanePanel();
    else if (BigElapsedTimeEnabled == kTrue)
        PrepareClockPanel();
    WriteGridCell(Racegrid, 1, 0, "Practice Time (Mins)");
    WriteGridCell(Racegrid, 1, 1, QString::number(PracticeTimeMinutes) + " ");
    WriteGridCell(Racegrid, 2, 0, " ");
    WriteGridCell(Racegrid, 2, 1, " ");
    WriteGridCell(Racegrid, 3, 0, "Time Left ");
    DrawInfoLine(StartFieldText(PracticeTimeMinutes), 3);
    MinutesLeft = PracticeTimeMinutes;
    DrawInfoLine("Timed Practice  ", 9);
    ShowRunningState();
    repaint();
    RunSession();
}

void Race::freebox_Click()
{
    ConfirmDiscard();
    if (st.StartCancelled == kTrue)
        return;
    if (BigScreen == kTrue) {
        ConfirmBlankDisplay();
        if (st.StartCancelled == kTrue)
            return;
        SessionType = 2;
        LayoutLanePanel();
    } else if (BigElapsedTimeEnabled == kTrue) {
        PrepareClockPanel();
    }
    if (SessionType != 2) {
        int16_t type = 2;
        LayoutLaneGrid(type);
    }
    for (int row = 1; row <= 3; ++row) {
        WriteGridCell(Racegrid, row, 0, " ");
        WriteGridCell(Racegrid, row, 1, " ");
        DrawInfoLine(QString(8, ' '), row);
    }
    DrawInfoLine("Free Practice  ", 9);
    ShowRunningState();
    repaint();
    // A free practice has no start procedure: the running light at once.
    if (UsbInUse == kTrue) {
        UsbOutReport[3] = static_cast<uint8_t>(RunningLightValue);
        WriteUsbReport();
    } else {
        WriteRegister(LightRegister, RunningLightValue);
    }
    RunSession();
}

void Race::AllLightsOff()
{
    if (UsbInUse == kTrue) {
        UsbOutReport[2] = 0;
        UsbOutReport[3] = 0;
        WriteUsbReport();
    } else {
        WriteRegister(LightRegister, 0);
        if (PciRegisterMap == kTrue)
            WriteRegister(LeaderRegister, 0);
    }
}

void Race::Frame_Abort_Click()
{
    if (Continue->text() == "&Start" && Timer4->isActive()) {
        Picture3->hide();
        Picture3->SetFontSizePoints(12);
    }
    Timer3->stop();
    Timer4->stop();
    Frame_start->setText(RemoteStopEnabled == kTrue
                             ? "Click Right Mouse  or P To Pause or Press External Button"
                             : "Click Right Mouse  or P To Pause");
    AllLightsOff();
    DrawInfoLine("Stopped      ", 9);
    SessionStateText = "Stopped";
    if (LeavePowerOffAtCompletion == 0) {
        for (int lane = 1; lane <= 8; ++lane)
            PowerBoxOf(lane)->setChecked(true);
        AllLanesPowerOn();
    }
    Continue->setText("&Continue");
    if (RaceFrame->title() == "Next Heat") {
        rerunbox->setEnabled(false);
        st.SessionPaused = kFalse;
    }
    ResumingSession = kFalse;
    EndSession();
}

void Race::frame_exit_Click()
{
    Timer4->stop();
    WriteGridCell(Racegrid, 9, 0, "Race Status");
    DrawInfoLine("Completed       ", 9);
    SessionStateText = "Completed";
    AllLightsOff();
    Timer3->stop();
    EndSession();
}

bool Race::LeaveWindowSteps()
{
    // The countdown waits for the answers; where the window stays open it goes on
    // from where it stood, and where the window closes it ends.
    CountdownHold countdown(*this);
    // Lap times that still cannot be written go only with the director's word.
    const QStringList unwritten = WriteUnwrittenLapTimes();
    if (!unwritten.isEmpty()) {
        PlayAlertSound();
        if (ShowMessage("Unable to Create File\n" + unwritten.join('\n') +
                            "\nDo you want to continue without save ?",
                        "Lap Times Not Stored", MsgButtons::YesNoDefaultNo, MsgIcon::None,
                        this) != MsgResult::Yes)
            return false;
    }
    // A race that ran and was never stored goes only on the director's word, whatever
    // the warnings setting, as its lap times do; a practice goes without one.
    st.DiscardConfirmed = false;
    const Flag storedBefore = SessionStored;
    ConfirmDiscard(SessionType == 0, st.UnstoredResults == kTrue);
    if (st.StartCancelled == kTrue)
        return false;
    // The sequence files go only when the director gave them up in this exit, their
    // stored heats kept in the set-aside copy first; where it cannot be written the
    // window stays open as it was before the question, so the next Exit or close asks
    // again. Otherwise they stay for the recovery at the next Transfer.
    if (st.UnstoredResults == kTrue) {
        if (!st.DiscardConfirmed) {
            TempRaceFileExists = kTrue;
        } else if (!DeleteSequenceFiles()) {
            SessionStored = storedBefore;
            st.DiscardConfirmed = false;
            return false;
        }
        st.UnstoredResults = kFalse;
    }
    countdown.Release();
    st.UnwrittenLapTimes.clear();  // given up above
    // No start light or lamp stays lit once the window goes: the board keeps what it
    // was last given, long after the window and the program have ended.
    AllLightsOff();
    st.AllPowerOn = -1;
    for (int lane = 1; lane <= 8; ++lane)
        PowerBoxOf(lane)->setChecked(true);
    if (PowerControlAvailable == kTrue)
        AllLanesPowerOn();
    CurrentClassName = " ";
    MMControl1().Command("close");
    return true;
}

void Race::Exitbox_Click()
{
    if (!LeaveWindowSteps())
        return;
    st.LeavingConfirmed = true;
    close();
}

bool Race::CloseRequested()
{
    if (st.LeavingConfirmed)
        return true;  // Exit ran the steps already
    return LeaveWindowSteps();
}

void Race::setupbox_Click()
{
    ConfirmDiscard();
    if (st.StartCancelled == kTrue)
        return;
    OpenOnlineSetup();
    if (ScreenAtLeast1024 == kTrue)
        LayoutResultsGrid();
    int16_t type = SessionType;
    LayoutLaneGrid(type);
    ApplyDisplayStyle();
    ResetSessionHeadings();
    PrepareSessionScreen();
    SessionStored = kTrue;
    ShowRaceInformation();
    if (LaneColoursChanged == kTrue) {
        LayoutResultsGrid();
        LayoutLaneBoxes();
    }
    LaneColoursChanged = kFalse;
}

void Race::specifybox_Click()
{
    ConfirmDiscard();
    if (st.StartCancelled == kTrue)
        return;
    if (!OpenDriverEntry())
        return;
    ResetSessionHeadings();
    PrepareSessionScreen();
    SessionStored = kTrue;
    dummy->hide();
    WriteGridCell(Racegrid, 8, 1, CurrentClassName + " ");
    WriteGridCell(Racegrid, 7, 0, FinalSequence != 0 ? " Final" : "");
    ShowLapRecord();
    for (int c = 0; c < std::clamp<int>(LanesFound, 0, 8); ++c) {
        WriteGridCell(disp_box, 1, c, " ");
        WriteGridCell(disp_box, 3, c, " ");
    }
    for (int c = 0; c < std::clamp<int>(LanesInUse, 0, 8); ++c) {
        WriteGridCell(disp_box, 1, c, RowDrivers[c]);
        WriteGridCell(disp_box, 3, c, RowCars[c]);
    }
}

void Race::storebox_Click()
{
    if (SessionStored != 0)
        return;
    storebox->setEnabled(false);
    Editcom->setEnabled(false);
    if (!StoreSessionResults()) {
        // Nothing was written: the session stays unstored and can be stored again.
        storebox->setEnabled(true);
        Editcom->setEnabled(true);
        return;
    }
    SessionStored = kTrue;
}

void Race::Editcom_Click()
{
    // The countdown to the next heat waits while the director is busy here.
    SuspendCountdown();
    // The Options menu while it offers more than editing; else editing at once.
    if (ThrottleCaptureEnabled == kTrue || LapTimeStorage == kTrue ||
        st.PartialLapsOffered == kTrue) {
        PopupMenuRequest request;
        request.menuName = "Options_Menu";
        const QList<QAction*> entries = Options_Menu->actions();
        for (QAction* entry : entries)
            request.entries.append({entry->text(), entry->isEnabled(), false, entry->isVisible()});
        const int chosen = ShowPopupMenu(request, this);
        if (chosen >= 0 && chosen < entries.size())
            entries[chosen]->trigger();
        else
            RestartSuspendedCountdown();
        return;
    }
    Homebox->hide();
    EnterEditMode();
}

void Race::Show_all_laps_Click()
{
    OpenAllLaps();
}

void Race::Perform_Export_Click()
{
    PerformanceViewLive = kTrue;
    OpenPerformanceView();
}

void Race::ForcePartial_Click()
{
    ConvertToPartialLaps();
}

// ---- Windows of other parts ----

void Race::OpenOnlineSetup()
{
    ONSETUP window(this);
    window.exec();
}

bool Race::OpenDriverEntry()
{
    SPECIFY window(this);
    window.exec();
    return SpecifyCancelled == 0;
}

void Race::OpenAllLaps()
{
    OpenLapHistory(this);
}

void Race::OpenPerformanceView()
{
    OpenPerformanceGraph(this);
}

void Race::OpenCertificate(const QString& name, const QString& achievement,
                           const QString& className, const QString& date)
{
    // The certificate trims its copies of the texts, never the session's values.
    QString certificateName = name;
    QString certificateAchievement = achievement;
    QString certificateClass = className;
    PrintCertificate(certificateName, certificateAchievement, certificateClass, date, this);
}
