#include "core/alert.h"

#include "core/shared.h"
#include "platform/wave_player.h"
#include "platform/window_support.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

int16_t PauseTimerFired = 0;

const char* const kCommentaryClips[kCommentaryClipCount] = {
    "vexil2.wav", "vexil3.wav", "vexil4.wav", "vexil6.wav", "vexil8.wav",
    "vexil9.wav", "vexil13.wav", "vexil10.wav", "vexil11.wav",
};

namespace {
QPointer<QTimer>& RegisteredTimer()
{
    static QPointer<QTimer> timer;
    return timer;
}

QPointer<QTimer>& OwnTimer()
{
    static QPointer<QTimer> timer;
    return timer;
}

// F2 on the windows that offer it plays the alert sound.
const bool g_f2Hooked = [] {
    SetAlertSoundHook(PlayAlertSound);
    return true;
}();
}  // namespace

void PlayAlertSound()
{
    if (SoundMode == 0)
        return;
    if (SoundMode == 3) {
        SystemBeep();
        return;
    }
    WavePlayer& player = MMControl1();
    player.Command("stop");
    player.Command("close");
    if (SoundMode == 1) {
        player.SetFileName(AppFolder + kStopSound);
        player.Command("open");
        player.Command("pLAY");
        return;
    }
    // An index outside the table sets no new file: the player plays what it last had.
    if (NextCommentaryClip >= 0 && NextCommentaryClip < kCommentaryClipCount)
        player.SetFileName(AppFolder + kCommentaryClips[NextCommentaryClip]);
    player.Command("open");
    player.Command("pLAY");
    NextCommentaryClip = int16_t(NextCommentaryClip + 1);
    if (NextCommentaryClip > 8)
        NextCommentaryClip = 0;
}

void SetPauseTimer(QTimer* timer)
{
    RegisteredTimer() = timer;
}

QTimer* PauseTimer()
{
    if (RegisteredTimer())
        return RegisteredTimer();
    if (!OwnTimer() && QCoreApplication::instance()) {
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, [] { PauseTimerFired = -1; });
        OwnTimer() = timer;
    }
    return OwnTimer();
}

void Pause(int milliseconds)
{
    QTimer* timer = PauseTimer();
    if (!timer)
        return;
    timer->setInterval(milliseconds);
    PauseTimerFired = 0;
    timer->start();
    // Events run while we wait; a handler that pauses in turn restarts the same
    // timer and leaves it stopped with the flag set, so this wait ends with it.
    // A timer stopped by someone else ends the wait too, rather than hanging.
    while (PauseTimerFired != -1 && timer->isActive())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    timer->stop();
}
