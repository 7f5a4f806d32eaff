/*
 * Asks where an export goes and leaves the answer in two globals, ExportFileName and
 * ExportCancelled. ShowExport gets it from the modal dialog or, when a responder is set, from that
 * function; both ways end in PlaceTypedName, so a bare name is completed alike. The caller sets
 * ExportFileName beforehand as the proposal and reads both globals afterwards. No file is written
 * here.
 */
#include "displays/export_window.h"

#include "core/result_rows.h"
#include "core/shared.h"
#include "platform/controls.h"
#include "platform/file_dialog.h"
#include "platform/twips.h"
#include "platform/wave_player.h"
#include "platform/window_support.h"
#include "track/window_place.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kHelpContext = 35;
ExportResponder g_responder;

}  // namespace

void SetExportResponder(ExportResponder responder)
{
    g_responder = std::move(responder);
}

namespace {

// A name typed without a folder goes into the program folder.
void PlaceTypedName()
{
    // A cancelled or empty name is left alone. The folder is joined without a separator, so
    // AppFolder has to end with one: "/race/" and "out.csv" give "/race/out.csv".
    if (ExportCancelled != kTrue && !ExportFileName.isEmpty() && QFileInfo(ExportFileName).isRelative())
        ExportFileName = AppFolder + ExportFileName;
}

}  // namespace

void ShowExport(QWidget* parent)
{
    if (!g_responder) {
        // The result of exec is not needed, since the button handlers have set ExportCancelled by
        // the time it returns.
        Export(parent).exec();
        PlaceTypedName();
        return;
    }
    const ExportReply reply = g_responder(ExportFileName);
    switch (reply.action) {
    case ExportReply::Action::Ok:
        ExportCancelled = kFalse;
        if (!reply.path.isEmpty())
            ExportFileName = reply.path;
        break;
    case ExportReply::Action::Cancel:
    // Both leave ExportFileName at the proposal.
    case ExportReply::Action::Close:
        ExportCancelled = kTrue;
        break;
    }
    PlaceTypedName();
}

Export::Export(QWidget* parent) : QDialog(parent)
{
    setObjectName("Export");
    setWindowTitle("Export to Excel");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("Times New Roman"));
    SetFontPoints(f, 12);
    setFont(f);
    setFixedSize(TwipsToPixels(5100), TwipsToPixels(2505));

    Label1 = MakeNamedLabel(this, "Label1", "Select Export File Name", 1320, 360, 2800, 300);
    exp_name = new QLineEdit(this);
    exp_name->setObjectName("exp_name");
    QFont boxFont = font();
    SetFontPoints(boxFont, 9.75);
    exp_name->setFont(boxFont);
    PlaceTwips(exp_name, 1080, 720, 2895, 330);
    cancelbox = MakeCommandButton(this, "cancelbox", " &Cancel", QString(), 480, 1320, 975, 495);
    OKbox = MakeCommandButton(this, "OKbox", " &OK", QString(), 2040, 1320, 975, 495);
    browse1 = MakeCommandButton(this, "browse1", " &Browse", "Find the file", 3480, 1320, 975, 495);
    connect(OKbox, &QPushButton::clicked, this, &Export::OKbox_Click);
    connect(cancelbox, &QPushButton::clicked, this, &Export::cancelbox_Click);
    connect(browse1, &QPushButton::clicked, this, &Export::browse1_Click);
    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContext);

    CentreOnScreen(this);
    // Shows the caller's proposal, so pressing OK without typing accepts it.
    exp_name->setText(ExportFileName);
}

void Export::OKbox_Click()
{
    // Clears what an earlier cancelled export left behind; the path is taken over only here, so
    // browsing and then cancelling does not alter ExportFileName.
    ExportCancelled = kFalse;
    ExportFileName = exp_name->text();
    accept();
}

void Export::cancelbox_Click()
{
    // Goes through the override below, which keeps the setting of the cancel flag in one place for
    // the button, Escape and the close box.
    reject();
}

void Export::reject()
{
    // Closing the window by its title bar counts as Cancel: nothing is written.
    ExportCancelled = kTrue;
    QDialog::reject();
}

void Export::browse1_Click()
{
    selectexpFile();
}

void Export::selectexpFile()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Select Export File");
    request.filter = QStringLiteral("TXT (*.txt)|*.txt|CSV (*.csv)|*.csv|All (*.*)|*.*");
    request.selectedFilter = QStringLiteral("CSV (*.csv)");
    request.defaultSuffix = QStringLiteral("txt");
    request.mustExist = true;
    request.fileName = ExportFileName;
    const QString chosen = AskFile(request, this);
    // No file chosen: a beep, and the name in the box stays as it was.
    if (chosen.isEmpty()) {
        SystemBeep();
        return;
    }
    // Linux paths keep their letter case.
    exp_name->setText(chosen);
}
