/*
 * Edits the results paths, the choice of results file, the start date, the sound and the
 * introduction on working values, and hands them to the shared settings on OK. The constructor
 * builds the controls, connects them and then loads them, while opened_ keeps the settings as they
 * were at opening. Click handlers change the working values; Exitbox_Click writes them to the
 * shared settings and reject() puts opened_ back. Append and date swap change files at once, so
 * Cancel does not undo them.
 */
#include "setup/adv_setup.h"

#include "core/alert.h"
#include "core/data_paths.h"
#include "core/lists.h"
#include "core/names_numbers.h"
#include "core/shared.h"
#include "platform/controls.h"
#include "platform/file_dialog.h"
#include "platform/messagebox.h"
#include "platform/one_row_list.h"
#include "platform/twips.h"
#include "platform/wave_player.h"
#include "platform/window_support.h"
#include "setup/results_tools.h"
#include "setup/setup_controls.h"
#include "setup/typed_entry.h"
#include "track/change_add.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

namespace {
constexpr int kHelpContext = 23;

// Returns the chosen path, or an empty string, which both callers answer with a beep and no
// change. Because of mustExist the dialog is asked for existing files, but a name typed straight
// into a text box does not pass through here.
QString AskResultsFile(QWidget* parent, const QString& title, const QString& start)
{
    FileDialogRequest request;
    request.title = title;
    request.filter = QStringLiteral("Txt (*.txt)");
    request.defaultSuffix = QStringLiteral("txt");
    request.mustExist = true;
    request.fileName = start;
    return AskFile(request, parent);
}
}  // namespace

adv_setup::adv_setup(QWidget* parent) : QDialog(parent)
{
    PrepareSetupWindow(this, "adv_setup", "Offline Advanced Setups", 9840, 6000, 9.75);
    // The control pointers are null until BuildControls has run, so it must come before the
    // connections and before adv_setup_Load, which writes into the controls.
    BuildControls();

    connect(selectresultsFile, &QPushButton::clicked, this, &adv_setup::selectresultsFile_Click);
    connect(selecttempresults, &QPushButton::clicked, this, &adv_setup::selecttempresults_Click);
    connect(masterbox, &QRadioButton::clicked, this, &adv_setup::masterbox_Click);
    connect(tempresbox, &QRadioButton::clicked, this, &adv_setup::tempresbox_Click);
    connect(appendbox, &QPushButton::clicked, this, &adv_setup::appendbox_Click);
    // The lambdas bind the sound number. Connected directly, SoundOption_Click would receive the
    // button's checked state as its choice. The numbers are the stored SoundMode values and do not
    // follow the screen order: the PC speaker is 3.
    connect(nosound, &QRadioButton::clicked, this, [this] { SoundOption_Click(0); });
    connect(soundon, &QRadioButton::clicked, this, [this] { SoundOption_Click(1); });
    connect(commentary, &QRadioButton::clicked, this, [this] { SoundOption_Click(2); });
    connect(pcspeaker, &QRadioButton::clicked, this, [this] { SoundOption_Click(3); });
    connect(testbox, &QPushButton::clicked, this, &adv_setup::testbox_Click);
    connect(swapbox, &QPushButton::clicked, this, &adv_setup::swapbox_Click);
    connect(introbox, &QCheckBox::clicked, this, &adv_setup::introbox_Click);
    connect(hwbox, &QPushButton::clicked, this, &adv_setup::hwbox_Click);
    connect(Cancelbox, &QPushButton::clicked, this, &adv_setup::Cancelbox_Click);
    connect(Exitbox, &QPushButton::clicked, this, &adv_setup::Exitbox_Click);

    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContext);
    adv_setup_Load();
}

