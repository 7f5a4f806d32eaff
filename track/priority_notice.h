// What the race director is told at a race's end of the lap timing's real-time
// priority in that race: judged from what the owner had at the race's go, at its end
// and in between, and only from that race.
#pragma once

#include "track/owner_priority.h"

#include <QString>
#include <cstdint>

enum class PriorityNoticeKind {
    Nothing,       // real-time priority all through the race
    NeverGranted,  // none at any moment of the race
    GrantedLate,   // none at the go: the grant came during the race
    Lost,          // had at the go (or during the race), and the race ran partly without it
};

// What the owner had at the race's go, during it and at its end.
struct RacePriority {
    bool realTimeAtGo = false;  // the owner ran at a real-time class at the go
    bool realTimeAtEnd = false;
    bool grantedDuring = false;  // a grant came after the go
    bool steppedDown = false;    // an owner was stepped down from it during the race
    bool nextHasIt = false;      // the next race has it from its go (the thread that has it is kept)
    // Why there was none, where known: at the end where it had none then, else at the go.
    OwnerPriorityLack lack = OwnerPriorityLack::Unknown;
};

struct PriorityVerdict {
    PriorityNoticeKind kind = PriorityNoticeKind::Nothing;
    bool partly = false;  // Lost: the race ran part of its time with it
    OwnerPriorityLack lack = OwnerPriorityLack::Unknown;
    bool promise = false;  // GrantedLate: the races that follow have it
    // How far off the race's laps may be at most, where known (else "a few milliseconds").
    int64_t largestDoubtMicros = 0;
};

PriorityVerdict JudgeRacePriority(const RacePriority& race);

// The notice's words (empty for Nothing); NeverGranted's with no reason known are
// OwnerPriorityNotice().
QString PriorityNoticeText(const PriorityVerdict& notice);
