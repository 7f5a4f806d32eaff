/*
 * Edits points, lane names, track length, scale and units, and hands them over for storing when OK
 * is pressed. The boxes hold points, names and the typed track length, while scale, units and
 * distance mode live in shared working values that the option handlers update at once. Entries
 * gathers both kinds into one set that OK and the store button pass on. The track length reaches
 * the conversion windows through SetupTrackLength, so the box is copied into it before such a
 * window opens and refilled after it closes.
 */
#include "setup/set_up.h"

#include "core/lists.h"
#include "core/names_numbers.h"
#include "core/setup_shared.h"
#include "platform/controls.h"
#include "platform/twips.h"
#include "platform/win_colour.h"
#include "platform/window_support.h"
#include "setup/adv_setup.h"
#include "setup/class_set.h"
#include "setup/conversions.h"
#include "setup/setup_controls.h"
#include "setup/typed_entry.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
constexpr int kHelpContext = 9;
// Object names in place order; the visible captions come from kPlaceLabels.
const char* const kPlaceNames[8] = {"First", "Second", "Third",   "Forth",
                                    "Fifth", "Sixth",  "Seventh", "Eighth"};
}  // namespace

// The option buttons are connected to clicked, which setChecked does not send, so code that marks
// an option must set its working value itself, as default_Click does.
Set_up::Set_up(QWidget* parent) : QDialog(parent)
{
    PrepareSetupWindow(this, "Set_up", "Offline Parameter Setup", 10200, 6360, 9.75);
    BuildControls();

    connect(Exitbox, &QPushButton::clicked, this, &Set_up::Exitbox_Click);
    connect(Cancelbox, &QPushButton::clicked, this, &Set_up::Cancelbox_Click);
    connect(default_, &QPushButton::clicked, this, &Set_up::default_Click);
    connect(Load, &QPushButton::clicked, this, &Set_up::Load_Click);
    connect(store, &QPushButton::clicked, this, &Set_up::store_Click);
    connect(advset, &QPushButton::clicked, this, &Set_up::advset_Click);
    connect(classbox, &QPushButton::clicked, this, &Set_up::classbox_Click);
    connect(imperial, &QPushButton::clicked, this, &Set_up::imperial_Click);
    connect(Metricbox, &QPushButton::clicked, this, &Set_up::Metricbox_Click);
    connect(Pieces, &QPushButton::clicked, this, &Set_up::Pieces_Click);
    connect(scale24, &QRadioButton::clicked, this, &Set_up::scale24_Click);
    connect(scale32, &QRadioButton::clicked, this, &Set_up::scale32_Click);
    connect(scale64, &QRadioButton::clicked, this, &Set_up::scale64_Click);
    connect(Relbox, &QRadioButton::clicked, this, &Set_up::Relbox_Click);
    connect(Actbox, &QRadioButton::clicked, this, &Set_up::Actbox_Click);
    connect(ibox, &QRadioButton::clicked, this, &Set_up::ibox_Click);
    connect(mbox, &QRadioButton::clicked, this, &Set_up::mbox_Click);
    // Line edits receive the loss of focus as an event, so this window filters the events of the
    // eight name boxes to recolour them.
    for (QLineEdit* box : Name)
        box->installEventFilter(this);

    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContext);
    Set_up_Load();
}

