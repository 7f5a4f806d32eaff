// One message box for every window: text, title, icon and buttons. Tests install a
// responder that records each box and gives the answer, so no box ever blocks a test.
#pragma once

#include <QString>
#include <functional>

class QWidget;

enum class MsgIcon { None, Information, Question, Warning, Critical };
// YesNoDefaultNo: a question whose Yes throws away what was raced; its default and
// focused button is No, so a hasty Enter or Space (or a key pressed twice) keeps it.
enum class MsgButtons { Ok, YesNo, YesNoDefaultNo, OkCancel, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgResult { Ok, Yes, No, Cancel, Retry, Abort, Ignore };

struct MessageRecord {
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::Information;
    MsgButtons buttons = MsgButtons::Ok;
};

// Shows the box modally (or asks the responder) and returns the button chosen.
MsgResult ShowMessage(const QString& text, const QString& title,
                      MsgButtons buttons = MsgButtons::Ok,
                      MsgIcon icon = MsgIcon::Information, QWidget* parent = nullptr);

// True while a box is open (shown, or asked of the responder). The race window's timers
// and buttons do nothing meanwhile, so nothing acts behind a question.
bool MessageBoxOpen();

using MessageResponder = std::function<MsgResult(const MessageRecord&)>;
// Replaces the real box; an empty function restores it.
void SetMessageResponder(MessageResponder responder);
