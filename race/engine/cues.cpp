// Sound cues of a session on the program's one wave player: the start lights, a
// false start, the last lap or final minute (prepared early and played at a moment
// when no car is due at the line), the completion and the timed-practice start.
// While the run loop holds the high priority class, each command that starts or
// opens a sound is given at normal priority.
#include "core/session_clock.h"
#include "platform/priority.h"
#include "platform/wave_player.h"
#include "race/engine/race_engine_state.h"
#include "race/race.h"

#include <QCoreApplication>
#include <QTimer>

namespace {
bool CuesPlay()
{
    return SoundMode == 1 || SoundMode == 2;
}

// Normal priority for the commands given in its scope, when the run loop holds the
// high class; the high class again at its end. A high class that the desktop's service
// granted is kept instead: the thread could not take it back during the race.
class NormalPriorityScope {
public:
    NormalPriorityScope(Race& race, bool guarded)
        : race_(race),
          lowered_(guarded && race.st.HighPriorityOn && !HighPriorityClassHeldByService())
    {
        if (lowered_)
            race_.ChangePriority(kNormalPriorityClass);
    }
    ~NormalPriorityScope()
    {
        if (lowered_)
            race_.ChangePriority(kHighPriorityClass);
    }
    NormalPriorityScope(const NormalPriorityScope&) = delete;
    NormalPriorityScope& operator=(const NormalPriorityScope&) = delete;

private:
    Race& race_;
    bool lowered_;
};
}  // namespace

void Race::StartCueSound(const QString& name, bool guarded)
{
    NormalPriorityScope normal(*this, guarded);
    WavePlayer& player = MMControl1();
    player.Command("stop");
    player.Command("close");
    if (!name.isEmpty())
        player.SetFileName(AppFolder + name);
    player.Command("open");
    player.Command("pLAY");
}

void Race::PlayLightsSound(int code)
{
    static const char* const kNames[] = {"lights.wav", "go.wav", "lights1.wav", "bell2.wav",
                                         "lights2.wav"};
    StartCueSound(code >= 1 && code <= 5 ? QString(kNames[code - 1]) : QString(), false);
}

void Race::PlayEventSound(int code)
{
    if (SoundMode == 0)
        return;
    if (CuesPlay() && (code == 1 || code == 2)) {
        // A cue raised before its file was prepared prepares it first, so the queued
        // play does not replay whatever the player last had open.
        if (st.LastLapSoundPending)
            PrepareLastLapSound();
        st.SoundCueQueued = kTrue;
        return;
    }
    if (!CuesPlay())
        return;
    QString name;
    if (code == 0)
        name = SoundMode == 1 ? "pen.wav" : "m_pen.wav";
    else if (code == 3)
        name = SoundMode == 1 ? "comp.wav" : "m_comp.wav";
    StartCueSound(name, true);
}

void Race::PrepareLastLapSound()
{
    st.LastLapSoundPending = kFalse;
    if (!CuesPlay() || SessionType == 2)
        return;
    NormalPriorityScope normal(*this, true);
    WavePlayer& player = MMControl1();
    player.Command("stop");
    player.Command("close");
    const bool raceByLaps = SessionType == 0 && !RaceByTime;
    player.SetFileName(AppFolder + (SoundMode == 1  ? "bell1.wav"
                                    : raceByLaps    ? "m_last.wav"
                                                    : "l_laps.wav"));
    player.Command("open");
}

void Race::PlayQueuedCue()
{
    if (RaceClockMs % 10 != 9)
        return;
    const double now = RaceClockMs / 1000.0;
    for (int lane = 0; lane < LanesInUse && lane < 8; ++lane) {
        const int place = RacePositions[lane];
        if (place < 1 || place > 8)
            continue;
        if (!(now < LastCrossingTimes[lane] + BestLapTimes[lane] - 0.25))
            return;
    }
    st.SoundCueQueued = kFalse;
    PlayPreparedSound();
}

void Race::PlayPreparedSound()
{
    NormalPriorityScope normal(*this, true);
    MMControl1().Command("pLAY");
}

void Race::PlayPracticeStartCue()
{
    if (SoundMode != 2)
        return;
    StartCueSound("g_start.wav", true);
    st.Timer2Fired = kFalse;
    Timer2->setTimerType(Qt::PreciseTimer);  // the whole wait, never a coarse timer's early tick
    Timer2->setInterval(2500);
    Timer2->start();
    while (!st.Timer2Fired)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
