// Records every pop-up menu the code shows and answers it, for the test's lifetime:
// Answer(entry index) in order, then defaultAnswer (-1: closed with no choice).
#pragma once

#include "platform/popup_menu.h"
#include "support/answer_queue.h"

class PopupRecorder : public AnswerQueue<PopupMenuRequest, int> {
public:
    PopupRecorder() : AnswerQueue(-1)
    {
        SetPopupMenuResponder([this](const PopupMenuRequest& r) { return Take(r); });
    }
    ~PopupRecorder() { SetPopupMenuResponder({}); }
    PopupRecorder(const PopupRecorder&) = delete;
    PopupRecorder& operator=(const PopupRecorder&) = delete;
};
