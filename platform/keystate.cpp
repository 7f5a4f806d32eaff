#include "platform/keystate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSet>

namespace {
QSet<int> g_keys;
Qt::MouseButtons g_buttons;
bool g_swallow = false;

class KeyStateFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat())
                g_keys.insert(key->key());
            return g_swallow;
        }
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat())
                g_keys.remove(key->key());
            return g_swallow;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            g_buttons |= static_cast<QMouseEvent*>(event)->button();
            return g_swallow;
        case QEvent::MouseButtonRelease:
            g_buttons &= ~static_cast<QMouseEvent*>(event)->button();
            return g_swallow;
        case QEvent::ApplicationDeactivate:
            ClearKeyState();
            break;
        case QEvent::Close:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            if (g_swallow && watched->isWidgetType())
                return true;
            break;
        default:
            break;
        }
        return false;
    }
};
}  // namespace

void InstallKeyStateFilter()
{
    static KeyStateFilter* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new KeyStateFilter(qApp);
    qApp->installEventFilter(filter);
}

bool IsKeyDown(int qtKey)
{
    return g_keys.contains(qtKey);
}

bool IsMouseButtonDown(Qt::MouseButton button)
{
    return g_buttons.testFlag(button);
}

void SetSwallowInput(bool swallow)
{
    g_swallow = swallow;
}

bool SwallowingInput()
{
    return g_swallow;
}

void SetKeyDownForTest(int qtKey, bool down)
{
    if (down)
        g_keys.insert(qtKey);
    else
        g_keys.remove(qtKey);
}

void SetMouseButtonDownForTest(Qt::MouseButton button, bool down)
{
    if (down)
        g_buttons |= button;
    else
        g_buttons &= ~Qt::MouseButtons(button);
}

void ClearKeyState()
{
    g_keys.clear();
    g_buttons = Qt::NoButton;
}
