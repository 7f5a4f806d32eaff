#include "setup/pwr_set.h"

#include "core/lists.h"
#include "core/names_numbers.h"
#include "core/rounding.h"
#include "core/setup_shared.h"
#include "core/typed_number.h"
#include "platform/controls.h"
#include "platform/twips.h"
#include "platform/window_support.h"
#include "setup/setup_controls.h"
#include "setup/typed_entry.h"
#include "track/registers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {
constexpr int kHelpContext = 41;

void EnableAll(std::initializer_list<QWidget*> widgets, bool on)
{
    for (QWidget* w : widgets)
        w->setEnabled(on);
}
}  // namespace

QString NominalShortestNumber(const QString& overrunText)
{
    const double value = -RoundHalfEven(TypedText(overrunText).value_or(0.0));
    return QString::number(value == 0 ? 0.0 : value, 'f', 0) + QLatin1Char(' ');
}

Pwr_set::Pwr_set(QWidget* parent) : QDialog(parent)
{
    // 11970 twips wide: the window fits the smallest screen, 800 pixels, with its frame.
    PrepareSetupWindow(this, "Pwr_set", "Power Control Setup", 11970, 7320, 9.75);
    BuildControls();

    connect(Exitbox, &QPushButton::clicked, this, &Pwr_set::Exitbox_Click);
    connect(cancelbox, &QPushButton::clicked, this, &Pwr_set::cancelbox_Click);
    connect(poweronbox, &QCheckBox::clicked, this, &Pwr_set::poweronbox_Click);
    connect(restartbox, &QCheckBox::clicked, this, &Pwr_set::restartbox_Click);
    connect(powerbox, &QCheckBox::clicked, this, &Pwr_set::powerbox_Click);
    connect(pausebox, &QCheckBox::clicked, this, &Pwr_set::pausebox_Click);
    connect(overunbox1, &QComboBox::editTextChanged, this, &Pwr_set::overunbox1_Change);
    connect(overunbox2, &QComboBox::editTextChanged, this, &Pwr_set::overunbox2_Change);
    connect(TLstartlights, &QCheckBox::clicked, this, [this] { LS = Flipped(LS); });
    connect(TLpauselights, &QCheckBox::clicked, this, [this] { TP = Flipped(TP); });
    connect(leavebox, &QCheckBox::clicked, this, [this] { LP = Flipped(LP); });
    connect(flashonbox, &QCheckBox::clicked, this, [this] { EP = Flipped(EP); });
    connect(Over_runcheck, &QCheckBox::clicked, this, [this] { OF = Flipped(OF); });
    connect(estbox, &QCheckBox::clicked, this, [this] { ES = Flipped(ES); });
    connect(Segbox, &QCheckBox::clicked, this,
            [this] { GT = Segbox->isChecked() ? kTrue : kFalse; });
    connect(ExternalBox, &QCheckBox::clicked, this, [this] { EG = Flipped(EG); });
    connect(ExternalCont, &QCheckBox::clicked, this, [this] { EC = Flipped(EC); });
    connect(stopnow, &QRadioButton::clicked, this, [this] { SO = kFalse; });
    connect(stoplater, &QRadioButton::clicked, this, [this] { SO = kTrue; });
    connect(GameO, &QRadioButton::clicked, this, [this] { GP = kTrue; });
    connect(PCIO, &QRadioButton::clicked, this, [this] { GP = kFalse; });

    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContext);
    Pwr_set_Load();
}

