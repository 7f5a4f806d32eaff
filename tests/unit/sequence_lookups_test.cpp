/*
 * Tests the helpers that tidy the driver list, fetch handicaps for the entrants of a sequence and
 * pick the last saved sequence to load. The fixture clears the global model and handicap list
 * before each test; the tests fill them directly, call a helper and read the same globals and the
 * recorded message boxes. The handicap lookup depends on earlier state: the automatic form is run
 * after CheckScheme, while the manual form takes its entrants from the first heat of HeatTable.
 * The saved copies are seqback.txt and manback.txt in the program folder.
 */
#include "core/setup_shared.h"
#include "core/shared.h"
#include "files/text_items.h"
#include "sequences/sequence_lookups.h"
#include "sequences/sequence_model.h"
#include "support/message_recorder.h"
#include "support/sequence_fixture.h"
#include "support/temp_program_folder.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

class SequenceLookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSequenceModel();
        ResetHandicapList();
        DateOrder = 0;
    }
    void SetNames(const QStringList& names)
    {
        for (int i = 0; i < names.size(); ++i) {
            SequenceDriverNames[i] = names[i];
            // The car carries its driver's name, so a test can see that the pair moved together.
            SequenceCarNames[i] = names[i].isEmpty() ? QString() : "Car" + names[i];
        }
    }
    // Entries 0 to n, so n + 1 names, to take in the filler at the last index.
    QStringList Names(int n) const
    {
        QStringList l;
        for (int i = 0; i <= n; ++i)
            l << SequenceDriverNames[i];
        return l;
    }
    TempProgramFolder folder_;
    MessageRecorder messages_;
};

TEST_F(SequenceLookups, TidyRemovesDuplicatesClosesGapsSortsAndEndsWithTheFiller)
{
    SetNames({"Cat", "Ann", "", "Bob", "Ann"});
    // 5 is the last index, not a count. The second Ann goes, the gap closes, and the three names
    // left are sorted to the front, with the filler in entry 5.
    TidyDriverList(5);
    EXPECT_EQ(Names(5), QStringList({"Ann", "Bob", "Cat", "", "", "No_Driver"}));
    EXPECT_EQ(SequenceCarNames[0], "CarAnn");
    EXPECT_EQ(SequenceCarNames[2], "CarCat");
    EXPECT_EQ(SequenceCarNames[5], "No_Car");
}

TEST_F(SequenceLookups, TidyClosesLongRunsOfGapsAndSortsIgnoringCase)
{
    // Thirty empty names, with 13 and 10 gaps between the three filled in below. Names are
    // trimmed, but the car beside Amy keeps its blanks.
    QStringList names(30);
    names[0] = "zed";
    names[25] = "  Amy ";
    names[14] = "bea";
    SetNames(names);
    TidyDriverList(29);
    EXPECT_EQ(Names(3).mid(0, 3), QStringList({"Amy", "bea", "zed"}));
    EXPECT_EQ(SequenceCarNames[0], "Car  Amy ");
    EXPECT_EQ(SequenceDriverNames[29], "No_Driver");
}

TEST_F(SequenceLookups, TidyKeepsTheCarsOfADuplicateOnlyWithTheFirst)
{
    SetNames({"Ann", "Ann"});
    SequenceCarNames[1] = "Other";
    TidyDriverList(3);
    EXPECT_EQ(Names(3), QStringList({"Ann", "", "", "No_Driver"}));
    EXPECT_EQ(SequenceCarNames[0], "CarAnn");
}

TEST_F(SequenceLookups, HandicapLookupIgnoresCaseAndStoresTheLaterMatch)
{
    SetUpEntrants(3, 2);
    ASSERT_TRUE(CheckScheme(2));
    HandicapNames[0] = "ANN";
    HandicapValues[0] = 3;
    HandicapNames[1] = "bob";
    HandicapValues[1] = -2;
    HandicapNames[2] = "Cat";
    HandicapValues[2] = 5;
    HandicapNames[3] = "ann";
    HandicapValues[3] = 7;
    HandicapCheckFailed = kFalse;
    // Both ANN with 3 and ann with 7 match Ann, and the later one stands. The lookup also counts
    // the list itself, giving 4.
    LookupDriverHandicaps(kFalse);
    EXPECT_EQ(HandicapCheckFailed, kFalse);
    EXPECT_EQ(HandicapCount, 4);
    EXPECT_EQ(SequenceDriverHandicaps[0], "7");
    EXPECT_EQ(SequenceDriverHandicaps[1], "-2");
    EXPECT_TRUE(messages_.boxes.isEmpty());
}

TEST_F(SequenceLookups, HandicapLookupReportsTheFirstMissingEntrantAndAnEmptyList)
{
    SetUpEntrants(3, 2);
    ASSERT_TRUE(CheckScheme(2));
    // With an empty list the lookup gives one general message instead of naming an entrant.
    LookupDriverHandicaps(kFalse);
    ASSERT_EQ(messages_.boxes.size(), 1);
    EXPECT_EQ(messages_.boxes[0].text, "No Handicap's Specified");
    EXPECT_EQ(messages_.boxes[0].title, "Error Detected");
    EXPECT_EQ(HandicapCheckFailed, kTrue);

    HandicapNames[0] = "Ann";
    HandicapNames[1] = "Ca t";  // blanks count
    HandicapNames[2] = "Cat";
    HandicapCheckFailed = kFalse;
    LookupDriverHandicaps(kFalse);
    ASSERT_EQ(messages_.boxes.size(), 2);
    EXPECT_EQ(messages_.boxes[1].text, "Bob not found in Handicap List");
    EXPECT_EQ(HandicapCheckFailed, kTrue);
}