// Each Make call ends with left, top, width and height in twips, counted from the parent's corner,
// so the controls in a frame move with it. Radio buttons exclude each other within one parent: the
// two file options must stay in Frame1 and the four sound options in Frame2, or they would form
// other groups.
void adv_setup::BuildControls()
{
    QGroupBox* files = MakeFrame(this, "Frame1", "File Selection", 120, 120, 5520, 3000);
    MakeNamedLabel(files, "Label1", "Master Results File", 240, 300, 2400, 285);
    textname = MakeTextBox(files, "textname", {}, 240, 600, 3855, 360);
    selectresultsFile = MakeCommandButton(files, "selectresultsFile", " &Browse",
                                          "Find Master File", 4200, 600, 1095, 375);
    // As the dialog's default button, Browse is what Enter presses from a text box, not OK.
    selectresultsFile->setDefault(true);
    MakeNamedLabel(files, "Label2", "Temp Results File", 240, 1080, 2400, 285);
    tempbox = MakeTextBox(files, "tempbox", {}, 240, 1380, 3855, 360);
    selecttempresults = MakeCommandButton(files, "selecttempresults", " Bro&wse", "Find Temp File",
                                          4200, 1380, 1095, 375);
    masterbox = MakeOption(files, "masterbox", "&Use Master File", {}, 240, 1920, 2295, 330);
    tempresbox = MakeOption(files, "tempresbox", " Use Temp &File", {}, 2640, 1920, 2295, 330);
    MakeNamedLabel(files, "Label3", "Append Temp file         to Master", 240, 2460, 3600, 285);
    appendbox = MakeCommandButton(files, "appendbox", "&Append",
                                  "Append Temp file to Master and then delete Temp File", 4200,
                                  2400, 1095, 375);

    QGroupBox* sound = MakeFrame(this, "Frame2", "Sound Setup", 5760, 120, 3960, 1680);
    nosound = MakeOption(sound, "nosound", " &No Sound", {}, 240, 300, 1700, 330);
    pcspeaker = MakeOption(sound, "pcspeaker", "PC Spea&ker", {}, 240, 720, 1700, 330);
    soundon = MakeOption(sound, "soundon", " Soun&d On", {}, 2040, 300, 1700, 330);
    commentary = MakeOption(sound, "commentary", " &Tobrenvik", {}, 2040, 720, 1700, 330);
    testbox = MakeCommandButton(sound, "testbox", "Te&st", "Test Sound Output", 1440, 1140, 1095,
                                375);

    QGroupBox* dates = MakeFrame(this, "Frame3", "Date Convert", 5760, 1920, 3960, 1800);
    convlabel = MakeNamedLabel(dates, "convlabel", "Convert Main Results File", 240, 300, 3480,
                               285);
    swapbox = MakeCommandButton(dates, "swapbox", "Swap dd/mm",
                                "Convert Date between US and UK date formats", 1200, 660, 1455,
                                375);
    datelabel = MakeNamedLabel(dates, "datelabel", {}, 240, 1140, 3480, 285);
    declabel = MakeNamedLabel(dates, "declabel", {}, 240, 1440, 3480, 285);

    QGroupBox* misc = MakeFrame(this, "Frame4", "Miscellenous", 120, 3240, 5520, 1560);
    QLabel* startLabel = MakeNamedLabel(misc, "Label4", "Sta&rt Date", 240, 300, 1500, 285);
    StartDay = new OneRowList(misc);
    StartDay->setObjectName("StartDay");
    PlaceTwips(StartDay, 240, 660, 1020, 330);
    // The buddy makes the label's mnemonic, Alt+R, move the focus to the day list.
    startLabel->setBuddy(StartDay);
    StartMonth = new OneRowList(misc);
    StartMonth->setObjectName("StartMonth");
    PlaceTwips(StartMonth, 1380, 660, 1320, 330);
    StartYear = new OneRowList(misc);
    StartYear->setObjectName("StartYear");
    PlaceTwips(StartYear, 2820, 660, 1320, 330);
    introbox = MakeCheckBox(misc, "introbox", "&Play Introduction", "Enable Intro Flash Screen",
                            240, 1140, 2400, 330);

    Picture1 = new QLabel(this);
    Picture1->setObjectName("Picture1");
    Picture1->setScaledContents(true);
    PlaceTwips(Picture1, 120, 4920, 1200, 900);
    Picture1->setPixmap(QPixmap(AppFolder + QStringLiteral("pic0.jpg")));
    // The picture starts hidden; SoundOption_Click, called at the end of loading, shows it when
    // the choice is 2.
    Picture1->hide();

    hwbox = MakeCommandButton(this, "hwbox", "&H/W Base Add", "Select ISA / PCI card address", 3960,
                              5280, 1575, 420);
    Cancelbox = MakeCommandButton(this, "Cancelbox", "&Cancel", "Reject Changes", 6240, 5280, 1455,
                                  420);
    Exitbox = MakeCommandButton(this, "Exitbox", "&OK", "Accept Changes", 8160, 5280, 1455, 420);
}

