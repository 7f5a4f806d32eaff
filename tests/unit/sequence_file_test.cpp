/*
 * Writes sequence files from the global model, reads them back and compares bytes and variables.
 * Three writers are covered: the automatic definition, the manual sequence with its heats, and the
 * manual file made from results; a single reader takes them all. Round trips reset the model
 * between writing and reading, so what is checked afterwards comes from the file, and a second
 * write has to give the same bytes apart from the REC line, which carries the time. The corrupt
 * cases load a sequence, snapshot the model as text, read a bad file and require the snapshot to
 * be unchanged.
 */
#include "core/shared.h"
#include "sequences/sequence_file.h"
#include "sequences/sequence_model.h"
#include "setup/settings_writer.h"
#include "support/fixed_wall_clock.h"
#include "support/regional_locale.h"
#include "support/sequence_fixture.h"
#include "support/temp_program_folder.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// Ends each item, the last one too, with CR LF, the form the writers are compared against and the
// reader is fed with.
QByteArray Lines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& l : lines)
        bytes += l.toUtf8() + "\r\n";
    return bytes;
}

// The file without its REC line, after checking that line's form.
QByteArray AfterRecordLine(const QByteArray& file)
{
    const qsizetype end = file.indexOf("\r\n");
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that has to return one.
    EXPECT_GT(end, 0);
    const QString rec = QString::fromUtf8(file.left(end));
    const bool monthFirst = DateOrder == 1;
    // Only "/" and ":" match, so a comparison through here needs a regional setting with those
    // separators. The day is not range-checked.
    const QRegularExpression form(
        QStringLiteral("^REC (\\d\\d)/(\\d\\d)/\\d{4} \\d\\d:\\d\\d$"));
    const auto match = form.match(rec);
    EXPECT_TRUE(match.hasMatch()) << rec.toStdString();
    // Catches day and month in the wrong order once the day is past 12: 25/12 taken as month first
    // gives month 25.
    const int month = (monthFirst ? match.captured(1) : match.captured(2)).toInt();
    EXPECT_TRUE(month >= 1 && month <= 12) << rec.toStdString();
    return file.mid(end + 2);
}

// The blank after the number belongs to the line even when the name is empty. Both ends are
// included, so 6 to 99 gives 94 pairs.
QStringList EmptyNamePairs(int from, int to)
{
    QStringList l;
    for (int n = from; n <= to; ++n)
        l << QStringLiteral("DRV%1 ").arg(n) << QStringLiteral("CAR%1 ").arg(n);
    return l;
}

class SequenceFile : public ::testing::Test {
protected:
    // The model is global and outlives a test, so each test starts from a cleared one.
    void SetUp() override { ResetSequenceModel(); }

    // Five entrants on four lanes, scheme 2, as the automatic editor accepts it.
    void AutomaticModel()
    {
        SetUpEntrants(5, 4);
        SequenceType = 1;
        SequenceClass = QStringLiteral("Open");
        SequenceScheme = 2;
        SequenceLanes = 4;
        SequenceFileName = QStringLiteral("Seq1.txt");
        ScreenAtLeast1024 = kTrue;
    }

    // A manual eliminating sequence: two lanes and a marshal over three heats, with
    // the reserved entries 104 and 110 in use.
    void ManualModel()
    {
        SetUpEntrants(3, 2);
        // Name entries count from 0 and file lines from 1, so entry 104 appears as DRV105 and
        // entry 110 as DRV111.
        SequenceDriverNames[104] = QStringLiteral("No Driver");
        SequenceCarNames[104] = QStringLiteral("No Car");
        SequenceDriverNames[110] = MoveupName(1);
        SequenceType = 0;
        SequenceClass = QStringLiteral("Gt");
        SequenceHoldoff = QStringLiteral("0.8");
        SequenceFileName = QStringLiteral("MSeq1.txt");
        EliminationSequence = kTrue;
        FinalSequence = kFalse;
        ScreenAtLeast1024 = kFalse;
        ManualTrackCount = 2;
        ManualMarshalCount = 1;
        ManualHeatCount = 3;
        PositionsPerHeat = 3;
        // One row is a heat and one column a place, holding name entries counted from 0; 105 marks
        // an empty place. HeatTable is indexed the other way, place first, hence the swap in the
        // loop.
        const int cells[3][3] = {{0, 1, 2}, {110, 0, 105}, {104, 105, 1}};
        for (int h = 0; h < 3; ++h)
            for (int p = 0; p < 3; ++p)
                HeatTable[p][h] = static_cast<int16_t>(cells[h][p]);
    }

