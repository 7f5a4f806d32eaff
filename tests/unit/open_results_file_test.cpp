// The results file held open for the records viewer and the summary.
#include "core/open_results_file.h"
#include "core/result_rows.h"
#include "files/text_items.h"
#include "support/temp_program_folder.h"

#include <gtest/gtest.h>

TEST(OpenResultsFile, ReadsFromRecordPositionAndAfterARewrite)
{
    TempProgramFolder folder;
    folder.write("r.txt", "REC 01/03/2024 10:00\r\nTYPE RACE\r\nREC 02/03/2024 10:00\r\n");
    EXPECT_FALSE(OpenResultsFile(folder.file("missing.txt")));
    EXPECT_FALSE(OpenResultsFile(folder.path()));  // a folder is no results file
    EXPECT_FALSE(ResultsFileIsOpen());
    // The lines below use the reader without a null check, so the test must stop here if opening
    // fails.
    ASSERT_TRUE(OpenResultsFile(folder.file("r.txt")));
    RecordPosition = 1;
    ASSERT_TRUE(SeekToRecordPosition());
    EXPECT_EQ(ResultsFileReader()->Read(), "REC 01/03/2024 10:00");
    RecordPosition = 34;  // the byte after "TYPE RACE\r\n", counted from 1
    SeekToRecordPosition();
    EXPECT_EQ(ResultsFileReader()->Read(), "REC 02/03/2024 10:00");
    RecordPosition = 100000;
    SeekToRecordPosition();
    EXPECT_TRUE(ResultsFileReader()->AtEnd());

    folder.write("r.txt", "REC 03/03/2024 10:00\r\n");
    // Reopening needs no path and reads the new content from its start, although RecordPosition
    // still holds 100000.
    ASSERT_TRUE(ReopenResultsFile());
    EXPECT_EQ(ResultsFileReader()->Read(), "REC 03/03/2024 10:00");
    EXPECT_EQ(OpenResultsFilePath(), folder.file("r.txt"));
    CloseResultsFile();
    EXPECT_FALSE(ResultsFileIsOpen());
    EXPECT_EQ(ResultsFileReader(), nullptr);
    // Without an open file the seek reports failure.
    EXPECT_FALSE(SeekToRecordPosition());
}
