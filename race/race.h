// The race window "Online Control": one dialog whose code is in three parts that share
// its state: race/engine (run loop and race rules), race/screen (layouts and drawing)
// and race/session (buttons, menus, timers and storing).
#pragma once

#include "race/race_state.h"
#include "track/priority_notice.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <optional>
#include <vector>

class BoardOwner;
class EndStep;
class LapOwner;
struct LaneEvent;
class UsbModuleOwner;
struct LightOutput;
class Grid;
class PicturePanel;
class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QAbstractButton;
class QPushButton;
class QTimer;
struct RecordInput;
struct StoredRecord;
struct SessionPrintData;

// The Edit button's captions. While its menu offers more than editing it reads
// "Options". Its access key is the one letter of its caption that no control shown
// beside it has: with the race controls "St&ore", "&Transfer" and "&Driver's" show, with
// the sequence controls "R&erun" and "Ma&n".
inline constexpr const char* kOptionsCaption = "Optio&ns";
inline constexpr const char* kEditCaption = "&Edit";
inline constexpr const char* kSequenceOptionsCaption = "Op&tions";
inline constexpr const char* kSequenceEditCaption = "E&dit";

class Race : public QDialog {
    Q_OBJECT

public:
    explicit Race(QWidget* parent = nullptr);
    ~Race() override;

    // The window's variables, shared by the three parts (public: tests reach them).
    RaceState st;

    // ======================================================================
    // Controls (laid out by race/screen)
    // ======================================================================
    // Lane panel (picture box) and what it holds.
    PicturePanel* Picture1 = nullptr;
    Grid* disp_box = nullptr;     // results grid, or the big-screen lane panel
    Grid* dummy = nullptr;        // overlay of the results grid's first column
    QLineEdit* Trackbox1 = nullptr;
    QLineEdit* Trackbox2 = nullptr;
    QLineEdit* Trackbox3 = nullptr;
    QLineEdit* Trackbox4 = nullptr;
    QLineEdit* Trackbox5 = nullptr;
    QLineEdit* Trackbox6 = nullptr;
    QLineEdit* Trackbox7 = nullptr;
    QLineEdit* Trackbox8 = nullptr;
    QLineEdit* editbox = nullptr;  // edits one results-grid cell
    Grid* Marsh_box1 = nullptr;    // marshals grid with eight lanes
    // Information panel and its grid; the other marshals grid; the large clock.
    PicturePanel* Picture2 = nullptr;
    Grid* Racegrid = nullptr;
    Grid* Marsh_box2 = nullptr;
    PicturePanel* Picture3 = nullptr;
    // Row headings of the results grid, top to bottom.
    QLabel* Label15 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Lap_Lable = nullptr;
    QLabel* speedav = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* timebest = nullptr;
    QLabel* distlable = nullptr;
    QLabel* Label19 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label21 = nullptr;
    QLabel* Label22 = nullptr;
    QLabel* Label24 = nullptr;
    QLabel* Label27 = nullptr;
    QLabel* Label28 = nullptr;
    QLabel* Label29 = nullptr;
    QLabel* Label18 = nullptr;
    // "Track Power"
    QGroupBox* Power_display = nullptr;
    QCheckBox* allpower = nullptr;
    QCheckBox* power1 = nullptr;
    QCheckBox* Power2 = nullptr;
    QCheckBox* Power3 = nullptr;
    QCheckBox* Power4 = nullptr;
    QCheckBox* Power5 = nullptr;
    QCheckBox* Power6 = nullptr;
    QCheckBox* Power7 = nullptr;
    QCheckBox* Power8 = nullptr;
    QPushButton* Homebox = nullptr;
    // "Race Controls"
    QGroupBox* racecontrol = nullptr;
    QPushButton* freebox = nullptr;
    QPushButton* timedbox = nullptr;
    QPushButton* racebox = nullptr;
    QPushButton* Seqbox = nullptr;
    QPushButton* setupbox = nullptr;
    QPushButton* storebox = nullptr;
    QPushButton* specifybox = nullptr;
    // "Sequence Controls"
    QGroupBox* seqcontrols = nullptr;
    QPushButton* Mseq = nullptr;
    QPushButton* Enhseq = nullptr;
    QPushButton* runbox = nullptr;
    QPushButton* rerunbox = nullptr;
    QPushButton* abortbox = nullptr;
    QPushButton* storeallbox = nullptr;
    QPushButton* Scores = nullptr;
    QPushButton* leavebox = nullptr;
    QLabel* Label25 = nullptr;
    // "Edit Controls"
    QGroupBox* Editcontrol = nullptr;
    QPushButton* Updatebox = nullptr;
    QPushButton* Cancelbox = nullptr;
    // "Session Running"
    QGroupBox* RaceFrame = nullptr;
    QPushButton* Continue = nullptr;
    QPushButton* Frame_Abort = nullptr;
    QPushButton* frame_exit = nullptr;
    QLabel* Frame_start = nullptr;
    // Buttons at the bottom right.
    QPushButton* Editcom = nullptr;  // Edit, or Options while its menu offers more: SetEditCaption
    QPushButton* Printbox = nullptr;
    QPushButton* Exitbox = nullptr;
    // Start lights: the picture box with the stretched image, its abort button and
    // the six pictures (0 to 5 lamps lit).
    QWidget* t_light = nullptr;
    QLabel* Baseimage = nullptr;
    QPushButton* abort_lights = nullptr;
    QLabel* Image0 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Image4 = nullptr;
    QLabel* Image5 = nullptr;
    // One-shot wait; remote continue (100 ms); next-heat countdown (1000 ms).
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;
    QTimer* Timer4 = nullptr;
    // The director's notice where the lap timing runs without real-time priority, or
    // had it late or lost it: each kind shown once a program start, until the window's
    // next session.
    QLabel* PriorityNotice = nullptr;
    // The notice of the lap timing's stops: its band above the lower panels, and the
    // rest of it below them where the band does not hold it all.
    QLabel* TimingStopNotice = nullptr;
    QLabel* TimingStopNoticeRest = nullptr;
    // The run's look at the lap timing's priority: what the owner had at its go (judged:
    // the go came), and the step downs and grants counted from its start and its go.
    RacePriority PriorityOfRun;
    uint64_t PriorityDemotionsAtStart = 0;
    uint64_t PriorityGrantsAtGo = 0;
    uint64_t PriorityAsksAtStart = 0;
    bool PriorityJudgedAtGo = false;
    // A go just after the owner asked (no start lights) with the answer still out then:
    // asked as the run started (a kept thread's older ask is no such).
    bool PriorityAnswerOutAtGo = false;