    TempProgramFolder folder;
};

TEST_F(SequenceFile, AutomaticLayout)
{
    AutomaticModel();
    ASSERT_TRUE(WriteSequenceDefinition(folder.file("Seq1.txt")));
    // Slots are positions from 1, so "TRK1 1" is the first entrant, and unused marshal slots are
    // written as 0 up to MAR44. HLD is written even though no override is set.
    QStringList expected = {"TYPE  1 ", "CLAS Open", "SCH  2 ", "TKC  4 ", "SIZE 1",
                            "FIN 0", "HLD  ", "NAM Seq1.txt", "TRK1 1 ", "TRK2 2 ",
                            "TRK3 3 ", "TRK4 4 ", "MAR1 5 "};
    for (int n = 2; n <= 44; ++n)
        expected << QStringLiteral("MAR%1 0 ").arg(n);
    for (int n = 1; n <= 5; ++n)
        expected << "DRV" + QString::number(n) + " " + TestEntrantName(n - 1)
                 << QStringLiteral("CAR%1 Car%1").arg(n);
    expected << EmptyNamePairs(6, 99);
    EXPECT_EQ(AfterRecordLine(folder.read("Seq1.txt")), Lines(expected));
}

TEST_F(SequenceFile, AutomaticRoundTrip)
{
    AutomaticModel();
    // The override is kept as text, so 0.35 comes back unrounded.
    SequenceHoldoff = QStringLiteral("0.35");
    // Entry 98 is the 99th and last pair written, so a loop that ends one pair early would lose
    // it.
    SequenceDriverNames[98] = QStringLiteral("Last");
    ASSERT_TRUE(WriteSequenceDefinition(folder.file("a.txt")));
    ResetSequenceModel();
    HeatTable[50][50] = 3;
    ASSERT_EQ(ReadSequenceFile(folder.file("a.txt")), SequenceReadResult::Read);
    EXPECT_EQ(SequenceFound, kTrue);
    EXPECT_EQ(SequenceIsManual, kFalse);
    EXPECT_EQ(SequenceType, 1);
    EXPECT_EQ(SequenceClass, "Open");
    EXPECT_EQ(SequenceScheme, 2);
    EXPECT_EQ(SequenceLanes, 4);
    EXPECT_EQ(StartDriverCount, 4);
    EXPECT_EQ(SequenceFileLanes, 4);
    // Four lanes and the one marshal slot that is not 0 make 5.
    EXPECT_EQ(HeatCount, 5);
    EXPECT_EQ(SequenceLargeFormat, kTrue);
    EXPECT_EQ(SequenceHoldoff, "0.35");
    EXPECT_EQ(SequenceFileName, "Seq1.txt");
    // The path comes from the NAM item, not from a.txt, the file that was opened.
    EXPECT_EQ(CurrentSequencePath, AppFolder + "Seq1.txt");
    EXPECT_EQ(NamesRead, 99);
    EXPECT_EQ(SequenceDriverNames[4], "Eve");
    EXPECT_EQ(SequenceCarNames[4], "Car5");
    EXPECT_EQ(SequenceDriverNames[98], "Last");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(LaneStartSlots[i], i + 1);
    EXPECT_EQ(MarshalStartSlots[0], 5);
    EXPECT_EQ(HeatTable[50][50], kEmptyCell);  // reading starts from empty places
    ASSERT_TRUE(WriteSequenceDefinition(folder.file("b.txt")));
    EXPECT_EQ(AfterRecordLine(folder.read("b.txt")), AfterRecordLine(folder.read("a.txt")));
}

