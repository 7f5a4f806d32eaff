// Records every file dialog request and answers it with a path ("" is Cancel),
// for the test's lifetime.
#pragma once

#include "platform/file_dialog.h"

#include <QList>
#include <QString>
#include <deque>

class FileDialogRecorder {
public:
    FileDialogRecorder()
    {
        SetFileDialogResponder([this](const FileDialogRequest& r) {
            requests.append(r);
            if (!answers.empty()) {
                QString a = answers.front();
                answers.pop_front();
                return a;
            }
            return defaultAnswer;
        });
    }
    ~FileDialogRecorder() { SetFileDialogResponder({}); }
    FileDialogRecorder(const FileDialogRecorder&) = delete;
    FileDialogRecorder& operator=(const FileDialogRecorder&) = delete;

    // Answers given in order; once used up, defaultAnswer (Cancel unless set).
    void Answer(const QString& path) { answers.push_back(path); }

    QList<FileDialogRequest> requests;
    std::deque<QString> answers;
    QString defaultAnswer;
};
