// What each race is told of the lap timing's real-time priority, from what that race
// had alone (throughout, from a moment on, until a moment, never), the promise about
// the races that follow where it holds, and the diagnostics line for what the next
// race will have.
#include "track/diag_texts.h"
#include "track/priority_notice.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

// Converted so that the results compare with plain string literals and a failed expectation prints
// readable text.
std::string Text(const QString& text)
{
    return text.toStdString();
}

// A race and the verdict expected for it. The lack is compared only for a race that lost the
// priority or never had it; in the other rows its value is a filler.
struct VerdictCase {
    const char* name;
    RacePriority race;
    PriorityNoticeKind kind;
    // Whether the notice may say that the following races have the priority. It is expected in one
    // case: the race got it late and the next one has it.
    bool promise;
    OwnerPriorityLack lack;
};

// The first four arguments follow the race in time: at its start, during it, at its end, and what
// the next race will have. The last two give the reason and can be left out.
RacePriority Had(bool atGo, bool during, bool atEnd, bool nextHasIt,
                 OwnerPriorityLack lack = OwnerPriorityLack::Unknown, bool steppedDown = false)
{
    RacePriority race;
    race.realTimeAtGo = atGo;
    race.grantedDuring = during;
    race.realTimeAtEnd = atEnd;
    race.nextHasIt = nextHasIt;
    race.lack = lack;
    // Kept apart from lack because a step down can be known from the race itself: the row "stepped
    // down" passes an Unknown lack with this flag and expects SteppedDown as the reason.
    race.steppedDown = steppedDown;
    return race;
}

TEST(PriorityVerdict, EachRaceIsJudgedByWhatItHadAlone)
{
    using K = PriorityNoticeKind;
    using L = OwnerPriorityLack;
    // What the rows establish: priority at both ends needs no notice; priority at the end but not
    // at the start came late; priority at some moment but not at the end was lost; none at all was
    // never granted. "Came and went again" has it at neither end and still counts as lost, because
    // it was granted in between.
    const VerdictCase cases[] = {
        {"throughout", Had(true, false, true, true), K::Nothing, false, L::Unknown},
        {"throughout, a grant noted again during it", Had(true, true, true, true), K::Nothing, false, L::Unknown},
        {"from a moment on, the next race has it", Had(false, true, true, true), K::GrantedLate, true, L::Unknown},
        {"from a moment on, the next race without it", Had(false, true, true, false), K::GrantedLate, false,
         L::Unknown},
        {"until a moment: taken back", Had(true, false, false, false, L::TakenBack), K::Lost, false, L::TakenBack},
        {"until a moment: stepped down", Had(true, false, false, false, L::Unknown, true), K::Lost, false,
         L::SteppedDown},
        {"came and went again", Had(false, true, false, false, L::TakenBack), K::Lost, false, L::TakenBack},
        {"never: no answer in time", Had(false, false, false, false, L::NotAnswered), K::NeverGranted, false,
         L::NotAnswered},
        {"never: refused", Had(false, false, false, false, L::Refused), K::NeverGranted, false, L::Refused},
        {"never: not running", Had(false, false, false, false, L::NotRunning), K::NeverGranted, false,
         L::NotRunning},
        {"never: stepped down in an earlier race", Had(false, false, false, false, L::SteppedDown),
         K::NeverGranted, false, L::SteppedDown},
    };
    for (const VerdictCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PriorityVerdict verdict = JudgeRacePriority(c.race);
        EXPECT_EQ(verdict.kind, c.kind);
        EXPECT_EQ(verdict.promise, c.promise);
        // With nothing to report, or with a priority that came late, there is no lack to explain,
        // so the verdict is free to hold any value there.
        if (c.kind != K::Nothing && c.kind != K::GrantedLate) {
            EXPECT_EQ(verdict.lack, c.lack);
        }
        // A lost priority implies a part of the race with it, and the notice's "ran partly without
        // it" depends on this flag.
        if (c.kind == K::Lost) {
            EXPECT_TRUE(verdict.partly) << "a race that lost it had it for a part";
        }
    }
}

struct TextCase {
    const char* name;
    // Filled in the order kind, partly, lack, promise, and in the last row the doubt as a fifth
    // value. Rows that leave the doubt out get the wording "a few milliseconds".
    PriorityVerdict verdict;
    const char* text;  // the whole notice
};