    // Lane n's (1 to 8) name box and power box; nullptr outside 1 to 8.
    QLineEdit* TrackboxOf(int lane) const;
    QCheckBox* PowerBoxOf(int lane) const;
    // Picture n (0 to 5) of the start lights.
    QLabel* LightImageOf(int lit) const;
    // The 25 command buttons whose captions turn bold under the pointer, and the
    // results grid's 17 row headings top to bottom.
    QList<QPushButton*> CommandButtons() const;
    QList<QLabel*> RowHeadings() const;

private:
    void CreateControls();

public:

    // ======================================================================
    // Race engine (race/engine): run loop, lap recognition, race rules
    // ======================================================================
    // Session run and run loop.
    void RunSession();
    void PollOnce();
    // Sets the process priority class (128 high, 32 normal); HighPriorityOn follows
    // the class asked. True when the system accepted it.
    bool ChangePriority(int priorityClass);
    // Run preparation.
    void PrepareSessionScreen();
    // Lane sensing and lap recognition (lanes are slots, 0 for lane 1).
    int16_t ReadLaneSensors();
    void ProcessLatchedLanes();
    void CaptureLapTime(int lane);
    void SetLapDeadline(int lane);
    void SetShortLapDeadline(int lane);
    int16_t LapDeadlineAhead(int lane);
    void HandleFirstCrossing(int lane);
    // The lane's reaction time from its start crossing just taken (LastLapTimes), with
    // that crossing's doubt: stored, shown and counted for the best reaction only as a
    // figure; set aside (and told) otherwise.
    void TakeReactionTime(int lane);
    // The lane's elapsed time (its last counted crossing from the go) with its doubt.
    StampedTime LaneElapsed(int lane) const;
    // The lane's average lap at the session's end, from its elapsed time and laps
    // (st.AverageFigures, RowAverageTimes): set aside (and told) where no figure.
    void TakeAverageLap(int lane);
    // The lag of a lane on its leader's lap (gap seconds), or "?" where it is no figure.
    void DrawLaneLag(int lane, int leader, double gap);
    void ClearUsbSensors();
    bool UsbSensorsClear();
    // Poll tick, pause requests, power keys and manual laps.
    void PollTick();
    void RequestPause();
    void ProcessManualLaps(int16_t requestByte);
    // Pause, continue and link loss.
    void ContinueSession();
    void RestoreLanePowerAfterPause();
    bool USB_Exit();
    // Session status and finish rules.
    void UpdateSessionStatus();
    void CheckAllLanesFinished();
    void FinishLane(int lane);
    void FinishLaneOnLapLimit(int lapsBehind, int lane);
    // The class record cells of the information panel (saved copies restored
    // outside a sequence).
    void ShowClassRecordCells();

