/*
 * Runs the online setup dialog, which edits a working copy of the settings and hands it over on OK
 * or Store. The constructor builds the controls before it connects them and loads the settings
 * into them. Clicks on options and check boxes go at once into copies_, apart from race type and
 * finish, which go into the shared PendingRaceByTime and PendingFormulaOneFinish. Texts stay in
 * their controls until Entries() gathers them with copies_ for CommitOnlineSetup or
 * StoreOnlineSetup. The remaining buttons open further setup windows on top of this one.
 */
#include "setup/onsetup.h"

#include "core/lists.h"
#include "core/setup_shared.h"
#include "platform/controls.h"
#include "platform/twips.h"
#include "platform/window_support.h"
#include "setup/fuel_set.h"
#include "setup/perform.h"
#include "setup/pwr_set.h"
#include "setup/screen_control.h"
#include "setup/setup_controls.h"
#include "setup/typed_entry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
constexpr int kHelpContext = 27;

// Left edge and width are fixed here, so the lists in the different frames line up and a caller
// only picks the top of the row.
QComboBox* LabelledList(QWidget* parent, const char* name, const QString& label, const QString& tip,
                        int top)
{
    auto* l = new QLabel(label, parent);
    PlaceTwips(l, 120, top + 30, 2400, 300);
    QComboBox* list = MakeListBox(parent, name, tip, 2520, top, 960, 360);
    l->setBuddy(list);
    return list;
}
}  // namespace

ONSETUP::ONSETUP(QWidget* parent) : QDialog(parent)
{
    PrepareSetupWindow(this, "ONSETUP", "Online Setup", 11400, 7080, 9.75);
    BuildControls();

    // The handlers hang on clicked, which Qt sends for a user's click or click() but not for
    // setChecked, so ONSETUP_Load can set the options without running them.
    connect(Exitbox, &QPushButton::clicked, this, &ONSETUP::Exitbox_Click);
    connect(cancelbox, &QPushButton::clicked, this, &ONSETUP::cancelbox_Click);
    connect(storebox, &QPushButton::clicked, this, &ONSETUP::storebox_Click);
    connect(perfombox, &QPushButton::clicked, this, &ONSETUP::perfombox_Click);
    connect(fuelbox, &QPushButton::clicked, this, &ONSETUP::fuelbox_Click);
    connect(pwrbox, &QPushButton::clicked, this, &ONSETUP::pwrbox_Click);
    connect(Timerbox, &QPushButton::clicked, this, &ONSETUP::Timerbox_Click);
    connect(scrnbox, &QPushButton::clicked, this, &ONSETUP::scrnbox_Click);
    connect(racelaps, &QRadioButton::clicked, this, &ONSETUP::racelaps_Click);
    connect(racetime, &QRadioButton::clicked, this, &ONSETUP::racetime_Click);
    // These two write the shared flag itself. It keeps the clicked value after a cancel, until
    // ONSETUP_Load sets it afresh from FormulaOneFinish for the next dialog.
    connect(precbox, &QRadioButton::clicked, this, [] { PendingFormulaOneFinish = kFalse; });
    connect(realbox, &QRadioButton::clicked, this, [] { PendingFormulaOneFinish = kTrue; });
    // 0, 1 and 2 are the codes that ONSETUP_Load maps back to these three options, so both places
    // have to agree.
    connect(leadnone, &QRadioButton::clicked, this, [this] { copies_.leaderBoard = 0; });
    connect(leadtl, &QRadioButton::clicked, this, [this] { copies_.leaderBoard = 1; });
    connect(leadboth, &QRadioButton::clicked, this, [this] { copies_.leaderBoard = 2; });
    connect(leadnormal, &QRadioButton::clicked, this, [this] { copies_.invertLeader = kFalse; });
    connect(leadinvert, &QRadioButton::clicked, this, &ONSETUP::leadinvert_Click);
    connect(Start1, &QRadioButton::clicked, this, &ONSETUP::Start1_Click);
    connect(Start2, &QRadioButton::clicked, this, &ONSETUP::Start2_Click);
    connect(TLRandom, &QRadioButton::clicked, this, [this] { copies_.randomRed = kTrue; });
    connect(TLSequence, &QRadioButton::clicked, this, [this] { copies_.randomRed = kFalse; });
    // The check box handlers turn the working flag over instead of reading the box, so box and
    // flag must start alike; ONSETUP_Load sees to that with ShowFlag.
    connect(hold1, &QCheckBox::clicked, this,
            [this] { copies_.firstLapHoldoff = Flipped(copies_.firstLapHoldoff); });
    connect(Resynchbox, &QCheckBox::clicked, this,
            [this] { copies_.resync = Flipped(copies_.resync); });
    connect(Bigon, &QCheckBox::clicked, this,
            [this] { copies_.bigScreen = Flipped(copies_.bigScreen); });
    connect(pendcrash, &QCheckBox::clicked, this,
            [this] { copies_.crashStop = Flipped(copies_.crashStop); });
    connect(Marshcheck, &QCheckBox::clicked, this,
            [this] { copies_.displayMarshals = Flipped(copies_.displayMarshals); });
    connect(warnbox, &QCheckBox::clicked, this,
            [this] { copies_.warnings = Flipped(copies_.warnings); });

    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContext);
    // Comes last because it writes to the controls made above and fills the copies_ that the
    // handlers change.
    ONSETUP_Load();
}

