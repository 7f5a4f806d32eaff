#include "platform/file_dialog.h"

#include <QDir>
#include <QFileDialog>

namespace {
std::function<QString(const FileDialogRequest&)>& Responder()
{
    static std::function<QString(const FileDialogRequest&)> responder;
    return responder;
}
}  // namespace

QString AskFile(const FileDialogRequest& request, QWidget* parent)
{
    if (Responder())
        return Responder()(request);
    QFileDialog dialog(parent, request.title, request.folder, request.filter);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save || !request.mustExist ? QFileDialog::AnyFile
                                                         : QFileDialog::ExistingFile);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.selectedFilter.isEmpty())
        dialog.selectNameFilter(request.selectedFilter);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QDir::fromNativeSeparators(dialog.selectedFiles().constFirst());
}

QString AskOpenFile(const QString& title, const QString& folder, const QString& filter,
                    QWidget* parent)
{
    FileDialogRequest r;
    r.title = title;
    r.folder = folder;
    r.filter = filter;
    return AskFile(r, parent);
}

QString AskSaveFile(const QString& title, const QString& folder, const QString& filter,
                    QWidget* parent)
{
    FileDialogRequest r;
    r.save = true;
    r.title = title;
    r.folder = folder;
    r.filter = filter;
    return AskFile(r, parent);
}

void SetFileDialogResponder(std::function<QString(const FileDialogRequest&)> responder)
{
    Responder() = std::move(responder);
}
