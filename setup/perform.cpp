#include "setup/perform.h"

#include "core/lists.h"
#include "core/names_numbers.h"
#include "core/typed_number.h"
#include "platform/controls.h"
#include "platform/twips.h"
#include "platform/window_support.h"
#include "setup/setup_controls.h"
#include "setup/typed_entry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
constexpr int kHelpContextPerform = 47;
constexpr int kHelpContextTimer = 54;
}  // namespace

Perform::Perform(QWidget* parent) : QDialog(parent)
{
    PrepareSetupWindow(this, "Perform", "Performance Parameters", 4800, 4440, 9.75);
    QGroupBox* laps = MakeFrame(this, "Frame1", "Lap Timing Information", 120, 120, 4440, 1575);
    performbox = MakeCheckBox(laps, "performbox", "  &Enable Storage",
                              "Store all Lap times for races longer than 5 laps", 240, 300, 3000,
                              330);
    performtime = MakeOption(laps, "performtime", "  Store Lap Time", "Store as a time value", 240,
                             720, 2000, 330);
    performspeed = MakeOption(laps, "performspeed", "  Store Lap Speed", "Store as a speed value",
                              2280, 720, 2000, 330);
    Frame2 = MakeFrame(this, "Frame2", "Throttle Information", 120, 1800, 4440, 1575);
    Throttlebox = MakeCheckBox(Frame2, "Throttlebox", " Enable Ca&pture",
                               "Store Volts against time", 240, 300, 3000, 330);
    Label1 = MakeNamedLabel(Frame2, "Label1", "Set Max Lap Time in Secs", 240, 780, 2400, 300);
    Lapbox = MakeListBox(Frame2, "Lapbox", {}, 2760, 720, 960, 360);
    Exitbox = MakeCommandButton(this, "Exitbox", "&OK", "Accept Changes", 600, 3720, 1455, 420);
    cancelbox = MakeCommandButton(this, "cancelbox", "&Cancel", "Reject Changes", 2760, 3720, 1455,
                                  420);
    Exitbox->setDefault(true);

    connect(performbox, &QCheckBox::clicked, this, [this] { StorageCopy = Flipped(StorageCopy); });
    connect(Throttlebox, &QCheckBox::clicked, this, [this] { CaptureCopy = Flipped(CaptureCopy); });
    connect(performtime, &QRadioButton::clicked, this, [this] { SpeedCopy = kFalse; });
    connect(performspeed, &QRadioButton::clicked, this, [this] { SpeedCopy = kTrue; });
    connect(Exitbox, &QPushButton::clicked, this, &Perform::Exitbox_Click);
    connect(cancelbox, &QPushButton::clicked, this, &Perform::cancelbox_Click);
    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContextPerform);
    Perform_Load();
}

void Perform::Perform_Load()
{
    CentreSetupWindow(this);
    if (!VoltageSensingAvailable) {
        ThrottleCaptureEnabled = kFalse;
        for (QWidget* w : std::initializer_list<QWidget*>{Frame2, Throttlebox, Label1, Lapbox})
            w->setEnabled(false);
    }
    StorageCopy = LapTimeStorage;
    SpeedCopy = StoreLapSpeed;
    CaptureCopy = ThrottleCaptureEnabled;
    FillNumberList(*Lapbox, 20);
    SetListText(Lapbox, QString::number(CaptureMaxLapSeconds));
    ShowFlag(performbox, LapTimeStorage);
    (StoreLapSpeed ? performspeed : performtime)->setChecked(true);
    ShowFlag(Throttlebox, ThrottleCaptureEnabled);
}

bool CommitPerformance(Flag storage, Flag speed, Flag capture, const QString& maxLapText,
                       QWidget* parent)
{
    const auto value = TakeTypedNumber(
        maxLapText, {QStringLiteral("Set Max Lap Time in Secs"), 1, 20}, parent);
    if (!value)
        return false;
    LapTimeStorage = storage;
    StoreLapSpeed = speed;
    ThrottleCaptureEnabled = capture;
    CaptureMaxLapSeconds = static_cast<int16_t>(*value);
    return true;
}

void Perform::Exitbox_Click()
{
    if (CommitPerformance(StorageCopy, SpeedCopy, CaptureCopy, ListText(Lapbox), this))
        accept();
}

void Perform::cancelbox_Click()
{
    reject();
}

Autotimer::Autotimer(QWidget* parent) : QDialog(parent)
{
    PrepareSetupWindow(this, "Autotimer", "Race Sequence Automatic Timer", 5400, 2880, 9.75);
    auto row = [this](const char* name, const QString& label, const QString& tip, int top) {
        auto* l = new QLabel(label, this);
        PlaceTwips(l, 240, top + 30, 3000, 300);
        QLineEdit* box = MakeTextBox(this, name, tip, 3360, top, 735, 360);
        auto* secs = new QLabel("Secs", this);
        PlaceTwips(secs, 4200, top + 30, 600, 300);
        return box;
    };
    NextBox = row("NextBox", "Set Next Heat Wait Time ", "Time for next Heat Setup", 240);
    IdleBox = row("IdleBox", "Set Between Heats Idle Time", "Time between Heats", 720);
    Compbox = row("Compbox", "Set Race Completion Wait Time",
                  "Time after Race Completes to View results", 1200);
    Exitbox = MakeCommandButton(this, "Exitbox", "&OK", "Accept Changes", 840, 2040, 1455, 420);
    cancelbox = MakeCommandButton(this, "cancelbox", "&Cancel", "reject Changes", 3000, 2040, 1455,
                                  420);
    Exitbox->setDefault(true);
    connect(Exitbox, &QPushButton::clicked, this, &Autotimer::Exitbox_Click);
    connect(cancelbox, &QPushButton::clicked, this, &Autotimer::cancelbox_Click);
    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContextTimer);

    CentreSetupWindow(this);
    NextBox->setText(QString::number(NextHeatWaitSeconds));
    IdleBox->setText(QString::number(IdleBetweenHeatsSeconds));
    Compbox->setText(QString::number(ResultsWaitSeconds));
}

bool CommitAutoTimer(const QString& next, const QString& idle, const QString& completion,
                     QWidget* parent)
{
    // Whole seconds; 0 or less means no automatic step, an empty box 0.
    auto waitBox = [](const char* label) {
        return NumberBox{QString::fromLatin1(label), kInt16Min, kInt16Max, TypedForm::Whole, 0.0};
    };
    const auto nextWait = TakeTypedNumber(next, waitBox("Set Next Heat Wait Time "), parent);
    if (!nextWait)
        return false;
    const auto idleWait = TakeTypedNumber(idle, waitBox("Set Between Heats Idle Time"), parent);
    if (!idleWait)
        return false;
    const auto resultsWait =
        TakeTypedNumber(completion, waitBox("Set Race Completion Wait Time"), parent);
    if (!resultsWait)
        return false;
    IdleBetweenHeatsSeconds = static_cast<int16_t>(*idleWait);
    NextHeatWaitSeconds = static_cast<int16_t>(*nextWait);
    ResultsWaitSeconds = static_cast<int16_t>(*resultsWait);
    return true;
}

void Autotimer::Exitbox_Click()
{
    if (CommitAutoTimer(NextBox->text(), IdleBox->text(), Compbox->text(), this))
        accept();
}

void Autotimer::cancelbox_Click()
{
    reject();
}