    // ---- Routines of the race engine II (per-lane update, positions, lights, power,
    // fuel, sounds: race/engine) and of the session part that the engine calls
    // (ending the session, the totals and positions columns, the laps carried over:
    // race/session). ----
    void UpdateLaneDisplay(int lane, int code);
    void LiveRacePosition(int lane);
    void LiveRelativePosition(int lane);
    void RankPracticeByBestLap(int lane);
    void RacePosition(int lane);
    void SetLeaderLane(int lane);
    void StoreLapTimeAtStop();
    bool RunStartLights();
    void PlainStart();
    // The go: the green light written and the session clock zeroed at its write.
    void SendGo(const LightOutput& green);
    // Zeroes the session clock at the go: goCount is the clock reading at which the
    // board took the green light.
    void StartClockAtGo(int64_t goCount);
    void PowerUnhandicappedLanes();
    void HoldHandicappedLanes();
    void CutLanePower(int lane);
    void ReleaseFinishedLane(int lane);
    void StopGoCutLane(int lane);
    void RestoreStopGoLane(int lane);
    bool RunFinishOverrun();
    bool LanePowerBoxOff(int lane);
    void EnablePowerControls();
    void DisablePowerControls();
    void WriteLaneLights();
    void WriteTrafficLight();
    void RestoreLightsAfterRun();
    void LightFlasher();
    void SampleThrottles();
    void PlayQueuedCue();
    void PlayPracticeStartCue();
    void PlayEventSound(int cue);
    void PrepareLastLapSound();
    void EndSession();
    void FillTotalsColumn();
    void FillPositionsColumn(int lanes, int mode);
    void LoadCarriedOverLaps();
    // Session part: the menu items "Convert to Partial Laps" (hidden at each fresh
    // session) and "View Performance Data" (shown with throttle capture).
    void HideForcePartial();
    void ShowPerformanceExport(bool shown);

    // A close is refused while a run is in progress (unless the link was lost).
    void reject() override;

