/*
 * Forwards each request to open a window to a function registered at run time, so this code needs
 * no knowledge of the window classes. The openers share one path through Open.
 */
#include "sequences/sequence_openers.h"

namespace {

std::function<void(const QString&)>& Hook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

SequenceWindows& Windows()
{
    static SequenceWindows windows;
    return windows;
}

// The hook takes precedence over a registered window, and with neither set the call does nothing.
void Open(const char* name, const std::function<void(QWidget*)>& window, QWidget* parent)
{
    if (Hook())
        Hook()(QString::fromLatin1(name));
    else if (window)
        window(parent);
}

}  // namespace

void SetSequenceOpenerHook(std::function<void(const QString&)> hook)
{
    Hook() = std::move(hook);
}

void SetSequenceWindows(SequenceWindows windows)
{
    Windows() = std::move(windows);
}

void OpenDriverHandicapEditor(QWidget* parent)
{
    Open("Handcap", Windows().Handcap, parent);
}

void OpenLaneHandicapWindow(QWidget* parent)
{
    Open("Track_Handicap", Windows().Track_Handicap, parent);
}

void OpenLaneSequenceView(QWidget* parent)
{
    Open("disp2_seq", Windows().disp2_seq, parent);
}

void OpenDriverSequenceView(QWidget* parent)
{
    Open("disp3_seq", Windows().disp3_seq, parent);
}
