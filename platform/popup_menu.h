// Pop-up menus: a named menu of entries shown at the mouse pointer; the caller gets
// the index of the chosen entry, or -1 when the menu was closed with no choice.
// Tests install a responder that answers in place of the menu.
#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

struct PopupEntry {
    QString caption;          // with "&" for the access key; "-" is a separator
    bool enabled = true;
    bool checked = false;
    bool visible = true;
};

struct PopupMenuRequest {
    QString menuName;         // the menu's name in its window, e.g. "Scores_menu"
    QList<PopupEntry> entries;
};

// Shows the menu at the mouse and waits for the choice. Invisible entries and
// separators are never returned.
int ShowPopupMenu(const PopupMenuRequest& request, QWidget* parent = nullptr);

using PopupMenuResponder = std::function<int(const PopupMenuRequest&)>;
// Replaces the real menu; an empty function restores it.
void SetPopupMenuResponder(PopupMenuResponder responder);
