// The name the program gives the desktop for its folder is the name of the menu entry
// that scripts/desktop-entry.sh writes for that folder, so the desktop matches the
// program's windows to their entry: both named by one rule, here checked to agree.
#include "app/desktop_identity.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes the menu entry for a folder with the entry writer, into a data folder of the
// test's own; the names of the entries there afterwards.
QStringList EntriesWrittenFor(const QString& folder, const QString& data)
{
    QProcess writer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", data);
    writer.setProcessEnvironment(env);
    writer.setProcessChannelMode(QProcess::MergedChannels);
    writer.start("bash", {KESTRUN_SOURCE_DIR "/scripts/desktop-entry.sh", folder});
    EXPECT_TRUE(writer.waitForFinished(60000));
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAll().toStdString();
    return QDir(data + "/applications").entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace

TEST(DesktopIdentity, ProgramAndEntryWriterNameEachFolderAlike)
{
    QTemporaryDir top;
    ASSERT_TRUE(top.isValid());
    const QString real = QDir(top.path()).canonicalPath();
    // A plain name, one with a space, one outside ASCII, and the first again through
    // a symbolic link (the program sees its folder with links resolved).
    const QStringList folders = {"Kestrun", "club night", QString::fromUtf8("Rennbahn Café ✓")};
    ASSERT_TRUE(QFile::link(real + "/Kestrun", real + "/link"));
    QStringList names;
    for (const QString& name : folders + QStringList{"link"}) {
        const QString folder = real + "/" + name;
        SCOPED_TRACE(folder.toStdString());
        if (name != "link") {
            ASSERT_TRUE(QDir().mkpath(folder));
            QFile program(folder + "/Kestrun");
            ASSERT_TRUE(program.open(QIODevice::WriteOnly));
            program.write("#!/bin/sh\n");
            program.close();
            program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
            ASSERT_TRUE(QFile::copy(KESTRUN_SOURCE_DIR "/resources/kestrun.png", folder + "/kestrun.png"));
        }
        const QString data = top.filePath("data-" + name);
        const QString id = DesktopFileName(folder);
        EXPECT_EQ(EntriesWrittenFor(folder, data), QStringList{id + ".desktop"});
        names.append(id);
    }
    // One name per folder, the link's that of the folder it leads to.
    EXPECT_EQ(names[3], names[0]);
    names.removeLast();
    names.removeDuplicates();
    EXPECT_EQ(names.size(), folders.size());
}