TEST_F(SequenceFile, ManualLayoutWithHeats)
{
    ManualModel();
    ASSERT_TRUE(WriteSequenceWithHeats(folder.file("MSeq1.txt")));
    // The manual layout adds ELIM and CONV and writes scheme 7, although the model set none. It
    // has no TRK or MAR lines; the first heat takes their place.
    QStringList expected = {"TYPE  0 ", "CLAS Gt", "SCH 7", "TKC  2 ", "SIZE 0", "ELIM 1",
                            "FIN 0", "CONV 0", "HLD 0.8", "NAM MSeq1.txt"};
    for (int n = 1; n <= 3; ++n)
        expected << "DRV" + QString::number(n) + " " + TestEntrantName(n - 1)
                 << QStringLiteral("CAR%1 Car%1").arg(n);
    expected << EmptyNamePairs(4, 104) << "DRV105 No Driver" << "CAR105 No Car"
             << EmptyNamePairs(106, 110) << "DRV111 Moveup1" << "CAR111 "
             << EmptyNamePairs(112, 118);
    // Cells are name entries from 0, unlike the TRK and MAR positions from 1: heat 1 names entries
    // 0, 1 and 2. An empty place is written as 105.
    expected << "MANUAL " << "TQ  2 " << "MQ  1 " << "HQ  3 "
             << "HT  1 " << " 0 " << " 1 " << " 2 "
             << "HT  2 " << " 110 " << " 0 " << " 105 "
             << "HT  3 " << " 104 " << " 105 " << " 1 " << "END";
    EXPECT_EQ(AfterRecordLine(folder.read("MSeq1.txt")), Lines(expected));
}

TEST_F(SequenceFile, ManualRoundTrip)
{
    ManualModel();
    ASSERT_TRUE(WriteSequenceWithHeats(folder.file("a.txt")));
    ResetSequenceModel();
    // A leftover value that the read has to replace with 3, which is cell 2 plus 1.
    MarshalStartSlots[0] = 9;
    ASSERT_EQ(ReadSequenceFile(folder.file("a.txt")), SequenceReadResult::Read);
    EXPECT_EQ(SequenceIsManual, kTrue);
    EXPECT_EQ(SequenceFound, kTrue);
    EXPECT_EQ(SequenceScheme, 7);
    EXPECT_EQ(EliminationSequence, kTrue);
    EXPECT_EQ(SequenceConvert, kFalse);
    EXPECT_EQ(ManualTrackCount, 2);
    EXPECT_EQ(ManualMarshalCount, 1);
    EXPECT_EQ(ManualHeatCount, 3);
    EXPECT_EQ(HeatCount, 3);
    EXPECT_EQ(NamesRead, 118);
    EXPECT_EQ(SequenceDriverNames[104], "No Driver");   // read from column 8
    EXPECT_EQ(SequenceDriverNames[110], "Moveup1");
    EXPECT_EQ(HeatTable[0][1], 110);
    EXPECT_EQ(HeatTable[2][1], kEmptyCell);
    EXPECT_EQ(HeatTable[0][2], 104);
    // The first heat gives the start slots.
    EXPECT_EQ(LaneStartSlots[0], 1);
    EXPECT_EQ(LaneStartSlots[1], 2);
    EXPECT_EQ(MarshalStartSlots[0], 3);
    // The width of a heat has to be set before writing again; it follows from the counts just
    // read, 2 + 1 = 3.
    PositionsPerHeat = ManualTrackCount + ManualMarshalCount;
    ASSERT_TRUE(WriteSequenceWithHeats(folder.file("b.txt")));
    EXPECT_EQ(AfterRecordLine(folder.read("b.txt")), AfterRecordLine(folder.read("a.txt")));
}

