// The setup subsystem's files and lists: the driver handicap list and its files, the
// names import, the class names file, lane handicap files, the results file actions
// of the advanced setup, and the track length conversions.
#include "core/lists.h"
#include "core/setup_shared.h"
#include "core/shared.h"
#include "setup/class_names.h"
#include "setup/conversions.h"
#include "setup/handicap_files.h"
#include "setup/lane_handicaps.h"
#include "setup/results_tools.h"
#include "support/file_size_limit.h"
#include "support/fixed_wall_clock.h"
#include "support/message_recorder.h"
#include "support/recording_print_surface.h"
#include "support/recording_wave_player.h"
#include "support/regional_locale.h"
#include "support/temp_program_folder.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

class SetupFiles : public ::testing::Test {
protected:
    TempProgramFolder folder;
    MessageRecorder messages;
    RecordingWavePlayer player;

    // The class table is shared by the whole program: each test starts from an empty one,
    // whatever an earlier test in the same process read into it.
    SetupFiles() { ClassNames.fill(QString()); }

    static void List(std::initializer_list<std::pair<const char*, int>> entries)
    {
        ClearHandicapList();
        int i = 0;
        for (const auto& [name, value] : entries) {
            HandicapNames[i] = name;
            HandicapValues[i] = value;
            ++i;
        }
        HandicapCount = static_cast<int16_t>(i);
    }
};

}  // namespace

// ---- Driver handicap list ----

TEST_F(SetupFiles, GapClosingKeepsOrderAndHandicaps)
{
    ClearHandicapList();
    for (int i = 0; i <= 30; ++i) {
        HandicapNames[i] = QStringLiteral("Driver%1").arg(i);
        HandicapValues[i] = i * 10;
    }
    HandicapNames[4] = " ";  // a cleared name cell
    HandicapValues[4] = 99;
    HandicapNames[60] = "";
    HandicapValues[60] = 7;  // a blank slot's stale handicap
    CompactHandicapList();
    EXPECT_EQ(HandicapCount, 30);
    for (int i = 0; i < 30; ++i) {
        const int from = i < 4 ? i : i + 1;
        EXPECT_EQ(HandicapNames[i], QStringLiteral("Driver%1").arg(from));
        EXPECT_EQ(HandicapValues[i], from * 10);
    }
    for (int i = 30; i < kHandicapEditorSlots; ++i) {
        EXPECT_EQ(HandicapNames[i], "");
        EXPECT_EQ(HandicapValues[i], 0) << i;
    }
}

TEST_F(SetupFiles, StoreWritesTheListByteForByteAndLoadReadsItBack)
{
    List({{"Smith", 2}, {"Jones", 0}, {"a.brown", -1}});
    const QString path = folder.file("hcap1.txt");
    ASSERT_TRUE(WriteHandicapFile(path));
    EXPECT_EQ(folder.read("hcap1.txt"),
              "QTY 3 \r\nDRV Smith\r\nCAP 2\r\nDRV Jones\r\nCAP 0\r\nDRV A.Brown\r\nCAP -1\r\n");

    List({{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}});
    ASSERT_TRUE(LoadHandicapFile(path));
    EXPECT_EQ(HandicapCount, 3);
    EXPECT_EQ(HandicapNames[2], "A.Brown");
    EXPECT_EQ(HandicapValues[2], -1);
    EXPECT_EQ(HandicapNames[3], "");
    EXPECT_TRUE(messages.boxes.isEmpty());
}

TEST_F(SetupFiles, StoreRefusesAnEmptyListAndReportsAFailedWrite)
{
    folder.write("hcap1.txt", "old");
    ClearHandicapList();
    EXPECT_FALSE(WriteHandicapFile(folder.file("hcap1.txt")));
    List({{"Smith", 2}});
    {
        FileSizeLimit limit(5);
        EXPECT_FALSE(WriteHandicapFile(folder.file("hcap1.txt")));
    }
    EXPECT_EQ(folder.read("hcap1.txt"), "old");
    EXPECT_EQ(messages.Texts(), QStringList({"No Driver's Specified", "Unable to Create File"}));
}

