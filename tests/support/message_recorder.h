// Records every message box the code shows and answers it, for the test's lifetime.
#pragma once

#include "platform/messagebox.h"

#include <QList>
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

    QList<MessageRecord> boxes;
    std::deque<MsgResult> answers;
    MsgResult defaultAnswer = MsgResult::Ok;
};
