/*
 * Edits the fuel settings in a dialog and writes them to the shared values on OK. FUEL_SET_Load
 * fills the boxes, the ticks and the working copies from the shared values, and remembers four of
 * them; the click handlers then change only the copies and the boxes. OK writes the switches first
 * and then hands the typed text to CommitFuelValues, which writes all its values or none. Since a
 * refused entry leaves the switches already written, reject puts the four remembered values back.
 * Fuel amounts are kept in the chosen unit, so FuelInGallons belongs with them.
 */
#include "setup/fuel_set.h"

#include "core/names_numbers.h"
#include "core/race_shared.h"
#include "core/rounding.h"
#include "core/typed_number.h"
#include "platform/controls.h"
#include "platform/twips.h"
#include "platform/window_support.h"
#include "setup/setup_controls.h"
#include "setup/typed_entry.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {
constexpr int kHelpContext = 46;
}  // namespace

// Text that does not read as a number comes back unchanged, so switching the unit does not wipe
// out an entry that still needs correcting.
QString ConvertFuelBox(const QString& text, bool toGallons)
{
    const auto typed = TypedText(text);
    if (!typed)
        return text;
    const double value = *typed;
    const double converted = toGallons ? value / LitresPerGallon : value * LitresPerGallon;
    return QString::number(RoundHalfEven(converted), 'f', 0);
}

// Reads and checks each entry before the first assignment, so a refusal leaves all the shared fuel
// values as they were. The checks stop at the first refusal, and the user sees one message at a
// time.
bool CommitFuelValues(const FuelEntries& e, bool gallons, QWidget* parent)
{
    // Each box has its own message for any entry it does not take; the range is
    // checked on the number as typed, before any rounding.
    auto box = [](double min, double max, const char* message, std::optional<double> whenEmpty = {}) {
        return NumberBox{QString(), min, max, TypedForm::Decimal, whenEmpty,
                         QString::fromLatin1(message)};
    };
    // 264 and 132 US gallons are close to 1000 and 500 litres, so the limits are nearly the same
    // in both units.
    const double maxTank = gallons ? 264 : 1000;
    const double maxFill = gallons ? 132 : 500;
    const auto tank = TakeTypedNumber(e.tankSize, box(1, maxTank, "Tank Size Incorrectly Specified"), parent);
    if (!tank)
        return false;
    // The upper limit is the tank size just read, so the tank has to be read first. Both are later
    // rounded the same way, which keeps their order: the stored start load cannot exceed the
    // stored tank size.
    const auto start =
        TakeTypedNumber(e.startLoad, box(1, *tank, "Start Fuel Incorrectly Specified"), parent);
    if (!start)
        return false;
    // The lower limit lies just above zero, so a burn rate of zero is refused.
    const auto burn =
        TakeTypedNumber(e.burnRate, box(0.0001, maxTank, "Burn Rate Incorrectly Specified"), parent);
    if (!burn)
        return false;
    const auto fill =
        TakeTypedNumber(e.fillRate, box(1, maxFill, "Fill Rate Incorrectly Specified"), parent);
    if (!fill)
        return false;
    const auto sample =
        TakeTypedNumber(e.sampleTime, box(0.1, 5, "Invalid Pit Sample Time Specified"), parent);
    if (!sample)
        return false;
    const auto yellow = TakeTypedNumber(e.yellow, box(1, 99, "Invalid Yellow Level Specified"), parent);
    if (!yellow)
        return false;
    const auto red = TakeTypedNumber(e.red, box(1, 99, "Invalid Red Level Specified"), parent);
    if (!red)
        return false;
    // An empty box counts as 0 here and for the holdoff time; the other boxes pass no value for an
    // empty entry.
    const auto addition = TakeTypedNumber(
        e.burnAddition, box(0, 100, "Invalid Burn Rate Addition Specified", 0.0), parent);
    if (!addition)
        return false;
    const auto flash = TakeTypedNumber(e.flashRate, box(1, 5, "Invalid flash Rate Specified"), parent);
    if (!flash)
        return false;
    const auto exponent =
        TakeTypedNumber(e.exponent, box(1, 5, "Invalid Voltage Exponent Specified"), parent);
    if (!exponent)
        return false;
    const auto holdoff = TakeTypedNumber(
        e.pitHoldoff,
        {QStringLiteral("Pit Stop Holdoff Time"), 0, 100, TypedForm::Decimal, 0.0}, parent);
    if (!holdoff)
        return false;
    // Seconds become milliseconds: 1.5 is stored as 1500. Up to 0.01 seconds counts as no holdoff,
    // and FUEL_SET_Load in turn shows 10 milliseconds or less as 0.
    PitHoldoffMs = *holdoff > 0.01 ? static_cast<int32_t>(RoundHalfEven(*holdoff * 1000)) : 0;
    FuelInGallons = gallons ? kTrue : kFalse;
    // Whole values are rounded half to even: 40.5 is stored as 40 and 41.5 as 42. The ranges
    // checked above keep these casts from overflowing. The burn rate and the exponent are stored
    // unrounded.
    StartFuelLoad = static_cast<int32_t>(RoundHalfEven(*start));
    FuelBurnRate = *burn;
    FuelTankSize = static_cast<int32_t>(RoundHalfEven(*tank));
    FuelFillRate = static_cast<int32_t>(RoundHalfEven(*fill));
    // Levels are typed as percentages and stored as fractions: 25 becomes 0.25, and FUEL_SET_Load
    // multiplies by 100 to show it again.
    YellowFuelLevel = *yellow / 100;
    RedFuelLevel = *red / 100;
    // The accepted 0.1 to 5 seconds become 100 to 5000 milliseconds.
    PitSampleMs = static_cast<int32_t>(RoundHalfEven(*sample * 1000));
    BurnRateAddition = static_cast<int16_t>(RoundHalfEven(*addition));
    FuelFlashRate = static_cast<int16_t>(RoundHalfEven(*flash));
    VoltageExponent = *exponent;
    return true;
}