void ONSETUP::BuildControls()
{
    // Controls in a frame are placed relative to that frame, so moving a frame takes its contents
    // along.
    QGroupBox* times = MakeFrame(this, "Frame1", "&Time Parameters", 120, 120, 3735, 3135);
    Lapbox = LabelledList(times, "Lapbox", "Race Length in Laps", {}, 300);
    rtimebox = LabelledList(times, "rtimebox", "Race Time in Minutes", {}, 720);
    ptimebox = LabelledList(times, "ptimebox", "Practice Time in Minutes", {}, 1140);
    ttimebox = LabelledList(times, "ttimebox", "Timeout Time in Minutes", {}, 1560);
    auto* hl = new QLabel("Holdoff Time in Seconds", times);
    PlaceTwips(hl, 120, 2010, 2400, 300);
    // Unlike the times above, this is a free text box, so ONSETUP_Load and Entries() use its text
    // directly rather than the list helpers.
    htimebox = MakeTextBox(times, "htimebox", "Set Time Trigger is Ignored", 2520, 1980, 960, 360);
    racelaps = MakeOption(times, "racelaps", "Race by Laps", "Race for a number of laps", 120, 2520,
                          1700, 330);
    racetime = MakeOption(times, "racetime", "Race by Time", "Race for a set time", 1920, 2520,
                          1700, 330);

    QGroupBox* finish = MakeFrame(this, "Frame2", "&Finish Race Parameters", 120, 3360, 3735, 1095);
    precbox = MakeOption(finish, "precbox", "Precise Finish", "Wait for all cars to finish", 120,
                         300, 3400, 330);
    realbox = MakeOption(finish, "realbox", "Formula 1  Finish",
                         "Each car completes its current lap", 120, 660, 3400, 330);

    QGroupBox* leader = MakeFrame(this, "Frame3", "&Driver's Leader Board", 3960, 120, 3615, 2415);
    leadnone = MakeOption(leader, "leadnone", "Use as Leader Board", {}, 120, 300, 3300, 330);
    leadtl = MakeOption(leader, "leadtl", "Use as Traffic Lights", {}, 120, 660, 3300, 330);
    leadboth = MakeOption(leader, "leadboth", "Use as Both", {}, 120, 1020, 3300, 330);
    leadnormal = MakeOption(leader, "leadnormal", "Inhibit Inversion", {}, 120, 1560, 3300, 330);
    leadinvert = MakeOption(leader, "leadinvert", "Invert on Last Lap", {}, 120, 1920, 3300, 330);
    // The inversion options are an option group of their own.
    auto* useGroup = new QButtonGroup(this);
    // Qt makes radio buttons of one parent exclude each other. Without two groups, choosing an
    // inversion would clear the choice of use.
    for (QRadioButton* o : {leadnone, leadtl, leadboth})
        useGroup->addButton(o);
    auto* invertGroup = new QButtonGroup(this);
    invertGroup->addButton(leadnormal);
    invertGroup->addButton(leadinvert);

    QGroupBox* start = MakeFrame(this, "Frame4", "Start &Race Parameters", 3960, 2640, 3615, 1815);
    Start1 = MakeOption(start, "Start1", "Start Before Sensors", "Cars start before the sensors",
                        120, 300, 3300, 330);
    Start2 = MakeOption(start, "Start2", "Start After Sensors", "Cars start after the sensors", 120,
                        660, 3300, 330);
    hold1 = MakeCheckBox(start, "hold1", " Holdoff on first lap", {}, 120, 1140, 3300, 330);
    // Takes the same place as hold1: only one of the two is shown, depending on whether the start
    // is before or after the sensors.
    Resynchbox = MakeCheckBox(start, "Resynchbox", " Resynch after Pause", "Ignore first trigger",
                              120, 1140, 3300, 330);

    QGroupBox* screen = MakeFrame(this, "Frame5", "Screen Control", 7680, 120, 3615, 1215);
    Bigon = MakeCheckBox(screen, "Bigon", " Select &Big Screen", "Use the Big Screen Format", 120,
                         300, 3300, 330);
    scrnbox = MakeCommandButton(screen, "scrnbox", "Screen Set&up", "Screen Setup Conditions", 960,
                                720, 1575, 375);

    QGroupBox* crash = MakeFrame(this, "Frame6", "Cras&h and Burn", 7680, 1440, 3615, 1095);
    cbox = LabelledList(crash, "cbox", "Lag Laps > ", "Lag laps from Lead Car to Eliminate", 300);
    pendcrash = MakeCheckBox(crash, "pendcrash", " Stop at Sensor", "Complete at the track sensor",
                             120, 720, 3300, 330);

    QGroupBox* marshal = MakeFrame(this, "Frame7", "&Marshall Display", 7680, 2640, 3615, 1095);
    Marshcheck = MakeCheckBox(marshal, "Marshcheck", "Display Marshalls",
                              "Display the Marshalls in the race environment", 120, 300, 3300, 330);
    Marshbox = LabelledList(marshal, "Marshbox", "Marshall Positions Used",
                            "Set Number Of Marshalls to be Displayed", 660);

    QGroupBox* lights = MakeFrame(this, "Frame8", "Traffic &Light Start", 7680, 3840, 3615, 1095);
    TLRandom = MakeOption(lights, "TLRandom", "Random Delay at Red", {}, 120, 300, 3300, 330);
    TLSequence = MakeOption(lights, "TLSequence", "1 Sec Delay at Red",
                            "Set Red Lights at fixed 1 second delay", 120, 660, 3300, 330);

    QGroupBox* storing = MakeFrame(this, "Frame9", "Store Parameters", 120, 4560, 3735, 1095);
    warnbox = MakeCheckBox(storing, "warnbox", "&Warnings On",
                           "Output a warning to the operator if last session not stored", 120, 300,
                           1700, 330);
    storebox = MakeCommandButton(storing, "storebox", "&Store Setup", "Store all setup parameters",
                                 1920, 285, 1575, 375);

    perfombox = MakeCommandButton(this, "perfombox", "&Performance", "Performance Setup Conditions",
                                  3960, 4680, 1695, 420);
    fuelbox = MakeCommandButton(this, "fuelbox", "Fu&el Management",
                                "Fuel Management Setup Conditions", 5760, 4680, 1815, 420);
    pwrbox = MakeCommandButton(this, "pwrbox", "Power Co&ntrol", "Power Control Setup Conditions",
                               3960, 5280, 1695, 420);
    Timerbox = MakeCommandButton(this, "Timerbox", "&Auto Timer", "Auto Timer Setup Conditions",
                                 5760, 5280, 1815, 420);
    Exitbox = MakeCommandButton(this, "Exitbox", "&OK", "Accept the Setup Conditions", 7920, 6240,
                                1455, 420);
    cancelbox = MakeCommandButton(this, "cancelbox", "&Cancel", "Reject All Changes", 9600, 6240,
                                  1455, 420);
    // The default button of a dialog answers the Enter key, so Enter in a text box commits the
    // setup.
    Exitbox->setDefault(true);
}

