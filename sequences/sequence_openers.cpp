#include "sequences/sequence_openers.h"

#include "manual_sequences/sequence_views.h"
#include "setup/handcap.h"
#include "setup/track_handicap.h"

namespace {

std::function<void(const QString&)>& Hook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

bool Hooked(const char* window)
{
    if (!Hook())
        return false;
    Hook()(QString::fromLatin1(window));
    return true;
}

}  // namespace

void SetSequenceOpenerHook(std::function<void(const QString&)> hook)
{
    Hook() = std::move(hook);
}

void OpenDriverHandicapEditor(QWidget* parent)
{
    if (Hooked("Handcap"))
        return;
    Handcap window(parent);
    window.exec();
}

void OpenLaneHandicapWindow(QWidget* parent)
{
    if (Hooked("Track_Handicap"))
        return;
    Track_Handicap window(parent);
    window.exec();
}

void OpenLaneSequenceView(QWidget* parent)
{
    if (Hooked("disp2_seq"))
        return;
    disp2_seq window(parent);
    window.exec();
}

void OpenDriverSequenceView(QWidget* parent)
{
    if (Hooked("disp3_seq"))
        return;
    disp3_seq window(parent);
    window.exec();
}
