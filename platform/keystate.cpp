#include "platform/keystate.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSet>
#include <QWidget>
#include <QWindow>

namespace {
// Where a key or button is held, and where it was pressed since the loop last looked.
struct KeysOfAPlace {
    QSet<int> held;
    QSet<int> pressed;
};
KeysOfAPlace g_keys;        // the main keyboard
KeysOfAPlace g_keypadKeys;  // the keypad
Qt::MouseButtons g_buttons;
Qt::MouseButtons g_buttonsPressed;
bool g_swallow = false;
const QObject* g_passThrough = nullptr;

// A press let through to the let-through widget: its release goes there too, wherever
// the pointer is by then, so the button comes up (and clicks when released over it).
bool g_pressLetThrough = false;

bool InsideLetThrough(const QObject* o)
{
    for (; g_passThrough && o; o = o->parent())
        if (o == g_passThrough)
            return true;
    return false;
}

// Input from the window system reaches the application first as an event for the
// top-level window (a QWindow, not a widget), which then hands it to the widget under
// the pointer or with the focus. The widget such an event will reach.
const QObject* WidgetAimedAt(QObject* watched, QEvent* event)
{
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window)
        return watched;
    QWidget* top = nullptr;
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops)
        if (w->windowHandle() == window) {
            top = w;
            break;
        }
    if (!top)
        return watched;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        QWidget* child = top->childAt(at);
        return child ? child : top;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus->window() == top ? focus : top;
    }
    default:
        return top;
    }
}

bool Swallows(QObject* watched, QEvent* event)
{
    if (!g_swallow)
        return false;
    if (!g_passThrough)
        return true;
    const bool mouse = event->type() == QEvent::MouseButtonPress ||
                       event->type() == QEvent::MouseButtonDblClick ||
                       event->type() == QEvent::MouseButtonRelease;
    if (mouse && g_pressLetThrough && !watched->isWidgetType()) {
        // The rest of a press that went through.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
            g_pressLetThrough = false;
        return false;
    }
    if (!InsideLetThrough(WidgetAimedAt(watched, event)))
        return true;
    if (mouse && !watched->isWidgetType() && event->type() != QEvent::MouseButtonRelease)
        g_pressLetThrough = true;
    return false;
}

// An access key acts once per press. A held Alt+letter, or one whose release reaches
// the window system late on a busy machine, comes again as repeats; a repeat reaches
// no control, so a press that one button took never goes on to the control that
// takes its place.
bool RepeatedAccessKey(const QEvent* event)
{
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->isAutoRepeat() && key->modifiers().testFlag(Qt::AltModifier);
}

KeysOfAPlace& KeyTable(const QKeyEvent& key)
{
    return key.modifiers().testFlag(Qt::KeypadModifier) ? g_keypadKeys : g_keys;
}

KeysOfAPlace& KeyTable(KeyPlace place)
{
    return place == KeyPlace::Keypad ? g_keypadKeys : g_keys;
}

void KeyPressed(KeysOfAPlace& table, int qtKey)
{
    table.held.insert(qtKey);
    table.pressed.insert(qtKey);
}

void ButtonPressed(Qt::MouseButton button)
{
    g_buttons |= button;
    g_buttonsPressed |= button;
}

// Down now or pressed since the last look; the press is taken.
bool TakeKey(KeysOfAPlace& table, int qtKey)
{
    // The press is taken whether or not the key is still down.
    const bool pressed = table.pressed.remove(qtKey);
    return pressed || table.held.contains(qtKey);
}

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
                KeyPressed(KeyTable(*key), key->key());
            if (RepeatedAccessKey(event))
                return true;
            return Swallows(watched, event);
        }
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat())
                KeyTable(*key).held.remove(key->key());
            return Swallows(watched, event);
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            ButtonPressed(static_cast<QMouseEvent*>(event)->button());
            return Swallows(watched, event);
        case QEvent::MouseButtonRelease:
            g_buttons &= ~static_cast<QMouseEvent*>(event)->button();
            return Swallows(watched, event);
        case QEvent::ApplicationDeactivate:
            ClearKeyState();
            break;
        case QEvent::ShortcutOverride:
            if (RepeatedAccessKey(event)) {
                // Taken here: the repeat goes to no shortcut, and as a key press it
                // is dropped above.
                event->accept();
                return true;
            }
            [[fallthrough]];
        case QEvent::Close:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            if (watched->isWidgetType() && Swallows(watched, event)) {
                // A swallowed close request must also be refused: an accepted close
                // event closes the window even when no handler saw it.
                event->ignore();
                return true;
            }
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
    if (!qApp)
        return;
    if (!filter)
        filter = new KeyStateFilter(qApp);
    else
        qApp->removeEventFilter(filter);
    // The filter installed last sees an event first: this one must see every key
    // before a window's own key filter may drop it.
    qApp->installEventFilter(filter);
}

bool IsKeyDown(int qtKey, KeyPlace place)
{
    if (place != KeyPlace::Any)
        return KeyTable(place).held.contains(qtKey);
    return g_keys.held.contains(qtKey) || g_keypadKeys.held.contains(qtKey);
}

bool IsMouseButtonDown(Qt::MouseButton button)
{
    return g_buttons.testFlag(button);
}

bool KeyDownOrPressed(int qtKey, KeyPlace place)
{
    if (place != KeyPlace::Any)
        return TakeKey(KeyTable(place), qtKey);
    // Both places' presses are taken: one tap counts once.
    const bool main = TakeKey(g_keys, qtKey);
    const bool keypad = TakeKey(g_keypadKeys, qtKey);
    return main || keypad;
}

bool MouseButtonDownOrPressed(Qt::MouseButton button)
{
    const bool pressed = g_buttonsPressed.testFlag(button);
    g_buttonsPressed &= ~Qt::MouseButtons(button);
    return pressed || g_buttons.testFlag(button);
}

void ForgetKeyPresses()
{
    g_keys.pressed.clear();
    g_keypadKeys.pressed.clear();
    g_buttonsPressed = Qt::NoButton;
}

void SetSwallowInput(bool swallow)
{
    if (swallow && !g_swallow) {
        InstallKeyStateFilter();
        // The loop looks from here on: a press made before (behind a message box,
        // before the run) is not its to take.
        ForgetKeyPresses();
    }
    g_swallow = swallow;
}

bool SwallowingInput()
{
    return g_swallow;
}

void LetInputThrough(const QObject* widget)
{
    if (widget != g_passThrough)
        g_pressLetThrough = false;
    g_passThrough = widget;
}

void PumpPendingEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void SetKeyDownForTest(int qtKey, bool down, KeyPlace place)
{
    KeysOfAPlace& table = KeyTable(place);
    if (down)
        KeyPressed(table, qtKey);
    else
        table.held.remove(qtKey);
}

void SetMouseButtonDownForTest(Qt::MouseButton button, bool down)
{
    if (down)
        ButtonPressed(button);
    else
        g_buttons &= ~Qt::MouseButtons(button);
}

void ClearKeyState()
{
    g_keys.held.clear();
    g_keypadKeys.held.clear();
    g_buttons = Qt::NoButton;
    ForgetKeyPresses();
}
