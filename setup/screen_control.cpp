/*
 * Edits the screen display settings on working copies and stores them together when OK is pressed.
 * The constructor builds the controls, connects them and then loads the shared values into
 * GroupValue, the flag copies and the two text boxes. A click changes only the copies; the OK
 * handler checks both typed numbers first and then writes everything back, so Cancel has nothing
 * to undo. The five groups that store an option index run through kGroupVariables, while the sixth
 * stores 0 or -1 and is handled apart.
 */
#include "setup/screen_control.h"

#include "core/names_numbers.h"
#include "core/race_shared.h"
#include "core/setup_shared.h"
#include "core/typed_number.h"
#include "platform/controls.h"
#include "platform/twips.h"
#include "platform/window_support.h"
#include "setup/setup_controls.h"
#include "setup/typed_entry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
constexpr int kHelpContext = 40;

// The position in options is the number that the first five groups store, so reordering the rows
// would change the meaning of values already stored.
struct GroupDesign {
    const char* name;
    QString caption;
    QString tip;
    QList<QPair<QString, QString>> options;  // caption, tool tip
    int left, top, width, height;
};

// Entry g belongs to Frame[g], Options[g] and GroupValue[g]. Load and OK walk these arrays in
// step, so the order here must match the groups built in BuildControls.
int16_t* const kGroupVariables[5] = {&PrimaryViewField, &PrimaryMultiplexField, &SecondaryViewField,
                                     &SecondaryMultiplexField, &BestDriverBasis};
}  // namespace

// Loading comes last: it needs the controls to exist, and its setChecked calls send no clicked
// signal, so they do not flip the copies they show.
Screen_control::Screen_control(QWidget* parent) : QDialog(parent)
{
    PrepareSetupWindow(this, "Screen_control", "Screen Control", 11280, 7200, 9.75, true);
    BuildControls();
    connect(Exitbox, &QPushButton::clicked, this, &Screen_control::Exitbox_Click);
    connect(Cancelbox, &QPushButton::clicked, this, &Screen_control::Cancelbox_Click);
    // The copy is turned over rather than read from the box, so the two must agree from loading
    // on. Code that sets such a box must set its copy too, as bigcolour_Click does for bigfont.
    connect(colourswitch, &QCheckBox::clicked, this, [this] { SwitchCopy = Flipped(SwitchCopy); });
    connect(normalcolour, &QCheckBox::clicked, this, [this] { NormalCopy = Flipped(NormalCopy); });
    connect(bigcolour, &QCheckBox::clicked, this, &Screen_control::bigcolour_Click);
    connect(bigfont, &QCheckBox::clicked, this, [this] { BigFontCopy = Flipped(BigFontCopy); });
    connect(greyback, &QCheckBox::clicked, this, [this] { GreyCopy = Flipped(GreyCopy); });
    connect(boldtext, &QCheckBox::clicked, this, [this] { BoldCopy = Flipped(BoldCopy); });
    connect(bigelap, &QCheckBox::clicked, this, [this] { ElapCopy = Flipped(ElapCopy); });
    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContext);
    Screen_control_Load();
}