void Pwr_set::BuildControls()
{
    auto list = [](QWidget* parent, const char* name, const char* labelName, const QString& label,
                   const QString& tip, int left, int top, QLabel** labelOut) {
        *labelOut = MakeNamedLabel(parent, labelName, label, left, top + 30, 2640, 300);
        QComboBox* box = MakeListBox(parent, name, tip, left + 2700, top, 855, 360);
        (*labelOut)->setBuddy(box);
        return box;
    };
    powerframe = MakeFrame(this, "powerframe", "&Power Control Parameters", 120, 120, 3855, 5655);
    Falsetime = list(powerframe, "Falsetime", "Falselabel", "False Start Time in Seconds", {}, 120,
                     300, &Falselabel);
    poweronbox = MakeCheckBox(powerframe, "poweronbox", "  Remove Power at Start",
                              "Dead / Live Start", 120, 780, 3500, 330);
    powerbox = MakeCheckBox(powerframe, "powerbox", "  Remove Power at Finish",
                            "Remove the Power as each Car finishes", 120, 1740, 3500, 330);
    overunbox1 = list(powerframe, "overunbox1", "over1label", "Over Run Time in Seconds",
                      "Allow an overun before removing power", 120, 2160, &over1label);
    pausebox = MakeCheckBox(powerframe, "pausebox", "  Remove Power at Pause",
                            "Remove Power at a Pause", 120, 2700, 3500, 330);
    overunbox2 = list(powerframe, "overunbox2", "over2label", "Over Run Time in Seconds",
                      "Allow an overun before removing power", 120, 3120, &over2label);
    restartbox = MakeCheckBox(powerframe, "restartbox", "  Remove Power after Pause",
                              "Dead / Live Continue", 120, 3660, 3500, 330);
    TLpauselights = MakeCheckBox(powerframe, "TLpauselights", " Enable Traffic Lights at Pause",
                                 "Enable the Traffic Lights Display after the Pause on a dead "
                                 "continue only",
                                 360, 4080, 3400, 330);
    leavebox = MakeCheckBox(powerframe, "leavebox", "  Leave Power Off at Completion",
                            "Leave the Power Off after the Race", 120, 4620, 3500, 330);
    // In the power group's area but not part of the group.
    TLstartlights = MakeCheckBox(this, "TLstartlights", " Enable Traffic Lights at Start",
                                 "Enable the Traffic Lights Display on a Dead Start Only", 480,
                                 1320, 3400, 330);

    leaderframe = MakeFrame(this, "leaderframe", "&Driver's Leader Board Display", 4080, 120, 3615,
                            1815);
    flashonbox = MakeCheckBox(leaderframe, "flashonbox", "   Penalty Flashing Warning",
                              "Flash leader LED on a Penalty", 120, 300, 3300, 330);
    flashlabel = MakeNamedLabel(leaderframe, "flashlabel", "Flash rate per Second", 120, 780, 2400,
                                300);
    flashbox = MakeTextBox(leaderframe, "flashbox", "Set Warning Flash Time", 2640, 720, 735, 360);
    Warntime = list(leaderframe, "Warntime", "Warnlabel", "Warning Time in Seconds",
                    "Set the time for Warning to disappear", 120, 1200, &Warnlabel);
    PlaceTwips(Warntime, 2640, 1200, 855, 360);

    stopframe = MakeFrame(this, "stopframe", "&Stop Go Power Control", 4080, 2040, 3615, 1575);
    stopnow = MakeOption(stopframe, "stopnow", "  Stop on Demand",
                         "Enable Immediate Stop / Go Penalty", 120, 300, 3300, 330);
    stoplater = MakeOption(stopframe, "stoplater", " Stop on next Trigger",
                           "Enable Stop / Penalty at Start Line", 120, 660, 3300, 330);
    stopgobox = list(stopframe, "stopgobox", "stoplabel", "Set Stop Time", "Specify a Penalty Time",
                     120, 1080, &stoplabel);
    PlaceTwips(stopgobox, 2640, 1080, 855, 360);

    extframe = MakeFrame(this, "extframe", "E&xternal Control", 4080, 3720, 3615, 2055);
    ExternalBox = MakeCheckBox(extframe, "ExternalBox", " Enable Remote Stop",
                               "External Stop Button", 120, 300, 3300, 330);
    ExternalCont = MakeCheckBox(extframe, "ExternalCont", " Enable Remote Continue",
                                "External Stop Button", 120, 720, 3300, 330);
    GameO = MakeOption(extframe, "GameO", "Game Port", "Controlled from Game / Joystick Port", 120,
                       1200, 1700, 330);
    PCIO = MakeOption(extframe, "PCIO", "PCI Card", "Controlled from PCI Card", 1860, 1200, 1600,
                      330);

    partframe = MakeFrame(this, "partframe", "Partial &Lap Control", 7800, 120, 4050, 4455);
    estbox = MakeCheckBox(partframe, "estbox", "  Enable Automatic Estimate",
                          "Calulate Partial Laps", 120, 300, 3500, 330);
    Segbox = MakeCheckBox(partframe, "Segbox", "  Score for Segmented Race",
                          "All Online Total Lap and Position Scoring assumes Seqmented Race", 120,
                          720, 3500, 330);
    skidlabel = MakeNamedLabel(partframe, "skidlabel", "Additional Skid / Brake Time in Seconds",
                               120, 1200, 3500, 300);
    Skidbox = MakeListBox(partframe, "Skidbox", "Allow an extra  brake time", 2640, 1560, 855, 360);
    normflabel = MakeNamedLabel(partframe, "normflabel", "Norminal Skid / Brake Time at Finish",
                                120, 2100, 2500, 600);
    normflabel->setWordWrap(true);
    Norm_F = MakeTextBox(partframe, "Norm_F", "Adjusts for Over run Time on Completion", 2640, 2160,
                         855, 360);
    Norm_F->setReadOnly(true);
    normplabel = MakeNamedLabel(partframe, "normplabel", "Norminal Skid / Brake Time at Pause", 120,
                                2820, 2500, 600);
    normplabel->setWordWrap(true);
    Norm_P = MakeTextBox(partframe, "Norm_P", "Adjusts for Over run Time on Pause", 2640, 2880, 855,
                         360);
    Norm_P->setReadOnly(true);
    // Its caption on two lines, so that the frame fits beside the others.
    Over_runcheck = MakeCheckBox(
        partframe, "Over_runcheck", "  Flag when Skid Adjustment\n  Counteracts  Over Run Time",
        "Show if Overun allows extra trigger and skid time removes it", 120, 3480, 3840, 600);

    Exitbox = MakeCommandButton(this, "Exitbox", "&OK", "Accept Changes", 8715, 6600, 1455, 420);
    cancelbox = MakeCommandButton(this, "cancelbox", "&Cancel", "Reject Changes", 10395, 6600, 1455,
                                  420);
    Exitbox->setDefault(true);
}

