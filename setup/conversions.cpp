/*
 * Turns a measured track length into the scaled length the setup keeps, and back for display. The
 * metre and foot windows convert one typed number, while the piece windows first add up counts
 * times piece lengths. Both routes end in AcceptTrackLength, the one place here that writes
 * SetupTrackLength, and a window closes with accept only when that succeeded. A refused entry
 * shows a message and leaves the window open with the old length in force.
 */
#include "setup/conversions.h"

#include "core/names_numbers.h"
#include "core/rounding.h"
#include "core/setup_shared.h"
#include "core/typed_number.h"
#include "platform/controls.h"
#include "platform/twips.h"
#include "platform/window_support.h"
#include "setup/setup_controls.h"
#include "setup/typed_entry.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>
#include <tuple>

// One unit is 1.76 yards at full size; at 1.094 yards to the metre that is 1760 / 1094 metres,
// which the scale divides down to the model. Length 199 at scale 32 gives 199 x 1.6088 / 32, about
// 10.0 metres. The scale must not be zero, which the window's constructor checks before calling.
double MetresShown(int trackLength, int scale)
{
    return trackLength * 1760.0 / 1094.0 / scale;
}

// One unit is 3 x 1760 / 1000 = 5.28 feet at full size. Length 1000 at scale 32 gives 5280 / 32 =
// 165 feet.
double FeetShown(int trackLength, int scale)
{
    return trackLength * 3.0 * 1760.0 / (scale * 1000.0);
}

// The inverse of MetresShown with the same 1.094; change the two together, or a shown value will
// not convert back. 10 metres at scale 32 give 32000 x 10.94 / 1760 = 198.9, which
// AcceptTrackLength rounds to 199.
double TrackLengthFromMetres(double metres, int scale)
{
    return (scale * 1000.0) * 1.094 * metres / 1760.0;
}

// The inverse of FeetShown: 165 feet at scale 32 give 32000 x 165 / 5280 = 1000.
double TrackLengthFromFeet(double feet, int scale)
{
    return (scale * 1000.0) * feet / 5280.0;
}

// Goes through metres and yards with the metre window's 1.094, so 1000 centimetres and 10 metres
// give the same length. Ten pieces of 34.9 at scale 32 give about 69.4.
double TrackLengthFromCentimetres(double totalCm, int scale)
{
    const double yards = totalCm / 100.0 * 1.094;
    return scale * (yards / 1760.0) * 1000.0;
}

// Inches become yards, then miles, then scaled thousandths. 150 inches at scale 64 give about
// 151.5, the same as 12.5 feet through TrackLengthFromFeet.
double TrackLengthFromInches(double totalInches, int scale)
{
    return scale * ((totalInches / 36.0) / 1760.0) * 1000.0;
}

bool AcceptTrackLength(double result, QWidget* parent)
{
    // The range is checked before the cast below, so the value fits int16_t. On a refusal
    // SetupTrackLength keeps its old value.
    const TypedReading whole = CheckTypedValue(result, {QStringLiteral("Track Length"), 1, kInt16Max});
    if (!whole.value) {
        ReportTypedRefusal(whole.refusal, parent);
        return false;
    }
    SetupTrackLength = static_cast<int16_t>(*whole.value);
    return true;
}