TEST_F(SetupFiles, LoadReadsEveryPairButCountsByTheQuantity)
{
    folder.write("h.txt",
                 "QTY 2 \r\nDRV Ann\r\nCAP 1\r\nDRV Bob\r\nCAP 2\r\nDRV Cy\r\nCAP 99999999999\r\n");
    ASSERT_TRUE(LoadHandicapFile(folder.file("h.txt")));
    EXPECT_EQ(HandicapCount, 2);
    EXPECT_EQ(HandicapNames[2], "Cy");
    EXPECT_EQ(HandicapValues[2], 2147483647);  // held at the 32-bit limit
}

TEST_F(SetupFiles, LoadOfADamagedFileCountsNamedEntriesOnly)
{
    // Files cut short or edited by hand: no entry inside the count may be blank, and
    // the entries keep their own handicaps.
    struct Case {
        const char* file;
        int count;
        QStringList names;  // the list's leading names
        QList<int> values;
        bool storedAlike = false;  // the list stored and loaded again is the same list
    };
    const Case cases[] = {
        {"QTY 5 \r\nDRV Ann\r\nCAP 1\r\nDRV Bob\r\nCAP 2\r\n", 2, {"Ann", "Bob"}, {1, 2}},
        {"QTY 3 \r\nDRV Ann\r\nCAP 1\r\nCAP 7\r\nDRV Cy\r\nCAP 3\r\n", 2, {"Ann", "Cy"}, {1, 3}},
        {"QTY 2 \r\nCAP 7\r\nDRV Ann\r\nCAP 1\r\nDRV Bob\r\nCAP 2\r\n", 1, {"Ann", "Bob"}, {1, 2}},
        {"QTY 3 \r\nDRV Ann\r\nCAP 1\r\nDRV   \r\nCAP 5\r\nDRV Cy\r\nCAP 3\r\n", 2, {"Ann", "Cy"}, {1, 3}},
        {"QTY 3 \r\nDRV Ann\r\nCAP 1\r\nDRV Bob\r\nCAP 2\r\nDRV Cy", 3, {"Ann", "Bob", "Cy"}, {1, 2, 0}},
        // A name line of quotes alone: as blank as a blank name.
        {"QTY 3 \r\nDRV Ann\r\nCAP 1\r\nDRV \"\r\nCAP 5\r\nDRV Cy\r\nCAP 3\r\n", 2, {"Ann", "Cy"}, {1, 3}, true},
        {"QTY 3 \r\nDRV Ann\r\nCAP 1\r\nDRV \"\"\r\nCAP 5\r\nDRV Cy\r\nCAP 3\r\n", 2, {"Ann", "Cy"}, {1, 3}, true},
        {"QTY 2 \r\nDRV \"\r\nCAP 5\r\nDRV Cy\r\nCAP 3\r\n", 1, {"Cy"}, {3}, true},
    };
    for (const Case& c : cases) {
        List({{"Old1", 4}, {"Old2", 4}, {"Old3", 4}, {"Old4", 4}, {"Old5", 4}});
        folder.write("h.txt", c.file);
        ASSERT_TRUE(LoadHandicapFile(folder.file("h.txt"))) << c.file;
        EXPECT_EQ(HandicapCount, c.count) << c.file;
        for (int i = 0; i < HandicapCount; ++i)
            EXPECT_FALSE(HandicapNames[i].trimmed().isEmpty()) << c.file << " entry " << i;
        for (int i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(HandicapNames[i], c.names[i]) << c.file;
            EXPECT_EQ(HandicapValues[i], c.values[i]) << c.file;
        }
        EXPECT_EQ(HandicapNames[c.names.size()], "") << c.file;
        if (c.storedAlike) {
            const auto names = HandicapNames;
            const auto values = HandicapValues;
            const int count = HandicapCount;
            ASSERT_TRUE(WriteHandicapFile(folder.file("h2.txt"))) << c.file;
            ASSERT_TRUE(LoadHandicapFile(folder.file("h2.txt"))) << c.file;
            EXPECT_EQ(HandicapCount, count) << c.file;
            EXPECT_EQ(HandicapNames, names) << c.file;
            EXPECT_EQ(HandicapValues, values) << c.file;
        }
    }
    EXPECT_TRUE(messages.boxes.isEmpty());

    // Nothing but nameless entries: no driver found, the list stays.
    List({{"Old1", 4}, {"Old2", 4}, {"Old3", 4}, {"Old4", 4}, {"Old5", 4}});
    folder.write("h.txt", "QTY 2 \r\nCAP 1\r\nCAP 2\r\n");
    EXPECT_FALSE(LoadHandicapFile(folder.file("h.txt")));
    EXPECT_EQ(messages.Texts(), QStringList{"No Driver's Found"});
    EXPECT_EQ(HandicapNames[0], "Old1");
    EXPECT_EQ(HandicapCount, 5);
}