void ONSETUP::ONSETUP_Load()
{
    CentreSetupWindow(this);
    fuelbox->setEnabled(VoltageSensingAvailable || FalseStartAvailable);
    // Stays false until the controls are filled, which keeps leadinvert_Click from raising its
    // warning during the load.
    loaded_ = false;
    for (QComboBox* list : {Lapbox, rtimebox, ptimebox})
        FillNumberList(*list, 20);
    FillNumberList(*ttimebox, 5);
    FillNumberList(*cbox, 10);
    FillNumberList(*Marshbox, 10);

    copies_ = OnlineEntriesFromSettings();
    SetListText(Lapbox, copies_.raceLaps);
    SetListText(rtimebox, copies_.raceTime);
    SetListText(ptimebox, copies_.practiceTime);
    SetListText(ttimebox, copies_.timeout);
    htimebox->setText(copies_.holdoff);
    SetListText(cbox, copies_.lagLaps);
    SetListText(Marshbox, copies_.marshals);

    PendingRaceByTime = RaceByTime;
    PendingFormulaOneFinish = FormulaOneFinish;
    // The second finish option has a different caption for timed races. BuildControls already gave
    // it the one for laps, so only the timed case sets it here.
    if (PendingRaceByTime) {
        racetime->setChecked(true);
        realbox->setText("Rally Finish");
    } else {
        racelaps->setChecked(true);
    }
    (PendingFormulaOneFinish ? realbox : precbox)->setChecked(true);
    (copies_.invertLeader ? leadinvert : leadnormal)->setChecked(true);
    (copies_.startAfterSensors ? Start2 : Start1)->setChecked(true);
    ShowFlag(hold1, copies_.firstLapHoldoff);
    ShowFlag(Resynchbox, copies_.resync);
    ShowFlag(Bigon, copies_.bigScreen);
    ShowFlag(pendcrash, copies_.crashStop);
    ShowFlag(Marshcheck, copies_.displayMarshals);
    ShowFlag(warnbox, copies_.warnings);
    (copies_.randomRed ? TLRandom : TLSequence)->setChecked(true);
    // hold1 belongs to a start after the sensors and Resynchbox to one before them; Start1_Click
    // and Start2_Click keep up the same rule.
    hold1->setVisible(copies_.startAfterSensors != 0);
    Resynchbox->setVisible(copies_.startAfterSensors == 0);
    // A stored 3, for example, shows leadnone as chosen, yet Entries() still hands on 3 unless one
    // of the three options is clicked.
    switch (copies_.leaderBoard) {
    case 1:
        leadtl->setChecked(true);
        break;
    case 2:
        leadboth->setChecked(true);
        break;
    default:
        leadnone->setChecked(true);  // another stored value stays in the working copy
        break;
    }
    loaded_ = true;
}

