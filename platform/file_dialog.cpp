#include "platform/file_dialog.h"

#include <QFileDialog>

namespace {
std::function<QString(const FileDialogRequest&)>& Responder()
{
    static std::function<QString(const FileDialogRequest&)> responder;
    return responder;
}

QString Ask(bool save, const QString& title, const QString& folder, const QString& filter,
            QWidget* parent)
{
    if (Responder())
        return Responder()({save, title, folder, filter});
    return save ? QFileDialog::getSaveFileName(parent, title, folder, filter)
                : QFileDialog::getOpenFileName(parent, title, folder, filter);
}
}  // namespace

QString AskOpenFile(const QString& title, const QString& folder, const QString& filter,
                    QWidget* parent)
{
    return Ask(false, title, folder, filter, parent);
}

QString AskSaveFile(const QString& title, const QString& folder, const QString& filter,
                    QWidget* parent)
{
    return Ask(true, title, folder, filter, parent);
}

void SetFileDialogResponder(std::function<QString(const FileDialogRequest&)> responder)
{
    Responder() = std::move(responder);
}