void Screen_control::BuildControls()
{
    const QString secondaryTip = "Only works with 2 or 3 Tracks Enabled";
    const QString totalTip = "Total Lap Count within any one sequence";
    const GroupDesign groups[6] = {
        {"Frame1",
         "Big Screen &Primary View",
         "Screen Display directly after Trigger",
         {{"Last Lap Time", {}},
          {"Best Lap Time", {}},
          {"Lap Count", {}},
          {"Lag Time", {}},
          {"Race Position", {}},
          {"Last  Lap Speed", {}},
          {"Total Lap Count", totalTip}},
         120,
         120,
         2655,
         3135},
        {"Frame2",
         "Primary &Multiplexed View",
         "Screen Display after MPX time",
         {{"None", {}},
          {"Last lap Time", {}},
          {"Best Lap Time", {}},
          {"Lap Count", {}},
          {"Race Position", {}},
          {"Total Lap Count", totalTip}},
         2880,
         120,
         2655,
         3135},
        {"Frame3",
         "&Big Screen Secondary View",
         secondaryTip,
         {{"Last lap Time", {}},
          {"Best Lap Time", {}},
          {"Lap Count", {}},
          {"Race Position", {}},
          {"Last  Lap Speed", {}}},
         5640,
         120,
         2655,
         2295},
        {"Frame4",
         "&Secondary Multiplexed View",
         secondaryTip,
         {{"None", {}},
          {"Last lap Time", {}},
          {"Best Lap Time", {}},
          {"Lap Count", {}},
          {"Race Position", {}}},
         8400,
         120,
         2655,
         2295},
        {"Frame5",
         "Best Driver in Se&quence",
         "Determine parameters for Best Driver",
         {{" Best Lap Time", "Best Lap time in the sequence"},
          {" Best Average Time", "Best average time in the sequence"},
          {" Most Laps per Heat", "Most laps of any heat within the Current Sequence"},
          {" Total Laps", "Display Total Laps within any one Sequence"},
          {" Total Points", "Display Total Points within any one Sequence"}},
         120,
         3360,
         2655,
         2295},
        {"Frame6",
         "Total Laps and Position Display",
         "",
         {{"Display Distance and Best Speed", "Display Race Distance plus Best Speed for each Car"},
          {"Display Total Laps and Position",
           "Display Total Laps and Overall Race Position within one Sequence"}},
         5640,
         4560,
         5415,
         1095},
    };
    // Rows are 390 apart from 300, so the seventh option of the first group starts at 300 + 6 *
    // 390 = 2640 and ends at 2970, inside the frame's height of 3135.
    for (int g = 0; g < 6; ++g) {
        const GroupDesign& d = groups[g];
        Frame[g] = MakeFrame(this, d.name, d.caption, d.left, d.top, d.width, d.height);
        Frame[g]->setToolTip(d.tip);
        auto* buttons = new QButtonGroup(this);
        for (int i = 0; i < d.options.size(); ++i) {
            QRadioButton* o = MakeOption(
                Frame[g], QStringLiteral("Option%1_%2").arg(g).arg(i).toLatin1().constData(),
                d.options[i].first, d.options[i].second, 120, 300 + i * 390, d.width - 240, 330);
            buttons->addButton(o);
            Options[g].append(o);
            // In the last group option 0 gives 0 and option 1 gives -1, the form
            // ShowLapsAndPosition holds; elsewhere the index itself is stored.
            const int16_t value = g == 5 ? int16_t(i == 1 ? -1 : 0) : int16_t(i);
            connect(o, &QRadioButton::clicked, this, [this, g, value] { GroupValue[g] = value; });
        }
        // Each group opens with its first option checked; the load selects the stored one.
        Options[g].first()->setChecked(true);
    }
    // The laps and position group lists "Display Total Laps and Position" first.
    Options[5][1]->move(Options[5][1]->x(), TwipsToPixels(300));
    // Only the places are exchanged: the indexes, and with them the stored values 0 and -1, stay
    // as they are.
    Options[5][0]->move(Options[5][0]->x(), TwipsToPixels(690));

    QGroupBox* colour = MakeFrame(this, "Frame7", "Co&lour Mapping", 5640, 2520, 2655, 1935);
    normalcolour = MakeCheckBox(colour, "normalcolour", "Enable Normal Screen ",
                                "Show Tracks in there respective Colours", 120, 300, 2400, 330);
    bigcolour = MakeCheckBox(colour, "bigcolour", "Enable Big Screen ",
                             "Show Tracks in there respective Colours", 120, 690, 2400, 330);
    bigfont = MakeCheckBox(colour, "bigfont", "Enable Big Font",
                           "Show Big Font in there respective Colours", 120, 1080, 2400, 330);
    greyback = MakeCheckBox(colour, "greyback", "Grey Background",
                            "Switch to Grey Background for Big Screen", 120, 1470, 2400, 330);
    QGroupBox* misc = MakeFrame(this, "Frame8", "Misc &Facilities", 8400, 2520, 2655, 1095);
    boldtext = MakeCheckBox(misc, "boldtext", "Enable Bold Text", {}, 120, 300, 2400, 330);
    bigelap = MakeCheckBox(misc, "bigelap", "Enable Big Elap Time", {}, 120, 690, 2400, 330);
    QGroupBox* watch = MakeFrame(this, "Frame9", "&Trigger Watch", 2880, 3360, 2655, 1455);
    colourswitch = MakeCheckBox(watch, "colourswitch", "Enable Colour Switch",
                                "Switch Lap Count to Green after Preset Time", 120, 300, 2400, 330);
    MakeNamedLabel(watch, "Label2", "Switch Time in Seconds", 120, 660, 2400, 300);
    MakeNamedLabel(watch, "Label3", "above Holdoff Time", 120, 990, 1780, 300);
    switchbox = MakeTextBox(watch, "switchbox", {}, 1920, 960, 600, 360);
    auto* mpxLabel = MakeNamedLabel(Frame[1], "Label1", "MPX Time in Seconds", 120, 2700, 1800,
                                    300);
    mpxLabel->setToolTip("Time between the two multiplexed views");
    // The six options above end at 300 + 5 * 390 + 330 = 2580, just clear of this box at 2640; a
    // seventh option would run into it.
    mpxbox = MakeTextBox(Frame[1], "mpxbox", "Time between the two multiplexed views", 1935, 2640,
                         600, 360);
    Exitbox = MakeCommandButton(this, "Exitbox", "&OK", "Accept Changes", 7920, 6480, 1455, 420);
    Cancelbox = MakeCommandButton(this, "Cancelbox", "&Cancel", "Reject Changes", 9600, 6480, 1455,
                                  420);
    Exitbox->setDefault(true);
}