    // The Edit button reads Options while its menu offers more than editing; its access
    // key follows the control panel shown beside it.
    void SetEditCaption(bool offersOptions);

protected:
    void closeEvent(QCloseEvent* event) override;
    // Keeps the Edit button's access key apart from the sequence controls' when they
    // are shown or hidden.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool EditOffersOptions = false;
    // One read of the lane sensor byte for re-arming (bit clear: car still there),
    // lanes outside the mask read as no car; empty when the USB link was lost.
    std::optional<int16_t> ReadRearmSensorByte();
    // Reads one USB report and tests the link; false when it was lost (the window
    // is then closed).
    bool ReadUsbReportAlive();
    // Resets a lane's sensor latch on the board in use.
    void ResetLaneChannel(int lane);
    // The lane finishes: completed, its power cut when the finish removes it, released.
    void FinishLaneByLaps(int lane);
    // After a counted lap (sensor or key): positions, lead laps and the lane fields;
    // the race's finish rules (true when the lane finished); a pending stop-go cut or
    // crash stop.
    void UpdatePositionsAfterLap(int lane);
    bool ApplyRaceFinishRules(int lane);
    void ApplyPendingLaneRules(int lane);
    // The chequered flag mark, or the lane's finish position.
    void ShowLaneFinish(int lane, bool mark);
    // Lets pending events run at the end of a full pass, every 10 ms of session clock.
    void PumpRunLoopEvents();
    bool QuietAfterStamp() const;
    void WaitForNextPass();
    // Closes the window after a lost USB link, from inside the run loop.
    void CloseAfterLinkLoss();
    void TickPowerBox(int lane, bool ticked);
    // Status-pass drawing of the engine: fuel out, minutes left, the penalty text,
    // the final-minute announcement and the timed refresh after a crossing.
    void ShowFuelOut(int lane);
    void ShowMinutesLeft(int bigScreenColumn);
    int ShowRemainingRowCell() const;
    void AnnounceFinalMinute();
    // Time is up: the final lap of a Formula 1 finish, or the session completed
    // (the lights and power as the finish leaves them).
    void StartFinalLap();
    void CompleteOnTime();
    // "Race Position" and "Best Time" headings back, not bold.
    void ResetHeadingsAfterRun();
    void RefreshLaneFieldsAfterCrossing();
    void ShowLanePenaltyText(int lane);
    void WriteIsaPlainLamps(int lamps);
    void SetResultsGridRow(int row);
    bool RunInProgress() const;

public:
    // ---- Positions, league points and sequence totals (end of a heat) ----
    void RelativePosition(int lane);
    void PositionByValue(int lane);
    void CopySequenceTotals();
    void OverallPosition(int entrant);
    void ShowOverallPositions();
    void ComputeHeatPoints();
    void AccumulateSequenceTotals(int undo);
    void StoreRelativePositions();
    void ClearSequenceTotals();
    void ShowFastestLap();
    // The sequence summary in the window's caption (kind 0: the heat just run counts).
    void ShowSequenceSummary(int kind);
    // ---- Start lights ----
    void ShowStartLightStep();
    void CheckFalseStart();
    void abort_lights_Click();
    // ---- Lane power boxes: each runs once per change of its box's state ----
    void power1_Click(bool ticked);
    void Power2_Click(bool ticked);
    void Power3_Click(bool ticked);
    void Power4_Click(bool ticked);
    void Power5_Click(bool ticked);
    void Power6_Click(bool ticked);
    void Power7_Click(bool ticked);
    void Power8_Click(bool ticked);
    void allpower_Click();
    // ---- Fuel, sounds, homing ----
    void FuelAndPitStep(int lane);
    void PlayLightsSound(int code);
    void PlayPreparedSound();
    void Homebox_Click();
    void HomeAllCars();
    // Session part: the elimination back-up file after the overall places.
    void WriteEliminationBackup();

private:
    void ConnectRaceRulesHandlers();
    void LanePowerBoxChanged(int lane, bool ticked);
    // Light outputs of the board in use: a light write (light and, where it says so,
    // lamps); the lamps alone (the ISA board's shared register gets isaValue).
    // With lightWrittenAt, SendLightOutput gives the clock reading at which the board
    // took the light there (0 when it took none).
    void SendLightOutput(int light, int lamps, bool withLamps, int64_t* lightWrittenAt = nullptr);
    void SendLampsOnly(int lamps, int isaValue);
    void SendPowerByte();
    // Sets the eight lane boxes (their handlers run for each change).
    void TickAllPowerBoxes(bool ticked);
    // The lane's status cell: text in red (normal screen, at `row`) or the penalty
    // style (big screen), then black.
    void DrawLaneAlertText(int lane, const QString& bigText, const QString& normalText,
                           int row);
    // Starts a sound file of the program folder by the full command set.
    void StartCueSound(const QString& name, bool guarded);
    void DrawFastestLapRows(int lane);
    // Big screen: the alert style for the leader (not timed out), else the normal one.
    void StyleLaneByAlert(int lane);
    // Big screen: the lane's position field when a view shows it (multiplexed or
    // colour-switched), marked for the status pass.
    void RedrawPositionViews(int lane);
    void UpdateLaneCount(int lane);
    void UpdateLaneLastLap(int lane);
    void UpdateLanePosition(int lane);
    void UpdateLaneGaps(int lane);
    void ResetHomingChannels();
    // The entrant (0 to PositionsPerHeat-1) whose driver is the lane's, or -1.
    int EntrantOfLane(int lane) const;

public:

    // ======================================================================
    // Race screen (race/screen): layouts, lane fields, information panel
    // ======================================================================
    // Load and set-up.
    void Race_Load();
    // Tells the director what the lap timing's real-time priority was, each kind once a
    // program start (track/priority_notice.h). As the window opens, where neither the
    // system nor the desktop's service gives it and none ever had it (an answer still
    // out is left to the race). Each run is judged by itself: taken as it starts
    // (NotePriorityAtRunStart), the owner's priority at its go (JudgePriorityAtGreen: the
    // green light, or the clock's start of a session without one), and at its end
    // (ShowDuePriorityNotice, after the owner has ended): the notice shows then where the
    // race never had it, had it late, or lost it. A session without start lights
    // starts its clock just after its owner asked (`ownerJustAsked`): an answer still
    // out then that grants it during the session is not told as late.
    void ShowPriorityNoticeOnce();
    void NotePriorityAtRunStart();
    void JudgePriorityAtGreen(bool ownerJustAsked = false);
    void ShowDuePriorityNotice();
    void ShowPriorityNotice(const QString& notice);
    // Tells the director where the lap timing stopped (st.TimingStopsSeen): on the
    // window, in a notice of a few lines in its own band between the lane table and the
    // lower panels (its last lines below the lower panels where the band cannot hold
    // them; where even that room is short, cut, the whole notice its tooltip), that
    // stays until the next heat or session, and on standard error.
    // The run loop shows it as a stop is found (ShowDueTimingStopNotice, at a pass's
    // end) and again at the run's end.
    void ShowDueTimingStopNotice();
    void ShowTimingStopNotice();
    void HideTimingStopNotice();
    void PlaceTimingStopNotice(const QString& message);
    // The last lap's figure as the lane fields show it: marked "?" when it is no figure.
    QString LastLapFieldText(int lane, double value, int decimals) const;
    // The information panel's fastest lap and its speed; "-" where none was a figure.
    void DrawFastestLapFigures();
    // "?" where the lane's last lap is no figure, else nothing.
    QString LastLapMark(int lane) const;
    // The speed of the lane's last lap (SpeedFromLapTime of lapSeconds); none for a lap
    // marked "?": a lap in doubt gives no speed, and its field shows "-".
    std::optional<double> LastLapSpeed(int lane, double lapSeconds) const;
    // The timed-practice gap of a lane's best lap behind the leader's; none where either
    // has no best lap fit to be a figure.
    std::optional<double> BestLapGap(int lane, int leader) const;
    // What a lane's LapsBehindLeader holds for a gap that is none (no gap is below 0).
    static constexpr double kNoGapShown = -1;
    // A lane field's figure as DrawLaneNumber draws it, or "-" for none.
    void DrawLaneFigure(std::optional<double> value, int column, int row, int decimals);
    // The lane power boxes show their lanes' names, whole where the frame has room.
    void FitPowerBoxNames();
    void SetupRaceScreen();
    void LayoutInformationColumns();
    void FitSessionHint();
    void ApplyDisplayStyle();
    void ClearHoverBold();
    // The window's key handler: keyCode may be set to 0 (the key goes no further).
    void Race_KeyDown(int& keyCode, int shift);
    void Mseq_Click();
    // Puts back the settings the load turned off for an interface without the
    // function, each one that still holds the forced 0. Runs when the window closes.
    void RestoreForcedSettings();