FUEL_SET::FUEL_SET(QWidget* parent) : QDialog(parent)
{
    PrepareSetupWindow(this, "FUEL_SET", "Fuel Management Setup", 10800, 7080, 9.75);
    fuel_label = MakeNamedLabel(this, "fuel_label", "Using Full ADC Voltage Measurement Hardware",
                                1200, 120, 6000, 330);
    SetWidgetFontPoints(fuel_label, 9.75, true);
    fuelbox = MakeCheckBox(this, "fuelbox", "    &Enable Fuel Management", {}, 240, 540, 3600, 330);

    // Lays out one line of a frame: caption, box and unit text, with top in twips from the frame's
    // upper edge. unitOut receives the unit label for rows whose unit changes between litres and
    // gallons, so that ShowUnitLabels can reach it; the other rows pass nullptr.
    auto row = [](QWidget* frame, const char* name, const QString& label, const QString& unit,
                  const QString& tip, int top, QLabel** unitOut) {
        MakeNamedLabel(frame, "", label, 120, top + 30, 2000, 300);
        QLineEdit* box = MakeTextBox(frame, name, tip, 2160, top, 855, 360);
        QLabel* u = MakeNamedLabel(frame, "", unit, 3120, top + 30, 2040, 300);
        if (unitOut)
            *unitOut = u;
        return box;
    };
    QGroupBox* tank = MakeFrame(this, "Frame1", " &Tank Parameters", 120, 960, 5280, 1215);
    tankbox = row(tank, "tankbox", "Set Tank Size", "Litres", "Set the Tank Size", 300, &tankunit);
    startbox = row(tank, "startbox", "Set Initial Fuel Load", "Litres", "Set start fuel load", 720,
                   &startunit);
    QGroupBox* burn = MakeFrame(this, "Frame2", "&Burn and Display Parameters", 120, 2280, 5280,
                                3255);
    burnbox = row(burn, "burnbox", "Set Burn Rate", "Litres per volt/10 per sec",
                  "Set the Burn Rate", 300, &burnunit);
    addbox = row(burn, "addbox", "Burn Rate Addtion", "% Based on Fuel Load",
                 "Additional Burn rate depending on Fuel Load", 720, nullptr);
    expbox = row(burn, "expbox", "Set Voltage Exponent", "Non Linearity 1 to 5",
                 "Fuel used against voltage non linear", 1140, nullptr);
    // The level this window labels Blue is the one held in the members and shared values named
    // yellow.
    yellowbox = row(burn, "yellowbox", "Set Blue", "% of Tank Size", "Set Blue Warning Level", 1560,
                    nullptr);
    redbox = row(burn, "redbox", "Set Red", "% of Tank Size", "Set Red Warning Level", 1980,
                 nullptr);
    yellowflash = MakeCheckBox(burn, "yellowflash", "   Flashing Warning at Blue &Level",
                               "Flash Leader Light at Blue Condition", 120, 2400, 4500, 330);
    redflash = MakeCheckBox(burn, "redflash", "   Flashing Warning at &Red Level",
                            "Flash Leader Light at Red  Condition", 120, 2760, 4500, 330);
    QPalette blue = yellowflash->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    yellowflash->setPalette(blue);
    QPalette redText = redflash->palette();
    redText.setColor(QPalette::WindowText, Qt::red);
    redflash->setPalette(redText);
    QGroupBox* pit = MakeFrame(this, "Frame3", "&Pit Stop Parameters", 5520, 960, 5160, 1635);
    fillbox = row(pit, "fillbox", "Set Tank Fill Rate", "Litres per  sec", {}, 300, &fillunit);
    samplebox = row(pit, "samplebox", "Pit Stop Sample Time", "Seconds",
                    "Window between sensor and stopping", 720, nullptr);
    holdbox = row(pit, "holdbox", "Pit Stop Holdoff Time", "Seconds", "Time before Fill Begins",
                  1140, nullptr);
    QGroupBox* leader = MakeFrame(this, "Frame4", "&Driver's Leader Board Display", 5520, 2700,
                                  5160, 735);
    flashbox = row(leader, "flashbox", "Flash rate per Second", {}, {}, 300, nullptr);
    QGroupBox* scan = MakeFrame(this, "Frame5", "Throttle &Scan Rate", 5520, 3540, 5160, 1335);
    fastscan = MakeOption(scan, "fastscan", " Fast at 10 msec intervals",
                          "166MHz Pentiums or Faster", 120, 300, 4600, 330);
    mediumscan = MakeOption(scan, "mediumscan", " Medium at 50 msec intervlas", {}, 120, 600, 4600,
                            330);
    slowscan = MakeOption(scan, "slowscan", " Slow at 100 msec intervlas", "486 Systems", 120, 900,
                          4600, 330);
    QGroupBox* units = MakeFrame(this, "Frame6", "Set &Units", 5520, 4980, 5160, 735);
    // Radio buttons exclude each other within one parent, so the units and the scan rates each
    // need a frame of their own.
    litrebox = MakeOption(units, "litrebox", " Litres", {}, 120, 300, 2000, 330);
    gallonbox = MakeOption(units, "gallonbox", " US Gallons", {}, 2400, 300, 2000, 330);
    Exitbox = MakeCommandButton(this, "Exitbox", "&OK", "Accept the conditions sepecified", 7320,
                                6240, 1455, 420);
    Cancelbox = MakeCommandButton(this, "Cancelbox", "&Cancel", "Reject all changes", 9000, 6240,
                                  1455, 420);
    Exitbox->setDefault(true);

    // clicked comes from the user and not from setChecked, so setting the ticks in FUEL_SET_Load
    // does not flip the copies. A copy is flipped, not read from its tick, so the two must start
    // in step.
    connect(fuelbox, &QCheckBox::clicked, this, [this] { FuelCopy = Flipped(FuelCopy); });
    connect(yellowflash, &QCheckBox::clicked, this, [this] { YellowCopy = Flipped(YellowCopy); });
    connect(redflash, &QCheckBox::clicked, this, [this] { RedCopy = Flipped(RedCopy); });
    connect(fastscan, &QRadioButton::clicked, this, [this] { ScanCopy = 2; });
    connect(mediumscan, &QRadioButton::clicked, this, [this] { ScanCopy = 1; });
    connect(slowscan, &QRadioButton::clicked, this, [this] { ScanCopy = 0; });
    connect(litrebox, &QRadioButton::clicked, this, [this] { SwitchUnit(false); });
    connect(gallonbox, &QRadioButton::clicked, this, [this] { SwitchUnit(true); });
    connect(Exitbox, &QPushButton::clicked, this, &FUEL_SET::Exitbox_Click);
    connect(Cancelbox, &QPushButton::clicked, this, &FUEL_SET::Cancelbox_Click);
    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContext);
    FUEL_SET_Load();
}