// The two times have no working copy: their text boxes hold the edited values until OK.
void Screen_control::Screen_control_Load()
{
    CentreSetupWindow(this);
    for (int g = 0; g < 5; ++g)
        GroupValue[g] = *kGroupVariables[g];
    GroupValue[5] = ShowLapsAndPosition;
    SwitchCopy = ColourSwitchEnabled;
    NormalCopy = LaneColoursNormalScreen;
    BigCopy = LaneColoursBigScreen;
    BigFontCopy = LaneColourBigFont;
    GreyCopy = GreyBackground;
    BoldCopy = BoldTextEnabled;
    ElapCopy = BigElapsedTimeEnabled;
    // Kept for the comparison at OK, where the shared flag has already been overwritten.
    normalOnOpen_ = LaneColoursNormalScreen;
    mpxbox->setText(QString::number(MultiplexSeconds));
    switchbox->setText(QString::number(ColourSwitchSeconds));
    // Only the captions change: the lap speed options, 5 in the primary and 4 in the secondary
    // group, keep their stored numbers.
    if (FuelManagementEnabled) {
        Options[0][5]->setText("Fuel Level");
        Options[2][4]->setText("Fuel Level");
    }
    ShowFlag(colourswitch, SwitchCopy);
    ShowFlag(normalcolour, NormalCopy);
    ShowFlag(bigcolour, BigCopy);
    ShowFlag(greyback, GreyCopy);
    ShowFlag(boldtext, BoldCopy);
    ShowFlag(bigelap, ElapCopy);
    (ShowLapsAndPosition == -1 ? Options[5][1] : Options[5][0])->setChecked(true);
    // Big font depends on the big-screen colours: with those off its copy is cleared as well, so
    // OK stores it off even if it was stored on.
    if (!bigcolour->isChecked()) {
        BigFontCopy = kFalse;
        bigfont->setChecked(false);
        bigfont->setEnabled(false);
    } else {
        ShowFlag(bigfont, BigFontCopy);
    }
    // From four lanes up the two secondary groups are locked. Their values are still loaded and
    // written back, so a choice made for two or three lanes is kept.
    if (LanesInUse > 3) {
        for (int g : {2, 3}) {
            Frame[g]->setEnabled(false);
            for (QRadioButton* o : Options[g])
                o->setEnabled(false);
        }
    }
    for (int g = 0; g < 5; ++g) {
        // A stored number outside the group's options, say 7 in a group of seven, is not used as
        // an index: the first option stays marked and the copy keeps 7 until an option is clicked.
        const int value = GroupValue[g];
        if (value >= 0 && value < Options[g].size())
            Options[g][value]->setChecked(true);
    }
}

// Turning the colours off also clears big font; turning them on again only frees its box, which
// stays unchecked until the user clicks it.
void Screen_control::bigcolour_Click()
{
    BigCopy = Flipped(BigCopy);
    if (bigcolour->isChecked()) {
        bigfont->setEnabled(true);
    } else {
        bigfont->setChecked(false);
        bigfont->setEnabled(false);
        BigFontCopy = kFalse;
    }
}

// Both numbers are read before the first store, so a refused entry returns with the window open
// and no shared value changed.
void Screen_control::Exitbox_Click()
{
    // Whole seconds; an empty box is 0.
    const auto mpx = TakeTypedNumber(
        mpxbox->text(), {QStringLiteral("MPX Time in Seconds"), 0, kInt16Max, TypedForm::Whole, 0.0}, this);
    if (!mpx)
        return;
    const auto switchTime = TakeTypedNumber(
        switchbox->text(),
        {QStringLiteral("Switch Time in Seconds"), 0, kInt16Max, TypedForm::Whole, 0.0}, this);
    if (!switchTime)
        return;
    for (int g = 0; g < 5; ++g)
        *kGroupVariables[g] = GroupValue[g];
    ShowLapsAndPosition = GroupValue[5];
    ColourSwitchEnabled = SwitchCopy;
    LaneColoursNormalScreen = NormalCopy;
    LaneColoursBigScreen = BigCopy;
    LaneColourBigFont = BigFontCopy;
    GreyBackground = GreyCopy;
    BoldTextEnabled = BoldCopy;
    BigElapsedTimeEnabled = ElapCopy;
    // The limits 0 to kInt16Max given to the check make this narrowing fit.
    MultiplexSeconds = static_cast<int16_t>(*mpx);
    ColourSwitchSeconds = static_cast<int16_t>(*switchTime);
    // Raised only when the normal-screen colours differ from those on opening: two clicks that
    // cancel out leave the flag alone. It is not cleared here.
    if (LaneColoursNormalScreen != normalOnOpen_)
        LaneColoursChanged = kTrue;
    accept();
}

void Screen_control::Cancelbox_Click()
{
    reject();
}
