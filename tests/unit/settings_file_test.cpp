#include "core/names_numbers.h"
#include "core/settings_file.h"
#include "core/shared.h"
#include "setup/settings_writer.h"
#include "support/file_size_limit.h"
#include "support/message_recorder.h"
#include "support/regional_locale.h"
#include "support/temp_program_folder.h"

#include <QDir>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The Online Setup writer's file for the built-in defaults (day-first dates); the
// data files in the program folder are named relative to it.
const char* const kDefaultFile = R"("N1","Lane 1"
"N2","Lane 2"
"N3","Lane 3"
"N4","Lane 4"
"N5","Lane 5"
"N6","Lane 6"
"N7","Lane 7"
"N8","Lane 8"
"P1",8
"P2",7
"P3",6
"P4",5
"P5",4
"P6",3
"P7",2
"P8",1
"PB",0
"PX",0
"TL",303
"SF",32
"SS",1
"IN",1
"MT",0
"SR",1
"SD","17/12/2001"
"FI","results.txt"
"FT","results.txt"
"FS","setup.txt"
"FR","sort.txt"
"BA",768
"RL",10
"RT",8
"PT",60
"TT",5
"HT",5
"FA",0
"RR",0
"PC",0
"TR",0
"WR",0
"FF",0
"LD",0
"LT",0
"BF",0
"BS",0
"BM",0
"MP",2
"SW",0
"ST",5
"SE",1
"SM",0
"PS",0
"PP",0
"CM",0
"PF",0
"SP",0
"SA",0
"ES",0
"SK","0.00"
"RA",0
"FL",1
"MF",0
"MS",5
"SC",0
"SG",0
"SO",0
"BT",0
"CB",0
"EB",0
"SB",0
"TS",200
"TD",200
"BR","75.0000"
"FU",40
"SL",250
"YE",30
"RE",15
"FE",0
"YF",0
"RF",0
"AM",25
"CP",0
"CT",5
"XR",2
"IV",0
"EX","1.1"
"CR",0
"LH",1
"EG",0
"LP",0
"PL",0
"GA",0
"LL",0
"ML",0
"RS",1
"PH",500
"SX",1
"EP",0
"PR",5
"WT",2
"EC",0
"WN",0
"WI",0
"WC",0
"PI",1
"GP",1
"RP",0
"OR1",0
"OR2",0
"LS",1
"TP",1
"OG",1
"GT",0
"OF",0
"LF",0
"GB",0
"END"
)";

QByteArray Crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

QByteArray DefaultFileFor(const TempProgramFolder& folder)
{
    return Crlf(QByteArray(kDefaultFile).replace("{F}", folder.path().toUtf8()));
}

// Day-first dates and a point as decimal separator unless a test says otherwise;
// built-in defaults in a fresh program folder.
class SettingsFile : public ::testing::Test {
protected:
    RegionalLocaleScope regional{DayFirstLocale()};
    TempProgramFolder folder;
    MessageRecorder messages;

    void Read(const QByteArray& fileBytes)
    {
        folder.write("online.txt", fileBytes);
        ReadOnlineSettings();
    }
    QString Current() const { return QString::fromUtf8(SettingsFileBytes(SettingsWriter::OnlineSetup)); }
};

}  // namespace

TEST_F(SettingsFile, DefaultsAreWrittenByteForByteAndReadBackUnchanged)
{
    ASSERT_EQ(SettingKeys().size(), 116u);
    ASSERT_TRUE(WriteSettingsFile(SettingsWriter::OnlineSetup));
    const QByteArray written = folder.read("online.txt");
    EXPECT_EQ(written, DefaultFileFor(folder));
    EXPECT_EQ(written.count("\r\n"), 117);
    EXPECT_EQ(written.count('\n'), 117);

    // Disturb every setting, then read the file back: all defaults again.
    for (const SettingKey& key : SettingKeys())
        StoreSettingValue(*FindSettingKey(key.key), key.read == SettingRead::Flag ? "0" : "3");
    ReadOnlineSettings();
    EXPECT_TRUE(messages.boxes.isEmpty());
    EXPECT_EQ(Current(), QString::fromUtf8(written));
    EXPECT_EQ(ActiveResultsPath, MasterResultsPath);

    // The Offline Parameter Setup writer quotes the points and the track length.
    QByteArray offline = SettingsFileBytes(SettingsWriter::OfflineSetup);
    for (const char* key : {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "PB", "PX", "TL",
                            "PL", "LL", "ML"}) {
        const QByteArray online = QByteArray("\r\n\"") + key + "\",";
        const qsizetype at = offline.indexOf(online) + online.size();
        ASSERT_GT(at, online.size()) << key;
        offline.remove(at, 1);                                           // opening quote
        offline.remove(offline.indexOf('"', at), 1);                     // closing quote
    }
    EXPECT_EQ(offline, written);
}

