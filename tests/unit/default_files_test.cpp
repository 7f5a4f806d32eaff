// The settings file and the empty class names file a new program folder starts with:
// what they hold, that they read back as the built-in defaults and an empty class
// list, that nothing already there is written over, and the install step that
// places them (cmake --install of the build folder).
#include "core/lists.h"
#include "core/settings_file.h"
#include "core/shared.h"
#include "files/file_access.h"
#include "files/text_writer.h"
#include "setup/default_files.h"
#include "setup/settings_writer.h"
#include "support/fixed_wall_clock.h"
#include "support/message_recorder.h"
#include "support/regional_locale.h"
#include "support/temp_program_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The class names file as the class names window's Store writes an empty list.
QByteArray EmptyClassNamesFile(const QString& stamp)
{
    QByteArray bytes = "REC " + stamp.toUtf8() + "\r\nTYPE Class Names\r\n";
    for (int i = 1; i <= 46; ++i)
        bytes += "CLS" + QByteArray::number(i) + " \r\n";
    return bytes;
}

QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray ReadAll(const QString& path)
{
    QByteArray bytes;
    ReadRegularFile(path, bytes);
    return bytes;
}

// Every committed setting in one text: all 116 keys as the Online Setup writer gives them.
QByteArray CommittedSettings() { return SettingsFileBytes(SettingsWriter::OnlineSetup); }

struct Region {
    const char* name;
    QLocale locale;
    const char* stamp;  // the class file's REC stamp at 2026-12-15 16:30, in the regional form
};

}  // namespace

TEST(DefaultFiles, EmptyFolderGetsBothFilesThatReadBackAsTheDefaults)
{
    const Region regions[] = {
        {"day first", DayFirstLocale(), "15/12/2026 16:30"},
        {"month first", MonthFirstLocale(), "12/15/2026 16:30"},
        {"decimal comma", CommaLocale(), "15.12.2026 16:30"},
    };
    FixedWallClock clock(2026, 12, 15, 16, 30);
    for (const Region& region : regions) {
        SCOPED_TRACE(region.name);
        RegionalLocaleScope regional{region.locale};
        TempProgramFolder folder(false);
        MessageRecorder messages;

        // What the start-up holds with no settings file at all.
        BuildDataPaths(folder.path());
        SetBuiltInDefaults();
        SetDateDefaults();
        const QByteArray defaults = CommittedSettings();
        const QByteArray stored = SettingsFileBytes(SettingsWriter::OfflineSetup);

        for (const SettingKey& key : SettingKeys())  // anything but the defaults
            StoreSettingValue(key, key.read == SettingRead::Flag ? "0" : "3");
        ClassNames.fill("Stale");
        const DefaultFilesPlaced placed = PlaceDefaultFiles(folder.path(), folder.path());
        EXPECT_EQ(placed.settings, NewFile::Written);
        EXPECT_EQ(placed.classNames, NewFile::Written);
        EXPECT_EQ(FolderEntries(folder.path()), QStringList({"Classnam.txt", "online.txt"}));

        // As the Offline Parameter Setup's "Store S&etup" writes the defaults, and as
        // the class names window's Store writes an empty list.
        EXPECT_EQ(folder.read("online.txt"), stored);
        EXPECT_EQ(folder.read("Classnam.txt"), EmptyClassNamesFile(region.stamp));

        // Read back as the start-up reads them: the defaults, no class, no message.
        for (const SettingKey& key : SettingKeys())
            StoreSettingValue(key, key.read == SettingRead::Flag ? "0" : "3");
        ClassNames.fill("Stale");
        ReadOnlineSettings();
        EXPECT_EQ(CommittedSettings(), defaults);
        ASSERT_TRUE(ReadClassNames(ClassNamesPath));
        for (int slot = 0; slot < kClassListSlots; ++slot)
            EXPECT_EQ(ClassNames[slot], QString()) << "slot " << slot;
        EXPECT_TRUE(messages.boxes.isEmpty()) << messages.Texts().join(", ").toStdString();
    }
}

