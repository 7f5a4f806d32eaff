/*
 * Finds access-key clashes by walking all descendants of a window and grouping their captions by
 * letter in a map. Controls and menu bar titles go into one map for the whole window, while each
 * menu gets a map of its own. A letter with two or more owners becomes one line of the result.
 */
#include "support/access_keys.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

QChar AccessKey(const QString& caption)
{
    // Stopping one short of the end keeps caption[i + 1] in range, so a trailing '&' gives no key.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] == '&') {
            // Steps over both characters of the pair, so its second '&' is not taken as a marker:
            // "Save && E&xit" gives X.
            ++i;
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return {};
}

namespace {

QString Caption(const QWidget* w)
{
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (auto* frame = qobject_cast<const QGroupBox*>(w))
        return frame->title();
    // Rich text is markup, where '&' can begin an entity, so such a label counts as having no
    // caption.
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->textFormat() == Qt::RichText ? QString() : label->text();
    return {};
}

// Whether Alt and the control's letter reach it as the window stands.
bool Reachable(const QWidget* w, const QWidget* window)
{
    if (!w->isEnabled())
        return false;
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        const QWidget* buddy = label->buddy();
        return buddy && buddy->isVisibleTo(window) && buddy->isEnabled();
    }
    return true;
}

using Owners = QMap<QChar, QStringList>;

void Add(Owners& owners, const QString& caption, const QString& name)
{
    const QChar key = AccessKey(caption);
    // Widgets without a caption or marker end here, so callers need not filter them.
    if (!key.isNull())
        owners[key] << QStringLiteral("\"%1\" (%2)").arg(caption, name);
}

void Report(const Owners& owners, const QString& place, QStringList& found)
{
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        if (it.value().size() > 1)
            found << QStringLiteral("%1: Alt+%2 on %3").arg(place, QString(it.key()), it.value().join(", "));
}

// The shown items of a menu bar or menu, enabled ones only where asked.
void AddActions(Owners& owners, const QWidget* menu, bool reachableOnly)
{
    for (const QAction* action : menu->actions())
        if (action->isVisible() && !action->isSeparator() && (!reachableOnly || action->isEnabled()))
            Add(owners, action->text(), QStringLiteral("menu item"));
}

}  // namespace

QStringList SharedAccessKeys(QWidget* window, AccessKeyOptions options)
{
    Owners owners;
    QStringList found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Menus are handled before the visibility test, because a closed menu is hidden and would
        // otherwise be skipped.
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            Owners items;
            AddActions(items, menu, options.reachableOnly);
            Report(items, QStringLiteral("%1, menu %2").arg(window->windowTitle(), menu->objectName()), found);
            continue;
        }
        if (!w->isVisibleTo(window) || (options.reachableOnly && !Reachable(w, window)))
            continue;
        if (auto* bar = qobject_cast<QMenuBar*>(w))
            AddActions(owners, bar, options.reachableOnly);
        else
            Add(owners, Caption(w), w->objectName());
    }
    Report(owners, window->windowTitle(), found);
    return found;
}