namespace {

const QString kNotDefined = QStringLiteral("Track Length not defined");
constexpr int kHelpContextMetric = 21;
constexpr int kHelpContextImperial = 22;
constexpr int kHelpContextPieces = 20;
constexpr int kHelpContextHoPieces = 32;

// The metric and imperial windows: a label, the box and the two buttons.
template <typename Window>
void BuildLengthWindow(Window* w, const char* name, const QString& caption, int width, int height,
                       const QString& label, const QString& tip, int help, double shown)
{
    // Window may be any class with TrackL, Exitbox, Cancelbox and the two click methods. The two
    // dialogs have no common base that declares these, hence the template.
    PrepareSetupWindow(w, name, caption, width, height, 9.75);
    auto* l = new QLabel(label, w);
    l->setAlignment(Qt::AlignCenter);
    PlaceTwips(l, 120, 120, width - 240, 330);
    w->TrackL = MakeTextBox(w, "TrackL", tip, (width - 1215) / 2, 480, 1215, 405);
    // Both buttons keep 240 from their side of the window: Cancel starts at width - 1215 and is
    // 975 wide.
    w->Exitbox = MakeCommandButton(w, "Exitbox", "&OK", {}, 240, height - 600, 975, 375);
    w->Cancelbox = MakeCommandButton(w, "Cancelbox", "&Cancel", {}, width - 1215, height - 600, 975,
                                     375);
    w->Exitbox->setDefault(true);
    QObject::connect(w->Exitbox, &QPushButton::clicked, w, &Window::Exitbox_Click);
    QObject::connect(w->Cancelbox, &QPushButton::clicked, w, &Window::Cancelbox_Click);
    InstallHoverBold(w);
    InstallFunctionKeys(w, help);
    CentreSetupWindow(w);
    // With no track length set the box stays empty, and pressing OK then reports the length as not
    // defined.
    if (SetupTrackLength > 0)
        w->TrackL->setText(FormatPattern(shown, u"0.0"));
}

// "&OK" of the metric and imperial windows: any number is converted, and the track
// length it gives is checked.
bool AcceptTypedLength(QDialog* w, QLineEdit* box, const QString& label,
                       double (*convert)(double, int))
{
    const QString text = box->text().trimmed();
    if (text.isEmpty()) {
        ReportSetupError(kNotDefined, w);
        return false;
    }
    // The limits span the finite doubles, so no range applies to the typed figure, only to the
    // length worked out from it. A typed -10 at scale 32 passes here and is refused by
    // AcceptTrackLength.
    const auto typed = TakeTypedNumber(
        text, {label, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
               TypedForm::Decimal},
        w);
    if (!typed)
        return false;
    const double result = convert(*typed, SetupScaleFactor);
    // A result that rounds to zero counts as no length: 0.02 metres at scale 32 gives 0.4. A scale
    // factor of zero ends here too, since it turns every entry into zero.
    if (RoundHalfEven(result) == 0.0) {
        ReportSetupError(kNotDefined, w);
        return false;
    }
    return AcceptTrackLength(result, w);
}

}  // namespace

M_Conversion::M_Conversion(QWidget* parent) : QDialog(parent)
{
    // A scale factor of zero would make MetresShown divide by zero, so 0 is passed instead.
    BuildLengthWindow(this, "M_Conversion", "Metric Conversion", 2970, 1620,
                      "Enter Track Length in Metres", "Enter Track length in Meters",
                      kHelpContextMetric,
                      SetupScaleFactor ? MetresShown(SetupTrackLength, SetupScaleFactor) : 0);
}

void M_Conversion::Exitbox_Click()
{
    if (AcceptTypedLength(this, TrackL, QStringLiteral("Track Length in Metres"), TrackLengthFromMetres))
        accept();
}

void M_Conversion::Cancelbox_Click()
{
    reject();
}

I_conversion::I_conversion(QWidget* parent) : QDialog(parent)
{
    BuildLengthWindow(this, "I_conversion", "Imperial Conversion", 2985, 2085,
                      "Enter Track Length in Feet", "Enter Track Lenght in Feet",
                      kHelpContextImperial,
                      SetupScaleFactor ? FeetShown(SetupTrackLength, SetupScaleFactor) : 0);
}

void I_conversion::Exitbox_Click()
{
    if (AcceptTypedLength(this, TrackL, QStringLiteral("Track Length in Feet"), TrackLengthFromFeet))
        accept();
}

void I_conversion::Cancelbox_Click()
{
    reject();
}