// Whatever stands at either name stays as it is; the other file is still placed.
TEST(DefaultFiles, NothingAlreadyThereIsWrittenOver)
{
    struct Case {
        const char* name;
        const char* what;  // file, empty, link, dangling, folder
    };
    const Case cases[] = {
        {"online.txt", "file"},   {"online.txt", "empty"},   {"online.txt", "link"},
        {"online.txt", "dangling"}, {"online.txt", "folder"}, {"Classnam.txt", "file"},
        {"Classnam.txt", "empty"}, {"Classnam.txt", "link"}, {"Classnam.txt", "dangling"},
        {"Classnam.txt", "folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.what);
        TempProgramFolder folder(false);
        QTemporaryDir outside;  // a link's target lies outside the program folder
        const QString name = c.name;
        const QString mine = folder.file(name);
        const QString elsewhere = outside.filePath("elsewhere.txt");
        const QByteArray theirs = "\"N1\",\"Mine\"\r\n\"END\"\r\n";
        const QString what = c.what;
        if (what == "file") {
            folder.write(name, theirs);
        } else if (what == "empty") {
            folder.write(name, {});
        } else if (what == "link") {
            QFile f(elsewhere);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(theirs) == theirs.size());
            f.close();
            ASSERT_TRUE(QFile::link(elsewhere, mine));
        } else if (what == "dangling") {
            ASSERT_TRUE(QFile::link(elsewhere, mine));
        } else {
            ASSERT_TRUE(QDir(folder.path()).mkdir(name));
        }

        const DefaultFilesPlaced placed = PlaceDefaultFiles(folder.path(), folder.path());
        const bool settings = name == "online.txt";
        EXPECT_EQ(settings ? placed.settings : placed.classNames, NewFile::AlreadyThere);
        EXPECT_EQ(settings ? placed.classNames : placed.settings, NewFile::Written);
        EXPECT_FALSE(folder.read(settings ? "Classnam.txt" : "online.txt").isEmpty());

        const QFileInfo info(mine);
        if (what == "file" || what == "empty") {
            EXPECT_EQ(folder.read(name), what == "file" ? theirs : QByteArray());
        } else if (what == "folder") {
            EXPECT_TRUE(info.isDir() && FolderEntries(mine).isEmpty());
        } else {
            EXPECT_TRUE(info.isSymLink());
            EXPECT_EQ(info.symLinkTarget(), elsewhere);
            // The link's target outside: as it was, or still not there.
            EXPECT_EQ(ReadAll(elsewhere), what == "link" ? theirs : QByteArray());
            EXPECT_EQ(QFileInfo::exists(elsewhere), what == "link") << "written through the link";
        }
        EXPECT_EQ(FolderEntries(folder.path()), QStringList({"Classnam.txt", "online.txt"}));
    }
}

TEST(DefaultFiles, FailedWriteLeavesNothingBehind)
{
    for (WriteStep step : {WriteStep::Open, WriteStep::Write, WriteStep::Flush, WriteStep::Sync,
                           WriteStep::Rename}) {
        SCOPED_TRACE(static_cast<int>(step));
        TempProgramFolder folder(false);
        SetWriteFaultForTests(step);
        const DefaultFilesPlaced placed = PlaceDefaultFiles(folder.path(), folder.path());
        SetWriteFaultForTests(std::nullopt);
        EXPECT_EQ(placed.settings, NewFile::Failed);
        EXPECT_EQ(placed.classNames, NewFile::Failed);
        EXPECT_TRUE(placed.error.contains("online.txt")) << placed.error.toStdString();
        EXPECT_EQ(FolderEntries(folder.path()), QStringList());
    }
}

