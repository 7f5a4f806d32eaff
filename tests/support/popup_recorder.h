// Records every pop-up menu the code shows and answers it, for the test's lifetime.
// An answer is an entry index, or -1 for a menu closed with no choice.
#pragma once

#include "platform/popup_menu.h"

#include <QList>
#include <deque>

class PopupRecorder {
public:
    PopupRecorder()
    {
        SetPopupMenuResponder([this](const PopupMenuRequest& r) {
            requests.append(r);
            if (!answers.empty()) {
                const int a = answers.front();
                answers.pop_front();
                return a;
            }
            return defaultAnswer;
        });
    }
    ~PopupRecorder() { SetPopupMenuResponder({}); }
    PopupRecorder(const PopupRecorder&) = delete;
    PopupRecorder& operator=(const PopupRecorder&) = delete;

    // Answers given in order; once used up, defaultAnswer.
    void Answer(int entry) { answers.push_back(entry); }

    QList<PopupMenuRequest> requests;
    std::deque<int> answers;
    int defaultAnswer = -1;
};
