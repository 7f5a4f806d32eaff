#include "platform/messagebox.h"

#include "platform/keystate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace {
int g_openBoxes = 0;

// Counts the box as open while it is; when it closes, the key table forgets the keys
// pressed while it was open (their releases may have gone to the box's window, gone
// by then): none of them reaches the race loop afterwards.
struct OpenBox {
    OpenBox() { ++g_openBoxes; }
    ~OpenBox()
    {
        --g_openBoxes;
        ClearKeyState();
    }
    OpenBox(const OpenBox&) = delete;
    OpenBox& operator=(const OpenBox&) = delete;
};

MessageResponder& Responder()
{
    static MessageResponder responder;
    return responder;
}

QMessageBox::StandardButtons ToStandard(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok: return QMessageBox::Ok;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoDefaultNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case MsgButtons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon ToIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Critical: return QMessageBox::Critical;
    }
    return QMessageBox::Information;
}

MsgResult FromStandard(int button)
{
    switch (button) {
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    case QMessageBox::Cancel: return MsgResult::Cancel;
    case QMessageBox::Retry: return MsgResult::Retry;
    case QMessageBox::Abort: return MsgResult::Abort;
    case QMessageBox::Ignore: return MsgResult::Ignore;
    default: return MsgResult::Ok;
    }
}
}  // namespace

void SetMessageResponder(MessageResponder responder)
{
    Responder() = std::move(responder);
}

bool MessageBoxOpen()
{
    return g_openBoxes > 0;
}

MsgResult ShowMessage(const QString& text, const QString& title, MsgButtons buttons,
                      MsgIcon icon, QWidget* parent)
{
    const OpenBox open;
    if (Responder())
        return Responder()({text, title, icon, buttons});
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(ToIcon(icon), title, text, ToStandard(buttons), parent);
    if (buttons == MsgButtons::YesNoDefaultNo)
        box.setDefaultButton(QMessageBox::No);
    // A short text makes a narrow box whose title the window manager cuts short
    // ("Error ... ected"): keep the box wide enough for its whole title.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont titleFont = box.font();
        titleFont.setBold(true);
        const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(title) + 120;
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    // A box shown while the run loop swallows input must still take its answer.
    const bool swallowing = SwallowingInput();
    SetSwallowInput(false);
    const int answer = box.exec();
    SetSwallowInput(swallowing);
    return FromStandard(answer);
}