PiecesWindow::PiecesWindow(QWidget* parent, const char* name, const QString& caption, int width,
                           const QList<Piece>& pieces, const QString& lengthLabel,
                           const QString& lengthTip, int helpContext)
    : QDialog(parent), lengthLabel_(lengthLabel)
{
    // Builds what the two piece windows share. The derived constructors connect the buttons,
    // because the click methods are theirs, and call InstallHoverBold and CentreSetupWindow once
    // all buttons exist.
    PrepareSetupWindow(this, name, caption, width, 6600, 9.75);
    QGroupBox* straights = MakeFrame(this, "Frame1", "Set Straight &Lengths", 240, 120, 3495, 5295);
    QGroupBox* corners = MakeFrame(this, "Frame2", "&Set Corner Lengths", 3960, 120, 3495, 5295);
    int straightRow = 0;
    int cornerRow = 0;
    for (const Piece& p : pieces) {
        QGroupBox* frame = p.corner ? corners : straights;
        // Each frame numbers its own rows, so straights and corners could be mixed in the table.
        // Seven rows fit: the seventh box would run from 3900 to 4305, and the custom row starts
        // at 4440.
        const int row = p.corner ? cornerRow++ : straightRow++;
        auto* l = new QLabel(p.label, frame);
        PlaceTwips(l, 120, 360 + row * 600, 2700, 330);
        QLineEdit* box = MakeTextBox(frame, p.name, "Specify number of Pieces", 2880,
                                     300 + row * 600, 495, 405);
        // Boxes are appended in table order whichever frame they sit in. That index is what ties a
        // box to its length in Total.
        counts.append(box);
        countLabels.append(p.label);
    }
    // The custom row of each frame stays out of counts, because its length is typed by the user
    // and not taken from a piece array.
    for (QGroupBox* frame : {straights, corners}) {
        const bool corner = frame == corners;
        auto* l = new QLabel(lengthLabel, frame);
        PlaceTwips(l, 120, 4500, 1800, 330);
        QLineEdit* length = MakeTextBox(frame, corner ? "piece2" : "piece1", lengthTip, 1920, 4440,
                                        600, 405);
        auto* q = new QLabel("Qty", frame);
        PlaceTwips(q, 2580, 4500, 300, 330);
        QLineEdit* qty = MakeTextBox(frame, corner ? "qty2" : "qty1", "Specify number of Pieces",
                                     2880, 4440, 495, 405);
        (corner ? piece2 : piece1) = length;
        (corner ? qty2 : qty1) = qty;
    }
    Exitbox = MakeCommandButton(this, "Exitbox", "&OK", "Accept Changes", 3960, 5760, 1215, 420);
    Cancelbox = MakeCommandButton(this, "Cancelbox", "&Cancel", "Reject Changes", 5520, 5760, 1215,
                                  420);
    InstallFunctionKeys(this, helpContext);
}

// Searches counts only, so the custom boxes' names, such as "piece1", give nullptr, as an unknown
// name does.
QLineEdit* PiecesWindow::Count(const char* name) const
{
    for (QLineEdit* box : counts) {
        if (box->objectName() == QLatin1String(name))
            return box;
    }
    return nullptr;
}

// lengths is a bare pointer without a size: it must hold an entry for each count box, in the same
// order, so a piece added to a window's table needs its length in the array too. The total is in
// that array's unit, and custom lengths are typed in the same unit. Two pieces of 43.7, four of
// 34.9 and a custom length of 10 with quantity 3 give 87.4 + 139.6 + 30 = 257.
std::optional<double> PiecesWindow::Total(const double* lengths)
{
    // Counts are whole numbers, lengths decimals; an empty box counts nothing.
    auto count = [](const QString& label) {
        return NumberBox{label, 0, kInt16Max, TypedForm::Whole, 0.0};
    };
    auto length = [](const QString& label) {
        return NumberBox{label, 0, 100000, TypedForm::Decimal, 0.0};
    };
    double total = 0;
    for (int i = 0; i < counts.size(); ++i) {
        // The first refused box ends the sum, so the user gets one message at a time and no
        // partial total comes back.
        const auto n = TakeTypedNumber(counts[i]->text(), count(countLabels[i]), this);
        if (!n)
            return std::nullopt;
        total += *n * lengths[i];
    }
    const QString straight = QStringLiteral("Straight ");
    const QString corner = QStringLiteral("Corner ");
    for (const auto& [side, piece, qty] :
         {std::tuple{straight, piece1, qty1}, std::tuple{corner, piece2, qty2}}) {
        const auto l = TakeTypedNumber(piece->text(), length(side + lengthLabel_), this);
        if (!l)
            return std::nullopt;
        const auto n = TakeTypedNumber(qty->text(), count(side + QStringLiteral("Qty")), this);
        if (!n)
            return std::nullopt;
        total += *l * *n;
    }
    return total;
}

