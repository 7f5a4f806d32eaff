/*
 * Lets the operator switch between the PCI card and the USB module and hands the choice on to
 * detection. Loading copies the settings in force into NewAddress and NewUsePci, and the option
 * handlers change only those copies. Accept writes them to PortAddress and UsePci and raises
 * RetryDetection for the caller, while Cancel drops them.
 */
#include "track/change_add.h"

#include "core/shared.h"
#include "platform/controls.h"
#include "platform/twips.h"
#include "platform/window_support.h"
#include "track/detection.h"
#include "track/window_place.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {
constexpr int kHelpContext = 31;
}

Change_add::Change_add(QWidget* parent) : QDialog(parent)
{
    setObjectName("Change_add");
    setWindowTitle("Base Address");
    setFixedSize(TwipsToPixels(5100), TwipsToPixels(3300));
    SetTrackWindowFont(this, 9.75);

    Label1 = new QLabel("Software Base Address Setup", this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignCenter);
    SetWidgetFontPoints(Label1, 12, true);
    PlaceTwips(Label1, 240, 240, 4620, 375);

    Label2 = new QLabel("Software  Address Currently Set To ", this);
    Label2->setObjectName("Label2");
    PlaceTwips(Label2, 240, 840, 3300, 285);
    addbox = new QLabel(this);
    addbox->setObjectName("addbox");
    PlaceTwips(addbox, 3600, 840, 1260, 285);

    Option10 = new QRadioButton(" PCI Module", this);
    Option10->setObjectName("Option10");
    Option10->setToolTip("Using PCI Card");
    PlaceTwips(Option10, 720, 1380, 2400, 300);
    Option9 = new QRadioButton("Use USB Port", this);
    Option9->setObjectName("Option9");
    Option9->setToolTip("Using Budget System");
    PlaceTwips(Option9, 720, 1800, 2400, 300);

    Cancelbox = MakeCommandButton(this, "Cancelbox", "&Cancel", "Reject chnages", 720, 2520, 1215,
                                  375);
    accept = MakeCommandButton(this, "accept", "&Accept", "Accept Address Changes", 3165, 2520,
                               1215, 375);

    connect(Option10, &QRadioButton::clicked, this, &Change_add::Option10_Click);
    connect(Option9, &QRadioButton::clicked, this, &Change_add::Option9_Click);
    connect(accept, &QPushButton::clicked, this, &Change_add::accept_Click);
    connect(Cancelbox, &QPushButton::clicked, this, &Change_add::Cancelbox_Click);

    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContext);
    // Runs last, because it writes to addbox and the option buttons created above.
    Change_add_Load();
}

void Change_add::Change_add_Load()
{
    CentreOnScreen(this);
    if (UsePci)
        addbox->setText("PCI Module");
    else if (PortAddress <= 512)
        addbox->setText("USB Module");
    else
        addbox->setText(HexWithoutLeadingZeros(PortAddress));
    // Seeds the copies, so Accept with no option picked stores the same settings back, for example
    // an ISA base of 784, which addbox shows as "310".
    NewAddress = PortAddress;
    NewUsePci = UsePci != 0;
    // An option selected here counts as chosen: its choice runs at once.
    if (UsePci) {
        // setChecked() does not emit clicked, so the handler has to be called directly.
        Option10->setChecked(true);
        Option10_Click();
    } else if (PortAddress == kUsbPortAddress) {
        Option9->setChecked(true);
        Option9_Click();
    }
}

void Change_add::Option10_Click()
{
    // Accept will store address 0 with this choice. DetectTrackInterface tests UsePci before the
    // address, so the 0 is not taken for an ISA port.
    NewUsePci = true;
    NewAddress = 0;
}

void Change_add::Option9_Click()
{
    NewAddress = kUsbPortAddress;
    NewUsePci = false;
}

void Change_add::accept_Click()
{
    PortAddress = NewAddress;
    UsePci = NewUsePci ? kTrue : kFalse;
    RetryDetection = kTrue;
    // Qualified because the button member accept hides the inherited method of the same name.
    QDialog::accept();
}

void Change_add::Cancelbox_Click()
{
    reject();
}