void Set_up::BuildControls()
{
    Frame1 = MakeFrame(this, "Frame1", "Set Lea&gue Points", 120, 120, 3495, 6000);
    // Rows lie 405 apart; the last one, row 13, puts its box at 270 + 13 * 405 = 5535, ending at
    // 5895 inside the frame's height of 6000.
    auto pointsBox = [this](const char* name, const QString& label, const QString& tip, int row) {
        auto* l = new QLabel(label, Frame1);
        PlaceTwips(l, 120, 300 + row * 405, 2100, 330);
        QComboBox* box = MakeListBox(Frame1, name, tip, 2280, 270 + row * 405, 1095, 360);
        l->setBuddy(box);
        return box;
    };
    std::array<QComboBox*, 8> places{};
    for (int i = 0; i < 8; ++i)
        places[i] = pointsBox(kPlaceNames[i], kPlaceLabels[i], {}, i);
    First = places[0];
    Second = places[1];
    Third = places[2];
    Forth = places[3];
    Fifth = places[4];
    Sixth = places[5];
    Seventh = places[6];
    Eighth = places[7];
    Best = pointsBox("Best", "Best Time ", "Extra points for the car with the best lap time", 8);
    rebox = pointsBox("rebox", "Best Reaction Time ", "Extra points for quickest car from start",
                      9);
    lapbox = pointsBox("lapbox", "Points per Laps / x ", "Points for each lap completed", 10);
    Leadbox = pointsBox("Leadbox", "Points for Lead Laps", "Points for each lead lap completed",
                        11);
    Maxbox = pointsBox("Maxbox", "Maximum Lead Laps", "Points for the most lead laps completed",
                       12);
    Numbox = pointsBox("Numbox", "Scale factor x ", "Adjustment Factor", 13);

    auto* names = MakeFrame(this, "Frame2", "&Set Lane Names", 3720, 120, 3255, 3720);
    for (int i = 0; i < 8; ++i) {
        auto* l = new QLabel(QStringLiteral("Lane %1 Name").arg(i + 1), names);
        PlaceTwips(l, 120, 300 + i * 420, 1335, 330);
        Name[i] = MakeTextBox(names, QStringLiteral("Name%1").arg(i + 1).toLatin1().constData(), {},
                              1500, 270 + i * 420, 1635, 360);
    }

    auto* track = MakeFrame(this, "Frame3", "Set &Track Length", 7080, 120, 3000, 2760);
    auto* tl = new QLabel("Track Length in Miles times1000", track);
    tl->setWordWrap(true);
    PlaceTwips(tl, 120, 240, 1700, 600);
    TrackL = MakeTextBox(track, "TrackL", "Track Length in miles multiplied by 1000", 1920, 360,
                         960, 360);
    imperial = MakeCommandButton(track, "imperial", "&Imperial Conversion", {}, 240, 1020, 2520,
                                 420);
    Metricbox = MakeCommandButton(track, "Metricbox", "Metric Conve&rsion", {}, 240, 1560, 2520,
                                  420);
    Pieces = MakeCommandButton(track, "Pieces", "&Pieces Conversion", {}, 240, 2100, 2520, 420);

    auto* scale = MakeFrame(this, "Frame4", "Set &Model Scale", 7080, 3000, 3000, 735);
    // Option buttons exclude one another within their parent, so scale, distance and units each
    // need a frame of their own.
    scale24 = MakeOption(scale, "scale24", "  1/24", {}, 120, 300, 900, 330);
    scale32 = MakeOption(scale, "scale32", "  1/32", {}, 1040, 300, 900, 330);
    scale64 = MakeOption(scale, "scale64", "  1/64", {}, 1960, 300, 900, 330);
    // This option stays marked on opening when the stored scale is none of the three; the working
    // value then still holds the stored scale.
    scale32->setChecked(true);

    auto* dist = MakeFrame(this, "Frame5", "Speed/Dist&ance", 3720, 3960, 3255, 735);
    Relbox = MakeOption(dist, "Relbox", " Relative", "Speed and Distance relative to Scale of Car",
                        120, 300, 1500, 330);
    Actbox = MakeOption(dist, "Actbox", " Actual", {}, 1680, 300, 1400, 330);

    auto* units = MakeFrame(this, "Frame6", "Set &Units", 7080, 3840, 3000, 735);
    ibox = MakeOption(units, "ibox", " Imperial", "Use Miles, yards and feet", 120, 300, 1400, 330);
    mbox = MakeOption(units, "mbox", " Metric", "Use Metres", 1560, 300, 1300, 330);

    classbox = MakeCommandButton(this, "classbox", "Class &Name Setup", {}, 3840, 4920, 1575, 420);
    advset = MakeCommandButton(this, "advset", "  Ad&v Setup", {}, 5520, 4920, 1455, 420);
    default_ = MakeCommandButton(this, "default", "&Defaults", {}, 7200, 4920, 1335, 420);
    Load = MakeCommandButton(this, "Load", "&Load Setup", {}, 8640, 4920, 1335, 420);
    store = MakeCommandButton(this, "store", "Store S&etup", {}, 3840, 5640, 1575, 420);
    Cancelbox = MakeCommandButton(this, "Cancelbox", "&Cancel", {}, 7200, 5640, 1335, 420);
    Exitbox = MakeCommandButton(this, "Exitbox", "&OK", {}, 8640, 5640, 1335, 420);
    Exitbox->setDefault(true);
}

// Index i is the box of place i + 1 and pairs with PositionPoints[i] and the places of the
// entries, so this order decides which place gets which points. The pointers are null before
// BuildControls has run.
std::array<QComboBox*, 8> Set_up::PlaceBoxes() const
{
    return {First, Second, Third, Forth, Fifth, Sixth, Seventh, Eighth};
}

