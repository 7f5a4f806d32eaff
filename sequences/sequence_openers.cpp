#include "sequences/sequence_openers.h"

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
    (void)parent;
    // HANDCAP CALL SITE: Handcap(parent).exec();
}

void OpenLaneHandicapWindow(QWidget* parent)
{
    if (Hooked("Track_Handicap"))
        return;
    (void)parent;
    // TRACK_HANDICAP CALL SITE: Track_Handicap(parent).exec();
}

void OpenLaneSequenceView(QWidget* parent)
{
    if (Hooked("disp2_seq"))
        return;
    (void)parent;
    // DISP2_SEQ CALL SITE: disp2_seq(parent).exec();
}

void OpenDriverSequenceView(QWidget* parent)
{
    if (Hooked("disp3_seq"))
        return;
    (void)parent;
    // DISP3_SEQ CALL SITE: disp3_seq(parent).exec();
}