TEST_F(SettingsFile, OtherValuesRoundTripThroughBothWriters)
{
    LaneNames[0] = "Red";
    LaneNames[1] = "Blue Bird";
    LaneNames[7] = "";
    PositionPoints[2] = -4;
    TrackLength = 1234;
    ScaleFactor = 24;
    MetricUnits = kTrue;
    UseMasterResults = kFalse;
    TempResultsPath = folder.file("Temp Results.txt");
    RaceLengthLaps = 250000;
    HoldoffTenths = 17;
    HoldoffSeconds = 1.7;
    SkidSeconds = 0.75;
    FuelBurnRate = 12.3456;
    VoltageExponent = 2.5;
    YellowFuelLevel = 0.125;
    RedFuelLevel = 0.07;
    PortAddress = 256;
    PitHoldoffMs = 123456;
    CaptureMaxLapSeconds = 20;
    GreyBackground = kTrue;
    for (SettingsWriter writer : {SettingsWriter::OfflineSetup, SettingsWriter::OnlineSetup}) {
        const QString before = Current();
        ASSERT_TRUE(WriteSettingsFile(writer));
        const QByteArray file = folder.read("online.txt");
        SetBuiltInDefaults();
        ReadOnlineSettings();
        EXPECT_EQ(Current(), before);
        EXPECT_EQ(ActiveResultsPath, folder.file("Temp Results.txt"));
        EXPECT_DOUBLE_EQ(HoldoffSeconds, 1.7);
    }
    EXPECT_TRUE(messages.boxes.isEmpty());
}

TEST_F(SettingsFile, FixtureWithTheAwkwardCases)
{
    RegionalLocaleScope comma(CommaLocale());
    Read(Crlf("\"TL\",100\n"
              "\"TL\",200\n"                 // a key that stands twice takes its last value
              "\"ht\",9\n"                   // lower case: not a key
              "\"BR\",\"75,5\"\n"            // quoted decimal comma: 75.5 here
              "\"HT\",\"7,5\"\n"             // the whole-number reading stops at the comma
              "\"SK\",\"0,50\"\n"
              "\"YE\",\"12,5\"\n"
              "\"SF\",40\n"                  // not a scale the program offers: default kept
              "\"P1\",40000\n"               // does not fit 16 bits: default kept
              "\"SX\",0\n"                   // would divide by zero: default kept
              "\"N1\",\"  ALEXANDER SMITH\"\n"
              "\"N2\",\"BLUE\"\n"
              "\"END\"\n"
              "\"PB\",99\n"));               // after END: not read
    EXPECT_EQ(TrackLength, 200);
    EXPECT_DOUBLE_EQ(FuelBurnRate, 75.5);
    EXPECT_EQ(HoldoffTenths, 7);
    EXPECT_DOUBLE_EQ(HoldoffSeconds, 0.7);
    EXPECT_DOUBLE_EQ(SkidSeconds, 0.5);
    EXPECT_DOUBLE_EQ(YellowFuelLevel, 0.12);
    EXPECT_EQ(ScaleFactor, 32);
    EXPECT_EQ(PositionPoints[0], 8);
    EXPECT_EQ(LapPointsDivisor, 1);
    EXPECT_EQ(LaneNames[0], "Alexande");
    EXPECT_EQ(LaneNames[1], "Blue");
    EXPECT_EQ(BestLapBonus, 0);
    EXPECT_TRUE(messages.boxes.isEmpty());
}