OnlineSetupEntries ONSETUP::Entries() const
{
    // copies_ brings the clicked choices; its text fields still hold what was loaded, so each of
    // them is overwritten from its control.
    OnlineSetupEntries e = copies_;
    e.raceLaps = ListText(Lapbox);
    e.raceTime = ListText(rtimebox);
    e.practiceTime = ListText(ptimebox);
    e.timeout = ListText(ttimebox);
    e.holdoff = htimebox->text();
    e.lagLaps = ListText(cbox);
    e.marshals = ListText(Marshbox);
    return e;
}

void ONSETUP::Exitbox_Click()
{
    // When the commit returns false the dialog stays open with the entries as typed, so they can
    // be changed and tried again.
    if (CommitOnlineSetup(Entries(), this))
        accept();
}

void ONSETUP::cancelbox_Click()
{
    // copies_ goes with the dialog, so nothing has to be undone for it.
    reject();
}

void ONSETUP::storebox_Click()
{
    // Stores what the controls show now, without closing the dialog or needing OK first.
    StoreOnlineSetup(Entries(), this);
}

void ONSETUP::perfombox_Click()
{
    // exec() blocks until the window closes, so a local object is enough and it is gone before
    // this dialog can be. Its result is not used, and the window buttons below work the same way.
    Perform window(this);
    window.exec();
}

void ONSETUP::fuelbox_Click()
{
    FUEL_SET window(this);
    window.exec();
}

void ONSETUP::pwrbox_Click()
{
    Pwr_set window(this);
    window.exec();
}

void ONSETUP::Timerbox_Click()
{
    Autotimer window(this);
    window.exec();
}

void ONSETUP::scrnbox_Click()
{
    Screen_control window(this);
    window.exec();
}

void ONSETUP::racelaps_Click()
{
    // Race type is kept in the shared flag and not in copies_, so Entries() does not set it.
    PendingRaceByTime = kFalse;
    realbox->setText("F1 Finish");
}

void ONSETUP::racetime_Click()
{
    PendingRaceByTime = kTrue;
    realbox->setText("Rally Finish");
}

void ONSETUP::Start1_Click()
{
    copies_.startAfterSensors = kFalse;
    // Hiding leaves firstLapHoldoff in copies_ as it was, so hold1 shows the same state when
    // Start2 is chosen again.
    hold1->hide();
    Resynchbox->show();
}

void ONSETUP::Start2_Click()
{
    copies_.startAfterSensors = kTrue;
    Resynchbox->hide();
    hold1->show();
}

void ONSETUP::leadinvert_Click()
{
    copies_.invertLeader = kTrue;
    // Only a warning: the option stays chosen. Two lanes raise it, three do not.
    if (loaded_ && LanesFound <= 2)
        ReportSetupError("Leader Board Confusion Warning - Less then 3 Tracks Available", this);
}

void ONSETUP::keyPressEvent(QKeyEvent* event)
{
    // The window's cancel button is "&Performance": Esc presses it.
    if (event->key() == Qt::Key_Escape) {
        // click() runs the connected slot just as the mouse does. Returning afterwards keeps the
        // key from QDialog, which would close the dialog on Esc.
        perfombox->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