// Starts each opening from the shared values, overwriting working values that an earlier,
// cancelled window left behind. The number lists are filled before ShowPointsAndNames sets their
// texts.
void Set_up::Set_up_Load()
{
    CentreSetupWindow(this);
    SetupSetupFilePath = SetupFilePath;
    SetupSortFilePath = SortFilePath;
    for (QComboBox* box : PlaceBoxes())
        FillNumberList(*box, 10);
    for (QComboBox* box : {Best, rebox, lapbox, Leadbox, Maxbox})
        FillNumberList(*box, 10);
    ShowPointsAndNames();
    // Setting a text sends no focus event, so the name colours are worked out once by hand here.
    for (int i = 0; i < 8; ++i)
        Name_LostFocus(i);
    for (const char* n : {"1", "2", "5", "10"})
        Numbox->addItem(n);
    SetListText(Numbox, QString::number(LapPointsDivisor));
    TrackL->setText(QString::number(TrackLength));
    SetupTrackLength = TrackLength;
    SetupScaleFactor = ScaleFactor;
    SelectScaleOption(ScaleFactor);
    SetupScaleDistances = ScaleDistances ? kTrue : kFalse;
    SetupMetricUnits = MetricUnits ? kTrue : kFalse;
    ShowUnitsAndDistances();
}

// Reads the shared values, not the working ones, and leaves the divisor and the track length to
// its callers: on opening, the divisor list is still empty at this point.
void Set_up::ShowPointsAndNames()
{
    const auto places = PlaceBoxes();
    for (int i = 0; i < 8; ++i)
        SetListText(places[i], QString::number(PositionPoints[i]));
    SetListText(Best, QString::number(BestLapBonus));
    SetListText(rebox, QString::number(BestReactionBonus));
    SetListText(lapbox, QString::number(LapPoints));
    SetListText(Leadbox, QString::number(LeadLapPoints));
    SetListText(Maxbox, QString::number(MostLeadLapsBonus));
    for (int i = 0; i < 8; ++i)
        Name[i]->setText(LaneNames[i]);
}

void Set_up::SelectScaleOption(int32_t scale)
{
    if (scale == 24)
        scale24->setChecked(true);
    else if (scale == 32)
        scale32->setChecked(true);
    else if (scale == 64)
        scale64->setChecked(true);
}

void Set_up::ShowUnitsAndDistances()
{
    (SetupScaleDistances ? Relbox : Actbox)->setChecked(true);
    (SetupMetricUnits ? mbox : ibox)->setChecked(true);
}

// The track length is taken from the box, not from SetupTrackLength, which can lag behind the
// typing.
OfflineSetupEntries Set_up::Entries() const
{
    OfflineSetupEntries e;
    const auto places = PlaceBoxes();
    for (int i = 0; i < 8; ++i) {
        e.places[i] = ListText(places[i]);
        e.laneNames[i] = Name[i]->text();
    }
    e.best = ListText(Best);
    e.reaction = ListText(rebox);
    e.lapPoints = ListText(lapbox);
    e.leadLaps = ListText(Leadbox);
    e.mostLeadLaps = ListText(Maxbox);
    e.divisor = ListText(Numbox);
    e.trackLength = TrackL->text();
    e.scale = SetupScaleFactor;
    e.scaleDistances = SetupScaleDistances;
    e.metric = SetupMetricUnits;
    e.setupPath = SetupSetupFilePath;
    e.sortPath = SetupSortFilePath;
    return e;
}

void Set_up::Exitbox_Click()
{
    if (CommitOfflineSetup(Entries(), this) == OfflineCommit::Committed)
        accept();
}

// The working values are left as they stand; the next opening loads them anew.
void Set_up::Cancelbox_Click()
{
    reject();
}

// Fills the controls and the working values only; the defaults are handed over for storing with
// OK. Place points are 8 - i, so First gets 8 and Eighth gets 1.
void Set_up::default_Click()
{
    const auto places = PlaceBoxes();
    for (int i = 0; i < 8; ++i) {
        SetListText(places[i], QString::number(8 - i));
        Name[i]->setText(QStringLiteral("Lane %1").arg(i + 1));
    }
    for (QComboBox* box : {Best, rebox, lapbox, Leadbox, Maxbox})
        SetListText(box, QStringLiteral("0"));
    SetListText(Numbox, QStringLiteral("1"));
    // The box counts thousandths of a mile, so 303 stands for 0.303 miles. SetupTrackLength
    // follows later, when a conversion button hands the box over.
    TrackL->setText(QStringLiteral("303"));
    ibox->setChecked(true);
    SetupMetricUnits = kFalse;
    scale32->setChecked(true);
    SetupScaleFactor = 32;
    Relbox->setChecked(true);
    SetupScaleDistances = kTrue;
}