TEST_F(SetupFiles, LoadRefusesLaneHandicapFilesAndMissingQuantities)
{
    List({{"Kept", 4}});
    for (const QByteArray& file :
         {QByteArray("TrackFile 5000\r\nQTY 2 \r\nDRV A\r\nCAP 1\r\n"),
          QByteArray("DRV A\r\nCAP 1\r\n"), QByteArray("QTY 0 \r\nDRV A\r\nCAP 1\r\n")}) {
        folder.write("h.txt", file);
        EXPECT_FALSE(LoadHandicapFile(folder.file("h.txt")));
        EXPECT_FALSE(RetrieveHandicapFile(folder.file("h.txt")));
    }
    EXPECT_FALSE(LoadHandicapFile(folder.file("missing.txt")));
    EXPECT_FALSE(LoadHandicapFile(folder.path()));  // a folder is no file
    EXPECT_EQ(HandicapNames[0], "Kept");
    EXPECT_EQ(HandicapCount, 1);
    EXPECT_EQ(messages.Texts().count("No Driver's Found"), 6);
    EXPECT_EQ(messages.Texts().count("Handicap File not found"), 2);
}

TEST_F(SetupFiles, LoadKeepsWithinTheListsSlots)
{
    QByteArray file = "QTY 500 \r\n";
    for (int i = 0; i < 130; ++i)
        file += "DRV D" + QByteArray::number(i) + "\r\nCAP " + QByteArray::number(i) + "\r\n";
    folder.write("h.txt", file);
    ASSERT_TRUE(LoadHandicapFile(folder.file("h.txt")));
    EXPECT_EQ(HandicapCount, 110);
    EXPECT_EQ(HandicapNames[109], "D109");
    EXPECT_EQ(HandicapNames[110], "");
}

TEST_F(SetupFiles, RetrieveTakesHandicapsOfNamesInTheListOnly)
{
    folder.write("h.txt",
                 "QTY 3 \r\nDRV Jones\r\nCAP 4\r\nDRV Smith\r\nCAP 1\r\nDRV brown\r\nCAP 9\r\n");
    List({{"Jones", 0}, {"Brown", 5}});
    ASSERT_TRUE(RetrieveHandicapFile(folder.file("h.txt")));
    EXPECT_EQ(HandicapValues[0], 4);
    EXPECT_EQ(HandicapValues[1], 5);  // case counts: brown is not Brown
    EXPECT_EQ(HandicapNames[2], "");  // Smith is not added
    EXPECT_EQ(HandicapCount, 2);
}

TEST_F(SetupFiles, ImportClosesTheGapAndAppendsNewNames)
{
    // Names of white space alone (blanks, tabs, vertical tabs, form feeds, no-break
    // and other Unicode spaces) are no names.
    // and other Unicode spaces) are no names; a name is taken trimmed of them all.
    folder.write("names.csv", "Smith,Jones,Brown\r\nwhite\r\n \v \v\r\n\t,\f\r\n\xC2\xA0\xE3\x80\x80\r\n"
                              "\xE2\x80\xA8,\xC2\x85\r\n\"Long, Name\"\r\n\v grey \v\r\n"
                              "\v\v\v\v\v\v\v\v\v\v\vTail\r\n");
    List({{"SMITH", 3}, {"Adams", 2}, {" ", 0}, {"Moore", 7}});
    EXPECT_EQ(ImportHandicapNames(folder.file("names.csv")), NamesRead::Read);
    const QStringList expected = {"SMITH", "Adams", "Moore",      "Jones", "Brown",
                                  "White", "Long, Name", "Grey", "Tail", ""};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(HandicapNames[i], expected[i]) << i;
    EXPECT_EQ(HandicapValues[2], 7);  // Moore keeps its handicap after the gap closes
    EXPECT_EQ(HandicapValues[3], 0);
    EXPECT_EQ(HandicapCount, 9);
    EXPECT_EQ(ImportHandicapNames(folder.file("none.csv")), NamesRead::NotFound);
}