void FUEL_SET::FUEL_SET_Load()
{
    CentreSetupWindow(this);
    // Holds what reject puts back. openedFuel_ keeps the real setting even where FuelCopy is
    // forced off below.
    openedFuel_ = FuelManagementEnabled;
    openedYellow_ = FlashAtYellowLevel;
    openedRed_ = FlashAtRedLevel;
    openedScan_ = ThrottleScanRate;
    holdbox->setText(PitHoldoffMs <= 10 ? QStringLiteral("0")
                                        : ShortestNumber(PitHoldoffMs / 1000.0));
    startbox->setText(QString::number(StartFuelLoad));
    fillbox->setText(QString::number(FuelFillRate));
    tankbox->setText(QString::number(FuelTankSize));
    burnbox->setText(ShortestNumber(FuelBurnRate));
    expbox->setText(FormatDecimal(VoltageExponent, 1));
    yellowbox->setText(ShortestNumber(YellowFuelLevel * 100));
    redbox->setText(ShortestNumber(RedFuelLevel * 100));
    addbox->setText(QString::number(BurnRateAddition));
    flashbox->setText(QString::number(FuelFlashRate));
    samplebox->setText(ShortestNumber(PitSampleMs / 1000.0));
    FuelCopy = FuelManagementEnabled;
    YellowCopy = FlashAtYellowLevel;
    RedCopy = FlashAtRedLevel;
    // Without the hardware the box cannot be ticked and the copy is off, so OK switches fuel
    // management off and closes without reading the boxes. Cancel leaves the setting as it was.
    if (FuelHardwareAvailable == 0) {
        fuel_label->move(TwipsToPixels(3300), fuel_label->y());
        fuel_label->setText("ADC Hardware not available");
        fuelbox->setChecked(false);
        fuelbox->setEnabled(false);
        FuelCopy = kFalse;
    } else {
        ShowFlag(fuelbox, FuelManagementEnabled);
    }
    ShowFlag(yellowflash, FlashAtYellowLevel);
    ShowFlag(redflash, FlashAtRedLevel);
    // The option is set without a click, so SwitchUnit does not run. The boxes already hold
    // amounts in the stored unit and must not be converted.
    GallonsCopy = FuelInGallons != 0;
    (GallonsCopy ? gallonbox : litrebox)->setChecked(true);
    ShowUnitLabels(GallonsCopy);
    // 2 is fast, 1 medium and 0 slow. Another stored value is taken as slow, and OK then stores
    // the 0.
    ScanCopy = ThrottleScanRate == 2 || ThrottleScanRate == 1 ? ThrottleScanRate : int16_t(0);
    (ScanCopy == 2 ? fastscan : ScanCopy == 1 ? mediumscan : slowscan)->setChecked(true);
}