    // Layouts of the lane panel, the results grid, the lane boxes and marshals grids.
    void LayoutResultsGrid();
    void LayoutLaneGrid(int16_t& sessionType);
    void LayoutLanePanel();
    void LayoutLaneBoxes();
    void SetUnitCaptions();
    void LayoutMarshalsGrid();

    // Drawing primitives: texts straight onto the panels, each lane text (and each
    // information line while the clock runs) followed by one read of the sensors.
    void DrawLaneText(const QString& text, int column, int row);
    // The width of the lane field at x in a column: to the end of the cell, or the small
    // field's width.
    int LaneFieldWidth(int column, int x) const;
    // An information value: its field reaches the end of the value column, or holds
    // fieldCharacters characters.
    void DrawInfoLine(const QString& text, int row, int fieldCharacters = 0);
    // A caption drawn over the information panel's caption column.
    void DrawInfoCaption(const QString& text, int row);
    void DrawLaneNumber(double value, int column, int row, int width, int decimals);
    void DrawLaneInteger(int32_t value, int column, int row);
    void DrawInfoInteger(int64_t value, int row);
    void DrawInfoNumber(double value, int row, int width, int decimals);
    void DrawClockText(int x, int y, const QString& text);
    void DrawClockLarge(const QString& text);
    // The caption below the large clock's digits; the digits' size follows.
    void DrawClockCaption(const QString& caption);
    void DrawElapsedTimeCaption();
    void DrawCountdown();
    void PrepareClockPanel();
    // Loads the glyphs of the panels' fonts that the live texts use, before the clock
    // starts, so no text drawn while the loop polls loads a font on the way.
    void PrepareLiveTextGlyphs();

    // Lane field writers (lanes 0 to 7).
    void ShowRaceInfo();
    void ShowLaneField(int lane);
    void DrawLaneLapCount(int lane);
    void DrawLaneBestLap(int lane);
    void DrawLaneLastLapLarge(int lane);
    void DrawLaneSequenceDistance(int lane);
    void SetAlertStyle(int lane);
    void SetFinishedStyle(int lane);
    void SetFinishedColour(int lane);
    void SetNormalStyle(int lane);
    void SetPenaltyStyle(int lane);
    void ClearStrikeStyle();
    void ClearItalicStyle();
    void SetLaneColour(const QString& laneName);
    void ShowPrimaryField(int lane, int row, int column);
    void ShowSecondaryField(int lane, int row, int column);
    void DrawLaneGapsToLeader(int lane);
    void DrawStartingDistances();
    void RedrawLaneColumn(int lane, int column, int row);
    void ShowFinishPosition(int lane);
    void ShowFinishMark(int lane);
    void ShowPoleMark();

    // Information panel and headings.
    void ShowRaceInformation();
    void ResetSessionHeadings();
    void ResetCompactHeadings();
    void ShowLapRecord();
    QString RaceTypeName() const;

    // Results grid contents.
    void FillResultsGrid(int16_t whichTimes);
    void ShowGridPositions();
    void ShowGridPoints();
    void ShowGridGaps();