TEST_F(SequenceFile, ManualLayoutFromResults)
{
    SetUpEntrants(6, 4);
    SequenceClass = QStringLiteral("Open");
    SequenceFileName = QStringLiteral("mseqfinal.txt");
    FinalSequence = kTrue;
    ManualTrackCount = 4;
    ManualHeatCount = 3;
    // The call changes the model as well as writing the file: the 4 tracks set above become 3 with
    // no marshal, and the first heat takes entries 2, 3 and 4. The other two heats are written
    // with empty places.
    ASSERT_TRUE(WriteManualSequenceFile(6, 2, folder.file("mseqfinal.txt")));
    EXPECT_EQ(ManualTrackCount, 3);
    EXPECT_EQ(ManualMarshalCount, 0);
    EXPECT_EQ(PositionsPerHeat, 3);
    // This layout leaves out SIZE, ELIM and CONV and carries 56 name pairs.
    QStringList expected = {"TYPE  0 ", "CLAS Open", "SCH 7", "TKC  3 ", "FIN 1", "HLD  ",
                            "NAM mseqfinal.txt"};
    for (int n = 1; n <= 6; ++n)
        expected << "DRV" + QString::number(n) + " " + TestEntrantName(n - 1)
                 << QStringLiteral("CAR%1 Car%1").arg(n);
    expected << EmptyNamePairs(7, 56);
    expected << "MANUAL " << "TQ  3 " << "MQ  0 " << "HQ  3 "
             << "HT  1 " << " 2 " << " 3 " << " 4 "
             << "HT  2 " << " 105 " << " 105 " << " 105 "
             << "HT  3 " << " 105 " << " 105 " << " 105 " << "END";
    const QByteArray first = AfterRecordLine(folder.read("mseqfinal.txt"));
    EXPECT_EQ(first, Lines(expected));

    // Read back, then written again from what was read.
    ResetSequenceModel();
    ASSERT_EQ(ReadSequenceFile(folder.file("mseqfinal.txt")), SequenceReadResult::Read);
    EXPECT_EQ(FinalSequence, kTrue);
    EXPECT_EQ(NamesRead, 56);
    EXPECT_EQ(HeatTable[2][0], 4);
    EXPECT_EQ(HeatTable[2][2], kEmptyCell);
    // With 0 as the first argument the counts and cells just read are written unchanged, which the
    // equal bytes confirm.
    ASSERT_TRUE(WriteManualSequenceFile(0, 2, folder.file("again.txt")));
    EXPECT_EQ(AfterRecordLine(folder.read("again.txt")), first);
}

TEST_F(SequenceFile, MonthFirstRecordDate)
{
    // Day and month both fit either position, so the text alone shows which order DateOrder chose.
    const QDateTime when(QDate(2026, 3, 4), QTime(9, 5));
    DateOrder = 1;
    EXPECT_EQ(SequenceRecordDate(when), "03/04/2026 09:05");
    DateOrder = 0;
    EXPECT_EQ(SequenceRecordDate(when), "04/03/2026 09:05");
}

TEST_F(SequenceFile, RecordLineTakesTheWallClock)
{
    DateOrder = 0;
    RegionalLocaleScope scope(DayFirstLocale());
    AutomaticModel();
    FixedWallClock clock(2026, 3, 4, 21, 47);
    ASSERT_TRUE(WriteSequenceDefinition(folder.file("a.txt")));
    EXPECT_TRUE(folder.read("a.txt").startsWith("REC 04/03/2026 21:47\r\n"));
    // A second time and a different writer show that the stamp is taken at each write.
    clock.Set(QDateTime(QDate(2027, 12, 31), QTime(23, 59)));
    ASSERT_TRUE(WriteManualSequenceFile(0, 2, folder.file("b.txt")));
    EXPECT_TRUE(folder.read("b.txt").startsWith("REC 31/12/2027 23:59\r\n"));
}

// The record date takes the regional date and time separators; a separator the
// program's date reading does not know ("d MMM yyyy" has a blank) gives "/" and ":".
TEST_F(SequenceFile, RecordDateTakesTheRegionalSeparators)
{
    const QDateTime when(QDate(2026, 3, 4), QTime(14, 5));
    // Finnish has a dot in the time as well. The loop sets no DateOrder itself, so the order has
    // to follow the locale put in place by the scope.
    struct { QLocale locale; const char* rec; } cases[] = {
        {MonthFirstLocale(), "03/04/2026 14:05"},
        {DayFirstLocale(), "04/03/2026 14:05"},
        {CommaLocale(), "04.03.2026 14:05"},
        {QLocale(QLocale::Dutch, QLocale::Netherlands), "04-03-2026 14:05"},
        {QLocale(QLocale::Finnish, QLocale::Finland), "04.03.2026 14.05"},
        {QLocale::c(), "04/03/2026 14:05"},
    };
    for (const auto& c : cases) {
        RegionalLocaleScope scope(c.locale);
        EXPECT_EQ(SequenceRecordDate(when), c.rec) << c.locale.name().toStdString();
        // Reading back with the same order must give 4 March; a swapped order would give 3 April.
        EXPECT_EQ(ReadDate(SequenceRecordDate(when), DateOrder == 1), QDate(2026, 3, 4));
    }
}

