// Records every file dialog request and answers it, for the test's lifetime:
// Answer(path) in order, then defaultAnswer ("" is Cancel).
#pragma once

#include "platform/file_dialog.h"
#include "support/answer_queue.h"

#include <QString>

class FileDialogRecorder : public AnswerQueue<FileDialogRequest, QString> {
public:
    FileDialogRecorder() : AnswerQueue(QString())
    {
        SetFileDialogResponder([this](const FileDialogRequest& r) { return Take(r); });
    }
    ~FileDialogRecorder() { SetFileDialogResponder({}); }
    FileDialogRecorder(const FileDialogRecorder&) = delete;
    FileDialogRecorder& operator=(const FileDialogRecorder&) = delete;
};