// Copies the shared settings into opened_ and the working values, then into the controls. It runs
// once, from the constructor.
void adv_setup::adv_setup_Load()
{
    CentreSetupWindow(this);
    // The values must follow the field order of Opened. The two paths and the start date are all
    // strings, so a swapped pair would compile and reject() would restore the wrong settings.
    opened_ = {UseMasterResults, MasterResultsPath, TempResultsPath, RangeStartDate, SoundMode,
               ShowIntroduction};
    WorkingUseMaster = UseMasterResults != 0;
    WorkingMasterPath = MasterResultsPath;
    WorkingTempPath = TempResultsPath;
    SoundChoice = SoundMode;
    IntroChoice = ShowIntroduction;
    // While loading_ is true introbox_Click leaves IntroChoice alone, so filling the controls
    // cannot flip the value just copied.
    loading_ = true;
    FillDateLists(*StartYear, *StartMonth, *StartDay, -1);
    textname->setText(WorkingMasterPath);
    tempbox->setText(WorkingTempPath);
    datelabel->setText(DateOrder == 1 ? "Windows Date = US" : "Windows Date = UK");
    declabel->setText(DecimalSeparatorIsPoint() ? "Dec Point = Dot" : "Dec Point = Comma");
    introbox->setChecked(ShowIntroduction == -1);
    loading_ = false;
    // setChecked() does not emit clicked, so the handler is called by hand here and in the switch
    // below; otherwise the convert label and the picture would not follow the loaded settings.
    if (WorkingUseMaster) {
        masterbox->setChecked(true);
        masterbox_Click();
    } else {
        tempresbox->setChecked(true);
        tempresbox_Click();
    }
    switch (SoundMode) {
    case 0:
        nosound->setChecked(true);
        SoundOption_Click(0);
        break;
    case 1:
        soundon->setChecked(true);
        SoundOption_Click(1);
        break;
    case 3:
        pcspeaker->setChecked(true);
        SoundOption_Click(3);
        break;
    // A stored value other than 0, 1 or 3 is shown as commentary and becomes 2 in SoundChoice. A
    // setting of 7, for example, is written back as 2 by OK.
    default:
        commentary->setChecked(true);
        SoundOption_Click(2);
        break;
    }
}

void adv_setup::selectresultsFile_Click()
{
    const QString chosen = AskResultsFile(this, "Select Master Results File", WorkingMasterPath);
    if (chosen.isEmpty()) {
        SystemBeep();
        return;
    }
    // Only the text box changes here; the working path takes the text in appendbox_Click or
    // Exitbox_Click.
    textname->setText(chosen);
}

void adv_setup::selecttempresults_Click()
{
    const QString chosen = AskResultsFile(this, "Select Temp Results File", WorkingTempPath);
    if (chosen.isEmpty()) {
        SystemBeep();
        return;
    }
    tempbox->setText(chosen);
}

// The flag also decides which file swapbox_Click converts, so the label beside that button changes
// with it.
void adv_setup::masterbox_Click()
{
    WorkingUseMaster = true;
    convlabel->setText("Convert Main Results File");
}

void adv_setup::tempresbox_Click()
{
    WorkingUseMaster = false;
    convlabel->setText("Convert Temp Results File");
}

void adv_setup::appendbox_Click()
{
    if (ShowMessage("Are you sure you wish to Append temp results file ?", QString(),
                    MsgButtons::YesNo, MsgIcon::Question, this)
        != MsgResult::Yes)
        return;
    // The paths are read from the text boxes, so an append uses names browsed or typed since the
    // window opened, before OK has accepted them.
    WorkingTempPath = tempbox->text();
    WorkingMasterPath = textname->text();
    // Every failure returns, so the offer to delete the temp file is reached only after a
    // successful append. Deleting it after a failed one would lose results that the master does
    // not hold.
    switch (AppendResultsFile(WorkingTempPath, WorkingMasterPath)) {
    case AppendOutcome::SameFile:
        ReportSetupError("Temp and Master Results Files are the same", this);
        return;
    case AppendOutcome::TempMissing:
        ReportSetupError("Results File not found", this);
        return;
    case AppendOutcome::WriteFailed:
        ReportSetupError("Unable to Create File", this);
        return;
    case AppendOutcome::Appended:
        break;
    }
    if (ShowMessage("Do you wish to delete temp file ?", QString(), MsgButtons::YesNoDefaultNo,
                    MsgIcon::Question, this)
        == MsgResult::Yes)
        QFile::remove(WorkingTempPath);
}

