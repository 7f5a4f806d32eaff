// The open and save file dialogs. Tests install a responder that records the
// request and returns a path (empty: cancelled).
#pragma once

#include <QString>
#include <functional>

class QWidget;

struct FileDialogRequest {
    bool save = false;
    QString title;
    QString folder;
    QString filter;          // Qt filter text, e.g. "Text files (*.txt);;All files (*)"
    QString fileName;        // preset file name shown in the name box
    QString selectedFilter;  // the filter chosen at the start (one entry of filter)
    bool mustExist = false;  // open: only an existing file can be chosen
    QString defaultSuffix;   // added when the typed name has none, e.g. "txt"
};

QString AskOpenFile(const QString& title, const QString& folder, const QString& filter,
                    QWidget* parent = nullptr);
QString AskSaveFile(const QString& title, const QString& folder, const QString& filter,
                    QWidget* parent = nullptr);
// The full request: open or save by request.save. Closing the dialog is Cancel (empty).
QString AskFile(const FileDialogRequest& request, QWidget* parent = nullptr);
void SetFileDialogResponder(std::function<QString(const FileDialogRequest&)> responder);