TEST_F(SetupFiles, NamesStopAtTheEightyEighthEntry)
{
    QByteArray names;
    for (int i = 0; i < 100; ++i)
        names += "N" + QByteArray::number(i) + "\r\n";
    folder.write("names.csv", names);
    ClearHandicapList();
    for (int i = 0; i < 85; ++i)
        HandicapNames[i] = QStringLiteral("Old%1").arg(i);
    EXPECT_EQ(ImportHandicapNames(folder.file("names.csv")), NamesRead::Overflow);
    EXPECT_EQ(HandicapCount, 88);
    EXPECT_EQ(HandicapNames[87], "N2");
    EXPECT_EQ(HandicapNames[88], "");

    // A list already past the limit (placed by an opener) takes one name, then stops.
    ClearHandicapList();
    for (int i = 0; i < 100; ++i)
        HandicapNames[i] = QStringLiteral("Old%1").arg(i);
    EXPECT_EQ(ImportHandicapNames(folder.file("names.csv")), NamesRead::Overflow);
    EXPECT_EQ(HandicapNames[99], "Old99");
    EXPECT_EQ(HandicapNames[100], "N0");
}

TEST_F(SetupFiles, ExtractTakesTheDriversOfTheClassAfterTheLastEntry)
{
    folder.write("results.txt",
                 "REC 01/02/2003 10:00\r\nCLAS gt\r\nDRV SMITH\r\nDRV Ward\r\n"
                 "REC 01/02/2003 11:00\r\nCLAS Open\r\nDRV Other\r\n"
                 "REC 01/02/2003 12:00\r\nCLAS GT\r\nDRV Young\r\n");
    List({{"Smith", 1}, {"", 0}, {"Zed", 2}});
    EXPECT_EQ(ExtractHandicapNames(folder.file("results.txt"), "Gt"), NamesRead::Read);
    EXPECT_EQ(HandicapNames[0], "Smith");
    EXPECT_EQ(HandicapNames[1], "Zed");
    EXPECT_EQ(HandicapValues[1], 2);
    EXPECT_EQ(HandicapNames[2], "Ward");
    EXPECT_EQ(HandicapNames[3], "Young");
    EXPECT_EQ(HandicapCount, 4);

    ClearHandicapList();
    EXPECT_EQ(ExtractHandicapNames(folder.file("results.txt"), ""), NamesRead::Read);
    EXPECT_EQ(HandicapCount, 4);
    ClearHandicapList();
    EXPECT_EQ(ExtractHandicapNames(folder.file("results.txt"), "Rally"), NamesRead::NoneFound);
}

// ---- Class names ----

TEST_F(SetupFiles, ClassNamesStoreByteForByteAndReloadTheSame)
{
    FixedWallClock clock(2024, 3, 9, 14, 5);
    RegionalLocaleScope dayFirst(DayFirstLocale());
    ClearClassNames();
    ClassNames[0] = "Gt";
    ClassNames[1] = "Open";
    ASSERT_TRUE(WriteClassNamesFile());
    QByteArray expected = "REC 09/03/2024 14:05\r\nTYPE Class Names\r\nCLS1 Gt\r\nCLS2 Open\r\n";
    for (int i = 3; i <= 46; ++i)
        expected += "CLS" + QByteArray::number(i) + " \r\n";
    EXPECT_EQ(folder.read("Classnam.txt"), expected);

    ClearClassNames();
    ASSERT_TRUE(ReadClassNames(ClassNamesPath));
    EXPECT_EQ(ClassNames[0], "Gt");
    EXPECT_EQ(ClassNames[1], "Open");
    EXPECT_EQ(ClassNames[2], "");
}

TEST_F(SetupFiles, RenumberedClassLinesKeepTheirNamesWhole)
{
    QByteArray file;
    for (int i = 1; i <= 9; ++i)
        file += "CLS" + QByteArray::number(i) + " C" + QByteArray::number(i) + "\r\n";
    file += "CLS9 Formula\r\n";
    folder.write("Classnam.txt", file);
    ASSERT_TRUE(ReadClassNames(ClassNamesPath));
    EXPECT_EQ(ClassNames[9], "Formula");
}