TEST_F(SequenceFile, NamesAndClassesCarryNoItemBreaks)
{
    AutomaticModel();
    SequenceClass = QStringLiteral("Open,GT");
    // Left in, the line break would make "TYPE 5" an item of its own and turn the type from 1 to
    // 5.
    SequenceDriverNames[0] = QStringLiteral("Ann\r\nTYPE 5");
    SequenceCarNames[0] = QStringLiteral("\"Red\", fast");
    ASSERT_TRUE(WriteSequenceDefinition(folder.file("a.txt")));
    ResetSequenceModel();
    ASSERT_EQ(ReadSequenceFile(folder.file("a.txt")), SequenceReadResult::Read);
    EXPECT_EQ(SequenceClass, "OpenGT");
    EXPECT_EQ(SequenceDriverNames[0], "AnnTYPE 5");
    EXPECT_EQ(SequenceCarNames[0], "Red fast");
    EXPECT_EQ(SequenceType, 1);
    EXPECT_EQ(NamesRead, 99);
}

TEST_F(SequenceFile, ReaderKeepsWhatTheFileDoesNotHold)
{
    // A value holding a comma is cut there; the rest is an item of its own.
    folder.write("a.txt", Lines({"CLAS Open,Wheel", "TKC  4 ", "TRK1 2 ", "TRK2 1 ",
                                 "MAR1 3 ", "DRV1 Ann", "CAR1 Red"}));
    // The file has no ELIM or CONV item, so these two flags keep their values, while the manual
    // flag is cleared because no MANUAL item appears.
    EliminationSequence = kTrue;
    SequenceConvert = kTrue;
    SequenceIsManual = kTrue;
    // Lane 4 has no TRK line, yet its slot is emptied: the lanes are rebuilt from the file, not
    // merged with the old ones.
    LaneStartSlots[3] = 7;
    ASSERT_EQ(ReadSequenceFile(folder.file("a.txt")), SequenceReadResult::Read);
    EXPECT_EQ(SequenceClass, "Open");
    EXPECT_EQ(EliminationSequence, kTrue);
    EXPECT_EQ(SequenceConvert, kTrue);
    EXPECT_EQ(SequenceIsManual, kFalse);
    EXPECT_EQ(LaneStartSlots[3], 0);
    // Fewer TRK lines than TKC: the marshal lines go on from the lane counter.
    EXPECT_EQ(MarshalStartSlots[2], 3);
    // 4 from TKC, 2 for the places the TRK lines went through and 1 marshal give 7; a complete set
    // of TRK lines gives lanes plus marshals, as 4 + 1 in the automatic round trip.
    EXPECT_EQ(HeatCount, 4 + 2 + 1);
}

TEST_F(SequenceFile, ManualFirstHeatEmptyPlaceLeavesSlots)
{
    // Cells 4 and 0 become slots 5 and 1. An empty lane place clears its slot, from 6 to 0, but an
    // empty marshal place leaves the 9 that was there.
    folder.write("a.txt", Lines({"MANUAL ", "TQ  2 ", "MQ  2 ", "HQ  1 ", "HT  1 ", " 4 ",
                                 " 105 ", " 105 ", " 0 ", "END"}));
    LaneStartSlots[1] = 6;
    MarshalStartSlots[0] = 9;
    ASSERT_EQ(ReadSequenceFile(folder.file("a.txt")), SequenceReadResult::Read);
    EXPECT_EQ(LaneStartSlots[0], 5);
    EXPECT_EQ(LaneStartSlots[1], 0);
    EXPECT_EQ(MarshalStartSlots[0], 9);
    EXPECT_EQ(MarshalStartSlots[1], 1);
    EXPECT_EQ(HeatCount, 1);
}

