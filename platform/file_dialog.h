// The open and save file dialogs. Tests install a responder that records the
// request and returns a path (empty: cancelled).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

struct FileDialogRequest {
    bool save = false;
    QString title;
    QString folder;
    // Qt filter text, "Text files (*.txt);;All files (*)", or the pipe form
    // "TXT (*.txt)|*.txt|All (*.*)|*.*" (description, patterns, ...).
    QString filter;
    // Preset file name shown in the name box (a name, or a path; relative to folder).
    // When its folder does not exist the dialog opens with an empty name.
    QString fileName;
    // The filter chosen at the start: one entry of filter (or, in the pipe form,
    // one description).
    QString selectedFilter;
    bool mustExist = false;  // open: only an existing file can be chosen
    QString defaultSuffix;   // added when the typed name has none, e.g. "txt"
};

QString AskOpenFile(const QString& title, const QString& folder, const QString& filter,
                    QWidget* parent = nullptr);
QString AskSaveFile(const QString& title, const QString& folder, const QString& filter,
                    QWidget* parent = nullptr);
// The full request: open or save by request.save. Closing the dialog is Cancel (empty).
QString AskFile(const FileDialogRequest& request, QWidget* parent = nullptr);
// The Qt filter entries of a request's filter (either form); a selected filter
// given as a pipe-form description becomes its Qt entry.
QStringList QtFileFilters(const QString& filter, QString* selectedFilter = nullptr);
void SetFileDialogResponder(std::function<QString(const FileDialogRequest&)> responder);
