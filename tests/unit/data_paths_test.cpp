// How the settings file's data-file paths (FI, FT, FS, FR) follow the program folder:
// the value a reader takes, the value a writer records, and how the folder a file was
// written in is recognised; then whole files written in one folder and read in
// another (moved, copied, carried over from an older install or from Windows).
#include "core/data_paths.h"
#include "core/settings_file.h"
#include "core/shared.h"
#include "setup/settings_writer.h"
#include "support/message_recorder.h"
#include "support/regional_locale.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The former folder's path is a plain text prefix of this one. A comparison that ignored folder
// boundaries would therefore take a file already in the program folder for one that belongs to the
// former folder.
const QString kNow = "/home/club/Kestrun-2026";  // where the program runs
const QString kBefore = "/home/club/Kestrun";    // where the file was written

struct ReadCase {
    const char* what;
    const char* text;
    const char* former;  // the folder the file was written in, "" when unknown
    // nullopt means the value names no file and the setting keeps what it had, while an empty
    // string is a real result. The optional keeps the two apart in the comparison.
    std::optional<QString> expected;
};

QString Now(const char* rest) { return kNow + "/" + rest; }

}  // namespace

TEST(DataPaths, WhatASettingsValueNames)
{
    // A path below the former folder keeps the part after it. With x/.. cancelled,
    // /home/club/Kestrun//x/../results.txt leaves results.txt, which is then placed under kNow.
    // Folders must match by whole name, so a file in Kestrun-old stays where it is.
    const ReadCase cases[] = {
        {"a name: in the program folder", "results.txt", "/home/club/Kestrun", Now("results.txt")},
        {"a relative path: below the program folder", "club/2026.txt", "", Now("club/2026.txt")},
        {"a relative path out of the folder", "../shared/results.txt", "",
         QString("/home/club/shared/results.txt")},
        {"a Windows path: its name in the program folder", "C:\\SLOT\\Master.TXT", "/home/club/Kestrun",
         Now("Master.TXT")},
        {"a Windows share", "\\\\server\\club\\results.txt", "", Now("results.txt")},
        {"a drive and a name", "D:results.txt", "", Now("results.txt")},
        {"a Windows path with no name: the setting keeps its value", "C:\\", "", std::nullopt},
        {"the former folder's file", "/home/club/Kestrun/results.txt", "/home/club/Kestrun",
         Now("results.txt")},
        {"below the former folder", "/home/club/Kestrun/archive/2025.txt", "/home/club/Kestrun",
         Now("archive/2025.txt")},
        {"the former folder written untidily", "/home/club/Kestrun//x/../results.txt",
         "/home/club/Kestrun/", Now("results.txt")},
        {"a folder whose name only begins as the former one's", "/home/club/Kestrun-old/results.txt",
         "/home/club/Kestrun", QString("/home/club/Kestrun-old/results.txt")},
        {"a place chosen outside: as it stands", "/media/usb/Club Results.txt", "/home/club/Kestrun",
         QString("/media/usb/Club Results.txt")},
        {"the former folder itself is no file in it", "/home/club/Kestrun", "/home/club/Kestrun",
         QString("/home/club/Kestrun")},
        {"an absolute path when the former folder is unknown", "/home/club/Kestrun/results.txt", "",
         QString("/home/club/Kestrun/results.txt")},
        {"already in the program folder", "/home/club/Kestrun-2026/results.txt", "/home/club/Kestrun",
         Now("results.txt")},
        {"empty stays empty", "", "/home/club/Kestrun", QString("")},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DataPathFromSetting(c.text, kNow, c.former), c.expected);
        // A slash at the end of the program folder must not change the answer, for instance by
        // doubling the slash where folder and name are joined.
        EXPECT_EQ(DataPathFromSetting(c.text, kNow + "/", c.former), c.expected);  // AppFolder's form
    }
}