TEST_F(SettingsFile, ValueConversions)
{
    const struct {
        const char* key;
        const char* value;
        double expected;
    } table[] = {
        {"TL", "2.5", 2},     {"TL", "3.5", 4},     {"TL", "", 0},      {"TL", "abc", 0},
        {"TL", "\"8\"", 8},   {"TL", "-7", -7},     {"TL", "32767", 32767},
        {"TL", "32768", 303}, {"RL", "40000", 40000}, {"IN", "0", 0},   {"MT", "1", -1},
        {"MT", "-1", -1},     {"MT", "2", -1},      {"MT", "0.6", -1},  {"MT", "1.5", -1},
        {"IN", "0.4", 0},     {"IN", "0.5", 0},     {"IN", "x", 0},     {"IN", "", 0},
        {"IN", "99999", -1},  // outside 16 bits: kept as it was
        {"HT", "2.5", 2},     {"YE", "30", 0.3},    {"RE", "15", 0.15}, {"BR", "1e999", 75},
        {"CT", "21", 5},      {"CT", "20", 20},     {"XR", "0", 2},     {"PR", "6", 5},
        {"TS", "0", 200},     {"SF", "64", 64},
        // Ranges of the setup windows: outside them the default stays.
        {"WT", "10", 10},     {"WT", "0", 0},       {"WT", "11", 2},    {"WT", "-1", 2},
        {"AM", "100", 100},   {"AM", "0", 0},       {"AM", "101", 25},  {"AM", "-5", 25},
        {"EX", "\"5.0\"", 5}, {"EX", "\"1.0\"", 1}, {"EX", "\"0.9\"", 1.1},
        {"EX", "\"5.1\"", 1.1}, {"EX", "\"-3\"", 1.1},
    };
    for (const auto& row : table) {
        SetBuiltInDefaults();
        Read(QByteArray("\"") + row.key + "\"," + row.value + "\r\n\"END\"\r\n");
        const SettingKey* key = FindSettingKey(row.key);
        ASSERT_NE(key, nullptr);
        const double stored = std::visit(
            [](auto* v) {
                if constexpr (std::is_same_v<decltype(v), QString*>)
                    return 0.0;
                else
                    return double(*v);
            },
            key->variable);
        EXPECT_DOUBLE_EQ(stored, row.expected) << row.key << " " << row.value;
    }
}

TEST_F(SettingsFile, PathsAndTheStartDate)
{
    Read(Crlf("\"SR\",0\n\"FI\",\"C:\\SLOT\\Master.TXT\"\n\"FT\",\"/home/Club/Temp.TXT\"\n"
              "\"SD\",\"12/17/2001\"\n\"END\"\n"));
    EXPECT_EQ(MasterResultsPath, folder.file("Master.TXT"));
    EXPECT_EQ(ActiveResultsPath, "/home/Club/Temp.TXT");  // case kept
    EXPECT_EQ(RangeStartDate, "17/12/2001");                // into this machine's order

    Read(Crlf("\"FI\",\"C:\\\"\n\"SD\",\"not a date\"\n"));
    EXPECT_EQ(MasterResultsPath, folder.file("Master.TXT"));  // no file name: kept
    EXPECT_EQ(RangeStartDate, "17/12/2001");

    RegionalLocaleScope monthFirst(MonthFirstLocale());
    Read(Crlf("\"SD\",\"05/01/2003\"\n"));
    EXPECT_EQ(RangeStartDate, "05/01/2003");
    DateOrder = 0;
    ReadOnlineSettings();
    EXPECT_EQ(RangeStartDate, "05/01/2003");
}

TEST_F(SettingsFile, MissingFileKeepsTheDefaultsAndSaysSo)
{
    TempResultsPath = folder.file("other.txt");
    UseMasterResults = kFalse;
    const QString before = Current();
    ReadOnlineSettings();
    EXPECT_EQ(Current(), before);
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_EQ(messages.boxes[0].text, "Setup File not found");
    EXPECT_EQ(messages.boxes[0].title, "Error Detected");
    EXPECT_EQ(messages.boxes[0].icon, MsgIcon::Information);
    EXPECT_EQ(ActiveResultsPath, MasterResultsPath);

    // An empty file, or one holding only END: nothing changes and nothing is said.
    for (const char* bytes : {"", "\"END\"\r\n", "\r\n\r\n"}) {
        Read(bytes);
        EXPECT_EQ(Current(), before);
    }
    EXPECT_EQ(messages.boxes.size(), 1);
}