// Changes only the unit texts; SwitchUnit converts the amounts.
void FUEL_SET::ShowUnitLabels(bool gallons)
{
    tankunit->setText(gallons ? "Gallons" : "Litres");
    startunit->setText(gallons ? "Gallons" : "Litres");
    burnunit->setText(gallons ? "Galls per volt/10 per sec" : "Litres per volt/10 per sec");
    fillunit->setText(gallons ? "Galls per  sec" : "Litres per  sec");
}

void FUEL_SET::SwitchUnit(bool toGallons)
{
    // A click on the unit already chosen arrives here too. Without this test the amounts would be
    // converted a second time.
    if (toGallons == GallonsCopy)
        return;
    GallonsCopy = toGallons;
    ShowUnitLabels(toGallons);
    // These boxes depend on the fuel unit. The levels are percentages and the times are seconds,
    // so they stay as typed.
    for (QLineEdit* box : {fillbox, startbox, tankbox, burnbox})
        box->setText(ConvertFuelBox(box->text(), toGallons));
}

FuelEntries FUEL_SET::Entries() const
{
    // The order must be that of FuelEntries' members. The entries are all text, so a swapped pair
    // would still compile and be checked against each other's ranges.
    return {tankbox->text(),   startbox->text(),  burnbox->text(), addbox->text(),
            expbox->text(),    yellowbox->text(), redbox->text(),  fillbox->text(),
            samplebox->text(), holdbox->text(),   flashbox->text()};
}

void FUEL_SET::Exitbox_Click()
{
    // The scan rate is kept even when fuel management is off. In that case the window closes at
    // once: the flash choices and the typed values are dropped unchecked, so a bad entry cannot
    // hold up switching the feature off.
    FuelManagementEnabled = FuelCopy;
    ThrottleScanRate = ScanCopy;
    if (!FuelManagementEnabled) {
        accept();
        return;
    }
    FlashAtYellowLevel = YellowCopy;
    FlashAtRedLevel = RedCopy;
    // On a refusal the window stays open with the four switches above already written. The user
    // can correct the entry, or cancel and have reject undo them.
    if (CommitFuelValues(Entries(), GallonsCopy, this))
        accept();
}

void FUEL_SET::Cancelbox_Click()
{
    reject();
}

// Overrides the dialog's own reject, which Escape and the window's close button reach as well, so
// they restore the switches just as Cancel does. The typed values need no restoring, because they
// are written only when OK succeeds.
void FUEL_SET::reject()
{
    FuelManagementEnabled = openedFuel_;
    FlashAtYellowLevel = openedYellow_;
    FlashAtRedLevel = openedRed_;
    ThrottleScanRate = openedScan_;
    QDialog::reject();
}