namespace {

// A window left empty totals 0 and is caught here, before the range check.
bool AcceptPieces(QDialog* w, double result)
{
    // A total that rounds to no track length defines none, as in the other windows.
    if (RoundHalfEven(result) == 0.0) {
        ReportSetupError(kNotDefined, w);
        return false;
    }
    return AcceptTrackLength(result, w);
}

}  // namespace

P_conversion::P_conversion(QWidget* parent)
    : PiecesWindow(parent, "P_conversion", "Track Pieces Conversion", 8535,
                   {{"start_l", "Start Track 43.7cm", false},
                    {"full_l", "Full Straight 34.9cm", false},
                    {"half_l", "Half Straight 17.5cm", false},
                    {"quart1_l", "Quarter Straight 8.7cm", false},
                    {"quart3_l", "Quarter Straight 7.8cm", false},
                    {"chic_l", "Chicane 35.4cm", false},
                    {"bcorn_l", "Banked Corner 29cm", true},
                    {"fcorn_l", "Full Corner 23cm", true},
                    {"tcorn_l", "Tight Corner 21.4cm", true},
                    {"hcorn_l", "Half Corner 17.6cm", true},
                    {"qcorn1_l", "Quarter Corner 11.45cm", true},
                    {"qcorn2_l", "Quarter Corner 10.75cm", true}},
                   "Piece Length in cm", "Set Custom Length", kHelpContextPieces)
{
    // Made after the base class has built the other buttons, so the tab order is set to reach it
    // after Cancelbox. It, not Exitbox, is this window's default button.
    HObox = MakeCommandButton(this, "HObox", "&HO Pieces", "Use HO Scale Pieces", 2400, 5760, 1215,
                              420);
    HObox->setDefault(true);
    setTabOrder(Cancelbox, HObox);
    connect(HObox, &QPushButton::clicked, this, &P_conversion::HObox_Click);
    connect(Exitbox, &QPushButton::clicked, this, &P_conversion::Exitbox_Click);
    connect(Cancelbox, &QPushButton::clicked, this, &P_conversion::Cancelbox_Click);
    InstallHoverBold(this);
    CentreSetupWindow(this);
}

void P_conversion::Exitbox_Click()
{
    // The array must match the constructor's table row for row. The figures in the labels are only
    // text; the lengths used come from the array.
    const auto total = Total(kCentimetrePieces.data());
    if (total && AcceptPieces(this, TrackLengthFromCentimetres(*total, SetupScaleFactor)))
        accept();
}

void P_conversion::Cancelbox_Click()
{
    reject();
}

// The HO window writes SetupTrackLength itself on its OK. This window then closes through reject
// whatever the outcome, without reading its own boxes. reject restores nothing, so an accepted HO
// length stands.
void P_conversion::HObox_Click()
{
    HO_conversion window(this);
    window.exec();
    reject();
}

HO_conversion::HO_conversion(QWidget* parent)
    : PiecesWindow(parent, "HO_conversion", "HO Track Pieces Conversion", 8565,
                   {{"start_l", "Long Straight 15\"", false},
                    {"full_l", "Medium Straight 9\"", false},
                    {"half_l", "Half Straight 6\"", false},
                    {"quart1_l", "Short Straight 3\"", false},
                    {"bcorn_l", "Banked Corner 24\"", true},
                    {"fcorn_l", "Banked Corner 18\"", true},
                    {"tcorn_2", "Corner 9\"", true},
                    {"tcorn_l", "Corner 6\"", true},
                    {"hcorn_l", "Corner 4.5\"", true},
                    {"qcorn1_l", "Tight Corner 3\"", true}},
                   "Piece Length in inches", "Specify custom length", kHelpContextHoPieces)
{
    Exitbox->setDefault(true);
    connect(Exitbox, &QPushButton::clicked, this, &HO_conversion::Exitbox_Click);
    connect(Cancelbox, &QPushButton::clicked, this, &HO_conversion::Cancelbox_Click);
    InstallHoverBold(this);
    CentreSetupWindow(this);
}

void HO_conversion::Exitbox_Click()
{
    // Here too the array follows the table's order: tcorn_2 comes before tcorn_l, 9 inches and
    // then 6.
    const auto total = Total(kInchPieces.data());
    if (total && AcceptPieces(this, TrackLengthFromInches(*total, SetupScaleFactor)))
        accept();
}

void HO_conversion::Cancelbox_Click()
{
    reject();
}