void Set_up::Load_Click()
{
    // The result matters only for the options. The boxes below are refilled either way, points and
    // names from the shared values, so typing not yet accepted there is replaced.
    if (LoadSetupFile(SetupScaleDistances)) {
        ShowUnitsAndDistances();
        SelectScaleOption(SetupScaleFactor);
    }
    ShowPointsAndNames();
    TrackL->setText(QString::number(SetupTrackLength));
    SetListText(Numbox, QString::number(LapPointsDivisor));
}

// Sends the same entries as OK, those not yet accepted included, and keeps the window open.
void Set_up::store_Click()
{
    StoreOfflineSetup(Entries(), this);
}

void Set_up::advset_Click()
{
    adv_setup window(this);
    window.exec();
}

void Set_up::classbox_Click()
{
    Class_set window(this);
    window.exec();
}

// Copies the typed track length into SetupTrackLength for a conversion window. With refuseZero, an
// undefined length or one that is not taken gives false and the caller opens nothing. Without it
// the answer is always true, and such a length just leaves the working value alone.
bool Set_up::HandOverTrackLength(bool refuseZero)
{
    const QString text = TrackL->text();
    if (TrackLengthUndefined(text)) {
        if (refuseZero)
            ReportSetupError(QStringLiteral("Track Length not defined"), this);
        return !refuseZero;
    }
    // The pieces window starts empty: a length it cannot take leaves the working value.
    const auto typed = refuseZero ? TakeTypedNumber(text, TrackLengthBox(), this)
                                  : ReadTypedNumber(text, TrackLengthBox()).value;
    if (typed)
        SetupTrackLength = static_cast<int16_t>(*typed);
    return typed.has_value() || !refuseZero;
}

void Set_up::imperial_Click()
{
    if (!HandOverTrackLength(true))
        return;
    I_conversion window(this);
    window.exec();
    // The box is refilled however the window was closed; if SetupTrackLength was not changed
    // there, the number handed over comes back.
    TrackL->setText(QString::number(SetupTrackLength));
}

void Set_up::Metricbox_Click()
{
    if (!HandOverTrackLength(true))
        return;
    M_Conversion window(this);
    window.exec();
    TrackL->setText(QString::number(SetupTrackLength));
}

void Set_up::Pieces_Click()
{
    // The result is ignored because this mode cannot refuse: the pieces window opens whatever the
    // box holds. Afterwards a text that could not be taken gives way to the working value.
    HandOverTrackLength(false);
    P_conversion window(this);
    window.exec();
    TrackL->setText(QString::number(SetupTrackLength));
}

// The scale, distance and unit handlers change working values only; Entries carries them to OK or
// the store button.
void Set_up::scale24_Click()
{
    SetupScaleFactor = 24;
}

void Set_up::scale32_Click()
{
    SetupScaleFactor = 32;
}

void Set_up::scale64_Click()
{
    SetupScaleFactor = 64;
}

void Set_up::Relbox_Click()
{
    SetupScaleDistances = kTrue;
}

void Set_up::Actbox_Click()
{
    SetupScaleDistances = kFalse;
}

void Set_up::ibox_Click()
{
    SetupMetricUnits = kFalse;
}

void Set_up::mbox_Click()
{
    SetupMetricUnits = kTrue;
}

// The lane counts from 0 and must be below 8. The palette is copied, changed and set again because
// the box hands out its own as read-only.
void Set_up::Name_LostFocus(int lane)
{
    QLineEdit* box = Name[lane];
    QPalette pal = box->palette();
    pal.setColor(QPalette::Text, WinColourToQColor(ColourFromName(box->text(), 1)));
    box->setPalette(pal);
}

bool Set_up::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        for (int i = 0; i < 8; ++i) {
            if (watched == Name[i])
                Name_LostFocus(i);
        }
    }
    // The event is passed on after the recolouring; returning true here would keep the focus loss
    // from the line edit itself.
    return QDialog::eventFilter(watched, event);
}
