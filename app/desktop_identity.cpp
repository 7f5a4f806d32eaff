/*
 * Gives Qt the built-in icon and a menu entry name hashed from the folder's path.
 */
#include "app/desktop_identity.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QIcon>

QString DesktopFileName(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath returns an empty string for a folder that does not exist; the path is then
    // hashed as given.
    const QString path = canonical.isEmpty() ? folder : canonical;
    const QByteArray digest =
        QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha256);
    return QStringLiteral("kestrun-") + QString::fromLatin1(digest.toHex().left(12));
}

void InstallDesktopIdentity(const QString& folder)
{
    QApplication::setWindowIcon(QIcon(QString::fromLatin1(kProgramIconResource)));
    QGuiApplication::setDesktopFileName(DesktopFileName(folder));
}