TEST_F(SetupFiles, ExtractClassesFillsAfterTheListAndStopsAtFortySix)
{
    folder.write("results.txt", "REC x\r\nCLAS gt\r\nCLAS Rally\r\nCLAS RALLY\r\nCLAS Open\r\n");
    ClearClassNames();
    ClassNames[0] = "Gt";
    ClassNames[1] = " ";
    ClassNames[2] = "Slot";
    EXPECT_EQ(ExtractClassNames(folder.file("results.txt")), NamesRead::Read);
    EXPECT_EQ(ClassNames[1], "Slot");
    EXPECT_EQ(ClassNames[2], "Rally");
    EXPECT_EQ(ClassNames[3], "Open");
    EXPECT_EQ(ClassNames[4], "");

    for (int i = 0; i < 44; ++i)
        ClassNames[i] = QStringLiteral("Class%1").arg(i);
    ClassNames[44] = "";
    ClassNames[45] = "";
    EXPECT_EQ(ExtractClassNames(folder.file("results.txt")), NamesRead::Overflow);
    EXPECT_EQ(ClassNames[44], "gt");  // below 4 characters the name rule keeps the case
    EXPECT_EQ(ClassNames[45], "Rally");
    EXPECT_EQ(ClassNames[46], "");
    // Full: a class already listed passes quietly.
    folder.write("results.txt", "CLAS Rally\r\n");
    EXPECT_EQ(ExtractClassNames(folder.file("results.txt")), NamesRead::Read);
    EXPECT_EQ(ExtractClassNames(folder.file("nope.txt")), NamesRead::NotFound);
}

// ---- Lane handicaps ----

namespace {
LaneTable<QString> Lanes(std::initializer_list<const char*> names)
{
    LaneTable<QString> lanes{};
    int i = 0;
    for (const char* n : names)
        lanes[i++] = n;
    return lanes;
}
}  // namespace

TEST_F(SetupFiles, LaneHandicapsOfTheWorkedExample)
{
    folder.write("gt.txt", "TrackFile 5000\r\nQTY 3 \r\nRed 100\r\nBlue 0\r\nRed Two 125\r\n");
    const auto lanes = Lanes({"Red", "Blue", "Red Two"});
    const struct {
        bool byTime;
        bool seconds;
        std::array<int, 3> expected;
    } table[] = {
        {false, true, {2, 0, 2}},   // 20 laps: 2 s, 0, 2.5 s to even
        {false, false, {0, 0, 0}},  // 2 s is 0.4 laps
        {true, true, {10, 0, 12}},  // 8 minutes: 96 laps, 9.6 s, 12 s
        {true, false, {2, 0, 2}},   // 10 s / 5 s, 12 s / 5 s = 2.4
    };
    for (const auto& row : table) {
        const LaneHandicapRace race{row.byTime, 20, 8, row.seconds};
        const LaneHandicapLoad load = ReadLaneHandicapFile(folder.file("gt.txt"), lanes, race);
        ASSERT_EQ(load.status, LaneHandicapLoad::Loaded);
        EXPECT_EQ(load.lanes, 3);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(load.values[k], row.expected[k]) << row.byTime << row.seconds << k;
    }
}

TEST_F(SetupFiles, LaneHandicapValuesGoToTheLaneTheyName)
{
    // A renamed lane gets no value; the others keep their own lanes; a blank lane name
    // matches nothing.
    folder.write("gt.txt",
                 "TrackFile 1000\r\nQTY 4 \r\nLane 1 1000\r\nLane 2 2000\r\nLane 3 3000\r\n"
                 "Lane 4 4000\r\n");
    const auto lanes = Lanes({"Lane 1", "Renamed", " ", "Lane 4"});
    const LaneHandicapLoad load = ReadLaneHandicapFile(folder.file("gt.txt"), lanes,
                                                       {false, 10, 8, true});
    ASSERT_EQ(load.status, LaneHandicapLoad::Loaded);
    EXPECT_EQ(load.values[0], 10);
    EXPECT_EQ(load.values[1], 0);
    EXPECT_EQ(load.values[2], 0);
    EXPECT_EQ(load.values[3], 40);
}