TEST_F(SettingsFile, HandBrokenFilesNeverCrashTheReader)
{
    const QByteArray good = DefaultFileFor(folder);
    const QByteArray fixed[] = {
        "\"TL\"",                              // a key with no value
        "\"TL\",\"303",                        // a quote left open
        "\"N1\",\"a\"b\"c\",\"TL\",7",
        ",,,,\r\n,,\"\",\r\n",
        "\"SF\",\"\x80\xff\xfe\"\r\n\"N1\",\"\xC3\"\r\n",
        QByteArray(3, '\0') + "\"TL\"," + QByteArray(1, '\0') + "\r\n",
        "\"SD\",\"99/99/9999\"\r\n\"SD\"",
    };
    for (const QByteArray& bytes : fixed) {
        SetBuiltInDefaults();
        Read(bytes);
    }
    // Random damage to a good file: cut, overwritten and inserted bytes.
    QRandomGenerator random(20011217);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = good;
        for (int hit = 0; hit < 6; ++hit) {
            const int at = random.bounded(int(bytes.size()));
            const char c = "\",\r\n -.0123456789eE\xE9"[random.bounded(21)];
            switch (random.bounded(3)) {
            case 0: bytes[at] = c; break;
            case 1: bytes.insert(at, c); break;
            default: bytes.remove(at, random.bounded(8)); break;
            }
        }
        SetBuiltInDefaults();
        Read(bytes);
        ASSERT_TRUE(ScaleFactor == 24 || ScaleFactor == 32 || ScaleFactor == 64);
        ASSERT_GE(LapPointsDivisor, 1);
        ASSERT_TRUE(CaptureMaxLapSeconds >= 1 && CaptureMaxLapSeconds <= 20);
        ASSERT_GE(FuelTankSize, 1);
    }
    EXPECT_TRUE(messages.boxes.isEmpty());
}

