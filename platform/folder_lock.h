// One program per program folder: an advisory lock (flock) on a lock file in the
// folder, held for as long as the owner object lives.
//
// The kernel holds the lock, not the file: it goes with the process that took it,
// however that process ends (a kill -9, a crash, a power cut), so a lock left by a
// program that is gone never blocks the next start. A copy of the folder carries the
// file but no lock, so a copy made while the program runs starts as well. The file
// is never removed (a removal would let two programs lock two different files of the
// same name) and holds nothing; its name is a hidden name that no data file has.
//
// Where no lock can be had at all (a read-only folder that has no lock file yet, a
// network or FUSE file system without locks), the program starts without one, as it
// did before: such a folder is not refused for want of a lock.
#pragma once

#include <QString>

// The lock file's name in the program folder.
inline constexpr const char* kFolderLockName = ".kestrun.lock";

enum class FolderLockResult {
    Taken,          // this object holds the folder's lock
    HeldElsewhere,  // another running program holds it
    Unavailable,    // no lock to be had here: no file and no way to make it, or no locks
};

class ProgramFolderLock {
public:
    ProgramFolderLock() = default;
    ~ProgramFolderLock();
    ProgramFolderLock(const ProgramFolderLock&) = delete;
    ProgramFolderLock& operator=(const ProgramFolderLock&) = delete;

    // Tries once, without waiting, to take the lock of the folder. Creates the lock
    // file where it is missing and the folder can be written; changes nothing else.
    FolderLockResult Take(const QString& folder);
    // Lets the lock go (as the end of the process does).
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