TEST(DataPaths, TheFolderAFileWasWrittenIn)
{
    struct Case {
        const char* what;
        const char* setupFile;  // FS
        const char* sortFile;   // FR
        // An empty string means that no former folder could be recognised, so absolute paths are
        // later left as they stand.
        const char* expected;
    };
    // An absolute FS or FR shows the folder when its file is called setup.txt or sort.txt. A
    // relative one is passed over and the other decides, but an absolute FS ending in mine.txt
    // spoils the answer even though FR alone would have given a folder.
    const Case cases[] = {
        {"both name the same folder", "/home/club/Kestrun/setup.txt", "/home/club/Kestrun/sort.txt",
         "/home/club/Kestrun"},
        {"FS alone", "/home/club/Kestrun/setup.txt", "", "/home/club/Kestrun"},
        {"FR alone, FS relative", "setup.txt", "/home/club/Kestrun/sort.txt", "/home/club/Kestrun"},
        {"they disagree", "/home/club/Kestrun/setup.txt", "/media/usb/sort.txt", ""},
        {"FS names another file", "/home/club/Kestrun/mine.txt", "/home/club/Kestrun/sort.txt", ""},
        {"both relative (written since paths follow the folder)", "setup.txt", "sort.txt", ""},
        {"both missing", "", "", ""},
        {"Windows paths say nothing of a folder here", "C:\\SLOT\\setup.txt", "C:\\SLOT\\sort.txt", ""},
        {"never the root folder", "/setup.txt", "/sort.txt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FormerProgramFolder(QString(c.setupFile), QString(c.sortFile)), QString(c.expected));
    }
}

TEST(DataPaths, WhatAWriterRecords)
{
    QTemporaryDir top;
    ASSERT_TRUE(top.isValid());
    // The temporary folder may itself be reached through a link, so its real path is taken first.
    // canonicalFilePath returns an empty string for a path that does not exist, which is why the
    // new folder's name is appended afterwards.
    const QString folder = QFileInfo(top.path()).canonicalFilePath() + "/Kestrun";
    ASSERT_TRUE(QDir().mkpath(folder + "/club"));
    // A second route to the same folder: a path through it shares no text prefix with the folder
    // beyond the parent, so it can be made relative only by resolving the link.
    const QString link = top.path() + "/Linked";
    ASSERT_TRUE(QFile::link(folder, link));
    struct Case {
        const char* what;
        QString path;
        QString expected;
    };
    // The test creates the folders but none of these files, so the expected texts must not depend
    // on a file being there to resolve.
    const Case cases[] = {
        {"a file in the folder: its name", folder + "/results.txt", "results.txt"},
        {"below the folder: relative", folder + "/club/2026.txt", "club/2026.txt"},
        {"through a link to the folder", link + "/results.txt", "results.txt"},
        {"the folder's name with a trailing part", folder + "-old/results.txt", folder + "-old/results.txt"},
        {"outside: as it stands", "/media/usb/results.txt", "/media/usb/results.txt"},
        {"already relative", "results.txt", "results.txt"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SettingTextForDataPath(c.path, folder), c.expected);
        EXPECT_EQ(SettingTextForDataPath(c.path, folder + "/"), c.expected);
        // A recorded relative path reads back as the same file in the folder.
        if (!c.expected.isEmpty() && !QDir::isAbsolutePath(c.expected)) {
            // The former folder is passed as unknown because a relative path needs none:
            // club/2026.txt comes back as the folder plus /club/2026.txt. Empty text is left out
            // above since it reads back as empty, not as the folder.
            EXPECT_EQ(DataPathFromSetting(c.expected, folder, QString()), folder + "/" + c.expected);
        }
    }
}

namespace {

// Two program folders side by side: the one a settings file was written in and the
// one the program runs from now (a move, or a copy while the first stays).
class SettingsInAnotherFolder : public ::testing::Test {
protected:
    RegionalLocaleScope regional{DayFirstLocale()};
    QTemporaryDir top;
    MessageRecorder messages;
    // Members are initialised in the order they are declared, so both folder paths must stay below
    // the temporary folder they are built from.
    QString before = top.path() + "/Kestrun";
    QString now = top.path() + "/Kestrun-2026";

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(before));
        ASSERT_TRUE(QDir().mkpath(now));
        BuildDataPaths(before);
        SetBuiltInDefaults();
    }
    // The settings file written in the first folder, read by a program in the second.
    void CarryOver()
    {
        // QFile::copy does not overwrite an existing file, and a test calls this once per case, so
        // the previous copy has to go first.
        QFile::remove(now + "/online.txt");
        ASSERT_TRUE(QFile::copy(before + "/online.txt", now + "/online.txt"));
        // The shared paths and settings still hold the first folder's values. They are reset for
        // the second folder before reading, so what the tests check comes from the file or from
        // fresh defaults.
        BuildDataPaths(now);
        SetBuiltInDefaults();
        ReadOnlineSettings();
        EXPECT_TRUE(messages.boxes.isEmpty());
    }
    void WriteOld(const QByteArray& lines)
    {
        QFile f(before + "/online.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Opening for writing alone empties the file, so each case replaces the one before. The
        // lines must come with bare line feeds, since an existing carriage return would be
        // doubled. The file is closed on return, before CarryOver copies it.
        f.write(QByteArray(lines).replace("{B}", before.toUtf8()).replace("\n", "\r\n"));
    }
};

}  // namespace