TEST(PriorityVerdict, TheNoticeSaysWhatTheRaceHadAndWhy)
{
    using K = PriorityNoticeKind;
    using L = OwnerPriorityLack;
    // The wording depends on more than the kind: a step down in an earlier race has its own
    // sentence without the pointer to the help, unlike the other reasons for never having the
    // priority. In the last row a doubt of 11'200 becomes "up to 12 ms": 11.2 rounded up, so that
    // the notice does not understate it.
    const TextCase cases[] = {
        {"throughout", {K::Nothing, false, L::Unknown, false}, ""},
        {"late, the promise holds",
         {K::GrantedLate, false, L::Unknown, true},
         "Lap times of this race may be a few milliseconds late on a busy PC: it started before the lap timing "
         "had real-time priority, which came during the race. The races that follow have it."},
        {"late, no promise",
         {K::GrantedLate, false, L::Unknown, false},
         "Lap times of this race may be a few milliseconds late on a busy PC: it started before the lap timing "
         "had real-time priority, which came during the race."},
        {"lost: stepped down",
         {K::Lost, true, L::SteppedDown, false},
         "Lap times of this race may be a few milliseconds late on a busy PC: the lap timing lost its real-time "
         "priority, and the race ran partly without it. The system stepped the lap timing down to normal "
         "priority: it held the processor too long without a pause."},
        {"lost: taken back",
         {K::Lost, true, L::TakenBack, false},
         "Lap times of this race may be a few milliseconds late on a busy PC: the lap timing lost its real-time "
         "priority, and the race ran partly without it. The system stepped the lap timing down to normal "
         "priority."},
        {"never, no reason known",
         {K::NeverGranted, false, L::Unknown, false},
         "Lap times may be a few milliseconds late on a busy PC: this PC gives the lap timing no real-time "
         "priority. How to give it: \"Real-time priority for the lap timing\" in the help (F1)."},
        {"never: not running",
         {K::NeverGranted, false, L::NotRunning, false},
         "Lap times may be a few milliseconds late on a busy PC: this PC gives the lap timing no real-time "
         "priority. The desktop's real-time service (RealtimeKit) is not running."
         " How to give it: \"Real-time priority for the lap timing\" in the help (F1)."},
        {"never: refused",
         {K::NeverGranted, false, L::Refused, false},
         "Lap times may be a few milliseconds late on a busy PC: this PC gives the lap timing no real-time "
         "priority. The desktop's real-time service (RealtimeKit) refused it."
         " How to give it: \"Real-time priority for the lap timing\" in the help (F1)."},
        {"never: no answer in time",
         {K::NeverGranted, false, L::NotAnswered, false},
         "Lap times may be a few milliseconds late on a busy PC: this PC gives the lap timing no real-time "
         "priority. The desktop's real-time service (RealtimeKit) did not answer in time."
         " How to give it: \"Real-time priority for the lap timing\" in the help (F1)."},
        {"never: stepped down in an earlier race",
         {K::NeverGranted, false, L::SteppedDown, false},
         "Lap times of this race may be a few milliseconds late on a busy PC: the lap timing ran without "
         "real-time priority, which the system took from it in an earlier race: it held the processor too long "
         "without a pause."},
        // At a race's end its laps' largest doubt is known: it replaces "a few milliseconds".
        {"lost, the race's doubt known",
         {K::Lost, true, L::TakenBack, false, 11'200},
         "Lap times of this race may be up to 12 ms off on a busy PC: the lap timing lost its real-time "
         "priority, and the race ran partly without it. The system stepped the lap timing down to normal "
         "priority."},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text(PriorityNoticeText(c.verdict)), c.text);
    }
    // The general notice and the verdict without a known reason must stay the same text, word for
    // word; a change to one has to be made in the other.
    EXPECT_EQ(Text(PriorityNoticeText({K::NeverGranted, false, L::Unknown, false})), Text(OwnerPriorityNotice()));
}

// The diagnostics line: what the next race will have, and why where it is normal.
TEST(PriorityVerdict, TheDiagnosticsLineSaysWhatTheNextRaceHasAndWhy)
{
    using L = OwnerPriorityLack;
    const struct {
        // Empty means that nothing is known of the grant, and the line is then empty too. That
        // differs from PriorityGrant::None, which is a known answer and reads "normal priority".
        std::optional<PriorityGrant> grant;
        // Adds the words in brackets when the grant is None. SteppedDown and TakenBack are
        // different reasons but read alike on this line.
        OwnerPriorityLack lack;
        const char* line;
    } cases[] = {
        {std::nullopt, L::Unknown, ""},
        {PriorityGrant::Limits, L::Unknown, "Lap timing: real-time priority (system limits)"},
        {PriorityGrant::RealtimeKit, L::Unknown, "Lap timing: real-time priority (RealtimeKit)"},
        {PriorityGrant::None, L::Unknown, "Lap timing: normal priority"},
        {PriorityGrant::None, L::NotRunning, "Lap timing: normal priority (RealtimeKit is not running)"},
        {PriorityGrant::None, L::Refused, "Lap timing: normal priority (RealtimeKit refused it)"},
        {PriorityGrant::None, L::NotAnswered, "Lap timing: normal priority (RealtimeKit did not answer in time)"},
        {PriorityGrant::None, L::SteppedDown, "Lap timing: normal priority (stepped down by the system)"},
        {PriorityGrant::None, L::TakenBack, "Lap timing: normal priority (stepped down by the system)"},
    };
    for (const auto& c : cases) {
        // The rows have no names, so the expected line itself tells which one failed.
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Text(OwnerPriorityText(c.grant, c.lack)), c.line);
    }
}

}  // namespace
