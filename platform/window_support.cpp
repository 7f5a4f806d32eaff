#include "platform/window_support.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace {
std::function<void(int)>& HelpResponder()
{
    static std::function<void(int)> responder;
    return responder;
}

void SetBold(QPushButton* button, bool bold)
{
    QFont f = button->font();
    if (f.bold() != bold) {
        f.setBold(bold);
        button->setFont(f);
    }
}

class HoverBoldFilter : public QObject {
public:
    HoverBoldFilter(QWidget* window, std::function<void()> onReset)
        : QObject(window), window_(window), onReset_(std::move(onReset)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Enter && event->type() != QEvent::MouseMove)
            return false;
        auto* over = qobject_cast<QPushButton*>(watched);
        const auto buttons = window_->findChildren<QPushButton*>();
        for (QPushButton* b : buttons)
            SetBold(b, b == over);
        if (!over && onReset_)
            onReset_();
        return false;
    }

private:
    QWidget* window_;
    std::function<void()> onReset_;
};

class FunctionKeyFilter : public QObject {
public:
    FunctionKeyFilter(QWidget* window, int context, bool f2)
        : QObject(window), context_(context), f2_(f2) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1) {
            ShowHelp(context_);
            return true;
        }
        return f2_ && key->key() == Qt::Key_F2;  // the alert sound is wired by the core
    }

private:
    int context_;
    bool f2_;
};
}  // namespace

void InstallHoverBold(QWidget* window, std::function<void()> onReset)
{
    auto* filter = new HoverBoldFilter(window, std::move(onReset));
    window->setMouseTracking(true);
    window->installEventFilter(filter);
    for (QWidget* child : window->findChildren<QWidget*>()) {
        child->setMouseTracking(true);
        child->installEventFilter(filter);
    }
}

void InstallFunctionKeys(QWidget* window, int helpContextId, bool f2Alert)
{
    auto* filter = new FunctionKeyFilter(window, helpContextId, f2Alert);
    window->installEventFilter(filter);
    for (QWidget* child : window->findChildren<QWidget*>())
        child->installEventFilter(filter);
}

void ShowHelp(int contextId)
{
    if (HelpResponder()) {
        HelpResponder()(contextId);
        return;
    }
    // The help window is opened by the help viewer once the help document ships.
}

void SetHelpResponder(std::function<void(int)> responder)
{
    HelpResponder() = std::move(responder);
}