TEST_F(SettingsInAnotherFolder, BothWritersRecordTheFolderRelativelyAndAChosenPlaceAsItStands)
{
    const QString outside = top.path() + "/usb/Club Results.txt";
    for (SettingsWriter writer : {SettingsWriter::OfflineSetup, SettingsWriter::OnlineSetup}) {
        SCOPED_TRACE(writer == SettingsWriter::OfflineSetup ? "offline" : "online");
        // CarryOver left the shared paths on the second folder, so the second writer needs them
        // put back on the first.
        BuildDataPaths(before);
        SetBuiltInDefaults();
        TempResultsPath = before + "/club/temp.txt";
        MasterResultsPath = outside;
        // With the master file off, the active results path must follow FT. The flag has to
        // survive in the file, because CarryOver resets the settings before it reads.
        UseMasterResults = kFalse;
        ASSERT_TRUE(WriteSettingsFile(writer, {{"FS", before + "/setup.txt"}}));
        QFile f(before + "/online.txt");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray file = f.readAll();
        // Quotes and line end are part of each match, so an absolute path ending in the same name
        // does not pass.
        for (const QByteArray line : {"\"FT\",\"club/temp.txt\"\r\n", "\"FS\",\"setup.txt\"\r\n",
                                      "\"FR\",\"sort.txt\"\r\n"})
            EXPECT_TRUE(file.contains(line)) << line.constData();
        EXPECT_TRUE(file.contains("\"FI\",\"" + outside.toUtf8() + "\"\r\n"));

        CarryOver();
        EXPECT_EQ(TempResultsPath, now + "/club/temp.txt");
        EXPECT_EQ(ActiveResultsPath, now + "/club/temp.txt");
        EXPECT_EQ(MasterResultsPath, outside);
        EXPECT_EQ(SetupFilePath, now + "/setup.txt");
        EXPECT_EQ(SortFilePath, now + "/sort.txt");
    }
}

// Files written before paths followed the folder: the install's placed file and
// Setup's Store named every data file by the folder's absolute path. {B} stands for
// the folder the file was written in, {N} for the one the program runs from now.
TEST_F(SettingsInAnotherFolder, OlderFilesWithAbsolutePathsFollowTheFolderTheyWereWrittenIn)
{
    struct Case {
        const char* what;
        const char* lines;
        const char* master;  // MasterResultsPath (FI), TempResultsPath (FT), SetupFilePath (FS)
        const char* temp;
        const char* setup;
    };
    // In the third case FS does not end in setup.txt, so no former folder is known and FI keeps
    // its absolute path, while the absent FT takes the default in the new folder. The Windows case
    // needs no former folder, because names alone are carried over.
    const Case cases[] = {
        {"as the install placed it",
         "\"FI\",\"{B}/results.txt\"\n\"FT\",\"{B}/results.txt\"\n"
         "\"FS\",\"{B}/setup.txt\"\n\"FR\",\"{B}/sort.txt\"\n\"END\"\n",
         "{N}/results.txt", "{N}/results.txt", "{N}/setup.txt"},
        {"a place chosen outside stays",
         "\"FI\",\"/media/usb/results.txt\"\n\"FT\",\"{B}/temp.txt\"\n"
         "\"FS\",\"{B}/setup.txt\"\n\"FR\",\"{B}/sort.txt\"\n\"END\"\n",
         "/media/usb/results.txt", "{N}/temp.txt", "{N}/setup.txt"},
        {"FS and FR do not show the folder: nothing is taken for it",
         "\"FI\",\"{B}/results.txt\"\n\"FS\",\"/elsewhere/mine.txt\"\n\"END\"\n",
         "{B}/results.txt", "{N}/results.txt", "/elsewhere/mine.txt"},
        {"from the Windows program: every path by its name, in the folder",
         "\"FI\",\"C:\\SLOT\\MASTER.TXT\"\n\"FT\",\"C:\\SLOT\\results.txt\"\n"
         "\"FS\",\"C:\\SLOT\\setup.txt\"\n\"END\"\n",
         "{N}/MASTER.TXT", "{N}/results.txt", "{N}/setup.txt"},
    };
    const auto path = [this](const char* text) {
        return QString(text).replace("{B}", before).replace("{N}", now);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteOld(c.lines);
        CarryOver();
        EXPECT_EQ(MasterResultsPath, path(c.master));
        EXPECT_EQ(TempResultsPath, path(c.temp));
        EXPECT_EQ(SetupFilePath, path(c.setup));
        // None of the lines switch the master file off, so the default applies and the active path
        // is the master one, even where FT names a different file.
        EXPECT_EQ(ActiveResultsPath, MasterResultsPath);
    }
}