TEST_F(SequenceLookups, ManualLookupTakesMoveupAndFillerAsFound)
{
    SequenceDriverNames[0] = "Ann";
    SequenceDriverNames[110] = "Moveup1";
    // Neither Moveup1 nor No_Driver is in the handicap list, yet both count as found.
    SequenceDriverNames[104] = "No_Driver";
    PositionsPerHeat = 3;
    HeatTable[0][0] = 0;
    HeatTable[1][0] = 110;
    HeatTable[2][0] = 104;
    HandicapNames[0] = "Ann";
    LookupDriverHandicaps(kTrue);
    EXPECT_EQ(HandicapCheckFailed, kFalse);
    EXPECT_TRUE(messages_.boxes.isEmpty());
}

TEST_F(SequenceLookups, ManualLookupPassesOverEmptyAndMoveupPlaces)
{
    // Heat 1 of a manual sequence: Ann, an empty place, a move-up place, Bob. Entries
    // 104 and 105 hold no name, so looking them up would refuse the sequence.
    struct Case {
        int16_t secondPlace;
        int16_t thirdPlace;
    };
    // The two kinds of place are tried in either order, and passing over them must not end the
    // lookup, since Bob in the last place still needs his handicap.
    const Case cases[] = {{kEmptyCell, kNoDriverCell}, {kNoDriverCell, kEmptyCell},
                          {kEmptyCell, kEmptyCell}};
    for (const Case& c : cases) {
        SequenceDriverNames[0] = "Ann";
        SequenceDriverNames[1] = "Bob";
        PositionsPerHeat = 4;
        HeatTable[0][0] = 0;
        HeatTable[1][0] = c.secondPlace;
        HeatTable[2][0] = c.thirdPlace;
        HeatTable[3][0] = 1;
        HandicapNames[0] = "ann";
        HandicapValues[0] = 2;
        HandicapNames[1] = "BOB";
        HandicapValues[1] = 4;
        HandicapCheckFailed = kTrue;  // left from an earlier failed lookup
        LookupDriverHandicaps(kTrue);
        EXPECT_EQ(HandicapCheckFailed, kFalse) << c.secondPlace << " " << c.thirdPlace;
        EXPECT_TRUE(messages_.boxes.isEmpty()) << messages_.boxes.value(0).text.toStdString();
        EXPECT_EQ(SequenceDriverHandicaps[0], "2");
        EXPECT_EQ(SequenceDriverHandicaps[1], "4");
    }
    // A named entrant after the passed-over places is still looked up.
    SequenceDriverNames[1] = "Cy";
    LookupDriverHandicaps(kTrue);
    EXPECT_EQ(HandicapCheckFailed, kTrue);
    ASSERT_EQ(messages_.boxes.size(), 1);
    EXPECT_EQ(messages_.boxes[0].text, "Cy not found in Handicap List");
}

TEST_F(SequenceLookups, LastSequenceDatesChooseTheNewerCopy)
{
    struct Case {
        const char* automatic;
        const char* manual;
        bool manualChosen;
    };
    // The last REC item of the automatic copy counts: 5 February beats the manual 3 February
    // although the first item is older. One minute decides, 09:59 against 10:01, and an automatic
    // copy without a REC item is still the one chosen.
    const Case cases[] = {
        {"REC 01/02/2020 10:00\r\nREC 05/02/2020 10:00\r\n", "REC 03/02/2020 10:00\r\n", false},
        {"REC 01/02/2020 10:00\r\n", "REC 03/02/2020 10:00\r\n", true},
        {"REC 03/02/2020 10:00\r\n", "REC 03/02/2020 09:59\r\n", false},
        {"REC 03/02/2020 10:00\r\n", "REC 03/02/2020 10:01\r\n", true},
        {"TYPE  0 \r\n", "REC 03/02/2020 10:00\r\n", false},
    };
    for (const Case& c : cases) {
        folder_.write("seqback.txt", c.automatic);
        folder_.write("manback.txt", c.manual);
        ItemReader a, m;
        ASSERT_TRUE(OpenLastAutomaticSequence(a));
        ASSERT_TRUE(OpenLastManualSequence(m));
        EXPECT_EQ(CompareLastSequenceDates(a, m), c.manualChosen) << c.automatic;
        // The comparison reads through the file, so the reader has to be back at the start for
        // whoever reads it next.
        EXPECT_EQ(a.Offset(), 0);
    }
}

TEST_F(SequenceLookups, OpenersRefuseMissingFilesAndFolders)
{
    ItemReader r;
    EXPECT_FALSE(OpenLastAutomaticSequence(r));
    // Writing the inner file makes manback.txt a folder, which must not open as a file.
    folder_.write("manback.txt/inner", "x");  // a folder named like the file
    EXPECT_FALSE(OpenLastManualSequence(r));
    EXPECT_FALSE(LoadLastSequence());
    // The two openers fail silently; the one box comes from LoadLastSequence.
    ASSERT_EQ(messages_.boxes.size(), 1);
    EXPECT_EQ(messages_.boxes[0].text, "Last Sequence Not Found");
    EXPECT_EQ(messages_.boxes[0].title, "Error Detected");
}

TEST_F(SequenceLookups, LoadLastSequenceReadsTheManualCopyForAManualFinal)
{
    // Neither copy has a REC item, so the class shows that FinalFromManual made the choice and not
    // a date.
    folder_.write("seqback.txt", "CLAS Auto\r\nTKC  2 \r\n");
    folder_.write("manback.txt", "CLAS Manual\r\nTKC  2 \r\n");
    FinalFromManual = kTrue;
    EXPECT_TRUE(LoadLastSequence());
    EXPECT_EQ(SequenceClass, "Manual");
    FinalFromManual = kFalse;
    EXPECT_TRUE(LoadLastSequence());
    EXPECT_EQ(SequenceClass, "Auto");
}

}  // namespace