TEST_F(SetupFiles, InvalidLaneHandicapFiles)
{
    const auto lanes = Lanes({"A", "Red"});
    const LaneHandicapRace race{false, 1000, 8, true};
    const struct { const char* file; LaneHandicapRace race; } table[] = {
        {"TrackFile 0\r\nQTY 2 \r\nA 1\r\nRed 2\r\n", race},
        {"TrackFile x\r\nQTY 2 \r\nA 1\r\n", race},
        {"QTY 2 \r\nA 1\r\n", race},
        {"TrackFile 5000\r\nQTY 9 \r\nA 1\r\n", race},
        {"TrackFile 5000\r\nA 1\r\n", race},
        {"TrackFile 5000\r\nQTY 2 \r\nA 99999999999\r\n", race},
        // Advantage times race laps beyond 64 bits: never wrapped into a small delay.
        {"TrackFile 5000\r\nQTY 2 \r\nRed 999999999999999\r\n", {false, 3892263, 8, true}},
        {"TrackFile 5000\r\nQTY 2 \r\nRed 999999999999999\r\n", {false, 2147483647, 8, false}},
        {"TrackFile 5000\r\nQTY 2 \r\nRed -999999999999999\r\n", {false, 2147483647, 8, true}},
        {"TrackFile 0.001\r\nQTY 2 \r\nRed 999999999999999\r\n", {true, 0, 2147483647, false}},
    };
    for (const auto& row : table) {
        folder.write("f.txt", row.file);
        EXPECT_EQ(ReadLaneHandicapFile(folder.file("f.txt"), lanes, row.race).status,
                  LaneHandicapLoad::Invalid)
            << row.file << " laps " << row.race.laps;
    }
    EXPECT_EQ(ReadLaneHandicapFile(folder.file("none.txt"), lanes, {}).status,
              LaneHandicapLoad::NotFound);
}

// The handicap printouts cut a long lane name at its column's right rule, and shorten a
// driver's name too long for the page with "…": each keeps the start of its name and
// never runs into the handicap column.
TEST_F(SetupFiles, HandicapPrintoutsCutLongNamesAtTheirColumn)
{
    PrintRecorder printer;
    const QString laneName = "Lane of the long back straight";
    const QString driver = "Bartholomew Wolfeschlegelsteinhausen";
    const auto lanes = LaneNames;
    for (int i = 0; i < 8; ++i)
        LaneNames[i] = laneName;
    ClearHandicapList();
    for (int i = 0; i < 110; ++i) {
        HandicapNames[i] = driver;
        HandicapValues[i] = i;
    }
    ASSERT_TRUE(PrintLaneHandicaps());
    ASSERT_TRUE(PrintHandicapList());
    ASSERT_EQ(printer.jobs.size(), 2u);
    for (const auto& job : printer.jobs) {
        SCOPED_TRACE(job->name.toStdString());
        int names = 0;
        for (const PrintCall& c : job->Calls(PrintCallKind::Text)) {
            if (!c.text.startsWith("Lane of") && !c.text.startsWith("Barth"))
                continue;
            ++names;
            EXPECT_TRUE(laneName.startsWith(c.text) || (c.text.endsWith(u'…') && driver.startsWith(c.text.chopped(1))))
                << c.text.toStdString();
            EXPECT_NE(c.text, laneName);
            EXPECT_NE(c.text, driver);
        }
        EXPECT_EQ(names, job->name == "Lane Handicap Times" ? 8 : 110);
        for (const PrintCall& c : job->TextsOverRules())
            ADD_FAILURE() << "over a rule: \"" << c.text.toStdString() << "\" at " << c.x << ", " << c.y;
    }
    LaneNames = lanes;
    ClearHandicapList();
}

TEST_F(SetupFiles, LaneHandicapFileOfAClassStaysInTheProgramFolder)
{
    EXPECT_EQ(LaneHandicapFilePath(" Open Wheel GT "), AppFolder + "Open_Wheel GT.txt");
    for (const char* refused : {"", "  ", "/", "\\", ".", "..", "../x", "a/b"})
        EXPECT_EQ(LaneHandicapFilePath(refused), "") << refused;
}