// The counts of the file read before bound nothing of the next file.
TEST_F(SequenceFile, ManualCountsOfAnEarlierFileDoNotLimitTheNext)
{
    // 2 + 100 fills all 102 places. If the 100 were still in force when "TQ  4" of the next file
    // is read, the sum of 104 would pass the limit and end the read.
    QStringList wide = {"MANUAL ", "TQ  2 ", "MQ  100 ", "HQ  1 ", "HT  1 "};
    for (int p = 0; p < 102; ++p)
        wide << QStringLiteral(" %1 ").arg(p % 100);
    folder.write("wide.txt", Lines(wide + QStringList{"END"}));
    ASSERT_EQ(ReadSequenceFile(folder.file("wide.txt")), SequenceReadResult::Read);
    EXPECT_EQ(ManualMarshalCount, 100);
    folder.write("narrow.txt", Lines({"MANUAL ", "TQ  4 ", "MQ  2 ", "HQ  1 ", "HT  1 ", " 0 ",
                                      " 1 ", " 2 ", " 3 ", " 4 ", " 5 ", "END"}));
    ASSERT_EQ(ReadSequenceFile(folder.file("narrow.txt")), SequenceReadResult::Read);
    EXPECT_EQ(ManualTrackCount, 4);
    EXPECT_EQ(ManualMarshalCount, 2);
    EXPECT_EQ(HeatTable[5][0], 5);
}

TEST_F(SequenceFile, NameOfAnotherFolderStaysInTheProgramFolder)
{
    // NAM is kept as written, but just the last part of the path is used for the file in the
    // program folder, with either kind of slash as separator.
    folder.write("a.txt", Lines({"TKC  2 ", "NAM ../../etc/Seq9.txt"}));
    ASSERT_EQ(ReadSequenceFile(folder.file("a.txt")), SequenceReadResult::Read);
    EXPECT_EQ(SequenceFileName, "../../etc/Seq9.txt");
    EXPECT_EQ(CurrentSequencePath, AppFolder + "Seq9.txt");
    folder.write("b.txt", Lines({"TKC  2 ", "NAM C:\\slot\\Seq3.txt"}));
    ASSERT_EQ(ReadSequenceFile(folder.file("b.txt")), SequenceReadResult::Read);
    EXPECT_EQ(CurrentSequencePath, AppFolder + "Seq3.txt");
}