void adv_setup::SoundOption_Click(int16_t choice)
{
    SoundChoice = choice;
    Picture1->setVisible(choice == 2);
}

void adv_setup::testbox_Click()
{
    // The alert sound of the window's choice: clip order and index as the alert's own.
    const int16_t stored = SoundMode;
    // PlayAlertSound takes no argument and works from the shared SoundMode, so the unaccepted
    // choice is lent to it for the call and the stored mode is put back straight after.
    SoundMode = SoundChoice;
    PlayAlertSound();
    SoundMode = stored;
}

void adv_setup::swapbox_Click()
{
    const QString path = WorkingUseMaster ? WorkingMasterPath : WorkingTempPath;
    const SwapOutcome outcome = SwapResultsDates(path);
    if (outcome.status == SwapOutcome::NotFound) {
        ShowMessage("Results File not found", "Error Detected", MsgButtons::Ok,
                    MsgIcon::Information, this);
        return;
    }
    if (outcome.status == SwapOutcome::WriteFailed) {
        ReportSetupError("Unable to Create File", this);
        return;
    }
    // Both flags must be tested first, since either later branch would match as well. A first
    // number over 12, as in 25/03, can only be a day, so the swapped date 03/25 is month first and
    // is reported as US format. The reverse case gives UK format, and with no number over 12 the
    // message names neither.
    if (outcome.firstOver12 && outcome.secondOver12)
        ShowMessage("Both day and month values > 12", "Date Conversion Error", MsgButtons::Ok,
                    MsgIcon::Information, this);
    else if (outcome.firstOver12)
        ShowMessage("Results Converted to US Format", "Conversion Successfull", MsgButtons::Ok,
                    MsgIcon::Information, this);
    else if (outcome.secondOver12)
        ShowMessage("Results Converted to UK Format", "Conversion Successfull", MsgButtons::Ok,
                    MsgIcon::Information, this);
    else
        ShowMessage("Results Converted", "Conversion Successfull", MsgButtons::Ok,
                    MsgIcon::Information, this);
}

void adv_setup::introbox_Click()
{
    // The value flips between -1 for on and 0 for off. Any other loaded value shows an unticked
    // box, and the first click makes it -1, so box and value agree.
    if (!loading_)
        IntroChoice = IntroChoice == -1 ? 0 : -1;
}

void adv_setup::hwbox_Click()
{
    Change_add window(this);
    window.exec();
}

void adv_setup::Cancelbox_Click()
{
    reject();
}

// Cancel calls this and so does QDialog when the window is closed by its frame. The settings are
// restored before the base call ends the dialog, so the caller finds the old values once exec()
// returns.
void adv_setup::reject()
{
    UseMasterResults = opened_.useMaster;
    MasterResultsPath = opened_.master;
    TempResultsPath = opened_.temp;
    RangeStartDate = opened_.startDate;
    SoundMode = opened_.sound;
    ShowIntroduction = opened_.intro;
    QDialog::reject();
}

void adv_setup::Exitbox_Click()
{
    RangeStartDate = DateFromLists(*StartYear, *StartMonth, *StartDay);
    // A typed name without a folder ("club.txt") is a file in the program folder, as
    // the settings file's reader takes it.
    const auto typedPath = [](const QString& text) {
        // When DataPathFromSetting gives no path, the text is kept as typed.
        return DataPathFromSetting(text, AppFolder, QString()).value_or(text);
    };
    WorkingMasterPath = typedPath(textname->text());
    WorkingTempPath = typedPath(tempbox->text());
    UseMasterResults = WorkingUseMaster ? kTrue : kFalse;
    SoundMode = SoundChoice;
    ShowIntroduction = IntroChoice;
    MasterResultsPath = WorkingMasterPath;
    TempResultsPath = WorkingTempPath;
    // Only the master path is required; an empty temp path is accepted. A refusal leaves the
    // window open with the settings above already written, and a later reject() takes them back.
    if (!MasterResultsPath.isEmpty()) {
        accept();
        return;
    }
    ReportSetupError("Master Results file not defined", this);
}

void adv_setup::keyPressEvent(QKeyEvent* event)
{
    // Esc presses the window's cancel button, "&H/W Base Add".
    if (event->key() == Qt::Key_Escape) {
        hwbox->click();
        // The event must not go on to QDialog, whose own handling of Esc would call reject() and
        // close the window.
        return;
    }
    QDialog::keyPressEvent(event);
}
