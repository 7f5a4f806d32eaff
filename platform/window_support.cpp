#include "platform/window_support.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace {
std::function<void(int)>& HelpResponder()
{
    static std::function<void(int)> responder;
    return responder;
}

std::function<void()>& AlertHook()
{
    static std::function<void()> hook;
    return hook;
}

QString& HelpPathOverride()
{
    static QString path;
    return path;
}

QPointer<QWidget>& HelpWindowPtr()
{
    static QPointer<QWidget> window;
    return window;
}

void SetBold(QPushButton* button, bool bold)
{
    QFont f = button->font();
    if (f.bold() != bold) {
        f.setBold(bold);
        button->setFont(f);
    }
}

bool TakesPartInHover(QPushButton* button)
{
    return !button->property("noHoverBold").toBool();
}

class HoverBoldFilter : public QObject {
public:
    HoverBoldFilter(QWidget* window, std::function<void()> onReset)
        : QObject(window), window_(window), onReset_(std::move(onReset)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Enter && type != QEvent::MouseMove)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != window_)
            return false;
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            if (TakesPartInHover(button))
                BoldOnly(button);
            return false;
        }
        if (type != QEvent::MouseMove)
            return false;
        // A move that a child passed up to its parent was handled at the child.
        auto* move = static_cast<QMouseEvent*>(event);
        if (widget->childAt(move->position().toPoint()))
            return false;
        BoldOnly(nullptr);
        if (onReset_)
            onReset_();
        return false;
    }

private:
    void BoldOnly(QPushButton* over)
    {
        for (QPushButton* b : window_->findChildren<QPushButton*>()) {
            if (b->window() == window_ && TakesPartInHover(b))
                SetBold(b, b == over);
        }
    }

    QWidget* window_;
    std::function<void()> onReset_;
};

class FunctionKeyFilter : public QObject {
public:
    FunctionKeyFilter(QWidget* window, int context, bool f2)
        : QObject(window), window_(window), context_(context), f2_(f2) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != window_)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1) {
            ShowHelp(context_);
            return true;
        }
        if (f2_ && key->key() == Qt::Key_F2) {
            PlayAlertSoundHook();
            return true;
        }
        return false;
    }

private:
    QWidget* window_;
    int context_;
    bool f2_;
};

QString AnchorFor(int contextId)
{
    return contextId == 0 ? QStringLiteral("contents") : QStringLiteral("context-%1").arg(contextId);
}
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

void SetAlertSoundHook(std::function<void()> hook)
{
    AlertHook() = std::move(hook);
}

void PlayAlertSoundHook()
{
    if (AlertHook())
        AlertHook()();
}

QString HelpDocumentPath()
{
    if (!HelpPathOverride().isEmpty())
        return HelpPathOverride();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kestrun_help.html");
}

void SetHelpDocumentPath(const QString& path)
{
    HelpPathOverride() = path;
}

QWidget* HelpWindow()
{
    return HelpWindowPtr().data();
}

void ShowHelp(int contextId)
{
    if (HelpResponder()) {
        HelpResponder()(contextId);
        return;
    }
    const QString path = HelpDocumentPath();
    if (!QFileInfo(path).isFile() || !qApp)
        return;
    // The help window belongs to the window in front (a modal window blocks input
    // to every window but its own children), and is made again for a new owner.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    QPointer<QWidget>& window = HelpWindowPtr();
    if (window && window->parentWidget() != owner) {
        window->close();
        window = nullptr;
    }
    if (!window) {
        window = new QWidget(owner, Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QStringLiteral("Kestrun Help"));
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* browser = new QTextBrowser(window);
        browser->setObjectName(QStringLiteral("helpBrowser"));
        browser->setOpenExternalLinks(false);
        layout->addWidget(browser);
        window->resize(640, 480);
        // Esc closes the help and leaves the window that asked for it as it was.
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
        escape->setContext(Qt::WindowShortcut);
        QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
    }
    auto* browser = window->findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
    QUrl url = QUrl::fromLocalFile(path);
    url.setFragment(AnchorFor(contextId));
    browser->setSource(url);
    // Room below the end, so the last sections too can open with their heading at the top.
    QTextFrame* root = browser->document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    format.setBottomMargin(std::max(0, window->height() - 60));
    root->setFrameFormat(format);
    browser->scrollToAnchor(AnchorFor(contextId));
    window->show();
    window->raise();
    window->activateWindow();
}

void SetHelpResponder(std::function<void(int)> responder)
{
    HelpResponder() = std::move(responder);
}

void SetTaskSwitchingBlocked(bool)
{
}
