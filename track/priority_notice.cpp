#include "track/priority_notice.h"

#include "track/diag_texts.h"

PriorityVerdict JudgeRacePriority(const RacePriority& race)
{
    PriorityVerdict notice;
    notice.lack = race.lack;
    if (race.steppedDown) {
        // Only a thread at a real-time class is stepped down: the race had it at least
        // until then, unless that was before the go and it never came back.
        notice.kind = PriorityNoticeKind::Lost;
        notice.partly = race.realTimeAtGo || race.realTimeAtEnd;
        notice.lack = OwnerPriorityLack::SteppedDown;
        return notice;
    }
    if (race.realTimeAtGo && race.realTimeAtEnd)
        return {};
    if (race.realTimeAtGo) {
        notice.kind = PriorityNoticeKind::Lost;
        notice.partly = true;
    } else if (race.realTimeAtEnd) {
        notice.kind = race.hadBefore ? PriorityNoticeKind::Lost : PriorityNoticeKind::GrantedLate;
        notice.partly = race.hadBefore;
    } else {
        notice.kind = race.hadBefore ? PriorityNoticeKind::Lost : PriorityNoticeKind::NeverGranted;
    }
    return notice;
}

namespace {
QString LackText(OwnerPriorityLack lack)
{
    switch (lack) {
    case OwnerPriorityLack::NotAnswered:
        return " The desktop's real-time service (RealtimeKit) did not answer in time.";
    case OwnerPriorityLack::Refused:
        return " The desktop's real-time service (RealtimeKit) refused it.";
    case OwnerPriorityLack::SteppedDown:
        return " The system stepped the lap timing down to normal priority: it held the processor "
               "too long without a pause.";
    case OwnerPriorityLack::Unknown:
        break;
    }
    return {};
}
}  // namespace

QString PriorityNoticeText(const PriorityVerdict& notice)
{
    switch (notice.kind) {
    case PriorityNoticeKind::Nothing:
        return {};
    case PriorityNoticeKind::NeverGranted:
        return OwnerPriorityNotice();
    case PriorityNoticeKind::GrantedLate:
        return "Lap times of this race may be a few milliseconds late on a busy PC: it started before "
               "the lap timing had real-time priority, which came during the race. The races that "
               "follow have it.";
    case PriorityNoticeKind::Lost:
        break;
    }
    // The limits file makes the system grant it, with no service to ask; a step down
    // comes whoever granted it.
    return QString("Lap times of this race may be a few milliseconds late on a busy PC: the lap timing "
                   "lost its real-time priority, and the race ran%1 without it.")
               .arg(notice.partly ? " partly" : "") +
           LackText(notice.lack) +
           (notice.lack == OwnerPriorityLack::SteppedDown
                ? QString()
                : QString(" The limits file in the README (Hardware access) fixes it."));
}
