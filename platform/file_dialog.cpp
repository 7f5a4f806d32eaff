#include "platform/file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace {
std::function<QString(const FileDialogRequest&)>& Responder()
{
    static std::function<QString(const FileDialogRequest&)> responder;
    return responder;
}

// One entry of a pipe-form filter ("TXT (*.txt)" and "*.txt") as Qt shows it:
// the description without its own pattern list, then the patterns; "*.*" is every
// file, also those without a dot.
QString QtFilterEntry(QString description, const QString& patterns)
{
    const qsizetype open = description.lastIndexOf(u'(');
    if (open > 0 && description.trimmed().endsWith(u')'))
        description = description.left(open);
    QStringList list = patterns.split(u';', Qt::SkipEmptyParts);
    for (QString& p : list) {
        p = p.trimmed();
        if (p == QLatin1String("*.*"))
            p = QStringLiteral("*");
    }
    return description.trimmed() + QStringLiteral(" (") + list.join(u' ') + u')';
}
}  // namespace

QStringList QtFileFilters(const QString& filter, QString* selectedFilter)
{
    if (!filter.contains(u'|') || filter.contains(QLatin1String(";;")))
        return filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        entries.append(QtFilterEntry(parts[i], parts[i + 1]));
        if (selectedFilter && *selectedFilter == parts[i])
            *selectedFilter = entries.last();
    }
    return entries;
}

QString AskFile(const FileDialogRequest& request, QWidget* parent)
{
    if (Responder())
        return Responder()(request);
    QString selectedFilter = request.selectedFilter;
    const QStringList filters = QtFileFilters(request.filter, &selectedFilter);

    QFileDialog dialog(parent, request.title, request.folder);
    // The same dialog on every desktop, so every option below holds.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(!request.save && request.mustExist ? QFileDialog::ExistingFile
                                                          : QFileDialog::AnyFile);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!selectedFilter.isEmpty() && filters.contains(selectedFilter))
        dialog.selectNameFilter(selectedFilter);
    // A preset name whose folder does not exist is refused: the dialog opens with
    // an empty name in the request's folder instead.
    if (!request.fileName.trimmed().isEmpty()) {
        const QFileInfo preset(QDir(request.folder), QDir::fromNativeSeparators(request.fileName));
        if (preset.dir().exists())
            dialog.selectFile(preset.absoluteFilePath());
    }
    // Closing the dialog by its close box or Escape is Cancel.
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