    // Scrolls a grid back to its first rows and columns after its fixed ones.
    static void ShowFirstCells(Grid* grid);
    // Writes a cell of a grid on a panel and forgets the text drawn over that cell.
    void WriteGridCell(Grid* grid, int row, int column, const QString& text);

    // The pointer entered a control of the window: its hover rule.
    void HoverOver(QWidget* control);

protected:
    // The window's key handler for the keys its controls pass on; Esc does not close
    // the window (it has no cancel button).
    void keyPressEvent(QKeyEvent* event) override;

private:
    void InstallInputFilter();
    void PlaceForFullScreen();
    // The results grid's class and rows for the room the placed window leaves above
    // its lower panels, and the row headings stacked on those rows.
    void ChooseResultsRows();
    // The width (twips) the lane columns may take: from the lane panel's left to the
    // window's right edge less a margin.
    int LaneColumnsRoom() const;
    void SetPicture1FontSize(double points);
    // The small-field writers' common frame: font, origin moved, lane colour; then
    // back to the primary font and line.
    // A small field of a big-screen cell; width 0 reaches the cell's end.
    void BeginSmallField(int lane, int offsetX, int lineY, int width = 0);
    void EndSmallField(int offsetX);
    // "Overide" in the secondary font size at a cell, then back to the primary size.
    void DrawOveride(int column, int row);
    void SetPicture1Style(bool italic, bool strikeOut, bool underline);
    // The session's date stamp (RecordStamp) into the information panel, and the
    // lap-time captions back to their units.
    void TakeSessionStamp();
    // The class lap record in rows 4 and 5 under a caption, or those cells emptied.
    void ShowRecordRows(const QString& caption);
    class InputFilter;
    QObject* inputFilter_ = nullptr;
    // The register board's owner thread while a session runs, from its start signal
    // to the end of its run loop (none for a simulated board in a test): from the go
    // it keeps the lanes' latches and queues their crossings, which the loop takes in
    // order.
    std::unique_ptr<BoardOwner> boardOwner_;
    // The USB module's owner thread, for the same span: it takes the module's reports
    // as they arrive and keeps the lanes' latches on them in the same way.
    std::unique_ptr<UsbModuleOwner> usbOwner_;
    // Whichever of the two the session has (nullptr: none).
    LapOwner* LapOwnerOfSession() const;
    void TakeBoardOwner();
    void ReleaseBoardOwner();
    // From now on, or (atGo) from the green light's write on the go's clock.
    void WatchLapsOnOwner(bool atGo);
    void TakeOwnerEvents();
    // A stop of the timing the owner found, and the lanes it may have cost a crossing.
    void NoteTimingStop(const LaneEvent& stop);
    // A crossing in too much doubt for its laps to be figures names its lane in the
    // stop it came from.
    void NoteUnsureCrossing(int lane, const LaneEvent& crossing);
    // The crossing being taken came after a hold of the owner (its lock-out counts from
    // the earliest moment it can have happened).
    bool CrossingLate(int lane) const;
    // The work of a new crossing of the stamped lane (counted or not).
    void TakeCrossing(int lane);
    // Whether the owner thread keeps the lanes' latches (the loop takes its queue).
    bool OwnerKeepsLatches() const;
    // The time rules the loop's passes would have applied before a crossing stamped at
    // stampMs (the end of the pass after the previous crossing, the delayed pause and
    // the status passes due), each at its own moment.
    void ApplyTimeRulesBefore(int32_t stampMs);
    // While it lives, the session clock stands at the given moment (with the owner
    // keeping the latches; else the clock is only set to it).
    class StandingClock {
    public:
        StandingClock(Race& race, int32_t clockMs);
        ~StandingClock();
        StandingClock(const StandingClock&) = delete;
        StandingClock& operator=(const StandingClock&) = delete;

    private:
        Race& race_;
        bool wasStanding_;
    };

public:

    // ======================================================================
    // Race session (race/session): buttons, menus, timers, storing
    // ======================================================================
    // ---- Results file and store ----
    // Writes the record of the session just run (and, after a race heat of a
    // sequence, the totals file). False when the record could not be written: the
    // director has been told and nothing changed.
    bool StoreSessionResults();
    // The entrants' totals as a section of the totals file.
    QByteArray SequenceTotalsSection() const;
    // Store All: the last heat, then the whole sequence results file, into the
    // temporary results file.
    void storeallbox_Click();
    // The record of the session just run, from the window's and the engine's values.
    RecordInput CollectRecordInput() const;

