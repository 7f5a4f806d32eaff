/*
 * Tells the operator that no interface was found and offers to abort or try again. The constructor
 * builds the widgets with wording for the ISA board, then HWnotfound_Load adapts them to the PCI
 * card or USB module from UsePci and PortAddress. These globals and HardwareMessage must be set
 * beforehand, since the texts are chosen just once, during construction. The answer goes back
 * through the dialog's result and, on USB, RetryDetection.
 */
#include "track/hw_notfound.h"

#include "core/alert.h"
#include "core/shared.h"
#include "platform/controls.h"
#include "platform/twips.h"
#include "platform/window_support.h"
#include "track/change_add.h"
#include "track/detection.h"
#include "track/window_place.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kHelpContext = 12;
}  // namespace

HWnotfound::HWnotfound(QWidget* parent) : QDialog(parent)
{
    setObjectName("HWnotfound");
    setWindowTitle("Online Monitor");
    setFixedSize(TwipsToPixels(6600), TwipsToPixels(4200));
    SetTrackWindowFont(this, 9.75);

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    SetWidgetFontPoints(Label1, 12, true);
    PlaceTwips(Label1, 240, 240, 6120, 615);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName("Frame1");
    PlaceTwips(Frame1, 240, 960, 6120, 1920);
    Label2 = new QLabel("Software Address Set to ", Frame1);
    Label2->setObjectName("Label2");
    PlaceTwips(Label2, 240, 300, 2700, 285);
    addbox = new QLabel(Frame1);
    addbox->setObjectName("addbox");
    PlaceTwips(addbox, 3000, 300, 2000, 285);
    Label3 = new QLabel("Check PCB is fitted correctly in the PC Slot", Frame1);
    Label3->setObjectName("Label3");
    PlaceTwips(Label3, 240, 840, 5640, 285);
    Label4 = new QLabel("Check that the Correct Address Link is Fitted", Frame1);
    Label4->setObjectName("Label4");
    PlaceTwips(Label4, 240, 1320, 5640, 285);

    Abort = MakeCommandButton(this, "Abort", "&Abort", "Abort from Race Environment", 1200, 3240,
                              1215, 375);
    Changeadd = MakeCommandButton(this, "Changeadd", "&Change Software Address",
                                  "Change Software Address of Hardware", 2640, 3240, 2535, 375);
    Budgetbox = MakeCommandButton(this, "Budgetbox", "&Diagnostics", "Enter Hardware Diagnostics",
                                  5280, 3240, 1215, 375);
    Budgetbox->setDefault(true);

    connect(Abort, &QPushButton::clicked, this, &HWnotfound::Abort_Click);
    connect(Changeadd, &QPushButton::clicked, this, &HWnotfound::Changeadd_Click);

    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContext);
    HWnotfound_Load();
}

void HWnotfound::HWnotfound_Load()
{
    CentreOnScreen(this);
    Budgetbox->hide();
    Frame1->show();
    Label1->setText(HardwareMessage);
    Changeadd->show();
    PlaceTwips(Abort, 360, 3240, 1215, 375);

    // UsePci is tested first, so with it set the PCI texts show whatever PortAddress holds.
    if (UsePci) {
        addbox->setText("PCI Module");
        Label4->hide();
    } else if (PortAddress == kUsbPortAddress) {
        // kUsbPortAddress marks the USB module rather than a port, so there is no address to show.
        Label2->hide();
        addbox->hide();
        Label3->setText("          Check Lapvane Module is");
        Label4->setText("              Fitted to a USB Port");
    } else {
        // The ISA board: the operator may enter another address.
        addbox->setText(HexWithoutLeadingZeros(PortAddress));
        Label4->show();
        PlayAlertSound();
        // Leaves early to keep the wide Change Software Address button; the two branches above go
        // on to the narrower Retry one.
        return;
    }
    Changeadd->setText("&Retry");
    PlaceTwips(Changeadd, 3500, 3240, 1215, 375);
    PlayAlertSound();
}

// Ends with reject() and leaves RetryDetection as it was.
void HWnotfound::Abort_Click()
{
    reject();
}

// On USB there is no address to edit, so the click just raises RetryDetection. Otherwise the
// address window runs modally first; its result is not examined, so this dialog ends with accept()
// however that window was closed.
void HWnotfound::Changeadd_Click()
{
    if (PortAddress == kUsbPortAddress) {
        RetryDetection = kTrue;
    } else {
        Change_add window(this);
        window.exec();
    }
    accept();
}
