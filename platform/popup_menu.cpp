/*
 * Shows the menu at the pointer or asks an installed responder instead; both ways give an index
 * into the request's entries, or -1 when nothing was chosen.
 */
#include "platform/popup_menu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace {
PopupMenuResponder& Responder()
{
    static PopupMenuResponder responder;
    return responder;
}
}  // namespace

int ShowPopupMenu(const PopupMenuRequest& request, QWidget* parent)
{
    if (Responder()) {
        const int chosen = Responder()(request);
        // A responder can only choose what a user could: an index out of range, or a hidden,
        // disabled or separator entry, gives -1.
        if (chosen < 0 || chosen >= request.entries.size())
            return -1;
        const PopupEntry& e = request.entries[chosen];
        return (e.visible && e.enabled && e.caption != QLatin1String("-")) ? chosen : -1;
    }
    QMenu menu(parent);
    menu.setObjectName(request.menuName);
    for (int i = 0; i < request.entries.size(); ++i) {
        const PopupEntry& e = request.entries[i];
        if (!e.visible)
            continue;
        if (e.caption == QLatin1String("-")) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(e.caption);
        a->setEnabled(e.enabled);
        if (e.checked) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        // Hidden entries are left out, so the action carries its index in the request: with entry
        // 0 hidden, the first shown returns 1.
        a->setData(i);
    }
    QAction* chosen = menu.exec(QCursor::pos());
    return chosen ? chosen->data().toInt() : -1;
}

void SetPopupMenuResponder(PopupMenuResponder responder) { Responder() = std::move(responder); }