    // ---- End of session and the results grid ----
    void WritePositionWord(int position);
    void RefreshLagTimes(int partialOnly);
    // Partial laps of a race by time; the Options entry "Convert to Partial Laps".
    void EstimatePartialLaps();
    void ConvertToPartialLaps();
    // The lap-times file of the session just run (when the most laps exceed 4), and
    // every earlier one still unwritten.
    void WriteLapTimesFile();
    // Writes the unwritten lap-times files; the paths of those still unwritten.
    QStringList WriteUnwrittenLapTimes();
    // The same, with one message naming every file still unwritten.
    void RetryUnwrittenLapTimes();
    // The lap-times file just written is offered by "View All Lap Data".
    void OfferLapTimes(const QString& path);
    // The throttle traces of the kept laps into a report at path; false (after the
    // message) when nothing was written. Nothing in the window offers it yet.
    bool WriteThrottleReport(const QString& path);

    // ---- Session controls ----
    // The Options menu opened by the Edit button, and its entries.
    QMenu* Options_Menu = nullptr;
    QAction* Edit_record = nullptr;
    QAction* Perform_Export = nullptr;
    QAction* Show_all_laps = nullptr;
    QAction* ForcePartial = nullptr;
    // The confirmations every session-changing button asks first (StartCancelled): an
    // unstored session is given up only on Yes, asked while the warnings are on, or
    // whatever they say where `always`. storedHeatsGo: the sequence's stored heats go
    // with it, and the question says how many and where they are kept.
    void ConfirmDiscard(bool always = false, bool storedHeatsGo = false);
    // Asks before stored or finished heats are given up, whatever the warnings
    // setting; where storedHeatsGo, the question begins with how many stored heats
    // "slot_tp.txt" holds and the set-aside copy that will keep them. True on Yes.
    bool AskGivingUpHeats(const QString& question, const QString& title, bool storedHeatsGo);
    void ConfirmBlankDisplay();
    void ShowRunningState();
    void racebox_Click();
    void timedbox_Click();
    void freebox_Click();
    void Frame_Abort_Click();
    void frame_exit_Click();
    void Exitbox_Click();
    // The steps Exit and the close box share; false when the window stays open.
    bool LeaveWindowSteps();
    // The close box: true when the window may close.
    bool CloseRequested();
    void setupbox_Click();
    void specifybox_Click();
    void storebox_Click();
    void Show_all_laps_Click();
    void Perform_Export_Click();
    void Editcom_Click();
    void ForcePartial_Click();
    // ---- Printouts ----
    void Printbox_Click();
    void Print_All_Click();
    void Print_Driver_Click();
    // The values the complete record prints, as the end of the session left them.
    SessionPrintData CollectPrintData();
    // ---- Result editing ----
    void Edit_record_Click();
    void EnterEditMode();
    void disp_box_Click();
    void editbox_Change();
    void Cancelbox_Click();
    void Updatebox_Click();
    void RedrawLapsRow();

private:
    void ConnectSessionHandlers();
    // Connects a button's click to its handler, which is not run while a message box is
    // open: a click taken in the box's event loop (an access key's delayed click, a
    // queued one) never acts behind the question.
    void ConnectClick(QAbstractButton* button, void (Race::*handler)());
    // Makes the results grid's cell current and writes it.
    void SetResultCell(int row, int column, const QString& text);
    void WriteLagColumn(const std::array<std::optional<QString>, 8>& column);
    // In a race of a running sequence: relative and overall places, the elimination
    // back-up.
    void UpdateSequencePlaces();
    // Leaving editing: the idle controls back and the countdown restarted.
    void LeaveEditMode();
    // The countdown to the next heat held while a menu or window of the director is
    // open ("Paused"), and started again afterwards with the seconds left.
    void SuspendCountdown();
    void RestartSuspendedCountdown();
    // Stops a running countdown for a while ("Paused"): true when one ran. Resumed, it
    // goes on from the seconds it stood at.
    bool HoldCountdown();
    void ResumeHeldCountdown();
    // A running countdown held while a control asks the director first. Unless the
    // control goes on (Release: the countdown ends), it goes on when the hold ends: the
    // control did nothing after all (a No, a write that failed).
    class CountdownHold {
    public:
        explicit CountdownHold(Race& race) : race_(race), held_(race.HoldCountdown()) {}
        ~CountdownHold()
        {
            if (held_ && !released_)
                race_.ResumeHeldCountdown();
        }
        CountdownHold(const CountdownHold&) = delete;
        CountdownHold& operator=(const CountdownHold&) = delete;
        // True when a countdown was held.
        bool Release()
        {
            released_ = true;
            return held_;
        }