TEST_F(SettingsFile, TextsCannotBreakTheFileAndAFailedWriteKeepsTheOldOne)
{
    LaneNames[0] = "Ann, \"The\"\r\nBest";
    TempResultsPath = folder.file("a,b.txt");
    ASSERT_TRUE(WriteSettingsFile(SettingsWriter::OnlineSetup));
    const QByteArray file = folder.read("online.txt");
    EXPECT_TRUE(file.startsWith("\"N1\",\"Ann, TheBest\"\r\n\"N2\""));
    EXPECT_TRUE(file.contains("\"FT\",\"a,b.txt\"\r\n"));
    EXPECT_EQ(file.count("\r\n"), 117);

    SetBuiltInDefaults();
    {
        FileSizeLimit limit(512);  // the file is longer: the write fails
        EXPECT_FALSE(WriteSettingsFile(SettingsWriter::OfflineSetup));
    }
    EXPECT_EQ(folder.read("online.txt"), file);
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_EQ(messages.boxes[0].text, "Unable to Create File");
    EXPECT_EQ(messages.boxes[0].title, "Error Detected");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(SettingsFile, AnEntryCanStoreIntoAWorkingCopy)
{
    int32_t setupScale = 0;
    SettingKey scale = *FindSettingKey("SF");
    scale.variable = &setupScale;
    EXPECT_TRUE(StoreSettingValue(scale, "64"));
    EXPECT_FALSE(StoreSettingValue(scale, "40"));
    EXPECT_EQ(setupScale, 64);
    EXPECT_EQ(ScaleFactor, 32);

    QString setupSortPath;
    SettingKey sort = *FindSettingKey("FR");
    sort.variable = &setupSortPath;
    EXPECT_TRUE(StoreSettingValue(sort, "/x/Sort.txt"));
    EXPECT_EQ(setupSortPath, "/x/Sort.txt");
    EXPECT_EQ(FindSettingKey("ht"), nullptr);
    EXPECT_EQ(FindSettingKey("END"), nullptr);
}

TEST_F(SettingsFile, WindowValuesTakeTheirKeysForm)
{
    const SettingOverrides offline = {
        {"P1", QString("12")}, {"TL", QString("40,5")}, {"N2", QString("")},
        {"SF", 64.0}, {"MT", -1.0},
    };
    const QByteArray a = SettingsFileBytes(SettingsWriter::OfflineSetup, offline);
    for (const char* line : {"\"P1\",\"12\"\r\n", "\"TL\",\"40,5\"\r\n", "\"N2\",\"\"\r\n",
                             "\"SF\",64\r\n", "\"MT\",1\r\n", "\"P2\",\"7\"\r\n", "\"RL\",10\r\n"})
        EXPECT_TRUE(a.contains(line)) << line;

    const SettingOverrides online = {
        {"RL", 12.5}, {"HT", 0.55 * 10}, {"RR", -1.0}, {"P1", QString("9.5")}, {"MS", QString("3")},
    };
    const QByteArray b = SettingsFileBytes(SettingsWriter::OnlineSetup, online);
    for (const char* line : {"\"RL\",12.5\r\n", "\"HT\",5.5\r\n", "\"RR\",1\r\n", "\"P1\",10\r\n",
                             "\"MS\",3\r\n"})
        EXPECT_TRUE(b.contains(line)) << line;

    folder.write("online.txt", b);
    ReadOnlineSettings();
    EXPECT_EQ(RaceLengthLaps, 12);  // halves to even
    EXPECT_EQ(HoldoffTenths, 6);
    EXPECT_EQ(RaceByTime, kTrue);
}

// Typed texts keep their commas through a store and a read; only double quotes and
// line breaks go.
TEST_F(SettingsFile, TypedTextsKeepTheirCommas)
{
    const QString results = folder.file("club, night.txt");
    const SettingOverrides typed = {
        {"FI", results}, {"P1", QString("40,5")}, {"N1", QString("Ann, \"Jr\"\r\nX")},
    };
    UseMasterResults = kTrue;
    for (SettingsWriter writer : {SettingsWriter::OfflineSetup, SettingsWriter::OnlineSetup}) {
        SetBuiltInDefaults();
        UseMasterResults = kTrue;
        ASSERT_TRUE(WriteSettingsFile(writer, typed));
        const QByteArray file = folder.read("online.txt");
        EXPECT_TRUE(file.contains("\"FI\",\"club, night.txt\"\r\n"));
        EXPECT_TRUE(file.startsWith("\"N1\",\"Ann, JrX\"\r\n"));
        EXPECT_EQ(file.count("\r\n"), 117);

        // The values as the reader hands them on, before any conversion.
        QHash<QString, QString> read;
        ASSERT_TRUE(ForEachSetting(SettingsPath, [&read](const QString& k, const QString& v) {
            read.insert(k, v);
        }));
        EXPECT_EQ(read.value("FI"), "club, night.txt");
        EXPECT_EQ(read.value("N1"), "Ann, JrX");
        if (writer == SettingsWriter::OfflineSetup) {
            EXPECT_EQ(read.value("P1"), "40,5");  // the offline writer keeps typed points
        }

        SetBuiltInDefaults();
        ReadOnlineSettings();
        EXPECT_EQ(MasterResultsPath, results);
        EXPECT_EQ(ActiveResultsPath, results);
        EXPECT_EQ(LaneNames[0], "Ann, Jrx");
        EXPECT_EQ(PositionPoints[0], 40);  // the number in front of the comma, not 405
    }
    EXPECT_TRUE(messages.boxes.isEmpty());
}

// A folder, a FIFO or a device in place of the settings file: "Setup File not found"
// at once, nothing read.
TEST_F(SettingsFile, WhatIsNotAFileIsNotFound)
{
    const QString before = Current();
    QDir().mkpath(folder.file("folder"));
    const QString fifo = folder.file("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {folder.file("folder"), fifo, QString("/dev/zero")}) {
        SettingsPath = path;
        ReadOnlineSettings();
        EXPECT_EQ(Current(), before);
    }
    ASSERT_EQ(messages.boxes.size(), 3);
    for (const auto& box : messages.boxes)
        EXPECT_EQ(box.text, "Setup File not found");
}
