// Records every message box the code shows and answers it, for the test's lifetime.
#pragma once

#include "platform/messagebox.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <functional>

class MessageRecorder {
public:
    MessageRecorder()
    {
        SetMessageResponder([this](const MessageRecord& r) {
            boxes.append(r);
            MsgResult a = defaultAnswer;
            if (!answers.empty()) {
                a = answers.front();
                answers.pop_front();
            }
            if (whileOpen && !inWhileOpen_) {
                inWhileOpen_ = true;
                whileOpen(r);
                inWhileOpen_ = false;
            }
            return a;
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
    // Runs while a box is open, before its answer is given: what happens behind the
    // box. A box it brings up itself takes the next answer and runs nothing.
    std::function<void(const MessageRecord&)> whileOpen;

private:
    bool inWhileOpen_ = false;
};