TEST_F(SequenceFile, FailuresAreReported)
{
    EXPECT_EQ(ReadSequenceFile(folder.file("none.txt")), SequenceReadResult::Missing);
    AutomaticModel();
    QString error;
    EXPECT_FALSE(WriteSequenceDefinition(folder.file("no/such/folder/a.txt"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(WriteSequenceWithHeats(folder.file("no/such/folder/a.txt")));
    EXPECT_FALSE(WriteManualSequenceFile(0, 0, folder.file("no/such/folder/a.txt")));
}

// ---- One corrupt file per bound of the reader ----

// Everything a sequence file can set, as one text to compare.
QString ModelText()
{
    QStringList t;
    for (int v : {int(SequenceType), int(SequenceScheme), int(StartDriverCount), int(HeatCount),
                  int(SequenceLanes), int(SequenceFileLanes), int(NamesRead),
                  int(ManualTrackCount), int(ManualMarshalCount), int(ManualHeatCount),
                  int(SequenceFound), int(SequenceIsManual), int(SequenceLargeFormat),
                  int(EliminationSequence), int(FinalSequence), int(SequenceConvert)})
        t << QString::number(v);
    t << SequenceClass << SequenceHoldoff << SequenceFileName << CurrentSequencePath;
    for (int i = 0; i < kNameEntries; ++i)
        t << SequenceDriverNames[i] << SequenceCarNames[i];
    for (int16_t v : LaneStartSlots)
        t << QString::number(v);
    for (int16_t v : MarshalStartSlots)
        t << QString::number(v);
    // The whole table is included, so a half-finished read of the heats shows as well.
    for (const auto& place : HeatTable)
        for (int16_t v : place)
            t << QString::number(v);
    return t.join(QLatin1Char('|'));
}

// A sequence on screen: entrants, slots, a header and a heat table.
void LoadedSequence()
{
    // The values differ from those of a cleared model, so a reader that reset the model before
    // stopping would be noticed.
    SetUpEntrants(5, 4);
    SequenceType = 1;
    SequenceClass = QStringLiteral("Open");
    SequenceScheme = 2;
    SequenceLanes = StartDriverCount = HeatCount = 4;
    SequenceFileName = QStringLiteral("Seq1.txt");
    SequenceFound = kTrue;
    NamesRead = 5;
    ManualTrackCount = 2;
    ManualHeatCount = 3;
    HeatTable[0][0] = 2;
    HeatTable[3][2] = 4;
}

struct CorruptCase {
    const char* name;
    // A function, so the lines are built when the test runs and not with the table.
    std::function<QStringList()> lines;
};

void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }

QStringList Repeat(const QString& pattern, int from, int to)
{
    QStringList l;
    for (int n = from; n <= to; ++n)
        l << pattern.arg(n);
    return l;
}

QStringList ManualHead(int tq, int mq, int hq)
{
    return {"MANUAL ", QStringLiteral("TQ %1 ").arg(tq), QStringLiteral("MQ %1 ").arg(mq),
            QStringLiteral("HQ %1 ").arg(hq)};
}

const std::vector<CorruptCase>& CorruptCases()
{
    // Cases step past a limit or break a value, often after valid items, so that a partial update
    // would show. The limits are 8 lanes, 110 marshal slots, 102 places, 102 heats and 121 names.
    // The last one appears in two forms: TRK position 122 counts from 1 and cell 121 from 0, and
    // both point at the 122nd name. Scheme 40000 is above 32767, the most a signed 16-bit number
    // holds. Empty marshal slots count towards the 110 as well.
    static const std::vector<CorruptCase> cases = {
        {"TypeNotANumber", [] { return QStringList{"CLAS Open", "TYPE x"}; }},
        {"SchemeEmpty", [] { return QStringList{"TYPE  2 ", "SCH "}; }},
        {"SchemeOverflows", [] { return QStringList{"TYPE  2 ", "SCH  40000 "}; }},
        {"NineLanes", [] { return QStringList{"SCH  3 ", "TKC  9 "}; }},
        {"NegativeLanes", [] { return QStringList{"TKC -1 "}; }},
        {"NinthLaneSlot",
         [] { return QStringList{"TKC  0 "} + Repeat("TRK%1 1 ", 1, 9); }},
        {"SlotBeyondTheNames", [] { return QStringList{"TKC  2 ", "TRK1 1 ", "TRK2 122 "}; }},
        {"MarshalSlot111",
         [] { return QStringList{"TKC  2 ", "TRK1 1 ", "TRK2 2 "} + Repeat("MAR%1 3 ", 1, 111); }},
        {"EmptyMarshalSlot111",
         [] { return QStringList{"TKC  2 ", "TRK1 1 ", "TRK2 2 "} + Repeat("MAR%1 0 ", 1, 111); }},
        {"HeatsBeyondTheTable",  // the 95th marshal of 8 lanes would make heat 103
         [] { return QStringList{"TKC  8 "} + Repeat("TRK%1 1 ", 1, 8) + Repeat("MAR%1 2 ", 1, 95); }},
        {"MarshalValueMissing", [] { return QStringList{"MAR1 4 ", "MAR2"}; }},
        {"NamePair122",
         [] { QStringList l;
              for (int n = 1; n <= 122; ++n)
                  l << QStringLiteral("DRV%1 D%1").arg(n) << QStringLiteral("CAR%1 C%1").arg(n);
              return l; }},
        {"NineManualLanes", [] { return ManualHead(9, 0, 1); }},
        {"MorePlacesThanTheTable", [] { return ManualHead(2, 101, 1); }},
        {"MoreHeatsThanTheTable", [] { return ManualHead(2, 0, 103); }},
        {"Heat103",
         [] { QStringList l = ManualHead(2, 0, 102);
              // HQ declares 102, the allowed maximum, so it is the extra HT item that has to be
              // stopped.
              for (int h = 1; h <= 103; ++h)
                  l << QStringLiteral("HT %1 ").arg(h) << " 0 " << " 1 ";
              return l + QStringList{"END"}; }},
        {"Place103",
         [] { return ManualHead(2, 100, 1) + QStringList{"HT  1 "} +
                     Repeat(" %1 ", 0, 102) + QStringList{"END"}; }},
        {"CellBeyondTheNames",
         [] { return ManualHead(2, 0, 1) + QStringList{"HT  1 ", " 3 ", " 121 ", "END"}; }},
        {"NegativeCell",
         [] { return ManualHead(2, 0, 1) + QStringList{"HT  1 ", " -1 ", "END"}; }},
        {"CellNotANumber",
         [] { return ManualHead(2, 0, 1) + QStringList{"HT  1 ", " 2 ", "Ann", "END"}; }},
    };
    return cases;
}

// A file of another kind chosen by mistake: the sequence on screen stays.
TEST(SequenceFileOfAnotherKind, LeavesTheModelAsItWas)
{
    TempProgramFolder folder;
    LoadedSequence();
    const QString before = ModelText();
    // A file without any sequence item gives NotASequence, while Stopped is for an item that is
    // recognized but has a bad value.
    folder.write("online.txt", SettingsFileBytes(SettingsWriter::OfflineSetup));
    EXPECT_EQ(ReadSequenceFile(folder.file("online.txt")), SequenceReadResult::NotASequence);
    EXPECT_EQ(ModelText(), before);
    // A lane name that begins like a marshal line ends the read instead.
    folder.write("online.txt",
                 SettingsFileBytes(SettingsWriter::OfflineSetup, {{"N1", QString("MARK")}}));
    EXPECT_EQ(ReadSequenceFile(folder.file("online.txt")), SequenceReadResult::Stopped);
    EXPECT_EQ(ModelText(), before);
    // A folder where a file was expected.
    EXPECT_EQ(ReadSequenceFile(folder.path()), SequenceReadResult::Missing);
    EXPECT_EQ(ModelText(), before);
}

// Eight lanes and 94 marshals make 102 heats, the whole heat table.
TEST(SequenceFileHeatCount, FillsTheHeatTableToItsLastHeat)
{
    TempProgramFolder folder;
    ResetSequenceModel();
    // The zero lines from 95 to 110 are legal and add no heat, so 8 + 94 = 102 fits; one more
    // marshal is the HeatsBeyondTheTable case.
    QStringList lines = QStringList{"TKC  8 "} + Repeat("TRK%1 1 ", 1, 8)
        + Repeat("MAR%1 2 ", 1, 94) + Repeat("MAR%1 0 ", 95, 110);
    folder.write("a.txt", Lines(lines));
    ASSERT_EQ(ReadSequenceFile(folder.file("a.txt")), SequenceReadResult::Read);
    EXPECT_EQ(HeatCount, kHeatTableHeats);
    EXPECT_EQ(MarshalStartSlots[93], 2);
}

class CorruptSequenceFile : public ::testing::TestWithParam<CorruptCase> {
protected:
    TempProgramFolder folder;
};

TEST_P(CorruptSequenceFile, EndsTheReadAndLeavesTheModelAsItWas)
{
    LoadedSequence();
    const QString before = ModelText();
    const CorruptCase& c = GetParam();
    // The valid NAM item after the fault shows that the read really ends there: going on would
    // change the file name to After.txt.
    folder.write("bad.txt", Lines(c.lines() + QStringList{"NAM After.txt"}));
    EXPECT_EQ(ReadSequenceFile(folder.file("bad.txt")), SequenceReadResult::Stopped);
    EXPECT_EQ(ModelText(), before);
}

INSTANTIATE_TEST_SUITE_P(Bounds, CorruptSequenceFile, ::testing::ValuesIn(CorruptCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
