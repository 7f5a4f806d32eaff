// Records every message box the code shows and answers it, for the test's lifetime.
#pragma once

#include "platform/messagebox.h"

#include <QList>
#include <QStringList>
#include <deque>

class MessageRecorder {
public:
    MessageRecorder()
    {
        SetMessageResponder([this](const MessageRecord& r) {
            boxes.append(r);
            if (!answers.empty()) {
                MsgResult a = answers.front();
                answers.pop_front();
                return a;
            }
            return defaultAnswer;
        });
    }
    ~MessageRecorder() { SetMessageResponder({}); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // Answers given in order; once used up, defaultAnswer.
    void Answer(MsgResult a) { answers.push_back(a); }

    // The texts of the boxes shown, in order.
    QStringList Texts() const
    {
        QStringList texts;
        for (const MessageRecord& r : boxes)
            texts << r.text;
        return texts;
    }

    QList<MessageRecord> boxes;
    std::deque<MsgResult> answers;
    MsgResult defaultAnswer = MsgResult::Ok;
};