// The install step itself: cmake --install of this build into a new folder places
// both files there and nowhere else; an install over them keeps them; a staged
// install (DESTDIR) writes only into the staging folder, naming the final folder.
// No install writes into the home or data folder (the desktop's menu among them).
class DefaultFilesInstall : public ::testing::Test {
protected:
    QString build = qEnvironmentVariable("KESTRUN_BUILD_DIR");
    QTemporaryDir top;
    QTemporaryDir desktop;  // the install's home and XDG data folder

    void SetUp() override
    {
        if (build.isEmpty())
            GTEST_SKIP() << "KESTRUN_BUILD_DIR not set (run through ctest)";
        ASSERT_TRUE(top.isValid());
        ASSERT_TRUE(desktop.isValid());
    }

    void Install(const QString& prefix, const QString& destdir = {})
    {
        QProcess cmake;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (destdir.isEmpty())
            env.remove("DESTDIR");
        else
            env.insert("DESTDIR", destdir);
        const QStringList homes = {desktop.filePath("home"), desktop.filePath("data")};
        for (const QString& home : homes)
            ASSERT_TRUE(QDir().mkpath(home));
        env.insert("HOME", homes[0]);
        env.insert("XDG_DATA_HOME", homes[1]);
        cmake.setProcessEnvironment(env);
        cmake.setProcessChannelMode(QProcess::MergedChannels);
        cmake.start(KESTRUN_CMAKE_COMMAND, {"--install", build, "--prefix", prefix});
        ASSERT_TRUE(cmake.waitForFinished(120000));
        ASSERT_EQ(cmake.exitCode(), 0) << cmake.readAll().toStdString();
        for (const QString& home : homes)
            EXPECT_EQ(FolderEntries(home), QStringList()) << "the install wrote into " << home.toStdString();
    }

    // The settings file names the results file in its program folder relative to the
    // folder, wherever the folder is (and will be, after a staged install or a move).
    static QByteArray ResultsLine() { return "\r\n\"FI\",\"results.txt\"\r\n"; }
};

TEST_F(DefaultFilesInstall, FreshFolderGetsBothAndAReinstallKeepsThem)
{
    const QString folder = top.filePath("Kestrun");
    Install(folder);
    EXPECT_TRUE(ReadAll(folder + "/online.txt").contains(ResultsLine()));
    EXPECT_TRUE(ReadAll(folder + "/Classnam.txt").contains("TYPE Class Names\r\nCLS1 \r\n"));
    EXPECT_TRUE(QFileInfo(folder + "/Kestrun").isExecutable());
    for (const QString& entry : FolderEntries(folder))
        EXPECT_FALSE(IsWriteTemporaryName(entry)) << entry.toStdString();
    EXPECT_EQ(FolderEntries(top.path()), QStringList({"Kestrun"}));

    const QByteArray settings = "\"N1\",\"Mine\"\r\n\"END\"\r\n";
    const QByteArray classes = "CLS1 Open\r\n";
    for (const auto& [name, bytes] : {std::pair{"online.txt", settings}, {"Classnam.txt", classes}}) {
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    Install(folder);
    EXPECT_EQ(ReadAll(folder + "/online.txt"), settings);
    EXPECT_EQ(ReadAll(folder + "/Classnam.txt"), classes);
}

TEST_F(DefaultFilesInstall, StagedInstallWritesOnlyIntoTheStagingFolder)
{
    const QString stage = top.filePath("stage");
    const QString final = top.filePath("opt/Kestrun");
    Install(final, stage);
    EXPECT_FALSE(QFileInfo::exists(top.filePath("opt"))) << "the install reached its final folder";
    const QString staged = stage + final;
    EXPECT_TRUE(ReadAll(staged + "/online.txt").contains(ResultsLine()));
    EXPECT_TRUE(QFileInfo(staged + "/Classnam.txt").isFile());
    EXPECT_EQ(FolderEntries(top.path()), QStringList({"stage"}));
}
