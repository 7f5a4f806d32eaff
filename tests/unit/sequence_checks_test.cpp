/*
 * Runs the checks made before a sequence is accepted and pins down the message for a refusal and
 * the values a pass leaves behind. The tests work through global model variables: SetUpEntrants
 * fills in a valid start, a test then disturbs a few values, calls a check and reads the globals
 * and the recorded message boxes. Message cases sit in a table behind a parameterized test, while
 * groups, holdoff rounding, manual sequences and lane limits have tests of their own.
 */
#include "sequences/heat_generation.h"
#include "sequences/sequence_checks.h"
#include "sequences/sequence_model.h"
#include "support/message_recorder.h"
#include "support/sequence_fixture.h"
#include "support/temp_program_folder.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

struct CheckCase {
    const char* name;
    int scheme;
    std::function<void()> arrange;   // changes to five entrants on four lanes
    const char* message;             // nullptr: the check passes
    const char* classText = "Open";
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

const std::vector<CheckCase>& Cases()
{
    // Built on the first call; the lambdas touch the globals only when a test runs them. Several
    // cases move an entrant as well as removing one, so that a single fault remains: LaneHole
    // empties lane 3 and puts entrant 3 in the second marshal slot. NameBlankBeforeDuplicateName
    // does hold two faults, and the blank at index 4 wins over the duplicate at index 1.
    static const std::vector<CheckCase> cases = {
        {"Passes", 2, [] {}, nullptr},
        {"ClassBlank", 2, [] {}, "Class not Specified", "          "},
        {"ClassBlankAfterTenCharacters", 2, [] {}, "Class not Specified", "           Open"},
        {"OneLaneDriver", 2, [] { LaneStartSlots.fill(0); LaneStartSlots[0] = 1; },
         "Insufficent Driver's Specified"},
        {"SplitSchemeOnThreeLanes", 5, [] { LaneStartSlots[3] = 0; MarshalStartSlots[1] = 4; },
         "Insufficent Driver's Specified"},
        {"LaneHole", 2, [] { LaneStartSlots[2] = 0; MarshalStartSlots[1] = 3; },
         "Holes in Driver's Definitions"},
        {"LaneBeyondAvailableNotCounted", 2,
         [] { LanesAvailable = 3; LaneStartSlots[3] = 0; MarshalStartSlots[1] = 4; }, nullptr},
        {"MarshalHole", 2, [] { MarshalStartSlots[1] = 5; MarshalStartSlots[0] = 0; },
         "Holes in Marshall's Definitons"},
        {"SamePositionTwice", 2, [] { MarshalStartSlots[0] = 2; }, "Duplicate Driver Position"},
        {"ManualSchemeOutsideAFinal", 7, [] {}, "Invalid Scheme Number"},
        {"ManualSchemeForAManualFinal", 7, [] { FinalFromManual = kTrue; }, nullptr},
        {"SchemeNotANumber", -99, [] {}, nullptr},
        {"NameBlank", 2, [] { SequenceDriverNames[4] = QStringLiteral("   "); },
         "Driver's Name Blank"},
        {"NameBlankBeforeDuplicateName", 2,
         [] { SequenceDriverNames[4] = QString(); SequenceDriverNames[1] = "Ann"; },
         "Driver's Name Blank"},
        {"DuplicateNameAfterTrimming", 2, [] { SequenceDriverNames[1] = " Ann "; },
         "Duplicate Driver's Name Found"},
        {"NamesInOtherCaseDiffer", 2, [] { SequenceDriverNames[1] = "ANN"; }, nullptr},
        {"MoreLanesThanFound", 2, [] { SequencePending = kFalse; LanesFound = 3; },
         "Lanes used > then Available"},
        {"LanesFoundFromRaceWindow", 2, [] { SequencePending = kFalse; LanesFound = 4; },
         nullptr},
    };
    return cases;
}

class SequenceCheckMessages : public ::testing::TestWithParam<CheckCase> {
protected:
    TempProgramFolder folder;
    MessageRecorder messages;
};

TEST_P(SequenceCheckMessages, ReportTheFirstFailure)
{
    const CheckCase& c = GetParam();
    SetUpEntrants(5, 4);
    // The two LanesFound cases turn this off to bring in the comparison with the lanes found: 4
    // used against 3 found is refused, 4 against 4 passes.
    SequencePending = kTrue;
    FinalFromManual = kFalse;
    c.arrange();
    StartDriverCount = 0;
    // -99 stands for text that is not a number, which passes without a message.
    const QString scheme = c.scheme == -99 ? QStringLiteral("abc") : QString::number(c.scheme);
    ValidateSequenceDefinition(QString::fromLatin1(c.classText), scheme, QString());
    if (c.message == nullptr) {
        EXPECT_EQ(SequenceCheckFailed, kFalse);
        EXPECT_TRUE(messages.boxes.isEmpty());
    } else {
        EXPECT_EQ(SequenceCheckFailed, kTrue);
        // ASSERT stops here when the count is wrong, since the lines below index the first box.
        // Exactly one box also shows that checking ends at the first failure.
        ASSERT_EQ(messages.boxes.size(), 1);
        EXPECT_EQ(messages.boxes[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(messages.boxes[0].title, "Error Detected");
        EXPECT_EQ(messages.boxes[0].icon, MsgIcon::Information);
        EXPECT_EQ(messages.boxes[0].buttons, MsgButtons::Ok);
    }
}

INSTANTIATE_TEST_SUITE_P(Validate, SequenceCheckMessages, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

class SequenceChecks : public ::testing::Test {
protected:
    TempProgramFolder folder;
    MessageRecorder messages;
};

TEST_F(SequenceChecks, ClassAndSchemeAreTaken)
{
    SetUpEntrants(5, 4);
    SequencePending = kTrue;
    // The ten characters kept are " open whee", with the leading blank counted; "2.5" ends up as
    // scheme 2.
    ValidateSequenceDefinition(QStringLiteral(" open wheel gt"), QStringLiteral("2.5"), {});
    EXPECT_EQ(SequenceClass, "Open Whee");  // ten characters, then trimmed
    EXPECT_EQ(SequenceScheme, 2);
    EXPECT_EQ(PositionsPerHeat, 5);
    EXPECT_EQ(HeatCount, 5);
    EXPECT_EQ(SequenceLanes, 4);
    EXPECT_EQ(StartDriverCount, 4);
    // StartList takes the lane slots first, 1 to 4, then the marshal in position 5.
    const int expected[] = {1, 2, 3, 4, 5};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(StartList[i], expected[i]);
}

TEST_F(SequenceChecks, HoldoffOverrideGoesOnlyIntoTheSequence)
{
    // Half a tenth goes to the even neighbour: 0.25 s is 2.5 tenths and gives 2, while 0.35 and
    // 0.45 both give 4. Blank text falls back to the general 7 tenths, but text that is no number
    // gives 0.
    struct { const char* text; int tenths; } cases[] = {
        {"0.25", 2}, {"0.35", 4}, {"0.45", 4}, {" 1.5 ", 15}, {"", 7}, {"   ", 7}, {"x", 0},
    };
    for (const auto& c : cases) {
        SetUpEntrants(5, 4);
        SequencePending = kTrue;
        HoldoffTenths = 7;
        HoldoffSeconds = 0.7;
        ValidateSequenceDefinition(QStringLiteral("Open"), QStringLiteral("2"),
                                   QString::fromLatin1(c.text));
        EXPECT_EQ(SequenceHoldoffTenths, c.tenths) << c.text;
        EXPECT_EQ(HoldoffTenths, 7);
        EXPECT_DOUBLE_EQ(HoldoffSeconds, 0.7);
    }
}

TEST_F(SequenceChecks, SplitSchemeGroups)
{
    // The second group takes half, with a tie going to the even number: 5 lanes give 2.5, so 3 and
    // 2, while 7 give 3.5, so 3 and 4. Nine entrants give 4.5, so 5 and 4.
    struct { int entrants, lanes, l1, l2, g1, g2; } cases[] = {
        {9, 6, 3, 3, 5, 4}, {4, 4, 2, 2, 2, 2}, {9, 5, 3, 2, 5, 4},
        {9, 7, 3, 4, 5, 4}, {12, 8, 4, 4, 6, 6},
    };
    for (const auto& c : cases) {
        SetUpEntrants(c.entrants, c.lanes);
        ASSERT_TRUE(CheckScheme(5));
        EXPECT_EQ(StartDriverCount, c.l1) << c.entrants << " on " << c.lanes;
        EXPECT_EQ(SecondGroupLanes, c.l2);
        EXPECT_EQ(HeatCount, c.g1);
        EXPECT_EQ(SecondGroupSize, c.g2);
        // The total stays here, while StartDriverCount holds the lanes of the first group alone.
        EXPECT_EQ(SequenceLanes, c.lanes);
        EXPECT_EQ(PositionsPerHeat, c.entrants);
    }
}

TEST_F(SequenceChecks, BlockSchemeCountsAndNoDriverEntry)
{
    SetUpEntrants(10, 4);
    ASSERT_TRUE(CheckScheme(6));
    // Ten entrants on four lanes need 10 / 4 rounded up, 3 heats; the 8 entrants below divide
    // evenly into 2.
    EXPECT_EQ(HeatCount, 3);
    EXPECT_EQ(PositionsPerHeat, 10);
    EXPECT_EQ(SequenceDriverNames[104], "No Driver");
    EXPECT_EQ(SequenceCarNames[104], "No Car");
    SetUpEntrants(8, 4);
    ASSERT_TRUE(CheckScheme(6));
    EXPECT_EQ(HeatCount, 2);
}

TEST_F(SequenceChecks, ManualSequenceCheck)
{
    struct { const char* cls; int tq; const char* message; } cases[] = {
        {"Open", 2, nullptr},
        {"", 4, "Class not Specified"},
        {"Open", 1, "Insufficent Driver's Specified"},
    };
    for (const auto& c : cases) {
        messages.boxes.clear();
        ManualTrackCount = static_cast<int16_t>(c.tq);
        HoldoffTenths = 5;
        CheckClassAndHandicap(QString::fromLatin1(c.cls), QStringLiteral("0.8"));
        // 0.8 s is 8 tenths; the override is taken in the refused cases as well.
        EXPECT_EQ(SequenceHoldoffTenths, 8);
        if (c.message == nullptr) {
            EXPECT_EQ(SequenceCheckFailed, kFalse);
            EXPECT_TRUE(messages.boxes.isEmpty());
        } else {
            EXPECT_EQ(SequenceCheckFailed, kTrue);
            ASSERT_EQ(messages.boxes.size(), 1);
            EXPECT_EQ(messages.boxes[0].text, QString::fromLatin1(c.message));
            EXPECT_EQ(messages.boxes[0].title, "Error Detected");
        }
    }
}

TEST_F(SequenceChecks, LanesFitTheDriversOfAFinal)
{
    // The lane count drops to the number of drivers but does not rise to it: 6 lanes for 4 drivers
    // become 4, and 4 lanes for 6 drivers stay 4. A single driver is refused and the count is left
    // at 4.
    struct { int lanes, drivers, after; bool fails; } cases[] = {
        {6, 4, 4, false}, {4, 6, 4, false}, {4, 2, 2, false}, {4, 1, 4, true},
    };
    for (const auto& c : cases) {
        messages.boxes.clear();
        StartDriverCount = static_cast<int16_t>(c.lanes);
        LimitLanesToDrivers(c.drivers);
        EXPECT_EQ(StartDriverCount, c.after);
        EXPECT_EQ(SequenceCheckFailed, c.fails ? kTrue : kFalse);
        EXPECT_EQ(messages.boxes.size(), c.fails ? 1 : 0);
        if (c.fails) {
            EXPECT_EQ(messages.boxes[0].text, "Insufficent Driver's Specified");
        }
    }
}

}  // namespace