void Pwr_set::Pwr_set_Load()
{
    // 1. The working copies.
    CentreSetupWindow(this);
    LS = StartLightsAtStart;
    TP = StartLightsAfterPause;
    PS = RemovePowerAtStart;
    RP = RemovePowerAfterPause;
    PP = RemovePowerAtPause;
    LP = LeavePowerOffAtCompletion;
    OF = FlagSkidOverrun;
    PC = RemovePowerAtFinish;
    ES = PartialLapEstimate;
    GT = SegmentedScoring;
    EG = RemoteStopEnabled;
    EC = RemoteContinueEnabled;
    SO = StopOnNextTrigger;
    GP = ExternalControlGamePort;
    EP = PenaltyFlashEnabled;

    // 2. External input.
    GameO->setVisible(PciRegisterMap != 0 || UsbInUse != 0);
    PCIO->setVisible(PciRegisterMap != 0);
    if (UsbInUse)
        GameO->setText("USB Port");
    (GP ? GameO : PCIO)->setChecked(true);

    // 3, 4.
    ShowFlag(flashonbox, EP);
    ShowFlag(Over_runcheck, OF);
    flashbox->setText(QString::number(PenaltyFlashRate));
    ShowFlag(ExternalBox, EG);
    ShowFlag(ExternalCont, EC);

    // 5. The skid times: the running sum of 0.1, twenty steps.
    powerframe->setEnabled(false);
    Skidbox->addItem(QString());
    double sum = 0;
    for (int i = 0; i < 20; ++i) {
        sum += 0.1;
        Skidbox->addItem(ShortestNumber(sum));
    }
    SetListText(Skidbox, ShortestNumber(SkidSeconds));

    // 6. False-start detection.
    if (FalseStartAvailable) {
        EnableAll({powerframe, leaderframe, flashonbox, flashbox, flashlabel, Warntime, Warnlabel,
                   Falsetime, Falselabel, powerbox},
                  true);
        FillNumberList(*Falsetime, 10);
        FillNumberList(*Warntime, 10);
        SetListText(Falsetime, QString::number(FalseStartPenalty));
        SetListText(Warntime, QString::number(PenaltyWarningSeconds));
    } else {
        EnableAll({leaderframe, flashonbox, flashbox, flashlabel, Warntime, Warnlabel, Falsetime,
                   Falselabel, powerbox},
                  false);
        SetListText(Falsetime, QStringLiteral("0"));
        SetListText(Warntime, QStringLiteral("0"));
        flashonbox->setChecked(false);
        EP = kFalse;
        FalseStartPenalty = 0;
    }

    // 7.
    EnableAll({overunbox1, overunbox2, over1label, over2label}, false);

    // 8. Lane power control.
    if (PowerControlAvailable) {
        EnableAll({powerframe, stopframe, extframe, ExternalBox, ExternalCont, powerbox, Skidbox},
                  true);
        Warntime->hide();
        Warnlabel->hide();
        Falselabel->setText("False Start Time in Seconds");
        FillNumberList(*stopgobox, 10);
        SetListText(stopgobox, QString::number(StopGoSeconds));
        ShowFlag(TLstartlights, LS);
        TLstartlights->setEnabled(true);
        ShowFlag(TLpauselights, TP);
        TLpauselights->setEnabled(true);
        if (PC) {
            powerbox->setChecked(true);
            EnableAll({overunbox1, over1label}, true);
        }
        if (PS) {
            poweronbox->setChecked(true);
            EnableAll({Falsetime, Falselabel}, false);
        } else {
            TLstartlights->setChecked(true);
            TLstartlights->setEnabled(false);
            LS = kTrue;
        }
        if (RP) {
            restartbox->setChecked(true);
        } else {
            TLpauselights->setChecked(true);
            TLpauselights->setEnabled(false);
            TP = kTrue;
        }
        if (PP) {
            pausebox->setChecked(true);
            EnableAll({overunbox2, over2label}, true);
        }
        ShowFlag(leavebox, LP);
    } else {
        OverrunAtFinishSeconds = 0;
        OverrunAtPauseSeconds = 0;
        Warntime->show();
        Warnlabel->show();
        EnableAll({stopframe, extframe, ExternalBox, ExternalCont, stopgobox, stopnow, stoplater,
                   stoplabel},
                  false);
        Falselabel->setText("False Start Time in Laps");
        for (QCheckBox* box : {powerbox, poweronbox, restartbox, pausebox, leavebox}) {
            box->setChecked(false);
            box->setEnabled(false);
        }
        ExternalBox->setChecked(false);
        ExternalCont->setChecked(false);
        EG = kFalse;
        EC = kFalse;
        for (QCheckBox* box : {TLstartlights, TLpauselights}) {
            box->setChecked(true);
            box->setEnabled(false);
        }
        LS = kTrue;
        TP = kTrue;
    }

    // 9.
    ShowFlag(estbox, ES);
    ShowFlag(Segbox, GT);
    (SO ? stoplater : stopnow)->setChecked(true);

    // 10. A race by laps has no partial laps.
    if (!PendingRaceByTime) {
        EnableAll(
            {partframe, estbox, Segbox, skidlabel, normflabel, normplabel, Skidbox, Over_runcheck},
            false);
        estbox->setChecked(false);
    }

    // 11.
    FillNumberList(*overunbox1, 5);
    FillNumberList(*overunbox2, 5);
    SetListText(overunbox1, QString::number(OverrunAtFinishSeconds));
    SetListText(overunbox2, QString::number(OverrunAtPauseSeconds));
    overunbox1_Change();
    overunbox2_Change();
}