    private:
        Race& race_;
        const bool held_;
        bool released_ = false;
    };
    // Every light off on the board in use.
    void AllLightsOff();
    // The lights go off too where the program is ended from outside (a signal, the
    // window system gone) while the window is open.
    std::unique_ptr<EndStep> lightsOffAtEnd_;
    // Windows of other parts, shown modally.
    void OpenOnlineSetup();
    bool OpenDriverEntry();
    void OpenAllLaps();
    void OpenPerformanceView();
    void OpenCertificate(const QString& name, const QString& achievement,
                         const QString& className, const QString& date);

public:
    // ---- Sequence run: the sequence environment's buttons and the standings menu ----
    QMenu* Scores_menu = nullptr;
    QAction* Disp_tlaps = nullptr;
    QAction* Disp_tpoints = nullptr;
    void Seqbox_Click();
    void Enhseq_Click();
    void runbox_Click();
    void rerunbox_Click();
    void abortbox_Click();
    void leavebox_Click();
    void Scores_Click();
    void Disp_tlaps_Click();
    void Disp_tpoints_Click();
    // After a sequence editor closed: heat 1 of an accepted sequence on the screen.
    void ResetAfterSequenceEdit();
    // ---- Heat set-up and move-ups ----
    void ShowHeatSetup();
    void LoadNextHeat();
    void ApplyMoveUps();
    void SaveMovedUpSequence();
    void CollectHeatMarshals();
    // ---- Countdown between heats (Timer4) and the remote-button watch (Timer3) ----
    void Timer4_Timer();
    void Timer3_Timer();
    // Starts the countdown: the seconds in row 9, "Time Interval" as its title.
    void StartCountdown(int mode, int seconds);
    // ---- Recovery of an interrupted sequence ----
    void ReloadSequenceForRecovery();
    // Loads the copy of the last sequence of the scheme's kind (automatic or manual)
    // and makes it pending at heat 1; a refusal's message tells where the stored heats
    // `storedHeats` (none: empty) are kept.
    void ReloadSequence(int16_t scheme, const QString& storedHeats);
    void RecoverSequence(int silent);
    // The totals of the stored heats: the totals file's section that covers them, and
    // the heats it misses added from their records (every stored heat when the file is
    // missing).
    void RecoverSequenceTotals();
    // Adds the stored heats first to last (sequence heat numbers) of the sequence
    // results file to the totals, from their records: points, laps, times and the
    // heat's places as the entrants' positions. onHeatEnd, when given, runs once each
    // heat is added, with the heat, its record stamp and its lanes' drivers.
    // records, when given, are read in place of the file.
    void AddStoredHeatsToTotals(
        int first, int last,
        const std::function<void(int heat, const QString& stamp, const QStringList& drivers)>& onHeatEnd = {},
        const QByteArray* records = nullptr);
    // The order of the drivers the next heat's move-ups take: the elimination back-up's
    // step of the last elimination step among the stored heats, or, where the file
    // does not name that step, the order rebuilt from the stored records.
    void RecoverEliminationOrder(const std::map<int, QString>& storedStamps);
    // The order the elimination step at the end of heat `last` gave, from the records
    // of the stored heats 1 to `last`, as the heats' ends worked it out.
    EliminationStep RebuildEliminationOrder(int last, const QByteArray* records = nullptr);
    // How many of the stored records, from the first, are the heats 1, 2, 3, ... each
    // once and in order, each on the lanes the sequence gives that heat (an elimination
    // stage's move-up places filled from the stage order the records before it give).
    // whole holds the records; records splits it.
    int BelievedStoredHeats(const QByteArray& whole, const std::vector<StoredRecord>& records);
    // The controls of a complete sequence whose every heat a recovery found stored.
    void ShowRecoveredCompletion();

private:
    void ConnectSequenceHandlers();
    // The heat's marshals into the marshals grid (laid out afresh when `layout`).
    void ShowHeatMarshals(bool layout);
    // Rows 2 and 3 of the information panel before a heat runs.
    void ShowHeatLengthRows();
    // Practice: the traffic lights straight to the running value.
    void RunningLightsOn();
    void ShowHeatCaption();
    void SetLabel25(const QString& text, bool red);
    // Where the records of "slot_tp.txt" stand once it is deleted.
    enum class StoredHeatsHeld { InResultsFile, Nowhere };
    // The one step that deletes the sequence files ("slot_tp.txt", and "totals.txt" of
    // a race): the stored heats go only once a copy holds them, the results file after
    // Store All, else the set-aside copy, written first. False when the copy cannot be
    // written (its message shown, naming the file): nothing is deleted.
    bool DeleteSequenceFiles(StoredHeatsHeld held = StoredHeatsHeld::Nowhere);
};

// Tests: the next race window tells the director again, as at a program start.
void ForgetPriorityNotice();
