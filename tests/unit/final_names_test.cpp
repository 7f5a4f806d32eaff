// A final in the manual layout holds the name pairs of every entry its first heat names.
#include "core/race_shared.h"
#include "files/text_items.h"
#include "sequences/sequence_file.h"
#include "sequences/sequence_model.h"
#include "support/temp_program_folder.h"

#include <gtest/gtest.h>

// Writes a manual final from names N0, N1 and so on, checks which DRV pairs the file holds, then
// reads it back through the same shared name array. Pair numbers count from one and cells from
// zero: offset 50 with 10 heats ends at DRV60, which is cell 59.
TEST(ManualFinalNames, ThePairsCoverTheFirstHeat)
{
    struct Case {
        int offset;
        int heats;
        int lastPair;
    };
    for (const Case c : {Case{2, 6, 56}, Case{50, 10, 60}, Case{100, 18, 118}}) {
        SCOPED_TRACE(c.offset);
        TempProgramFolder folder;
        ResetSequenceModel();
        for (int e = 0; e < kNameEntries; ++e)
            SequenceDriverNames[e] = "N" + QString::number(e);
        ManualTrackCount = 4;
        ManualHeatCount = static_cast<int16_t>(c.heats);
        ASSERT_TRUE(WriteManualSequenceFile(0, c.offset, folder.file("mseqfinal.txt")));
        const QByteArray bytes = folder.read("mseqfinal.txt");
        EXPECT_TRUE(bytes.contains("\r\nDRV" + QByteArray::number(c.lastPair) + " N"));
        // The space ends the number, so a longer number with the same leading digits cannot match
        // by accident.
        EXPECT_FALSE(bytes.contains("\r\nDRV" + QByteArray::number(c.lastPair + 1) + " "));
        ASSERT_EQ(ReadSequenceFile(folder.file("mseqfinal.txt")), SequenceReadResult::Read);
        const int lastCell = std::min(c.offset + c.heats - 1, c.lastPair - 1);
        EXPECT_EQ(SequenceDriverNames[lastCell], "N" + QString::number(lastCell));
    }
}