void Pwr_set::poweronbox_Click()
{
    PS = Flipped(PS);
    if (poweronbox->isChecked()) {
        EnableAll({Falsetime, Falselabel}, false);
        TLstartlights->setEnabled(true);
    } else {
        TLstartlights->setChecked(true);
        TLstartlights->setEnabled(false);
        LS = kTrue;
        if (FalseStartAvailable)
            EnableAll({Falsetime, Falselabel}, true);
    }
}

void Pwr_set::restartbox_Click()
{
    RP = Flipped(RP);
    if (restartbox->isChecked()) {
        TLpauselights->setEnabled(true);
    } else {
        TLpauselights->setChecked(true);
        TLpauselights->setEnabled(false);
        TP = kTrue;
    }
}

void Pwr_set::powerbox_Click()
{
    PC = Flipped(PC);
    EnableAll({overunbox1, over1label}, powerbox->isChecked());
}

void Pwr_set::pausebox_Click()
{
    PP = Flipped(PP);
    EnableAll({overunbox2, over2label}, pausebox->isChecked());
}

void Pwr_set::overunbox1_Change()
{
    Norm_F->setText(NominalShortestNumber(ListText(overunbox1)));
}

void Pwr_set::overunbox2_Change()
{
    Norm_P->setText(NominalShortestNumber(ListText(overunbox2)));
}

