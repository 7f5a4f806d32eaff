/*
 * Sorts what is known of one race's real-time priority into a verdict and puts that verdict into
 * words. JudgeRacePriority picks the kind and the reason; PriorityNoticeText then builds the
 * sentence from the kind, the lateness, the reason and, where it can help, a pointer to the help.
 * Neither keeps any state. The judge leaves largestDoubtMicros at 0, so a caller who knows the
 * figure sets it between the two calls.
 */
#include "track/priority_notice.h"

#include "track/diag_texts.h"

PriorityVerdict JudgeRacePriority(const RacePriority& race)
{
    PriorityVerdict notice;
    notice.lack = race.lack;
    if (race.steppedDown) {
        // Only a thread at a real-time class is stepped down: the race had it until then.
        notice.kind = PriorityNoticeKind::Lost;
        notice.partly = true;
        notice.lack = OwnerPriorityLack::SteppedDown;
        return notice;
    }
    // Returns a fresh verdict rather than notice, so the lack copied above does not travel with a
    // Nothing.
    if (race.realTimeAtGo && race.realTimeAtEnd)
        return {};
    if (race.realTimeAtEnd) {
        notice.kind = PriorityNoticeKind::GrantedLate;
        // The race did not have the priority at its go but has it at its end, so the reason it was
        // missing earlier no longer holds and is dropped.
        notice.lack = OwnerPriorityLack::Unknown;
        notice.promise = race.nextHasIt;
    } else if (race.realTimeAtGo || race.grantedDuring) {
        // Had at the go or granted later, but gone by the end: either way part of the race ran
        // with it.
        notice.kind = PriorityNoticeKind::Lost;
        notice.partly = true;
    } else {
        notice.kind = PriorityNoticeKind::NeverGranted;
    }
    return notice;
}

namespace {
QString LackText(OwnerPriorityLack lack)
{
    // Each text starts with a space because it is appended to a finished sentence; Unknown adds
    // nothing.
    switch (lack) {
    case OwnerPriorityLack::NotAnswered:
        return " The desktop's real-time service (RealtimeKit) did not answer in time.";
    case OwnerPriorityLack::NotRunning:
        return " The desktop's real-time service (RealtimeKit) is not running.";
    case OwnerPriorityLack::Refused:
        return " The desktop's real-time service (RealtimeKit) refused it.";
    case OwnerPriorityLack::SteppedDown:
        return " The system stepped the lap timing down to normal priority: it held the processor "
               "too long without a pause.";
    case OwnerPriorityLack::TakenBack:
        return " The system stepped the lap timing down to normal priority.";
    case OwnerPriorityLack::Unknown:
        break;
    }
    return {};
}

// A step down comes whoever granted it: the limits file does not help there. Else the
// help's advice (the limits file, or RealtimeKit) makes the system grant it.
bool SteppedDown(OwnerPriorityLack lack)
{
    return lack == OwnerPriorityLack::SteppedDown || lack == OwnerPriorityLack::TakenBack;
}

// How late the laps may be: the race's largest doubt where it is known.
QString LateText(const PriorityVerdict& notice)
{
    if (notice.largestDoubtMicros <= 0)
        return "a few milliseconds late";
    // Rounds up to whole milliseconds so the stated limit is not too small: 2001 gives 3000 / 1000
    // = 3, and 2000 stays 2.
    return QString("up to %1 ms off").arg((notice.largestDoubtMicros + 999) / 1000);
}

QString AdviceText(OwnerPriorityLack lack)
{
    return SteppedDown(lack) ? QString() : RealTimeHelpPointer();
}
}  // namespace

QString PriorityNoticeText(const PriorityVerdict& notice)
{
    switch (notice.kind) {
    case PriorityNoticeKind::Nothing:
        return {};
    case PriorityNoticeKind::NeverGranted:
        if (notice.lack == OwnerPriorityLack::Unknown)
            return OwnerPriorityNotice();
        // The reason is worded inside this sentence, so LackText is not added.
        if (SteppedDown(notice.lack))
            return "Lap times of this race may be " + LateText(notice) +
                   " on a busy PC: the lap timing ran without real-time priority, which the system took from it "
                   "in an earlier race" +
                   (notice.lack == OwnerPriorityLack::SteppedDown
                        ? ": it held the processor too long without a pause."
                        : ".");
        return "Lap times may be " + LateText(notice) +
               " on a busy PC: this PC gives the lap timing no real-time priority." +
               LackText(notice.lack) + AdviceText(notice.lack);
    case PriorityNoticeKind::GrantedLate:
        return "Lap times of this race may be " + LateText(notice) +
               " on a busy PC: it started before the lap timing had real-time priority, which came during "
               "the race." +
               (notice.promise ? " The races that follow have it." : "");
    case PriorityNoticeKind::Lost:
        break;
    }
    // Reached for Lost, whose case breaks out of the switch.
    return "Lap times of this race may be " + LateText(notice) +
           QString(" on a busy PC: the lap timing lost its real-time priority, and the race ran%1 without it.")
               .arg(notice.partly ? " partly" : "") +
           LackText(notice.lack) + AdviceText(notice.lack);
}