// ---- Append and swap ----

TEST_F(SetupFiles, AppendCopiesTheRecordsByteForByte)
{
    folder.write("temp.txt",
                 "junk,more\r\nREC 01/02/2003 10:00\r\nDRV A, B\r\n\r\nREC 02/02/2003\r\n");
    folder.write("master.txt", "REC 01/01/2003 09:00");  // no line end at its end
    EXPECT_EQ(AppendResultsFile(folder.file("temp.txt"), folder.file("master.txt")),
              AppendOutcome::Appended);
    EXPECT_EQ(folder.read("master.txt"),
              "REC 01/01/2003 09:00\r\nREC 01/02/2003 10:00\r\nDRV A, B\r\n\r\nREC 02/02/2003\r\n");

    EXPECT_EQ(AppendResultsFile(folder.file("temp.txt"), folder.file("new.txt")),
              AppendOutcome::Appended);
    EXPECT_EQ(folder.read("new.txt"), "REC 01/02/2003 10:00\r\nDRV A, B\r\n\r\nREC 02/02/2003\r\n");
}

TEST_F(SetupFiles, AppendRefusals)
{
    EXPECT_EQ(AppendResultsFile(MasterResultsPath, TempResultsPath), AppendOutcome::SameFile);
    EXPECT_EQ(AppendResultsFile(folder.file("none.txt"), folder.file("m.txt")),
              AppendOutcome::TempMissing);
    folder.write("temp.txt", "REC 01/02/2003 10:00\r\n");
    folder.write("master.txt", "REC 01/01/2003 09:00\r\n");
    {
        FileSizeLimit limit(22);  // the master's size: not one byte more
        EXPECT_EQ(AppendResultsFile(folder.file("temp.txt"), folder.file("master.txt")),
                  AppendOutcome::WriteFailed);
    }
    EXPECT_EQ(folder.read("master.txt"), "REC 01/01/2003 09:00\r\n");
}

TEST_F(SetupFiles, SwapChangesOnlyRecordDates)
{
    const QByteArray before = "REC 17/12/2001 14:30\r\nCLAS a,b\r\n  EDT 05/06/2002 10:00\r\n"
                              "DRV 13/14/15\r\nREC 2001\r\n";
    folder.write("r.txt", before);
    SwapOutcome outcome = SwapResultsDates(folder.file("r.txt"));
    EXPECT_EQ(outcome.status, SwapOutcome::Swapped);
    EXPECT_TRUE(outcome.firstOver12);
    EXPECT_FALSE(outcome.secondOver12);
    EXPECT_EQ(folder.read("r.txt"),
              "REC 12/17/2001 14:30\r\nCLAS a,b\r\n  EDT 06/05/2002 10:00\r\n"
              "DRV 13/14/15\r\nREC 2001\r\n");
    outcome = SwapResultsDates(folder.file("r.txt"));
    EXPECT_TRUE(outcome.secondOver12);
    EXPECT_EQ(folder.read("r.txt"), before);
    EXPECT_FALSE(folder.exists("view.txt"));

    EXPECT_EQ(SwapResultsDates(folder.file("none.txt")).status, SwapOutcome::NotFound);
    {
        FileSizeLimit limit(10);
        EXPECT_EQ(SwapResultsDates(folder.file("r.txt")).status, SwapOutcome::WriteFailed);
    }
    EXPECT_EQ(folder.read("r.txt"), before);
}

// ---- Track length conversions ----

TEST(TrackLengthConversions, WorkedExamples)
{
    EXPECT_EQ(std::nearbyint(TrackLengthFromMetres(10, 32)), 199);
    EXPECT_EQ(std::nearbyint(TrackLengthFromFeet(50, 32)), 303);
    EXPECT_EQ(std::nearbyint(TrackLengthFromCentimetres(20 * 34.9, 32)), 139);
    EXPECT_EQ(std::nearbyint(TrackLengthFromInches(20 * 9, 32)), 91);
    // 303 at scale 32 shows 15.2 metres, which gives back 302.
    EXPECT_NEAR(MetresShown(303, 32), 15.23, 0.005);
    EXPECT_EQ(std::nearbyint(TrackLengthFromMetres(15.2, 32)), 302);
}