namespace {

// The boxes of the window and what each takes; an empty box means none (0).
const NumberBox kFlashRateBox{QStringLiteral("Flash rate per Second"), 1, 5, TypedForm::Whole,
                              std::nullopt, QStringLiteral("Invalid flash Rate Specified")};
NumberBox SecondsBox(const QString& label, double max)
{
    return {label, 0, max, TypedForm::Whole, 0.0};
}
const NumberBox kSkidBox{QStringLiteral("Additional Skid / Brake Time in Seconds"), 0, 2,
                         TypedForm::Decimal, 0.0};

}  // namespace

void Pwr_set::Exitbox_Click()
{
    // The flash rate is checked even while its box is disabled.
    const auto rate = TakeTypedNumber(flashbox->text(), kFlashRateBox, this);
    if (!rate)
        return;
    const NumberBox falseBox = SecondsBox(Falselabel->text(), 10);
    const NumberBox warnBox = SecondsBox(QStringLiteral("Warning Time in Seconds"), 10);
    const NumberBox overBox = SecondsBox(QStringLiteral("Over Run Time in Seconds"), 5);
    const NumberBox stopBox = SecondsBox(QStringLiteral("Set Stop Time"), 10);
    const auto falseStart = TakeTypedNumber(ListText(Falsetime), falseBox, this);
    if (!falseStart)
        return;
    const auto warning = TakeTypedNumber(ListText(Warntime), warnBox, this);
    if (!warning)
        return;
    const auto over1 = TakeTypedNumber(ListText(overunbox1), overBox, this);
    if (!over1)
        return;
    const auto over2 = TakeTypedNumber(ListText(overunbox2), overBox, this);
    if (!over2)
        return;
    const auto stopGo = TakeTypedNumber(ListText(stopgobox), stopBox, this);
    if (!stopGo)
        return;
    const auto skid = TakeTypedNumber(ListText(Skidbox), kSkidBox, this);
    if (!skid)
        return;
    StartLightsAtStart = LS;
    StartLightsAfterPause = TP;
    RemovePowerAtStart = PS;
    RemovePowerAfterPause = RP;
    RemovePowerAtPause = PP;
    LeavePowerOffAtCompletion = LP;
    FlagSkidOverrun = OF;
    RemovePowerAtFinish = PC;
    PartialLapEstimate = ES;
    SegmentedScoring = GT;
    RemoteStopEnabled = EG;
    RemoteContinueEnabled = EC;
    StopOnNextTrigger = SO;
    ExternalControlGamePort = GP;
    PenaltyFlashEnabled = EP;
    FalseStartPenalty = static_cast<int16_t>(*falseStart);
    PenaltyWarningSeconds = static_cast<int16_t>(*warning);
    SkidSeconds = *skid;
    OverrunAtFinishSeconds = static_cast<int16_t>(*over1);
    OverrunAtPauseSeconds = static_cast<int16_t>(*over2);
    StopGoSeconds = static_cast<int16_t>(*stopGo);
    PenaltyFlashRate = static_cast<int16_t>(*rate);
    accept();
}

void Pwr_set::cancelbox_Click()
{
    reject();
}
