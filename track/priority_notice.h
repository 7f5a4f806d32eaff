// What the race director is told at a race's end of the lap timing's real-time
// priority in that race: judged from what the owner had at the race's go and at its
// end, and whether any owner had it before.
#pragma once

#include "track/owner_priority.h"

#include <QString>

enum class PriorityNoticeKind {
    Nothing,       // real-time priority all through the race
    NeverGranted,  // none in this race, and never had in this program start
    GrantedLate,   // none at the go, never had before: the grant came during the race
    Lost,          // had before (or at the go), and the race ran without it, or partly
};

// What the owner had at the race's go and at its end, and what came before.
struct RacePriority {
    bool hadBefore = false;     // an owner (or the window's first look) had it before the race
    bool realTimeAtGo = false;  // the owner ran at a real-time class at the go
    bool realTimeAtEnd = false;
    bool steppedDown = false;   // an owner was stepped down from it during the race
    // Why there was none, where known: at the end where it had none then, else at the go.
    OwnerPriorityLack lack = OwnerPriorityLack::Unknown;
};

struct PriorityVerdict {
    PriorityNoticeKind kind = PriorityNoticeKind::Nothing;
    bool partly = false;  // Lost: the race ran part of its time with it
    OwnerPriorityLack lack = OwnerPriorityLack::Unknown;
};

PriorityVerdict JudgeRacePriority(const RacePriority& race);

// The notice's words (empty for Nothing); NeverGranted's are OwnerPriorityNotice().
QString PriorityNoticeText(const PriorityVerdict& notice);
