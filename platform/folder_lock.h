// One program per program folder: an advisory lock (flock) on the folder itself,
// opened read-only, held for as long as the owner object lives.
//
// The kernel holds the lock, not the folder: it goes with the process that took it,
// however that process ends (a kill -9, a crash, a power cut), so a lock left by a
// program that is gone never blocks the next start. The lock is the folder's own and
// always there: a copy of the folder is another folder and starts on its own, a
// folder moved while its program runs is still held, and no file in the folder (a
// lock file of an earlier version, whatever it is or links to) has a say. Taking it
// needs no write access and creates nothing, so a read-only folder is locked as any
// other.
//
// Where no lock can be had at all (a folder that cannot be opened, a network or FUSE
// file system without locks), the program starts without one, as it did before: such
// a folder is not refused for want of a lock.
#pragma once

#include <QString>

enum class FolderLockResult {
    Taken,          // this object holds the folder's lock
    HeldElsewhere,  // another running program holds it
    Unavailable,    // no lock to be had here: the folder cannot be opened, or no locks
};

class ProgramFolderLock {
public:
    ProgramFolderLock() = default;
    ~ProgramFolderLock();
    ProgramFolderLock(const ProgramFolderLock&) = delete;
    ProgramFolderLock& operator=(const ProgramFolderLock&) = delete;

    // Tries once, without waiting, to take the lock of the folder. Changes nothing in
    // the folder.
    FolderLockResult Take(const QString& folder);
    // Lets the lock go (as the end of the process does).
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
