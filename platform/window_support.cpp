/*
 * Serves the program's windows with hover and function-key event filters, frame-aware placing and
 * one shared help window. Each Install function puts one filter object on a window and on the
 * children it has at that moment; the filter is a child of the window and is deleted with it. F1
 * leads to ShowHelp and F2 to PlayAlertSoundHook. The responder, the hook, the help path and the
 * help window pointer are process-wide state in function-local statics, and a set responder takes
 * the place of the help window.
 */
#include "platform/window_support.h"

#include "platform/screen.h"
#include "platform/twips.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QUrl>
#include <QVariant>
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

// The QPointer turns null when the window is deleted, whether by its own closing or along with its
// owner, so it cannot dangle.
QPointer<QWidget>& HelpWindowPtr()
{
    static QPointer<QWidget> window;
    return window;
}

// The button's font before the pointer made it bold.
constexpr const char* kPlainFont = "hoverPlainFont";

// The saved font doubles as the mark that hover is on. It is set even when HoverBoldFont falls
// back to the plain font, so further mouse moves over the button return early instead of measuring
// again.
void SetBold(QPushButton* button, bool bold)
{
    const QVariant plain = button->property(kPlainFont);
    if (bold) {
        if (plain.isValid() || button->font().bold())
            return;
        const QFont font = HoverBoldFont(button);
        // Saved before setFont below, otherwise the hover font would be kept as the plain one.
        button->setProperty(kPlainFont, button->font());
        button->setFont(font);
        return;
    }
    if (plain.isValid()) {
        button->setFont(plain.value<QFont>());
        // An invalid QVariant removes the dynamic property, so the next hover starts from the font
        // the button has then.
        button->setProperty(kPlainFont, QVariant());
    } else if (button->font().bold()) {
        QFont f = button->font();
        f.setBold(false);
        button->setFont(f);
    }
}

bool TakesPartInHover(QPushButton* button)
{
    return !button->property("noHoverBold").toBool();
}

// Watches Enter and MouseMove and returns false on every path, so the widgets still get their
// events.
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
        // findChildren also reaches into child windows such as dialogs; their widgets have another
        // window() and are left alone.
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
        // No button equals nullptr, so every button taking part is reset. onReset runs at each
        // such move, not just at the first one off a button.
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

// A key press that a child ignores is passed on to its parent, which has this filter too.
// Returning true ends that path, so one press opens help or sounds the alert once.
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

// Context 0 gives "contents" and context 12 gives "context-12"; the help document needs anchors
// with these names.
QString AnchorFor(int contextId)
{
    return contextId == 0 ? QStringLiteral("contents") : QStringLiteral("context-%1").arg(contextId);
}
}  // namespace

QFont HoverBoldFont(const QPushButton* button)
{
    // Starts from the saved plain font when hover is already on, so a second call does not narrow
    // or shrink an already fitted font.
    const QVariant plain = button->property(kPlainFont);
    const QFont own = plain.isValid() ? plain.value<QFont>() : button->font();
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    opt.icon = button->icon();
    opt.iconSize = button->iconSize();
    const QSize room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button).size();
    auto fits = [&](const QFont& font) {
        const QSize need = QFontMetrics(font).size(Qt::TextShowMnemonic, button->text());
        return need.width() <= room.width() && need.height() <= room.height();
    };
    QFont bold = own;
    bold.setBold(true);
    if (fits(bold))
        return bold;
    // Closer letters first, then a smaller size: the caption stays whole.
    for (int spacing = 98; spacing >= 90; spacing -= 2) {
        QFont f = bold;
        f.setLetterSpacing(QFont::PercentageSpacing, spacing);
        if (fits(f))
            return f;
    }
    // A font sized in points reports a pixelSize of -1, so the size really in use is asked of
    // QFontInfo.
    const int pixels = own.pixelSize() > 0 ? own.pixelSize() : QFontInfo(own).pixelSize();
    // A 16 px caption is tried at 15 down to 12 px, with normal letter spacing again because each
    // try starts from the bold font.
    for (int size = pixels - 1; size >= pixels * 3 / 4 && size > 0; --size) {
        QFont f = bold;
        f.setPixelSize(size);
        if (fits(f))
            return f;
    }
    return own;
}

namespace {
// The width the window system's frame adds to a window, and the height of its frame
// and title bar.
QSize FrameExtra(const QWidget* window)
{
    // Taken from the style's metrics, so no shown window is needed. A frame of 4 and a title bar
    // of 24 give 8 by 32.
    const int frame = window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, window);
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return {2 * frame, title + 2 * frame};
}
}  // namespace

QSize FillScreenWithFrame(QWidget* window)
{
    const QSize screen = ScreenSizePixels();
    const QSize extra = FrameExtra(window);
    // With that 8 by 32 frame, a 1024x768 screen leaves 1016x736 inside, returned as 15240 by
    // 11040 twips.
    window->setFixedSize(screen.width() - extra.width(), screen.height() - extra.height());
    window->move(0, 0);
    return {PixelsToTwips(window->width()), PixelsToTwips(window->height())};
}

void CentreWithFrame(QWidget* window)
{
    const QSize screen = ScreenSizePixels();
    const QSize outer = window->size() + FrameExtra(window);
    window->move(std::max(0, (screen.width() - outer.width()) / 2),
                 std::max(0, (screen.height() - outer.height()) / 2));
}

void InstallHoverBold(QWidget* window, std::function<void()> onReset)
{
    auto* filter = new HoverBoldFilter(window, std::move(onReset));
    // Without mouse tracking Qt sends move events only while a mouse button is held, and leaving a
    // button would not reset its caption.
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
    // Key events go first to the widget with the focus, which may use them up, so the children
    // need the filter as well as the window.
    for (QWidget* child : window->findChildren<QWidget*>())
        child->installEventFilter(filter);
}

void SetAlertSoundHook(std::function<void()> hook)
{
    AlertHook() = std::move(hook);
}

void PlayAlertSoundHook()
{
    // Calling an empty std::function throws, so with no hook set F2 does nothing.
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
    // With no active window either, the owner stays null and the help window stands on its own.
    if (!owner)
        owner = QApplication::activeWindow();
    QPointer<QWidget>& window = HelpWindowPtr();
    if (window && window->parentWidget() != owner) {
        window->close();
        // WA_DeleteOnClose deletes the window later, from the event loop, so the pointer is
        // cleared by hand for the block below to make a new window now.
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
        // 640x480 where the screen's room allows, centred in it with its title bar and
        // frame; smaller on a smaller screen.
        const QRect room = AvailableScreenPixels();
        const QSize extra = FrameExtra(window);
        window->resize(std::min(640, room.width() - extra.width()), std::min(480, room.height() - extra.height()));
        window->move(room.x() + std::max(0, (room.width() - window->width() - extra.width()) / 2),
                     room.y() + std::max(0, (room.height() - window->height() - extra.height()) / 2));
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
    // A window 480 high gets a margin of 420. It is worked out at each call, so it follows a
    // window the user has resized.
    format.setBottomMargin(std::max(0, window->height() - 60));
    root->setFrameFormat(format);
    // setSource has already gone to the anchor, but without the new margin a late section could
    // not reach the top, so the scroll is done again.
    browser->scrollToAnchor(AnchorFor(contextId));
    window->show();
    // A help window that is already open is reused and may lie behind others, so it is brought to
    // the front.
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
