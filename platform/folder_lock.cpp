#include "platform/folder_lock.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

ProgramFolderLock::~ProgramFolderLock()
{
    Release();
}

void ProgramFolderLock::Release()
{
    if (fd_ >= 0)
        ::close(fd_);  // the lock goes with the last descriptor of its open file
    fd_ = -1;
}

FolderLockResult ProgramFolderLock::Take(const QString& folder)
{
    Release();
    const QByteArray path = QFile::encodeName(folder);
    // Close-on-exec: a program started from here (a help viewer, a print command)
    // must not inherit the lock and hold the folder after this program has ended.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return FolderLockResult::Unavailable;
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) {
        fd_ = fd;
        return FolderLockResult::Taken;
    }
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? FolderLockResult::HeldElsewhere : FolderLockResult::Unavailable;
}
