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
    QString filter;   // Qt filter text, e.g. "Text files (*.txt)"
};

QString AskOpenFile(const QString& title, const QString& folder, const QString& filter,
                    QWidget* parent = nullptr);
QString AskSaveFile(const QString& title, const QString& folder, const QString& filter,
                    QWidget* parent = nullptr);
void SetFileDialogResponder(std::function<QString(const FileDialogRequest&)> responder);
